#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <sql.h>

#include "Support/AutoPtr.h"

namespace Orvel {
namespace Support {
class EncodingConverter;
} // namespace Support

namespace DSI {
class IQueryExecutor;
} // namespace DSI

namespace ODBC {

class AppDescriptor;
class ImplParamDescriptor;
class ParamSetStatusList;
class Statement;

// The ODBC side of executing one prepared statement: checks the parameter
// bindings, clears and fills the application's parameter status array and
// processed count, hands the data store the parameter sets and runs it, and
// chooses the return code from the first result. It also carries the state
// of the data-at-execution dialogue (SQLParamData, SQLPutData).
//
// Callers hold the statement's lock and the APD lock, then the IPD lock.
class QueryExecutor
{
public:
    // (parameter set from 1, parameter from 1) of a pushed piece.
    typedef std::set<std::pair<int64_t, uint16_t>> PushedPairs;

    // Raises "InvalidExecResults" without a data-store executor; clears the
    // data store's cancel request.
    QueryExecutor(DSI::IQueryExecutor* executor, Statement& statement);
    ~QueryExecutor();

    QueryExecutor(const QueryExecutor&) = delete;
    QueryExecutor& operator=(const QueryExecutor&) = delete;

    DSI::IQueryExecutor& GetDataStoreExecutor() { return *m_executor; }

    // Runs every parameter set: SQL_SUCCESS or SQL_NO_DATA (no result, or a
    // row count of 0 for an ODBC 3.x application); failures are raised.
    SQLRETURN Execute();
    // Ends a data-at-execution dialogue and passes the cancel on to the data
    // store: answers the data store's answer. Only on the statement's thread.
    bool ResetDataAtExecution();
    // The reset before an execution, which clears the data store's cancel
    // request instead of raising one.
    void ClearDataAtExecution();

    // The data-at-execution dialogue (defined with the parameter sets, in
    // QueryExecutorParameters.cpp).
    // True when a parameter needs data and is now current.
    bool MoveToNextNeedDataParameter();
    // The current parameter's bound data pointer, for SQLParamData.
    SQLPOINTER GetNeedDataToken();
    // One SQLPutData piece for the current parameter.
    void PutData(SQLPOINTER data, int64_t strLenOrInd);
    // Checks the bindings of the n parameters, builds the input and output
    // parameter sets and runs the data store's Execute with the status list.
    // The number of sets that ran (0 when every set was ignored).
    uint64_t ExecuteParameterSets(AppDescriptor& apd, ImplParamDescriptor& ipd, uint16_t parameterCount,
                                  ParamSetStatusList& statuses);

    bool IsNeedDataActive() const { return m_isNeedDataActive; }
    const PushedPairs& GetPushedPairs() const { return m_pushedPairs; }

private:
    // Makes (set, parameter) the current data-at-execution parameter.
    void BeginNeedDataParameter(int64_t set, uint16_t parameter);
    // Pushes what the piece converter still holds as the value's last piece.
    void FlushPieces();
    // Gives the piece converter an empty piece buffer.
    void ResetPieceBuffer();

    DSI::IQueryExecutor* m_executor;
    Statement& m_statement;
    PushedPairs m_pushedPairs;
    bool m_isNeedDataActive;
    bool m_isNullPieceSent;
    bool m_arePiecesAllowed;
    int64_t m_currentParamSet;
    uint16_t m_currentParameter;
    int32_t m_pieceBufferSize;
    Support::AutoPtr<Support::EncodingConverter> m_pieceConverter;
    std::vector<unsigned char> m_pieceBuffer;
    int64_t m_byteAllowance;
    bool m_isConverterOutputPushed;
    uint8_t m_codeUnitBytes;
    bool m_isDataPut;
    // Wide text in pieces: the last piece ended with the lead half of a
    // surrogate pair, whose trail must start the next piece.
    bool m_isLeadSurrogatePending = false;
};

} // namespace ODBC
} // namespace Orvel
