// The arithmetic factory's interval nodes of TDWDaySecondInterval and TDWHourSecondInterval.

#include "SQLEngine/Executor/ETree/Value/ETArithmeticExprIntervalBuilderT.h"

namespace Orvel {
namespace SQLEngine {
namespace ETArithmeticBuilders {

template ETValueExpr*
MakeNewIntervalArithmeticExpr<Support::TDWDaySecondInterval>(const ETArithmeticOperands& operands);
template ETValueExpr*
MakeNewIntervalArithmeticExpr<Support::TDWHourSecondInterval>(const ETArithmeticOperands& operands);

} // namespace ETArithmeticBuilders
} // namespace SQLEngine
} // namespace Orvel
