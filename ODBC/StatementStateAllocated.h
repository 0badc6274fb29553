#pragma once

#include "ODBC/StatementState.h"

namespace Orvel {
namespace ODBC {

// The allocated statement (S1): nothing prepared, nothing executed. Only
// direct execution, preparation and the catalog functions lead on.
class StatementStateAllocated : public StatementState
{
public:
    using StatementState::StatementState;

    StatementTransition SQLColAttributeW(SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER characterValue,
                                         SQLSMALLINT bufferLength, SQLSMALLINT* stringLength,
                                         SQLLEN* numericValue) override;
    SQLRETURN SQLDescribeColW(SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT bufferLength,
                         SQLSMALLINT* nameLength, SQLSMALLINT* dataType, SQLULEN* columnSize,
                         SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) override;
    StatementTransition EndTransaction(uint16_t completionType, bool flag) override;
    StatementTransition SQLExecDirectW(const SQLWCHAR* text, SQLINTEGER textLength) override;
    StatementTransition SQLExecute() override;
    StatementTransition SQLFetch() override;
    StatementTransition SQLFetchScroll(SQLSMALLINT orientation, SQLLEN offset) override;
    StatementTransition SQLGetData(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                                   SQLLEN bufferLength, SQLLEN* indicator) override;
    void SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                         SQLINTEGER* stringLength) override;
    StatementTransition SQLMoreResults() override;
    void SQLNumParams(SQLSMALLINT* count) override;
    void SQLNumResultCols(SQLSMALLINT* count) override;
    StatementTransition SQLSetPos(SQLSETPOSIROW row, SQLUSMALLINT operation, SQLUSMALLINT lockType) override;
    void SQLRowCount(SQLLEN* rowCount) override;
    StatementTransition ExecuteCatalogFunction(int32_t catalogFunction,
                                               const std::vector<Support::Variant>& arguments) override;
};

// S1. Entering it releases the query and clears the prepared flag.
class StatementState1 : public StatementStateAllocated
{
public:
    using StatementStateAllocated::StatementStateAllocated;

    void OnEnter() override;
    StatementTransition SQLPrepareW(const SQLWCHAR* text, SQLINTEGER textLength) override;
};

} // namespace ODBC
} // namespace Orvel
