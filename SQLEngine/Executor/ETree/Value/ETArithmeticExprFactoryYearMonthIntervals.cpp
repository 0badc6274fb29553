// The arithmetic factory's interval nodes of TDWSingleFieldInterval and TDWYearMonthInterval.

#include "SQLEngine/Executor/ETree/Value/ETArithmeticExprIntervalBuilderT.h"

namespace Orvel {
namespace SQLEngine {
namespace ETArithmeticBuilders {

template ETValueExpr*
MakeNewIntervalArithmeticExpr<Support::TDWSingleFieldInterval>(const ETArithmeticOperands& operands);
template ETValueExpr*
MakeNewIntervalArithmeticExpr<Support::TDWYearMonthInterval>(const ETArithmeticOperands& operands);

} // namespace ETArithmeticBuilders
} // namespace SQLEngine
} // namespace Orvel
