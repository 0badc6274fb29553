/*
 * Moves column values from a source, either a relation's column or a value expression, into the
 * row of an updatable target, and brackets such writes with the start and end of a batch. A value
 * travels through a reusable request, whole or in pieces, with an offset tracking the bytes
 * already handled. Read errors are reported with the target column where it is known, and
 * truncation with the column and row the caller gives. StartDMLRun and FinishDMLRun share a flag,
 * owned by the caller, that tells whether a batch must still be ended.
 */
#include "SQLEngine/Executor/ETree/Statement/ETDMLWriter.h"

#include <exception>
#include <limits>
#include <vector>

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/Relational/ETUpdatableRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETConvert.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

namespace {

[[noreturn]] void RaiseRightDataTruncation(int32_t column, int64_t row)
{
    SESqlErrorException error(SEUtils::MakeErrorInfo(RightDataTruncation),
                              {Support::NumberConverter::ConvertInt32ToWString(column)});
    // The column number is already in the message text; it is also set as a field, with the row,
    // so that a caller can read both without parsing.
    error.SetColumnNumber(column);
    error.SetRowNumber(row);
    throw error;
}

// Values written from a holder larger than this let its room go.
const int64_t LARGE_VALUE_BYTES = 1 << 20;

} // namespace

Support::AutoPtr<ETDataRequest> MakeWriteRequest(Support::SqlTypeMetadata* type, bool ownCopy)
{
    Support::AutoPtr<ETDataRequest> request(new ETDataRequest(type, ownCopy));
    const int32_t chunkSize = DSI::DSIDriverSingleton::GetLongDataSize();
    // Just long types are read in pieces, and then only if the configured piece size is at least
    // 1. In the other cases -1 asks for the whole value at once.
    request->SetMaxSize((request->GetMetadata()->m_isLong && (chunkSize >= 1)) ? chunkSize : -1);
    return request;
}

namespace {

// Reads the next piece of the value to write; a value that cannot be read as
// the column's type ("InvalidCharValForCast", 22018), or text beyond its
// range (22003), is reported naming the column it was given for (when one
// is known).
bool RetrieveValueFor(DSI::IColumn* written, ETDataRequest& request, const ETWriteSource& source)
{
    try
    {
        // The relation takes precedence; m_value is used when there is none, so a source must have
        // one of the two.
        return (nullptr != source.m_relation) ? source.m_relation->RetrieveData(source.m_column, request)
                                              : source.m_value->RetrieveData(request);
    }
    catch (Support::ErrorException& error)
    {
        if (nullptr != written)
        {
            RethrowUnreadableNamingColumn(error, *written, u"InvalidTextForColumn", u"InvalidCharValForColumn",
                                          u"TextOutOfRangeForColumn");
        }
        // Reached when no column is known or the helper above returned without throwing; the
        // original error then goes on unchanged.
        throw;
    }
}

bool RetrieveValue(ETUpdatableRelationalExpr& target, uint16_t column, ETDataRequest& request,
                   const ETWriteSource& source)
{
    // The column serves just to name it in an error, so failing to get it must not stop the write.
    DSI::IColumn* written = nullptr;
    try
    {
        written = target.GetColumn(column);
    }
    catch (const Support::ErrorException&)
    {
        // A target without column metadata: an error goes on as it is.
    }
    return RetrieveValueFor(written, request, source);
}

} // namespace

void WriteColumnValue(ETUpdatableRelationalExpr& target, uint16_t column, ETDataRequest& request,
                      const ETWriteSource& source, int32_t reportedColumn, int64_t reportedRow)
{
    Support::SqlData* data = request.GetData();
    // The request is reused from row to row, so the null and default marks of the previous value
    // are cleared before reading.
    data->SetNull(false);
    request.SetUseDefault(false);
    int64_t offset = 0;
    bool hasMore = false;
    // The body runs at least once, so an empty or NULL value still reaches the target. A value of
    // 2500 bytes read in pieces of 1000 is written at offsets 0, 1000 and 2000.
    do
    {
        request.SetOffset(offset);
        hasMore = RetrieveValue(target, column, request, source);
        bool isTruncated = false;
        if (request.IsDefault())
        {
            isTruncated = target.WriteData(column, nullptr, 0, true);
        }
        else
        {
            isTruncated = target.WriteData(column, data, offset, false);
            offset += data->GetLength();
        }
        if (isTruncated)
        {
            RaiseRightDataTruncation(reportedColumn, reportedRow);
        }
    } while (hasMore);
    if (offset > LARGE_VALUE_BYTES)
    {
        // The target holds its own copy: the holder keeps no room for the
        // next row that so large a value made.
        const int64_t maxSize = request.GetMaxSize();
        // Setting the metadata again gives the request a new holder. The size limit is saved
        // before and put back after, so the next row is read in the same pieces.
        request.SetMetadata(request.GetMetadata(), request.OwnsMetadata());
        request.SetMaxSize(maxSize);
    }
}

// Reads a value to its end without writing it, so one that does not suit the column raises the
// same error, naming the column, as a real write would.
void ReadColumnValue(DSI::IColumn& column, ETDataRequest& request, const ETWriteSource& source)
{
    request.GetData()->SetNull(false);
    request.SetUseDefault(false);
    int64_t offset = 0;
    bool hasMore = false;
    do
    {
        request.SetOffset(offset);
        hasMore = RetrieveValueFor(&column, request, source);
        offset += request.IsDefault() ? 0 : request.GetData()->GetLength();
    } while (hasMore);
}

void WriteColumnDefault(ETUpdatableRelationalExpr& target, uint16_t column, int32_t reportedColumn,
                        int64_t reportedRow)
{
    if (target.WriteData(column, nullptr, 0, true))
    {
        RaiseRightDataTruncation(reportedColumn, reportedRow);
    }
}

void StartDMLRun(ETUpdatableRelationalExpr& target, int32_t dmlKind, int64_t expectedRows,
                 bool& isBatchStarted)
{
    target.Open(0);
    try
    {
        target.OnStartDMLBatch(dmlKind, expectedRows);
    }
    catch (...)
    {
        // An error while closing is dropped so that the caller sees the one that kept the batch
        // from starting. The flag is still unset then, and FinishDMLRun will not end a batch that
        // never began.
        try
        {
            target.Close();
        }
        catch (...)
        {}
        throw;
    }
    isBatchStarted = true;
}

void FinishDMLRun(ETUpdatableRelationalExpr& target, bool& isBatchStarted)
{
    std::exception_ptr failure;
    if (isBatchStarted)
    {
        // Cleared before the call, so a batch whose end fails is not ended a second time.
        isBatchStarted = false;
        try
        {
            target.OnFinishDMLBatch();
        }
        catch (...)
        {
            failure = std::current_exception();
        }
    }
    try
    {
        target.Close();
    }
    catch (...)
    {
        // The target is closed even after a failed batch end, but the first failure is the one
        // reported.
        if (!failure)
        {
            failure = std::current_exception();
        }
    }
    if (failure)
    {
        std::rethrow_exception(failure);
    }
}

int64_t ExpectedInsertRows(int64_t sourceRowCount, uint64_t parameterSetCount)
{
    if ((sourceRowCount < 0) || (0 == parameterSetCount))
    {
        return -1;
    }
    // Dividing first avoids an overflowing product: 500 rows and 3 parameter sets give 1500, while
    // for 2 sets any source above 4611686018427387903 rows gives -1, unknown. The zero check above
    // also protects this division.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / parameterSetCount;
    if (static_cast<uint64_t>(sourceRowCount) > limit)
    {
        return -1;
    }
    return sourceRowCount * static_cast<int64_t>(parameterSetCount);
}

} // namespace SQLEngine
} // namespace Orvel
