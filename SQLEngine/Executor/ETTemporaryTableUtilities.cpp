#include "SQLEngine/Executor/ETTemporaryTableUtilities.h"

#include <memory>

#include "DSI/IColumns.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/DSIExt/CheckOperationCanceled.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/Executor/TemporaryTable/TemporaryTable.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// An append block and a read block.
constexpr uint64_t RESERVED_BLOCKS = 2;
// The long-data prefix read per request.
constexpr int64_t LONG_DATA_PIECE = 256;

void CheckCanceled(const std::atomic<bool>* cancelFlag)
{
    if (nullptr != cancelFlag)
    {
        CheckOperationCanceled(cancelFlag->load());
    }
}

} // namespace

Support::AutoPtr<ETTemporaryTable> MakeTemporaryTable(DSI::IColumns* columns, ETRelationalExpr* source,
                                                      uint64_t blockSize, uint32_t swapParameter,
                                                      bool reuseSourceForLongData)
{
    DSI::MemoryManager* manager = DSI::MemoryManager::GetInstance();
    std::unique_ptr<ETTemporaryTableInfo> info(
        new ETTemporaryTableInfo(columns, source, !reuseSourceForLongData, manager));
    std::unique_ptr<ISwapAssistant> assistant(
        new ETMSSwapAssistant(manager->FilterByStrategy(swapParameter), manager));
    // The table takes the info and the assistant, also when it fails.
    return Support::AutoPtr<ETTemporaryTable>(new ETTemporaryTable(
        info.release(), source, blockSize, RESERVED_BLOCKS, assistant.release(), manager));
}

void InitializeDataRequests(DSI::IColumns* columns, std::vector<ETDataRequest>& requests)
{
    for (uint16_t i = 0; i < requests.size(); ++i)
    {
        Support::SqlTypeMetadata* type = columns->GetColumn(i)->GetMetadata();
        requests[i].SetMetadata(type, false);
        requests[i].SetMaxSize(type->m_isLong ? LONG_DATA_PIECE : -1);
    }
}

void FillTemporaryTable(DSI::IColumns* columns, ETRelationalExpr* source, ITemporaryTable* table,
                        const std::atomic<bool>* cancelFlag)
{
    const uint16_t count = columns->GetColumnCount();
    std::vector<ETDataRequest> requests(count);
    InitializeDataRequests(columns, requests);
    CheckCanceled(cancelFlag);
    ETMoveRequest next;
    next.m_offset = 1;
    while (source->Move(next))
    {
        table->AppendRow(true);
        for (uint16_t i = 0; i < count; ++i)
        {
            Support::SqlData* data = requests[i].GetData();
            data->SetNull(false);
            source->RetrieveData(i, requests[i]);
            table->WriteData(i, data, 0);
        }
        CheckCanceled(cancelFlag);
    }
}

} // namespace SQLEngine
} // namespace Orvel
