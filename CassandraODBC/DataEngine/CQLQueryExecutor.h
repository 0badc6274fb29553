#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CassandraODBC/CQLQueryContext.h"
#include "DSI/Client/DSIResults.h"
#include "DSI/IQueryExecutor.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"

namespace Orvel {
namespace CassandraODBC {

class CassandraClient;

// Sends an application's CQL text to Cassandra and presents the outcome as
// a result set or a row count. Parameters are not supported on this path.
//
// A prepared statement is only prepared: the columns of one that returns rows
// come from Cassandra's prepare answer, which runs nothing, and every
// execution runs the prepared statement. Direct text runs at once, unless it
// may hold a marker (?): it is then prepared, and a statement with markers
// is refused at execution (07002) before anything is sent. Whatever the first word, a result
// that comes back as rows (a server-side DESCRIBE, a conditional update) is a
// result set.
class CQLQueryExecutor : public DSI::IQueryExecutor
{
public:
    // Prepares the text (prepared) or runs it at once (direct execution);
    // failures of either leave the constructor. The control (may be NULL)
    // bounds every request's wait.
    CQLQueryExecutor(Support::ILogger* log, CassandraClient* client, std::string cqlText,
                     bool isPrepared, RequestControl* control = nullptr);
    ~CQLQueryExecutor() override;

    CQLQueryExecutor(const CQLQueryExecutor&) = delete;
    CQLQueryExecutor& operator=(const CQLQueryExecutor&) = delete;

    bool CancelExecute() override;
    void ClearCancel() override;
    void PopulateParameters(DSI::IParameterRegistrar* registrar) override;
    // Raises "DefaultParamNotAllowed" for a value marked as the default;
    // ignores any other.
    void PushParamData(int64_t parameterSet, DSI::IParameterSource* source) override;
    void FinalizePushedParamData() override;
    void Execute(Support::IWarningListener* listener, DSI::IParamSetIterator* inputSets,
                 DSI::IParamSetIterator* outputSets, DSI::IParamSetStatusList* statuses) override;
    DSI::IResults* GetResults() override;
    // A warning posted at every execution (that the SQL the application
    // wrote ran as CQL, and why).
    void SetNotice(const Support::ErrorException& notice);
    uint16_t GetNumParams() override;

    // True unless the text, after leading blanks, control characters 9 to 13
    // and comments, begins with SELECT, LIST or DESC (DESCRIBE), in any
    // letter case; true for an empty text.
    static bool IsRowCountStatement(const std::string& text);

private:
    void PrepareQuery(const std::string& text);
    // An empty text with a prepared statement runs that statement.
    void ExecuteQuery(const std::string& text);
    void AddResult();

    CQLQueryContext m_queryContext;
    CassandraClient* m_client;
    // Declared after the context: the result sets read it until they go.
    DSI::DSIResults m_results;
    Support::ILogger* m_log;
    std::string m_cqlText;
    bool m_isRowCountStatement;
    bool m_isPrepared;
    // The results of direct text were made by running it and no execution
    // has handed them out yet.
    bool m_isResultFresh;
    // The prepared text has markers (?): it waits for values this path never
    // sends, and every execution is refused.
    bool m_hasMarkers = false;
    std::unique_ptr<Support::ErrorException> m_notice;
};

} // namespace CassandraODBC
} // namespace Orvel
