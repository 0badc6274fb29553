/*
 * Declares how a statement behaves once it has been executed and no cursor is open. The base class
 * carries the refusals and the ways out of the state, and StatementState4 adds the calls that run
 * or prepare a query. Methods that can change the state return the successor, alone or with a
 * return code; the others can only report or raise.
 */
#pragma once

#include "ODBC/StatementState.h"

namespace Orvel {
namespace ODBC {

// Executed without a cursor (S4): the current result is a row count, or
// there is none.
class StatementStateExecuted : public StatementState
{
public:
    using StatementState::StatementState;

    // Answers SQL_DESC_COUNT and raises 07005 for any other field.
    StatementTransition SQLColAttributeW(SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER characterValue,
                                         SQLSMALLINT bufferLength, SQLSMALLINT* stringLength,
                                         SQLLEN* numericValue) override;
    SQLRETURN SQLDescribeColW(SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT bufferLength,
                         SQLSMALLINT* nameLength, SQLSMALLINT* dataType, SQLULEN* columnSize,
                         SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) override;
    // A null state in the result means that S4 stays.
    StatementTransition EndTransaction(uint16_t completionType, bool flag) override;
    StatementTransition SQLExtendedFetch(SQLUSMALLINT orientation, SQLLEN offset, SQLULEN* rowCount,
                                         SQLUSMALLINT* rowStatusArray) override;
    // Raises, as the other two fetch methods do.
    StatementTransition SQLFetch() override;
    StatementTransition SQLFetchScroll(SQLSMALLINT orientation, SQLLEN offset) override;
    // SQL_CLOSE gives S2 or S1; other options go to the base class.
    std::unique_ptr<StatementState> SQLFreeStmt(SQLUSMALLINT option) override;
    StatementTransition SQLGetData(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                                   SQLLEN bufferLength, SQLLEN* indicator) override;
    void SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                         SQLINTEGER* stringLength) override;
    StatementTransition SQLMoreResults() override;
    void SQLSetCursorNameW(const SQLWCHAR* name, SQLSMALLINT nameLength) override;
    StatementTransition SQLSetPos(SQLSETPOSIROW row, SQLUSMALLINT operation, SQLUSMALLINT lockType) override;
    // Raises for cursor attributes and passes others to the base class.
    void SQLSetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength) override;
    // On success the statement is in S5 with a cursor over the catalog result.
    StatementTransition ExecuteCatalogFunction(int32_t catalogFunction,
                                               const std::vector<Support::Variant>& arguments) override;
};

// S4.
class StatementState4 : public StatementStateExecuted
{
public:
    using StatementStateExecuted::StatementStateExecuted;

    StatementTransition SQLExecDirectW(const SQLWCHAR* text, SQLINTEGER textLength) override;
    // Needs a prepared statement. May return SQL_NEED_DATA together with S8.
    StatementTransition SQLExecute() override;
    StatementTransition SQLPrepareW(const SQLWCHAR* text, SQLINTEGER textLength) override;
};

} // namespace ODBC
} // namespace Orvel
