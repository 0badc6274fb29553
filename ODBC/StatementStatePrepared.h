#pragma once

#include "ODBC/StatementState.h"

namespace Orvel {
namespace ODBC {

// A prepared statement that has not run: S2 (no result set) and S3 (a
// query that returns columns). Entering either sets the prepared flag.
class StatementStatePrepared : public StatementState
{
public:
    using StatementState::StatementState;

    void OnEnter() override;
    StatementTransition EndTransaction(uint16_t completionType, bool flag) override;
    StatementTransition SQLExecDirectW(const SQLWCHAR* text, SQLINTEGER textLength) override;
    StatementTransition SQLFetch() override;
    StatementTransition SQLFetchScroll(SQLSMALLINT orientation, SQLLEN offset) override;
    StatementTransition SQLGetData(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                                   SQLLEN bufferLength, SQLLEN* indicator) override;
    void SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                         SQLINTEGER* stringLength) override;
    StatementTransition SQLMoreResults() override;
    StatementTransition SQLPrepareW(const SQLWCHAR* text, SQLINTEGER textLength) override;
    void SQLRowCount(SQLLEN* rowCount) override;
    StatementTransition SQLSetPos(SQLSETPOSIROW row, SQLUSMALLINT operation, SQLUSMALLINT lockType) override;
    void SQLSetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength) override;
    StatementTransition ExecuteCatalogFunction(int32_t catalogFunction,
                                               const std::vector<Support::Variant>& arguments) override;

    // The cursor attributes that cannot change once a statement is prepared.
    static bool IsCursorAttribute(SQLINTEGER attribute);
    // Raises "InvalidTransType" for a completion type other than commit and
    // rollback; answers the connection's cursor behaviour for it.
    static uint16_t GetCursorBehaviour(Statement& statement, uint16_t completionType);
};

// S2: prepared, no result set.
class StatementState2 : public StatementStatePrepared
{
public:
    using StatementStatePrepared::StatementStatePrepared;

    StatementTransition SQLColAttributeW(SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER characterValue,
                                         SQLSMALLINT bufferLength, SQLSMALLINT* stringLength,
                                         SQLLEN* numericValue) override;
    SQLRETURN SQLDescribeColW(SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT bufferLength,
                         SQLSMALLINT* nameLength, SQLSMALLINT* dataType, SQLULEN* columnSize,
                         SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) override;
    StatementTransition SQLExecute() override;
};

// S3: a prepared query that returns columns.
class StatementState3 : public StatementStatePrepared
{
public:
    using StatementStatePrepared::StatementStatePrepared;

    StatementTransition SQLColAttributeW(SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER characterValue,
                                         SQLSMALLINT bufferLength, SQLSMALLINT* stringLength,
                                         SQLLEN* numericValue) override;
    StatementTransition SQLExecute() override;
};

} // namespace ODBC
} // namespace Orvel
