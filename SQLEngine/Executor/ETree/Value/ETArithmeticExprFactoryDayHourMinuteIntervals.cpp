// The arithmetic factory's interval nodes of TDWDayHourInterval and TDWDayMinuteInterval.

#include "SQLEngine/Executor/ETree/Value/ETArithmeticExprIntervalBuilderT.h"

namespace Orvel {
namespace SQLEngine {
namespace ETArithmeticBuilders {

template ETValueExpr*
MakeNewIntervalArithmeticExpr<Support::TDWDayHourInterval>(const ETArithmeticOperands& operands);
template ETValueExpr*
MakeNewIntervalArithmeticExpr<Support::TDWDayMinuteInterval>(const ETArithmeticOperands& operands);

} // namespace ETArithmeticBuilders
} // namespace SQLEngine
} // namespace Orvel
