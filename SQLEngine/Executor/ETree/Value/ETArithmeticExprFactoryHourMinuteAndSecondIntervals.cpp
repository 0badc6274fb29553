// The arithmetic factory's interval nodes of TDWHourMinuteInterval and TDWSecondInterval.

#include "SQLEngine/Executor/ETree/Value/ETArithmeticExprIntervalBuilderT.h"

namespace Orvel {
namespace SQLEngine {
namespace ETArithmeticBuilders {

template ETValueExpr*
MakeNewIntervalArithmeticExpr<Support::TDWHourMinuteInterval>(const ETArithmeticOperands& operands);
template ETValueExpr*
MakeNewIntervalArithmeticExpr<Support::TDWSecondInterval>(const ETArithmeticOperands& operands);

} // namespace ETArithmeticBuilders
} // namespace SQLEngine
} // namespace Orvel
