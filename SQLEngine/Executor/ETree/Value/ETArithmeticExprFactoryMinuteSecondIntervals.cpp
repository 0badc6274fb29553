// The arithmetic factory's interval nodes of TDWMinuteSecondInterval.

#include "SQLEngine/Executor/ETree/Value/ETArithmeticExprIntervalBuilderT.h"

namespace Orvel {
namespace SQLEngine {
namespace ETArithmeticBuilders {

template ETValueExpr*
MakeNewIntervalArithmeticExpr<Support::TDWMinuteSecondInterval>(const ETArithmeticOperands& operands);

} // namespace ETArithmeticBuilders
} // namespace SQLEngine
} // namespace Orvel
