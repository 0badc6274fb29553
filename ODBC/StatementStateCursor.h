#pragma once

#include <vector>

#include "ODBC/StatementState.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace Support {
class CDataWrapper;
} // namespace Support

namespace ODBC {

class Cursor;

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
    SQLRETURN DoFetchScroll(SQLSMALLINT orientation, SQLLEN offset);
    SQLRETURN DoExtendedFetch(SQLUSMALLINT orientation, SQLLEN offset, SQLULEN* rowCount,
                              SQLUSMALLINT* rowStatusArray);

private:
    // SQLGetData's target for a column read with an explicit C type: the
    // description is made again only when the C type or the buffer length
    // changes, so reading the cells of a row one call each costs no new
    // description (nor, below, a new converter).
    struct ColumnTarget
    {
        Support::AutoPtr<Support::CDataWrapper> m_wrapper;
        SQLLEN m_bufferLength = 0;
        SQLSMALLINT m_cType = 0;
    };
    // The kept target of the column (1-based, within the cursor's columns),
    // described for the C type and length; null for other columns and
    // without a cursor.
    Support::CDataWrapper* FindColumnTarget(Cursor* cursor, SQLUSMALLINT column, SQLSMALLINT targetType,
                                            SQLLEN bufferLength);
    // The first description of a kept target, or a new one for another C
    // type or length.
    static Support::CDataWrapper* DescribeColumnTarget(ColumnTarget& kept, SQLSMALLINT targetType, SQLLEN bufferLength);
    static void DescribeTarget(Support::CDataWrapper& target, SQLSMALLINT targetType, SQLLEN bufferLength);

    Support::AutoPtr<Support::CDataWrapper> m_target;
    std::vector<ColumnTarget> m_columnTargets;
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
    using StatementStateCursor::StatementStateCursor;

    StatementTransition SQLExtendedFetch(SQLUSMALLINT orientation, SQLLEN offset, SQLULEN* rowCount,
                                         SQLUSMALLINT* rowStatusArray) override;
    StatementTransition SQLFetch() override;
    StatementTransition SQLFetchScroll(SQLSMALLINT orientation, SQLLEN offset) override;
};

// S7.
class StatementState7 : public StatementStateCursor
{
public:
    using StatementStateCursor::StatementStateCursor;

    StatementTransition SQLExtendedFetch(SQLUSMALLINT orientation, SQLLEN offset, SQLULEN* rowCount,
                                         SQLUSMALLINT* rowStatusArray) override;
    StatementTransition SQLFetch() override;
    StatementTransition SQLFetchScroll(SQLSMALLINT orientation, SQLLEN offset) override;
};

} // namespace ODBC
} // namespace Orvel
