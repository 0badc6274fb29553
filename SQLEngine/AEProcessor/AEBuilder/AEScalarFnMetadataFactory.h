#pragma once

#include <cstdint>
#include <vector>

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class AEValueExpr;
class AEValueList;
class DSIExtDataEngineContext;

// The type families an argument of a scalar function is tested against. An
// argument belongs to a family when a value of its type converts into one of
// the family's types.
enum ScalarFnArgCategory : int32_t
{
    ARG_CATEGORY_CHARACTER = 0,
    ARG_CATEGORY_EXACT = 1,
    ARG_CATEGORY_APPROXIMATE = 2,
    ARG_CATEGORY_INTEGER = 3,
    ARG_CATEGORY_DATE = 4,
    ARG_CATEGORY_TIME = 5,
    ARG_CATEGORY_TIMESTAMP = 6,
    ARG_CATEGORY_INTERVAL = 7,
    // Lengths, counts, positions and precisions.
    ARG_CATEGORY_COUNT = 8,
    ARG_CATEGORY_ANY = 9,
};

// The typing rules of the built-in scalar functions (ids 0 to 75): for a call
// it decides the result type, the column attributes of character results,
// the type in which each argument is handed to the function at run time, and
// whether the arguments are acceptable. Stateless; the name tables are built
// on first use and only read afterwards.
//
// Callers run MakeResultMetadata before CheckArguments, so a result rule that
// reads its arguments checks their number itself.
class AEScalarFnMetadataFactory
{
public:
    // Runs the result rule of the id. The three records are in-out: a rule
    // replaces what it decides and leaves the rest as given. "InvalidScalarFnName"
    // (the name) for an id outside 0 to 75. After a raise the records hold
    // what the rule had set; callers discard them.
    //
    // CAST and CONVERT take their target as argument 1, a literal holding the
    // type name; the parameters declared with the type ("(10, 2)") follow as
    // integer literals in arguments 2 and 3.
    static void MakeResultMetadata(DSIExtDataEngineContext* context, const Support::orvel_wstring& name,
                                   ScalarFnId id, AEValueList* arguments,
                                   Support::AutoPtr<Support::SqlTypeMetadata>& resultMetadata,
                                   Support::AutoPtr<DSI::DSIColumnMetadata>& columnMetadata,
                                   Support::AutoVector<Support::SqlTypeMetadata>& argumentMetadata);
    // The function's argument errors: counts, type families, literals that do
    // not convert or lie outside the function's domain.
    static void CheckArguments(DSIExtDataEngineContext* context, const Support::orvel_wstring& name,
                               ScalarFnId id, AEValueList* arguments);

    // "IncompatibleArgTypeForScalarFn" (type name, position, display name of
    // the id) when the type is in none of the family's types; "InvalidSqlDataType"
    // for a type code the engine does not know.
    static void CheckArgumentType(ScalarFnId id, int16_t argumentType, ScalarFnArgCategory category,
                                  uint16_t position);

    // The SQL type of an ODBC type name ("SQL_VARCHAR"), 0 when unknown.
    static int16_t GetSqlTypeForConvertName(const Support::orvel_wstring& name);
    // The SQL type of an SQL type name ("VARCHAR", "NATIONAL CHAR"), else of
    // an ODBC type name; 0 when unknown.
    static int16_t GetSqlTypeForCastName(const Support::orvel_wstring& name);

    // The nine unit keywords of TIMESTAMPADD and TIMESTAMPDIFF
    // ("SQL_TSI_FRAC_SECOND" ... "SQL_TSI_YEAR"), also read at run time.
    static const std::vector<Support::orvel_wstring>& GetIntervalKeywords();
    // Whether the text is one of them, ignoring case.
    static bool IsIntervalKeyword(const Support::orvel_wstring& text);

    // A character result of the given length for an argument of the given
    // type: CHAR up to 256, VARCHAR up to 4097, LONGVARCHAR beyond, in the
    // argument's narrow or wide kind; a non-character argument gives a wide
    // type of length 256 whatever the length asked.
    static Support::AutoPtr<Support::SqlTypeMetadata> MakeCharacterResultMetadata(int16_t argumentType,
                                                                                  uint64_t length);
    // A copy of a numeric (or BIT) argument's type; DOUBLE for any other.
    static Support::AutoPtr<Support::SqlTypeMetadata>
    MakeNumericResultMetadata(const Support::SqlTypeMetadata* argumentMetadata);
    // The result of CAST and CONVERT to the target type: lengths from a
    // character or binary argument, precision or scale from a literal
    // argument's text, then the declared type parameters (texts of decimal
    // integers, as a column definition takes them), which win.
    // "InvalidNumberTypeParameters" (type name) for parameters the type
    // cannot take.
    static void MakeConversionResultMetadata(int16_t target, const Support::orvel_wstring& typeName,
                                             const std::vector<Support::orvel_wstring>& typeParameters,
                                             AEValueList* arguments,
                                             Support::AutoPtr<Support::SqlTypeMetadata>& resultMetadata,
                                             Support::AutoPtr<DSI::DSIColumnMetadata>& columnMetadata,
                                             Support::AutoVector<Support::SqlTypeMetadata>& argumentMetadata);

    // The metadata of an argument, of its operand when it is a negation
    // (borrowed).
    static Support::SqlTypeMetadata* GetValueMetadata(AEValueExpr* argument);
    static DSI::DSIColumnMetadata* GetValueColumnMetadata(AEValueExpr* argument);
    // A literal, or a negation directly over one.
    static bool IsLiteralValue(const AEValueExpr* argument);
    // The value of a literal argument (negated under a negation).
    // "ScalarFnLiteralConvError" (the text) when it is no number.
    static double GetLiteralAsDouble(AEValueExpr* argument);
    // "ScalarFnIntegerLiteralConvError" (the text) when it is no 32-bit integer.
    static int32_t GetLiteralAsInteger(AEValueExpr* argument);
    // Validated; the timestamp errors of the support library pass through.
    static Support::TDWTimestamp GetLiteralAsTimestamp(AEValueExpr* argument);

    // Domain checks of computed values, shared with the run-time functions:
    // "ScalarFnDomainError" (the function's name) outside the domain. NaN
    // passes every check.
    static void CheckACosDomain(double x);
    static void CheckASinDomain(double x);
    static void CheckATan2Domain(double a, double b);
    static void CheckCotDomain(double x);
    static void CheckLogDomain(double x);
    static void CheckLog10Domain(double x);
    static void CheckPowerDomain(double base, int32_t exponent);
    static void CheckSqrtDomain(double x);
    // "DivisionByZero" for a zero divisor.
    static void CheckDivisorNotZero(double divisor);
    // false when it does not raise.
    static bool CheckExactDivisorNotZero(const Support::TDWExactNumericType& divisor);
};

} // namespace SQLEngine
} // namespace Orvel
