#pragma once

#include <cstdint>

#include "Support/SupportError.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// The kind of an aggregate function. COUNT(*) (2) has a node of its own and
// no name here.
enum SEAggrFunctionKind : int32_t
{
    SE_FUNCT_AVG = 0,
    SE_FUNCT_COUNT = 1,
    SE_FUNCT_COUNT_STAR = 2,
    SE_FUNCT_MAX = 3,
    SE_FUNCT_MIN = 4,
    SE_FUNCT_STDDEV = 5,
    SE_FUNCT_STDDEV_POP = 6,
    SE_FUNCT_SUM = 7,
    SE_FUNCT_VAR = 8,
    SE_FUNCT_VAR_POP = 9,
};

enum SEArithmeticOp : int32_t
{
    SE_ARITH_ADDITION = 0,
    SE_ARITH_SUBTRACTION = 1,
    SE_ARITH_MULTIPLICATION = 2,
    SE_ARITH_DIVISION = 3,
    SE_ARITH_NEGATION = 4,
};

enum SEComparisonType : int32_t
{
    SE_COMP_EQ = 0,
    SE_COMP_NE = 1,
    SE_COMP_GT = 2,
    SE_COMP_GE = 3,
    SE_COMP_LT = 4,
    SE_COMP_LE = 5,
};

// The quantifier of a comparison with a sub-query.
enum SEQuantifierType : int32_t
{
    SE_QUANT_ALL = 0,
    SE_QUANT_ANY = 1,
};

// The scalar functions, 0 to 75 (30 is unused).
typedef int32_t ScalarFnId;
constexpr ScalarFnId SCALAR_FN_ID_COUNT = 76;

// Naming helpers for node log strings and error parameters. Every value
// outside a function's table raises SEInvalidArgumentException; none returns
// an empty or placeholder name.
class SEUtils
{
public:
    // The state and key of an engine error code, row and column -1.
    static Support::SupportErrorInfo MakeErrorInfo(int32_t sqlError);

    static const Support::orvel_wstring& GetAggregateFunctionName(int32_t kind);
    static const Support::orvel_wstring& GetArithmeticOperatorName(int32_t op);
    static Support::orvel_wstring GetComparisonOperatorName(int32_t comparison);
    // One arity of an overloaded function carries the arity digit after the
    // base name ("LOCATE2", "SUBSTRING3").
    static Support::orvel_wstring GetScalarFnName(ScalarFnId id);
};

} // namespace SQLEngine
} // namespace Orvel
