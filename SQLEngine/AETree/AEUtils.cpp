/*
 * Answers questions about SQL types, names and expressions while trees are built and conditions
 * are ordered. Type compatibility maps each ODBC type code to a class and tests that class's bit
 * in the target's mask. The evaluation-order part builds on itself: ConjunctsInEvaluationOrder
 * splits a condition at its ANDs and asks MayRaise about each piece, which in turn relies on
 * magnitude bounds for arithmetic and on ConvertsWithoutFailure for comparisons. Searches over
 * expressions run through AETreeWalker, so they refuse a null root. No state is kept between
 * calls.
 */
#include "SQLEngine/AETree/AEUtils.h"

#include <sqlext.h>

#include <algorithm>

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Parser/PSFlagValue.h"
#include "SQLEngine/Parser/PSNonTerminalType.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/AEUtils.cpp";

// Source classes of the compatibility masks.
enum TypeClass : uint32_t
{
    CL_CHAR,
    CL_VARCHAR,
    CL_LONGVARCHAR,
    CL_WCHAR,
    CL_WVARCHAR,
    CL_WLONGVARCHAR,
    CL_BINARY,
    CL_VARBINARY,
    CL_LONGVARBINARY,
    CL_BIT,
    CL_TINYINT,
    CL_SMALLINT,
    CL_INTEGER,
    CL_BIGINT,
    CL_REAL,
    CL_FLOAT,
    CL_DOUBLE,
    CL_NUMERIC,
    CL_DECIMAL,
    CL_DATE,
    CL_TIME,
    CL_TIMESTAMP,
    CL_YEAR_MONTH,
    CL_DAY_TIME,
    CL_GUID,
    CL_NONE
};

constexpr uint32_t Bit(TypeClass c)
{
    return 1u << c;
}

constexpr uint32_t TEXT = Bit(CL_CHAR) | Bit(CL_VARCHAR) | Bit(CL_LONGVARCHAR) | Bit(CL_WCHAR) |
                          Bit(CL_WVARCHAR) | Bit(CL_WLONGVARCHAR);
constexpr uint32_t SHORT_BINARY = Bit(CL_BINARY) | Bit(CL_VARBINARY);
constexpr uint32_t ALL_BINARY = SHORT_BINARY | Bit(CL_LONGVARBINARY);
constexpr uint32_t EXACT_AND_APPROX = Bit(CL_NUMERIC) | Bit(CL_DECIMAL) | Bit(CL_INTEGER) | Bit(CL_SMALLINT) |
                                      Bit(CL_FLOAT) | Bit(CL_REAL) | Bit(CL_DOUBLE) | Bit(CL_TINYINT) |
                                      Bit(CL_BIGINT);
constexpr uint32_t INTERVALS = Bit(CL_YEAR_MONTH) | Bit(CL_DAY_TIME);
constexpr uint32_t INTEGERS_AND_EXACT =
    Bit(CL_NUMERIC) | Bit(CL_DECIMAL) | Bit(CL_INTEGER) | Bit(CL_SMALLINT) | Bit(CL_TINYINT) | Bit(CL_BIGINT);
// One bit for each class before CL_NONE: CL_NONE is 25, so bits 0 to 24 are set. A class added
// after CL_NONE would be left out.
constexpr uint32_t EVERY = (1u << CL_NONE) - 1;

TypeClass ClassOf(int16_t t)
{
    // The older and the newer ODBC codes of dates, times and timestamps fall into one class, so
    // the masks need not tell them apart.
    switch (t)
    {
    case SQL_CHAR:
        return CL_CHAR;
    case SQL_VARCHAR:
        return CL_VARCHAR;
    case SQL_LONGVARCHAR:
        return CL_LONGVARCHAR;
    case SQL_WCHAR:
        return CL_WCHAR;
    case SQL_WVARCHAR:
        return CL_WVARCHAR;
    case SQL_WLONGVARCHAR:
        return CL_WLONGVARCHAR;
    case SQL_BINARY:
        return CL_BINARY;
    case SQL_VARBINARY:
        return CL_VARBINARY;
    case SQL_LONGVARBINARY:
        return CL_LONGVARBINARY;
    case SQL_BIT:
        return CL_BIT;
    case SQL_TINYINT:
        return CL_TINYINT;
    case SQL_SMALLINT:
        return CL_SMALLINT;
    case SQL_INTEGER:
        return CL_INTEGER;
    case SQL_BIGINT:
        return CL_BIGINT;
    case SQL_REAL:
        return CL_REAL;
    case SQL_FLOAT:
        return CL_FLOAT;
    case SQL_DOUBLE:
        return CL_DOUBLE;
    case SQL_NUMERIC:
        return CL_NUMERIC;
    case SQL_DECIMAL:
        return CL_DECIMAL;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return CL_DATE;
    case SQL_TIME:
    case SQL_TYPE_TIME:
        return CL_TIME;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return CL_TIMESTAMP;
    case SQL_INTERVAL_YEAR:
    case SQL_INTERVAL_MONTH:
    case SQL_INTERVAL_YEAR_TO_MONTH:
        return CL_YEAR_MONTH;
    case SQL_GUID:
        return CL_GUID;
    default:
        // The range of codes from SQL_INTERVAL_DAY to SQL_INTERVAL_MINUTE_TO_SECOND also contains
        // SQL_INTERVAL_YEAR_TO_MONTH. That code is caught by its own case above, which must stay
        // for it not to be taken as a day-time interval.
        return ((t >= SQL_INTERVAL_DAY) && (t <= SQL_INTERVAL_MINUTE_TO_SECOND)) ? CL_DAY_TIME : CL_NONE;
    }
}

// Gives the mask of source classes a target takes. The relation is not symmetric: a VARCHAR target
// takes a LONGVARBINARY source and a LONGVARBINARY target takes text, but a LONGVARCHAR target
// takes no binary source at all.
uint32_t AcceptedSources(TypeClass target)
{
    switch (target)
    {
    case CL_CHAR:
    case CL_VARCHAR:
    case CL_WCHAR:
    case CL_WVARCHAR:
        return EVERY;
    case CL_LONGVARCHAR:
    case CL_WLONGVARCHAR:
        return EVERY & ~ALL_BINARY;
    case CL_BIT:
        return TEXT | EXACT_AND_APPROX | Bit(CL_BIT) | ALL_BINARY;
    case CL_TINYINT:
    case CL_SMALLINT:
    case CL_INTEGER:
    case CL_BIGINT:
    case CL_REAL:
    case CL_FLOAT:
    case CL_DOUBLE:
        // Long binary is left out here, although a BIT target takes it; intervals are accepted
        // here but not by BIT.
        return TEXT | EXACT_AND_APPROX | Bit(CL_BIT) | SHORT_BINARY | INTERVALS;
    case CL_NUMERIC:
    case CL_DECIMAL:
        // A bit is the number 0 or 1 for exact numbers too, as for integers
        // and floating types.
        return TEXT | EXACT_AND_APPROX | Bit(CL_BIT) | INTERVALS;
    case CL_BINARY:
    case CL_VARBINARY:
    case CL_LONGVARBINARY:
        return TEXT | ALL_BINARY;
    case CL_DATE:
        // A timestamp can supply a date, but a time cannot. The next case mirrors this for times,
        // and a timestamp target takes all three.
        return TEXT | SHORT_BINARY | Bit(CL_DATE) | Bit(CL_TIMESTAMP);
    case CL_TIME:
        return TEXT | SHORT_BINARY | Bit(CL_TIME) | Bit(CL_TIMESTAMP);
    case CL_TIMESTAMP:
        return TEXT | SHORT_BINARY | Bit(CL_DATE) | Bit(CL_TIME) | Bit(CL_TIMESTAMP);
    case CL_YEAR_MONTH:
        return TEXT | INTEGERS_AND_EXACT | SHORT_BINARY | Bit(CL_YEAR_MONTH);
    case CL_DAY_TIME:
        return TEXT | INTEGERS_AND_EXACT | SHORT_BINARY | Bit(CL_DAY_TIME);
    case CL_GUID:
        return TEXT | SHORT_BINARY | Bit(CL_GUID);
    default:
        // Reached for CL_NONE, which accepts nothing. AreTypesCompatible has returned or raised
        // for such a target before it asks.
        return 0;
    }
}

// The line comes from the caller, so that the error names the check that failed and not this
// helper.
[[noreturn]] void RaiseInvalidSqlDataType(int16_t sqlType, int32_t line)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidSqlDataType),
                              {SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(sqlType),
                               orvel_wstring(SOURCE_UNIT), NumberConverter::ConvertInt32ToWString(line)});
}

} // namespace

// Tells whether a source type can be converted to a target type; the order of the arguments
// matters. For example, SQL_INTEGER as target takes SQL_GUID as source no more than SQL_DATE takes
// SQL_TIME, while SQL_VARCHAR takes either source. A type without a class raises an error instead
// of answering false, with one exception for the target.
bool AEUtils::AreTypesCompatible(int16_t targetType, int16_t sourceType)
{
    const TypeClass target = ClassOf(targetType);
    if (CL_NONE == target)
    {
        // An unclassified type is still compatible with itself, so this test has to come before
        // the error.
        if (targetType == sourceType)
        {
            return true;
        }
        RaiseInvalidSqlDataType(targetType, __LINE__);
    }
    const TypeClass source = ClassOf(sourceType);
    if (CL_NONE == source)
    {
        RaiseInvalidSqlDataType(sourceType, __LINE__);
    }
    return 0 != (AcceptedSources(target) & Bit(source));
}

// Picks the type two operands are brought to. The table is a precedence list, and the first entry
// equal to either operand wins: SQL_INTEGER with SQL_VARCHAR gives SQL_INTEGER, and SQL_DOUBLE
// with SQL_BIGINT gives SQL_DOUBLE. Moving an entry changes the result type of every pair it takes
// part in.
int16_t AEUtils::GetDominantType(int16_t typeA, int16_t typeB)
{
    static const int16_t s_order[] = {SQL_TYPE_TIMESTAMP,
                                      SQL_TIMESTAMP,
                                      SQL_TYPE_DATE,
                                      SQL_DATE,
                                      SQL_TYPE_TIME,
                                      SQL_TIME,
                                      110,
                                      112,
                                      109,
                                      113,
                                      108,
                                      111,
                                      107,
                                      106,
                                      103,
                                      104,
                                      105,
                                      102,
                                      101,
                                      SQL_WLONGVARCHAR,
                                      SQL_LONGVARCHAR,
                                      SQL_GUID,
                                      SQL_NUMERIC,
                                      SQL_DECIMAL,
                                      SQL_DOUBLE,
                                      SQL_FLOAT,
                                      SQL_REAL,
                                      SQL_BIGINT,
                                      SQL_INTEGER,
                                      SQL_SMALLINT,
                                      SQL_TINYINT,
                                      SQL_BIT,
                                      SQL_WVARCHAR,
                                      SQL_WCHAR,
                                      SQL_VARCHAR};
    for (int16_t type : s_order)
    {
        if ((type == typeA) || (type == typeB))
        {
            return type;
        }
    }
    // Neither type is in the table, as with SQL_CHAR and SQL_BINARY. The first argument then wins,
    // so here the result depends on the order of the operands; a listed type would have beaten an
    // unlisted one from either side.
    return typeA;
}

// One signed operand is enough to make an integer result signed. For a type that is not an integer
// the answer is true whatever the two flags say.
bool AEUtils::IsResultUnsigned(int16_t sqlType, bool leftUnsigned, bool rightUnsigned)
{
    return !SqlDataTypeUtilities::GetInstance()->IsInteger(sqlType) || (leftUnsigned && rightUnsigned);
}

SEComparisonType AEUtils::GetComparisonOperator(int32_t nonTerminalType)
{
    switch (nonTerminalType)
    {
    case PS_NT_EQUALS_OP:
        return SE_COMP_EQ;
    case PS_NT_NOT_EQUALS_OP:
        return SE_COMP_NE;
    case PS_NT_GREATER_THAN_OP:
        return SE_COMP_GT;
    case PS_NT_GREATER_THAN_OR_EQUALS_OP:
        return SE_COMP_GE;
    case PS_NT_LESS_THAN_OP:
        return SE_COMP_LT;
    case PS_NT_LESS_THAN_OR_EQUALS_OP:
        return SE_COMP_LE;
    default:
        throw SEInvalidArgumentException("GetComparisonOperator", SOURCE_UNIT, __LINE__);
    }
}

// Maps the ALL flag to 0 and the ANY flag to 1; any other flag is refused. These numbers are not
// interchangeable with those of GetSetQuantifier, where 1 stands for DISTINCT.
int32_t AEUtils::GetQuantifier(int32_t flagValue)
{
    if (PS_FLAG_ALL == flagValue)
    {
        return 0;
    }
    if (PS_FLAG_ANY == flagValue)
    {
        return 1;
    }
    throw SEInvalidArgumentException("GetQuantifier", SOURCE_UNIT, __LINE__);
}

int32_t AEUtils::GetSetQuantifier(PSParseNode* node, uint64_t childIndex)
{
    PSParseNode* child = node->GetChild(childIndex);
    // An absent quantifier is a null-type node in the child's place, not a missing child. It means
    // the same as ALL, and it must be recognised before the flag value is asked for.
    if (PS_DT_NULL == child->GetNodeType())
    {
        return 0;
    }
    switch (child->GetFlagValue())
    {
    case PS_FLAG_DISTINCT:
        return 1;
    case PS_FLAG_ALL:
        return 0;
    default:
        throw SEInvalidParseTreeException(
            MakeSourcePositionParameters("GetSetQuantifier", SOURCE_UNIT, __LINE__));
    }
}

// Joins catalog, schema and table with dots, skipping empty parts. With no part given the string
// stays null as constructed, and the IsNull tests below use that to tell whether a part has
// already been stored.
orvel_wstring AEUtils::FormatQualifier(const AEColumnName& name)
{
    orvel_wstring qualifier;
    if (!name.m_catalogName.IsEmpty())
    {
        qualifier = name.m_catalogName + u".";
    }
    if (!name.m_schemaName.IsEmpty())
    {
        qualifier = qualifier.IsNull() ? name.m_schemaName + u"." : qualifier + name.m_schemaName + u".";
    }
    else if (!qualifier.IsEmpty())
    {
        // A catalog without a schema keeps the schema's place: catalog C and table T give "C..T".
        // With a single dot, C would read as a schema.
        qualifier += u".";
    }
    if (!name.m_tableName.IsEmpty())
    {
        qualifier = qualifier.IsNull() ? name.m_tableName : qualifier + name.m_tableName;
    }
    return qualifier;
}

orvel_wstring AEUtils::FormatQualifiedName(const AEColumnName& name)
{
    // The column name is the one part that is required. Table T and column X give "T.X", and a
    // column alone is returned without any dot.
    if (name.m_columnName.IsEmpty())
    {
        throw SEInvalidArgumentException("FormatQualifiedName", SOURCE_UNIT, __LINE__);
    }
    const orvel_wstring qualifier = FormatQualifier(name);
    return qualifier.IsEmpty() ? name.m_columnName : qualifier + u"." + name.m_columnName;
}

// Collects the four name parts from the expression and formats them. An expression that leaves the
// column name empty ends in the error raised by FormatQualifiedName.
orvel_wstring AEUtils::GetQualifiedColumnName(AEValueExpr* expression)
{
    if (nullptr == expression)
    {
        throw SEInvalidArgumentException("GetQualifiedColumnName", SOURCE_UNIT, __LINE__);
    }
    AEColumnName name;
    expression->GetCatalogName(name.m_catalogName);
    expression->GetSchemaName(name.m_schemaName);
    expression->GetTableName(name.m_tableName);
    expression->GetName(name.m_columnName);
    return FormatQualifiedName(name);
}

// Strips one pair of enclosing marks and nothing else: with a double quote as mark, "ab" in quotes
// gives ab, while text with only an opening mark comes back unchanged. Marks inside the text are
// neither removed nor merged. A quote string that is not exactly one unit long turns the stripping
// off.
orvel_wstring AEUtils::RemoveQuotes(const orvel_wstring& text, const orvel_wstring& quote)
{
    if (text.IsEmpty() || (1 != quote.GetLength()))
    {
        return text;
    }
    const char16_t* units = text.GetConstBuffer();
    const int32_t length = text.GetLength();
    const char16_t mark = quote.GetConstBuffer()[0];
    if (units[0] != mark)
    {
        return text;
    }
    // A lone mark is its own first and last unit. Without this case the length computed below
    // would be 1 - 2 = -1.
    if (1 == length)
    {
        return orvel_wstring(u"");
    }
    if (units[length - 1] == mark)
    {
        return orvel_wstring(units + 1, length - 2);
    }
    return text;
}

// Returns the first match in pre-order, so an outer node is found before those nested in it, and
// the root itself can match. The result is a pointer into the tree, or null when no node has the
// type.
AENode* AEUtils::FindNodeOfType(AENode* root, AENodeType type)
{
    AETreeWalker walker(root);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (type == node->GetNodeType())
        {
            return node;
        }
    }
    return nullptr;
}

bool AEUtils::IsParameterOrNegatedParameter(const AENode* node)
{
    if (AE_NT_PARAMETER == node->GetNodeType())
    {
        return true;
    }
    // Looks through one negation only, so a parameter negated twice answers false. The child is
    // tested for null because an operand slot can be empty.
    if ((AE_NT_NEGATE == node->GetNodeType()) && (node->GetNumChildren() > 0))
    {
        const AENode* child = node->GetChild(0);
        return (nullptr != child) && (AE_NT_PARAMETER == child->GetNodeType());
    }
    return false;
}

// Builds a new metadata object through the factory and copies the listed fields by hand; the
// caller owns the result. A field not listed here keeps the value the factory gave it, so a field
// added to the metadata has to be added here too if clones are to carry it. The source must not be
// null.
AutoPtr<SqlTypeMetadata> AEUtils::CloneSqlTypeMetadata(const SqlTypeMetadata* source)
{
    // An unsigned integer stays one (a value bound as SQL_C_ULONG keeps its
    // upper half).
    AutoPtr<SqlTypeMetadata> copy = SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(
        source->GetSqlType(), source->m_isUnsigned, 0);
    copy->SetLengthOrIntervalPrecision(static_cast<uint64_t>(source->m_lengthOrIntervalPrecision));
    copy->SetScale(source->m_scale);
    copy->SetPrecision(source->m_precision);
    copy->m_isScaleOfValue = source->m_isScaleOfValue;
    copy->m_isPrecisionOfValue = source->m_isPrecisionOfValue;
    copy->m_encoding = source->m_encoding;
    copy->m_octetLength = source->m_octetLength;
    return copy;
}

namespace {

// Functions that give a value (or NULL) for any argument: case, trimming,
// length and sound of text, the clock, the session's names, PI, SIGN and
// RAND.
bool TakesAnyValue(ScalarFnId id)
{
    // An id that is not listed is treated as one that may raise. That is the cautious answer: its
    // only effect in MayRaise is to have the condition evaluated later.
    switch (id)
    {
    case 4:  // LCASE
    case 6:  // LENGTH
    case 9:  // LTRIM
    case 13: // RTRIM
    case 14: // SOUNDEX
    case 18: // UCASE
    case 19: // CURDATE ... CURRENT_TIMESTAMP
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 35: // NOW
    case 57: // PI
    case 60: // RAND
    case 63: // SIGN
    case 68: // DATABASE
    case 71: // USER
    case 74: // LOWER
    case 75: // UPPER
        return true;
    default:
        return false;
    }
}

// Whether the expression reads no row: no column and no sub-query.
bool ReadsNoRow(AENode* expression)
{
    for (AETreeWalker walker(expression); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (node->IsRelationalExpr() || (AE_NT_COLUMN == node->GetNodeType()) ||
            (AE_NT_PROXY_COLUMN == node->GetNodeType()) || (AE_NT_VALUE_SUBQUERY == node->GetNodeType()))
        {
            return false;
        }
    }
    return true;
}

// Whether a comparison converts an operand that reads a row to its compared
// type with a possible failure (a value the same for every row converts
// alike whatever guards the row).
bool ConvertsRowWithPossibleFailure(AEComparison* comparison)
{
    // Child 0 and child 1 of a comparison are its two operand lists, and each operand is checked
    // against the one compared type. An INTEGER column compared as BIGINT is harmless, while a
    // VARCHAR column compared as INTEGER answers true. If the compared type is unknown, the first
    // operand that reads a row is enough for true.
    const Support::SqlTypeMetadata* compared = comparison->GetMetadata();
    for (uint64_t side = 0; side < 2; ++side)
    {
        AENode* operands = comparison->GetChild(side);
        for (uint64_t i = 0; (nullptr != operands) && (i < operands->GetNumChildren()); ++i)
        {
            AENode* operand = operands->GetChild(i);
            if ((nullptr == operand) || !operand->IsValueExpr() || ReadsNoRow(operand))
            {
                continue;
            }
            if ((nullptr == compared) ||
                !AEUtils::ConvertsWithoutFailure(*operand->GetAsValueExpr()->GetMetadata(), *compared))
            {
                return true;
            }
        }
    }
    return false;
}

// Above every magnitude an integer type holds: magnitude bounds stop there.
constexpr unsigned __int128 UNBOUNDED = static_cast<unsigned __int128>(1) << 64;

// The largest magnitude of a signed integer type of that rank; UNBOUNDED for
// any other type.
unsigned __int128 TypeBound(const Support::SqlTypeMetadata* type)
{
    // Indexed by the rank from GetSignedIntegerRank, so the two must change together. The result
    // is the magnitude of the negative end of the type: rank 2 gives 2^15 = 32768, one more than
    // the largest positive value. Unsigned types have rank 0 and count as unbounded.
    static const int BITS[] = {0, 7, 15, 31, 63};
    const int32_t rank = (nullptr == type) ? 0 : AEUtils::GetSignedIntegerRank(type->GetTDWType());
    return (0 == rank) ? UNBOUNDED : (static_cast<unsigned __int128>(1) << BITS[rank]);
}

// The metadata is dereferenced without a test, so callers must have made sure that it is not null;
// both MagnitudeBound and MayOverflow do so first. Division is not among the operations, so a
// quotient is bounded by its type alone.
bool IsIntegerArithmetic(AENode* node)
{
    switch (node->GetNodeType())
    {
    case AE_NT_ADD:
    case AE_NT_SUBTRACT:
    case AE_NT_MULTIPLY:
    case AE_NT_NEGATE:
        return 0 != AEUtils::GetSignedIntegerRank(node->GetAsValueExpr()->GetMetadata()->GetTDWType());
    default:
        return false;
    }
}

// Declared ahead because the two bound functions call each other, going down the expression until
// they reach values that are not integer arithmetic.
unsigned __int128 OperationBound(AENode* operation);

// The largest magnitude the value can take: an integer literal's own, an
// integer sum, difference, product or negation's from its operands (within
// its type, or it raises), another value's from its signed integer type;
// UNBOUNDED where none is known.
unsigned __int128 MagnitudeBound(AENode* value)
{
    if ((nullptr == value) || !value->IsValueExpr() || (nullptr == value->GetAsValueExpr()->GetMetadata()))
    {
        return UNBOUNDED;
    }
    const unsigned __int128 typeBound = TypeBound(value->GetAsValueExpr()->GetMetadata());
    if ((AE_NT_LITERAL == value->GetNodeType()) &&
        (PS_LT_USINT == value->GetAsValueExpr()->GetAsLiteral()->GetLiteralType()))
    {
        unsigned __int128 magnitude = 0;
        for (char16_t digit : value->GetAsValueExpr()->GetAsLiteral()->GetLiteralValue().ToStdWString())
        {
            // A literal with anything but digits has no known bound.
            if ((digit < u'0') || (digit > u'9'))
            {
                return UNBOUNDED;
            }
            // Capping at every digit keeps the product from overflowing however long the literal
            // is: once the value reaches 2^64 it stays there.
            magnitude = std::min(UNBOUNDED, magnitude * 10 + static_cast<unsigned>(digit - u'0'));
        }
        return magnitude;
    }
    // The operands can give a tighter bound than the type. A sum of two SMALLINT columns held in
    // INTEGER is bounded by 2^15 + 2^15 = 2^16, not 2^31. The type caps it the other way, since a
    // larger result would have raised in that operation, which MayRaise judges when its walk gets
    // there.
    return IsIntegerArithmetic(value) ? std::min(typeBound, OperationBound(value)) : typeBound;
}

// The largest magnitude of an operation's result computed from its operands'
// bounds (UNBOUNDED past an integer type's range).
unsigned __int128 OperationBound(AENode* operation)
{
    const unsigned __int128 left = MagnitudeBound(operation->GetChild(0));
    if (AE_NT_NEGATE == operation->GetNodeType())
    {
        return left;
    }
    const unsigned __int128 right = MagnitudeBound(operation->GetChild(1));
    // This test must come before the arithmetic: 2^64 times 2^64 is 2^128, which wraps to 0 in 128
    // bits and would look like a tiny bound. Below the limit neither the product nor the sum can
    // wrap.
    if ((UNBOUNDED == left) || (UNBOUNDED == right))
    {
        return UNBOUNDED;
    }
    // A difference is bounded by the sum of the magnitudes as well, since its operands may have
    // opposite signs.
    return std::min(UNBOUNDED, (AE_NT_MULTIPLY == operation->GetNodeType()) ? left * right : left + right);
}

// Whether an arithmetic operation over a row's values may leave its result
// type (22003): exact and floating sums, differences, products and
// negations all raise there. An integer one cannot when its operands'
// magnitudes (their types', a literal's own) keep the result within its
// type (an INTEGER times an INTEGER in BIGINT, not a BIGINT times a BIGINT,
// nor the negation of an INTEGER in INTEGER); a DOUBLE or FLOAT one cannot
// when every operand is an integer, a REAL or an exact literal (no such sum
// or product comes near their range).
bool MayOverflow(AENode* operation)
{
    // An operation on constants gives the same outcome for every row, so its place among the
    // conditions does not matter.
    if (ReadsNoRow(operation))
    {
        return false;
    }
    const Support::SqlTypeMetadata* result = operation->GetAsValueExpr()->GetMetadata();
    if (nullptr == result)
    {
        return true;
    }
    // Adding the literal 1 to an INTEGER column gives the bound 2^31 + 1. With a BIGINT result
    // that is below 2^63 and cannot overflow; with an INTEGER result it is past 2^31 and may.
    if (IsIntegerArithmetic(operation))
    {
        // The positive end of the type: one less than the bound.
        return OperationBound(operation) >= TypeBound(result);
    }
    if ((Support::TDW_SQL_DOUBLE != result->GetTDWType()) && (Support::TDW_SQL_FLOAT != result->GetTDWType()))
    {
        return true;
    }
    // One operand outside the permitted kinds settles the answer. A REAL column times 2 cannot
    // overflow in DOUBLE, but a DOUBLE column, or a nested product that is itself DOUBLE, may
    // already be near the limit. An operand of unknown type counts as a risk.
    for (uint64_t i = 0; i < operation->GetNumChildren(); ++i)
    {
        AENode* operand = operation->GetChild(i);
        const Support::SqlTypeMetadata* type =
            ((nullptr != operand) && operand->IsValueExpr()) ? operand->GetAsValueExpr()->GetMetadata() : nullptr;
        if (nullptr == type)
        {
            return true;
        }
        AELiteral* literal = AELiteral::GetNumberLiteral(operand->GetAsValueExpr());
        const bool isExactLiteral = (nullptr != literal) && (PS_LT_APPROXNUM != literal->GetLiteralType());
        if ((0 == AEUtils::GetSignedIntegerRank(type->GetTDWType())) && (Support::TDW_SQL_REAL != type->GetTDWType()) &&
            !isExactLiteral)
        {
            return true;
        }
    }
    return false;
}

} // namespace

// Orders the signed integer types by width, so a conversion to an equal or higher rank cannot
// fail. Unsigned and all other types give 0, which callers read as "not a signed integer". The
// numbers also index the BITS and DIGITS tables.
int32_t AEUtils::GetSignedIntegerRank(Support::TDWType type)
{
    switch (type)
    {
    case Support::TDW_SQL_STINYINT:
        return 1;
    case Support::TDW_SQL_SSMALLINT:
        return 2;
    case Support::TDW_SQL_SINTEGER:
        return 3;
    case Support::TDW_SQL_SBIGINT:
        return 4;
    default:
        return 0;
    }
}

// False means only that a failure cannot be ruled out. The tests go from the source's side, and a
// kind of source with no branch of its own, such as a date or an exact number, passes only when
// both type codes are equal.
bool AEUtils::ConvertsWithoutFailure(const Support::SqlTypeMetadata& source, const Support::SqlTypeMetadata& target)
{
    const Support::TDWType from = source.GetTDWType();
    const Support::TDWType to = target.GetTDWType();
    // A data store's custom type code (its own name of the type) does not
    // change how the engine converts the value.
    if (from == to)
    {
        return true;
    }
    const int32_t rank = GetSignedIntegerRank(from);
    if (0 != rank)
    {
        // The decimal digits of the widest value of each rank.
        static const int32_t DIGITS[] = {0, 3, 5, 10, 19};
        // For an exact target the digits before the decimal point must hold the widest integer.
        // INTEGER needs 10, so DECIMAL(12,2) with 12 - 2 = 10 is enough, while DECIMAL(11,2) with
        // 9 is not.
        return (rank <= GetSignedIntegerRank(to)) || target.m_isApproximateNumeric ||
               (target.m_isExactNumeric && (target.m_precision - target.m_scale >= DIGITS[rank]));
    }
    if (source.m_isApproximateNumeric)
    {
        // REAL is not accepted as a target for another floating type, because a DOUBLE value can
        // lie outside its range.
        return (Support::TDW_SQL_DOUBLE == to) || (Support::TDW_SQL_FLOAT == to);
    }
    // Narrow text may become narrow or wide text, but wide text only wide, as a narrow type may
    // have no form for some of its characters.
    if (source.m_isCharacter)
    {
        return target.IsCharacterOrWide();
    }
    return source.m_isWideCharacter && target.m_isWideCharacter;
}

// Searches the whole expression, so a random call nested in another function's argument is found
// too.
bool AEUtils::CallsRandom(AENode* expression)
{
    for (AETreeWalker walker(expression); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if ((AE_NT_SCALAR_FN == node->GetNodeType()) && node->GetAsValueExpr()->GetAsScalarFn()->IsRandom())
        {
            return true;
        }
    }
    return false;
}

// Tells whether evaluating the condition on a row might raise an error. The first risky node ends
// the walk; a node that passes does not shield its operands, so a division inside UPPER is still
// found. A node type not listed adds no risk of its own. A division counts even when its divisor
// is a constant other than zero.
bool AEUtils::MayRaise(AEBooleanExpr* condition)
{
    for (AETreeWalker walker(condition); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        switch (node->GetNodeType())
        {
        case AE_NT_DIVIDE:
        case AE_NT_CUSTOM_SCALAR_FN:
            return true;
        case AE_NT_SCALAR_FN:
            if (!TakesAnyValue(node->GetAsValueExpr()->GetAsScalarFn()->GetScalarFnId()))
            {
                return true;
            }
            break;
        case AE_NT_ADD:
        case AE_NT_SUBTRACT:
        case AE_NT_MULTIPLY:
        case AE_NT_NEGATE:
            if (MayOverflow(node))
            {
                return true;
            }
            break;
        case AE_NT_COMPARISON:
            if (ConvertsRowWithPossibleFailure(node->GetAsBooleanExpr()->GetAsComparison()))
            {
                return true;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

// Flattens nested ANDs into a list and puts the conditions that cannot raise first, so that they
// can rule out a row before a risky one sees it. For "10 / x > 1 AND x <> 0" with an integer x
// compared as an integer, "x <> 0" comes first. An OR stays whole as one entry. The pointers refer
// to nodes of the given tree, which must outlive the list, and the condition must not be null.
std::vector<AEBooleanExpr*> AEUtils::ConjunctsInEvaluationOrder(AEBooleanExpr* condition)
{
    std::vector<AEBooleanExpr*> conjuncts;
    std::vector<AEBooleanExpr*> pending{condition};
    while (!pending.empty())
    {
        AEBooleanExpr* next = pending.back();
        pending.pop_back();
        if (AE_NT_AND == next->GetNodeType())
        {
            // The right operand is pushed first so that the left one is popped first. "(A AND B)
            // AND C" therefore comes out as A, B, C.
            pending.push_back(next->GetAsAnd()->GetRightOperand());
            pending.push_back(next->GetAsAnd()->GetLeftOperand());
            continue;
        }
        conjuncts.push_back(next);
    }
    // The partition has to be stable: within the harmless group and within the risky group,
    // conditions keep the order in which they were written.
    std::stable_partition(conjuncts.begin(), conjuncts.end(), [](AEBooleanExpr* each) { return !MayRaise(each); });
    return conjuncts;
}

} // namespace SQLEngine
} // namespace Orvel
