/*
 * Builds the temporary tables that hold or sort rows and copies a relational source's rows into
 * them. The two Make functions only construct a table; rows arrive through FillTemporaryTable,
 * which prepares one data request per column and then, for each move of the source, appends a row
 * and writes its cells. Column metadata steers both halves: the long-data flag decides whether a
 * sort keeps its own cache and how much a request reads at once. The source must be open before
 * the fill, and nothing here opens, closes or rewinds it.
 */
#include "SQLEngine/Executor/ETTemporaryTableUtilities.h"

#include <memory>

#include <sqlext.h>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/IColumns.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/DSIExt/CheckOperationCanceled.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/Executor/TemporaryTable/TemporaryTable.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// The sort's table: its block size, and the swap parameter that bounds its
// resident blocks and merge fan-in.
constexpr uint64_t SORT_BLOCK_SIZE = 65536;
constexpr uint64_t SORT_SWAP_PARAMETER = 256;
constexpr int32_t CONNECTION_PROPERTY_NULL_COLLATION = 89;
constexpr uint32_t DEFAULT_NULL_COLLATION = 1;
// The long-data prefix read per request.
constexpr int64_t LONG_DATA_PIECE = 256;

// A null flag means the work cannot be canceled, so callers pass theirs on unchecked.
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
                                                      bool reuseSourceForLongData, uint64_t blockQuota)
{
    DSI::MemoryManager* manager = DSI::MemoryManager::GetInstance();
    // The cache flag is the inverse of the parameter: reusing the source means keeping no cache.
    // The unique_ptr frees the info should making the assistant throw; ownership passes on only at
    // the release calls.
    std::unique_ptr<ETTemporaryTableInfo> info(
        new ETTemporaryTableInfo(columns, source, !reuseSourceForLongData, manager));
    std::unique_ptr<ISwapAssistant> assistant(
        new ETMSSwapAssistant(manager->FilterByStrategy(swapParameter), manager));
    // The table takes the info and the assistant, also when it fails.
    return Support::AutoPtr<ETTemporaryTable>(new ETTemporaryTable(
        info.release(), source, blockSize, blockQuota, assistant.release(), manager, true));
}

uint32_t GetNullCollation(DSIExtDataEngineContext* context)
{
    if (nullptr == context)
    {
        return DEFAULT_NULL_COLLATION;
    }
    return context->GetConnectionProperty(CONNECTION_PROPERTY_NULL_COLLATION)->GetUInt32Value();
}

Support::AutoPtr<ETSortedTemporaryTable> MakeSortedTemporaryTable(const std::vector<ETSortColumn>& keys,
                                                                  DSI::IColumns* columns,
                                                                  ETRelationalExpr* source,
                                                                  const std::atomic<bool>* cancelFlag,
                                                                  DSIExtDataEngineContext* context,
                                                                  DSI::MemoryManager* manager)
{
    manager = (nullptr != manager) ? manager : DSI::MemoryManager::GetInstance();
    // Stays null without a context, as for trees built by hand; GetNullCollation accepts the null
    // context too.
    DSIExtCustomBehaviorProvider* provider =
        (nullptr == context) ? nullptr : context->GetCustomBehaviorProvider();
    const uint32_t nullCollation = GetNullCollation(context);
    // Keys of long data compare whole values, read from the long-data cache
    // (the source cannot be moved while it fills the table).
    bool hasLongKey = false;
    // One long key is enough, whatever its position: keys on an INTEGER and then a long column
    // give true. Once true, the remaining keys' metadata is not looked up.
    for (const ETSortColumn& key : keys)
    {
        hasLongKey = hasLongKey || columns->GetColumn(key.m_column)->GetMetadata()->m_isLong;
    }
    // The table takes the info, also when it fails.
    std::unique_ptr<ETTemporaryTableInfo> info(new ETTemporaryTableInfo(columns, source, hasLongKey, manager));
    return Support::AutoPtr<ETSortedTemporaryTable>(
        new ETSortedTemporaryTable(keys, info.release(), source, SORT_BLOCK_SIZE, SORT_SWAP_PARAMETER,
                                   cancelFlag, provider, nullCollation, manager));
}

DSI::IColumn* MakeBinaryColumn(uint32_t length)
{
    Support::AutoPtr<Support::SqlTypeMetadata> type =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_BINARY, false, 0);
    // The type and the column metadata each hold a length of their own, so both are set to keep
    // them in agreement.
    type->SetLengthOrIntervalPrecision(length);
    Support::AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
    metadata->m_columnLength = length;
    return new DSI::DSIColumn(std::move(type), std::move(metadata));
}

void InitializeDataRequests(DSI::IColumns* columns, std::vector<ETDataRequest>& requests, ITemporaryTable* filled)
{
    for (uint16_t i = 0; i < requests.size(); ++i)
    {
        Support::SqlTypeMetadata* type = columns->GetColumn(i)->GetMetadata();
        requests[i].SetMetadata(type, false);
        // -1 sets no limit, so the whole value comes in one request.
        requests[i].SetMaxSize(type->m_isLong ? LONG_DATA_PIECE : -1);
        if ((nullptr != filled) && filled->CarriesLongNumbers(i))
        {
            requests[i].GetData()->AcceptLongNumbers();
        }
    }
}

void FillTemporaryTable(DSI::IColumns* columns, ETRelationalExpr* source, ITemporaryTable* table,
                        const std::atomic<bool>* cancelFlag, const std::vector<uint16_t>* sourceColumns)
{
    const uint16_t count = columns->GetColumnCount();
    // One set of requests serves all rows, so each holder is reused from row to row.
    std::vector<ETDataRequest> requests(count);
    InitializeDataRequests(columns, requests, table);
    // Checked before the first move as well, so a statement already canceled reads no row.
    CheckCanceled(cancelFlag);
    ETMoveRequest next;
    // Each move advances by one row; the loop ends when the source reports no further row.
    next.m_offset = 1;
    while (source->Move(next))
    {
        // The row must exist before its cells are written, since WriteData is given only a column
        // and fills the row last appended.
        table->AppendRow(true);
        for (uint16_t i = 0; i < count; ++i)
        {
            Support::SqlData* data = requests[i].GetData();
            // Clears a NULL left by the previous row, which must not carry over into this row's
            // value.
            data->SetNull(false);
            // With the list {3, 0}, table column 0 reads source column 3 and table column 1 reads
            // source column 0. The request is typed by the table's column i, so the mapped source
            // column has to suit that type.
            source->RetrieveData((nullptr == sourceColumns) ? i : (*sourceColumns)[i], requests[i]);
            table->WriteData(i, data, 0);
        }
        // A cancel takes effect between rows, never within one; the rows copied so far stay in the
        // table.
        CheckCanceled(cancelFlag);
    }
}

} // namespace SQLEngine
} // namespace Orvel
