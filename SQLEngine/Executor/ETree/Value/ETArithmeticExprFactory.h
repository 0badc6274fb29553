#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

class IFunctorFactory;

// Turns one arithmetic operation (0 addition, 1 subtraction, 2
// multiplication, 3 division, 4 negation) into one node, choosing once the
// template instance for the operator and the operand types. The data store's
// functor factory (may be null) is asked first, whatever the types; a
// functor it supplies makes a plain ETBinaryArithmeticExpr or
// ETUnaryArithmeticExpr. Types that do not combine raise
// "InvalidBinaryArithmeticOperandType" or "InvalidArithmeticOperandType"
// (42000), types arithmetic does not know "InvalidSqlDataType" (HY004).
// Nothing is converted here: the caller has brought every operand to the
// type the node expects. The new node's first holder is the caller.
class ETArithmeticExprFactory
{
public:
    // Both operands of the result's type.
    static ETValueExpr* MakeNewBinaryArithmeticExpr(int32_t op, Support::SqlTypeMetadata* resultMetadata,
                                                    Support::SharedPtr<ETValueExpr> left,
                                                    Support::SharedPtr<ETValueExpr> right,
                                                    IFunctorFactory* functorFactory);
    // Operands of their own types: date and timestamp arithmetic, intervals
    // multiplied or divided by numbers. A number times an interval, or a day
    // count plus a date or timestamp, is built with the operands exchanged.
    static ETValueExpr* MakeNewBinaryArithmeticExpr(int32_t op, Support::SqlTypeMetadata* resultMetadata,
                                                    Support::SqlTypeMetadata* leftMetadata,
                                                    Support::SharedPtr<ETValueExpr> left,
                                                    Support::SqlTypeMetadata* rightMetadata,
                                                    Support::SharedPtr<ETValueExpr> right,
                                                    IFunctorFactory* functorFactory);
    // Unary minus of an operand of the result's type; an unsigned integer
    // result raises "InvalidArgument".
    static ETValueExpr* MakeNewUnaryArithmeticExpr(Support::SqlTypeMetadata* resultMetadata,
                                                   Support::SharedPtr<ETValueExpr> operand,
                                                   IFunctorFactory* functorFactory);

private:
    static ETValueExpr* MakeNewCustomBinaryArithmeticExpr(
        int32_t op, Support::SqlTypeMetadata* resultMetadata, Support::SqlTypeMetadata* leftMetadata,
        Support::SharedPtr<ETValueExpr>& left, Support::SqlTypeMetadata* rightMetadata,
        Support::SharedPtr<ETValueExpr>& right, IFunctorFactory* functorFactory);
    static ETValueExpr* MakeNewCustomUnaryArithmeticExpr(Support::SqlTypeMetadata* resultMetadata,
                                                         Support::SharedPtr<ETValueExpr>& operand,
                                                         IFunctorFactory* functorFactory);
    static ETValueExpr* MakeNewStandardArithmeticExpr(int32_t op, Support::SqlTypeMetadata* resultMetadata,
                                                      Support::SqlTypeMetadata* leftMetadata,
                                                      Support::SharedPtr<ETValueExpr>& left,
                                                      Support::SqlTypeMetadata* rightMetadata,
                                                      Support::SharedPtr<ETValueExpr>& right);
};

} // namespace SQLEngine
} // namespace Orvel
