#include "SQLEngine/Executor/ETree/Relational/ETIndexUtils.h"

#include <memory>

#include "DSI/MemoryManager.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"

namespace Orvel {
namespace SQLEngine {

namespace {
constexpr uint64_t SWAP_PARAMETER = 16;
} // namespace

Support::AutoPtr<ETIndexedTemporaryTable> ETIndexUtils::MakeIndexedTemporaryTable(DSI::IColumns* columns,
                                                                                  ETRelationalExpr* source,
                                                                                  bool reuseSourceForLongData)
{
    DSI::MemoryManager* manager = DSI::MemoryManager::GetInstance();
    std::unique_ptr<ETTemporaryTableInfo> info(
        new ETTemporaryTableInfo(columns, source, !reuseSourceForLongData, manager));
    std::unique_ptr<ISwapAssistant> assistant(
        new ETMSSwapAssistant(manager->FilterByStrategy(SWAP_PARAMETER), manager));
    // The table takes the info and the assistant, also when it fails.
    return Support::AutoPtr<ETIndexedTemporaryTable>(
        new ETIndexedTemporaryTable(info.release(), source, assistant.release(), manager));
}

} // namespace SQLEngine
} // namespace Orvel
