#pragma once

#include <vector>

#include "ODBC/AppDescriptor.h"
#include "ODBC/Cursor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/QueryHandler.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementState.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSectionLock.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"

namespace Orvel {
namespace ODBC {

// The states with an open cursor: S5 (not yet positioned), S6 (positioned
// by SQLFetch or SQLFetchScroll) and S7 (positioned by SQLExtendedFetch).
// Each holds the target description that SQLGetData fills.
class StatementStateCursor : public StatementState
{
public:
    // Takes a SQL_C_DEFAULT wrapper from the process-wide pool.
    explicit StatementStateCursor(Statement& statement);
    // Gives the wrapper back.
    ~StatementStateCursor() override;

    std::unique_ptr<StatementState> SQLCancel() override;
    std::unique_ptr<StatementState> SQLCloseCursor() override;
    StatementTransition SQLColAttributeW(SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER characterValue,
                                         SQLSMALLINT bufferLength, SQLSMALLINT* stringLength,
                                         SQLLEN* numericValue) override;
    StatementTransition EndTransaction(uint16_t completionType, bool flag) override;
    StatementTransition SQLExecDirectW(const SQLWCHAR* text, SQLINTEGER textLength) override;
    StatementTransition SQLExecute() override;
    std::unique_ptr<StatementState> SQLFreeStmt(SQLUSMALLINT option) override;
    StatementTransition SQLGetData(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                                   SQLLEN bufferLength, SQLLEN* indicator) override;
    // SQLGetData's body: reads the column into the application's buffer
    // through the cursor of the statement's query handler (null: none). The
    // statement calls it straight in S6 and S7 (GetRowReader), with its own
    // handler's cursor. Inline: a column of the cursor read again with the C
    // type and length of its kept target goes straight to the cursor's
    // column; any other call takes the general road.
    __attribute__((always_inline)) void GetData(Cursor* cursor, SQLUSMALLINT column, SQLSMALLINT targetType,
                                                SQLPOINTER targetValue, SQLLEN bufferLength, SQLLEN* indicator)
    {
        static_assert(sizeof(SQLLEN) == sizeof(int64_t), "lengths are 64 bits");
        if ((nullptr == cursor) ||
            !cursor->GetKeptData(column, targetType, targetValue, bufferLength, reinterpret_cast<int64_t*>(indicator)))
        {
            GetDataInGeneral(column, targetType, targetValue, bufferLength, indicator);
        }
    }
    // SQLFetch of S6: the next rowset. The statement calls it straight
    // (GetRowFetcher).
    __attribute__((always_inline)) SQLRETURN FetchNext() { return DoFetchScroll(SQL_FETCH_NEXT, 0); }

    void SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                         SQLINTEGER* stringLength) override;
    StatementTransition SQLMoreResults() override;
    StatementTransition SQLPrepareW(const SQLWCHAR* text, SQLINTEGER textLength) override;
    void SQLSetCursorNameW(const SQLWCHAR* name, SQLSMALLINT nameLength) override;
    StatementTransition SQLSetPos(SQLSETPOSIROW row, SQLUSMALLINT operation, SQLUSMALLINT lockType) override;
    void SQLSetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength) override;
    bool HasCursor() const override { return true; }
    StatementTransition ExecuteCatalogFunction(int32_t catalogFunction,
                                               const std::vector<Support::Variant>& arguments) override;

protected:
    // Closes the cursor: S3 for a prepared statement, else S1 (the query is
    // released); the previous attribute values are restored.
    std::unique_ptr<StatementState> CloseCursor();
    // Inline: SQLFetch's usual call goes from the statement's frame to the
    // cursor with no call between; the first fetch and a new rowset size go
    // through the handler.
    __attribute__((always_inline)) SQLRETURN DoFetchScroll(SQLSMALLINT orientation, SQLLEN offset)
    {
        Statement& statement = GetStatement();
        QueryHandler* const current = statement.GetQueryHandler();
        // Without a handler GetPreparedQuery raises.
        QueryHandler& handler = (nullptr != current) ? *current : GetPreparedQuery();
        AppDescriptor& ard = statement.GetARD();
        Support::CriticalSectionLock lock(ard.GetLock());
        // The ARD's lock is held, and the statement's, which guards the IRD:
        // the header fields are read as they stand, without locking again per
        // field.
        const uint64_t rowsetSize = ard.GetHeader().m_arraySize;
        const DescriptorHeader& rowHeader = statement.GetIRD().GetHeader();
        static_assert(sizeof(SQLULEN) == sizeof(uint64_t), "row counts are 64 bits");
        if (Cursor* cursor = handler.GetFetchCursor(rowsetSize))
        {
            return cursor->FetchScroll(static_cast<uint16_t>(orientation), offset, rowsetSize, ard,
                                       static_cast<SQLUSMALLINT*>(rowHeader.m_arrayStatusPtr),
                                       static_cast<SQLULEN*>(rowHeader.m_rowsProcessedPtr));
        }
        return handler.FetchScroll(static_cast<uint16_t>(orientation), offset, rowsetSize,
                                   static_cast<SQLUSMALLINT*>(rowHeader.m_arrayStatusPtr),
                                   static_cast<uint64_t*>(rowHeader.m_rowsProcessedPtr));
    }
    SQLRETURN DoExtendedFetch(SQLUSMALLINT orientation, SQLLEN offset, SQLULEN* rowCount,
                              SQLUSMALLINT* rowStatusArray);

private:
    void GetDataInGeneral(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                          SQLLEN bufferLength, SQLLEN* indicator);

    Support::AutoPtr<Support::CDataWrapper> m_target;
};

// S5. Building it opens the cursor over the current result.
class StatementState5 : public StatementStateCursor
{
public:
    // Raises "NoAvailableResultSet" without a current result.
    explicit StatementState5(Statement& statement);

    StatementTransition SQLExtendedFetch(SQLUSMALLINT orientation, SQLLEN offset, SQLULEN* rowCount,
                                         SQLUSMALLINT* rowStatusArray) override;
    StatementTransition SQLFetch() override;
    StatementTransition SQLFetchScroll(SQLSMALLINT orientation, SQLLEN offset) override;
    StatementTransition SQLGetData(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                                   SQLLEN bufferLength, SQLLEN* indicator) override;
    void SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                         SQLINTEGER* stringLength) override;
    StatementTransition SQLSetPos(SQLSETPOSIROW row, SQLUSMALLINT operation, SQLUSMALLINT lockType) override;
};

// S6.
class StatementState6 : public StatementStateCursor
{
public:
    explicit StatementState6(Statement& statement) : StatementStateCursor(statement)
    {
        SetRowReader(this);
        SetRowFetcher(this);
    }

    StatementTransition SQLExtendedFetch(SQLUSMALLINT orientation, SQLLEN offset, SQLULEN* rowCount,
                                         SQLUSMALLINT* rowStatusArray) override;
    StatementTransition SQLFetch() override;
    StatementTransition SQLFetchScroll(SQLSMALLINT orientation, SQLLEN offset) override;
};

// S7.
class StatementState7 : public StatementStateCursor
{
public:
    explicit StatementState7(Statement& statement) : StatementStateCursor(statement) { SetRowReader(this); }

    StatementTransition SQLExtendedFetch(SQLUSMALLINT orientation, SQLLEN offset, SQLULEN* rowCount,
                                         SQLUSMALLINT* rowStatusArray) override;
    StatementTransition SQLFetch() override;
    StatementTransition SQLFetchScroll(SQLSMALLINT orientation, SQLLEN offset) override;
};

} // namespace ODBC
} // namespace Orvel
