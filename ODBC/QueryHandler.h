#pragma once

#include <cstdint>
#include <memory>

#include <sql.h>

#include "ODBC/QueryExecutor.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace Support {
class CDataWrapper;
} // namespace Support

namespace DSI {
class IQueryExecutor;
class IResult;
} // namespace DSI

namespace ODBC {

class Cursor;
class Statement;

// The statement's single owner of what the data store produced for its
// current query: the prepared executor (or a catalog function's result) and
// the cursor over the current result. The cursor always goes before the
// result it reads.
class QueryHandler
{
public:
    // Reads the rowset size the data-store statement holds.
    explicit QueryHandler(Statement& statement);
    // Marks the ARD's bindings changed, then deletes the cursor.
    virtual ~QueryHandler();

    QueryHandler(const QueryHandler&) = delete;
    QueryHandler& operator=(const QueryHandler&) = delete;

    // Raises "NoQueryExecutor" when the query is not a prepared statement.
    virtual QueryExecutor& GetQueryExecutor() = 0;
    virtual DSI::IResult* GetCurrentResult() = 0;
    // Deletes the cursor, then moves the results on.
    virtual bool MoveToNextResult() { return false; }
    virtual uint16_t GetNumParams() { return 0; }
    // Raises the data store's cancel flag only (it may run on another
    // thread than the call it cancels); answers the data store's answer.
    virtual bool Cancel() = 0;
    // Lowers the data store's flag that a cancel of an earlier call left
    // raised, so that it does not reach the call starting now.
    virtual void ClearCancel() {}

    // Fetches a rowset into the statement's current ARD, which the caller
    // has locked. The cursor is made on the first fetch; a new rowset size
    // is passed on to the data store once per change.
    SQLRETURN FetchScroll(uint16_t orientation, int64_t offset, uint64_t rowsetSize, uint16_t* rowStatusArray,
                          uint64_t* rowsFetched);
    // Makes the cursor over the current result: "NoMoreDataToFetch" without
    // one, "InvalidCursorType" for a cursor type other than forward-only.
    void CreateCursor();
    Cursor* GetCursor() { return m_cursor.get(); }
    // The cursor when a fetch of this rowset size needs no first steps (the
    // cursor made, the size passed on); null when FetchScroll must take them.
    Cursor* GetFetchCursor(uint64_t rowsetSize) { return (rowsetSize == m_rowsetSize) ? m_cursor.get() : nullptr; }
    // Marks the ARD's bindings changed and destroys the cursor.
    void DeleteCursor();

    // What the cursor states read of the cursor. Without a cursor (a failed
    // SQLMoreResults destroyed it) each raises 24000 "InvalidCursorState".
    uint64_t GetCursorRowNumber();
    void GetCursorData(uint16_t column, Support::CDataWrapper& target, SQLLEN* indicator);
    bool IsCursorOnRowset();

protected:
    Statement& GetStatement() { return m_statement; }

private:
    // FetchScroll's first steps when the cursor is not made yet or the
    // rowset size changed.
    void PrepareFetch(uint64_t rowsetSize);

    std::unique_ptr<Cursor> m_cursor;
    Statement& m_statement;
    uint64_t m_rowsetSize;
};

// The handler of a prepared (or directly executed) statement.
class PreparedQueryHandler : public QueryHandler
{
public:
    // Raises "InvalidExecResults" without an executor.
    PreparedQueryHandler(Support::AutoPtr<DSI::IQueryExecutor> executor, Statement& statement);
    ~PreparedQueryHandler() override;

    QueryExecutor& GetQueryExecutor() override { return m_queryExecutor; }
    DSI::IResult* GetCurrentResult() override;
    bool MoveToNextResult() override;
    uint16_t GetNumParams() override;
    bool Cancel() override;
    // Kept raised while data at execution is awaited: the cancel ends that
    // sequence, whose pushed data it discarded.
    void ClearCancel() override;

private:
    QueryExecutor m_queryExecutor;
    Support::AutoPtr<DSI::IQueryExecutor> m_executor;
};

// The handler of a catalog function's result.
class MetadataQueryHandler : public QueryHandler
{
public:
    MetadataQueryHandler(Support::AutoPtr<DSI::IResult> result, Statement& statement);
    ~MetadataQueryHandler() override;

    QueryExecutor& GetQueryExecutor() override;
    DSI::IResult* GetCurrentResult() override { return m_result.Get(); }
    bool Cancel() override { return false; }

private:
    Support::AutoPtr<DSI::IResult> m_result;
};

} // namespace ODBC
} // namespace Orvel
