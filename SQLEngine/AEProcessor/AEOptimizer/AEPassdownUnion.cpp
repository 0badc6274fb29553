/*
 * Replaces a union of two tables with one table over the data store's result, or returns null when
 * there is no handler or no result, in which case the union node stays in use.
 */
#include "SQLEngine/AEProcessor/AEOptimizer/AEPassdownUnion.h"

#include <vector>

#include "SQLEngine/AEProcessor/AEOptimizer/AEOptimizerUtils.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AEPassdownState.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/DSIExt/DSIExtOperationHandlerFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

AutoPtr<AETable> AEPassdownUnion::Passdown(AEUnion* node)
{
    AETable* left = AEOptimizerUtils::GetTableNode(node->GetLeftOperand());
    AETable* right = AEOptimizerUtils::GetTableNode(node->GetRightOperand());
    AutoPtr<IUnionHandler> handler =
        m_state->GetFactory()->CreateUnionHandler(left->GetTable(), right->GetTable());
    if (handler.IsNull())
    {
        return AutoPtr<AETable>();
    }
    SharedPtr<DSIExtResultSet> result = handler->Passdown(node);
    if (result.IsNull())
    {
        return AutoPtr<AETable>();
    }
    // Registered before the table is handed out, so that later operations of the stage can
    // recognize the result as closed through the shared state.
    m_state->AddClosedResult(result);
    return AutoPtr<AETable>(new AETable(result, left, -1, std::vector<uint16_t>()));
}

} // namespace SQLEngine
} // namespace Orvel
