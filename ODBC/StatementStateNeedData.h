#pragma once

#include "ODBC/StatementState.h"

namespace Orvel {
namespace ODBC {

// How a data-at-execution sequence began: it decides the state after the
// last SQLParamData and the state after a cancel or a failure.
enum NeedDataOrigin : int32_t
{
    ORIGIN_DIRECT_CURSOR = 0,
    ORIGIN_DIRECT_ROWCOUNT = 1,
    ORIGIN_PREPARED_CURSOR = 2,
    ORIGIN_PREPARED_ROWCOUNT = 3,
};

// The data-at-execution states (S8 to S10): only SQLParamData, SQLPutData,
// SQLCancel and SQLGetCursorNameW do anything; everything else is refused.
class StatementStateNeedData : public StatementState
{
public:
    StatementStateNeedData(Statement& statement, NeedDataOrigin origin)
        : StatementState(statement), m_origin(origin)
    {}

    void SQLBindCol(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue, SQLLEN bufferLength,
                    SQLLEN* indicator) override;
    void SQLBindParameter(SQLUSMALLINT parameter, SQLSMALLINT ioType, SQLSMALLINT valueType,
                          SQLSMALLINT parameterType, SQLULEN columnSize, SQLSMALLINT decimalDigits,
                          SQLPOINTER value, SQLLEN bufferLength, SQLLEN* indicator) override;
    std::unique_ptr<StatementState> SQLCancel() override;
    std::unique_ptr<StatementState> SQLCloseCursor() override;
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
    std::unique_ptr<StatementState> SQLFreeStmt(SQLUSMALLINT option) override;
    StatementTransition SQLGetData(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                                   SQLLEN bufferLength, SQLLEN* indicator) override;
    void SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                         SQLINTEGER* stringLength) override;
    StatementTransition SQLMoreResults() override;
    void SQLNumParams(SQLSMALLINT* count) override;
    void SQLDescribeParam(SQLUSMALLINT parameter, SQLSMALLINT* dataType, SQLULEN* parameterSize,
                          SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) override;
    void SQLNumResultCols(SQLSMALLINT* count) override;
    StatementTransition SQLPrepareW(const SQLWCHAR* text, SQLINTEGER textLength) override;
    void SQLRowCount(SQLLEN* rowCount) override;
    void SQLSetCursorNameW(const SQLWCHAR* name, SQLSMALLINT nameLength) override;
    StatementTransition SQLSetPos(SQLSETPOSIROW row, SQLUSMALLINT operation, SQLUSMALLINT lockType) override;
    void SQLSetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength) override;
    StatementTransition ExecuteCatalogFunction(int32_t catalogFunction,
                                               const std::vector<Support::Variant>& arguments) override;

    NeedDataOrigin GetOrigin() const { return m_origin; }

protected:
    // The state after a cancel or a failure: S1, S3 or S2 by origin.
    std::unique_ptr<StatementState> MakeReturnState();
    // Inside a catch block: posts the failure in flight, ends the sequence
    // and answers the return state with SQL_ERROR.
    StatementTransition EndSequenceOnFailure(const char* className, const char* methodName);
    QueryExecutor& GetQueryExecutor();
    // Refuses with "FuncSeqErr" after the entry line.
    [[noreturn]] void Refuse(const char* className, const char* methodName);

private:
    NeedDataOrigin m_origin;
};

// S8: the execution asked for data; SQLParamData names the first parameter.
class StatementState8 : public StatementStateNeedData
{
public:
    using StatementStateNeedData::StatementStateNeedData;

    void SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                         SQLINTEGER* stringLength) override;
    StatementTransition SQLParamData(SQLPOINTER* value) override;
    StatementTransition SQLPutData(SQLPOINTER data, SQLLEN length) override;
};

// S9: a parameter is named; SQLPutData sends its first piece.
class StatementState9 : public StatementStateNeedData
{
public:
    using StatementStateNeedData::StatementStateNeedData;

    void SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                         SQLINTEGER* stringLength) override;
    StatementTransition SQLParamData(SQLPOINTER* value) override;
    StatementTransition SQLPutData(SQLPOINTER data, SQLLEN length) override;
};

// S10: data was sent; more pieces, or SQLParamData moves on or executes.
class StatementState10 : public StatementStateNeedData
{
public:
    using StatementStateNeedData::StatementStateNeedData;

    void SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                         SQLINTEGER* stringLength) override;
    StatementTransition SQLParamData(SQLPOINTER* value) override;
    StatementTransition SQLPutData(SQLPOINTER data, SQLLEN length) override;
};

} // namespace ODBC
} // namespace Orvel
