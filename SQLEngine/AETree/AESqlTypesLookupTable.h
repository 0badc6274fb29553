#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// The result type of a binary operation on two SQL types, from six constant
// 36 x 36 tables (left type by right type), one per operation kind. Every
// "these types cannot be added / compared / united" error of the engine is
// raised here.
//
// The tables are kept as the engine defines them, asymmetries included: two
// integer operands of an arithmetic operation give DOUBLE (so BIGINT
// arithmetic beyond 2^53 is inexact), T(BIGINT, NUMERIC) is NUMERIC while
// T(NUMERIC, BIGINT) is DECIMAL.
class AESqlTypesLookupTable
{
public:
    enum OperationKind : int32_t
    {
        BINARY_PLUS = 0,
        BINARY_MINUS = 1,
        DIVIDE = 2,
        MULTIPLY = 3,
        BOOLEAN_OPERATION = 4,
        UNION = 5,
    };

    static constexpr int32_t TYPE_COUNT = 36;
    // The table entry of a pair that cannot be combined.
    static constexpr int16_t INCOMPATIBLE = -999;

    // The row/column of an ODBC SQL type (9, 10 and 11 as 91, 92 and 93);
    // "InvalidSqlDataType" (HY004) for any other code.
    static int32_t GetTypeIndex(int16_t sqlType);

    // The result type; an operand whose unsigned flag alone is set is first
    // widened (TINYINT to SMALLINT ... BIGINT to DECIMAL).
    // "IncompatibleBinaryOperandTypes" (42000) with both type names and the
    // operation name for a pair the table refuses; "InvalidArgument" for a
    // kind outside 0 to 5.
    static int16_t GetResultType(int32_t kind, const Support::SqlTypeMetadata* left,
                                 const Support::SqlTypeMetadata* right);
    // The same with kind BOOLEAN_OPERATION.
    static int16_t GetComparisonResultType(int16_t leftType, bool leftUnsigned, int16_t rightType,
                                           bool rightUnsigned);

    // "binary plus", "binary minus", "divide", "multiply", "boolean operation", "union".
    static Support::orvel_wstring GetOperationName(int32_t kind);
    // The operation code of AEMetadataUtils for an arithmetic or union kind
    // (kind 4 has none: "InvalidArgument").
    static int32_t GetMetadataOperation(int32_t kind);

    // The raw entry, for the tests of the tables.
    static int16_t GetEntry(int32_t kind, int32_t leftIndex, int32_t rightIndex);

private:
    static int16_t Lookup(int32_t kind, int16_t leftType, bool leftUnsigned, int16_t rightType,
                          bool rightUnsigned);
};

} // namespace SQLEngine
} // namespace Orvel
