#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "CassandraODBC/DataEngine/CODataEngine.h"
#include "DSI/IQueryExecutor.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace CassandraODBC {

// A prepared SQL statement that follows its tables' schema: at each
// execution, when the session's schema snapshot is newer than the plan's and
// a table the plan read differs in it, the text is planned again and the new
// plan executes (its results describe the new columns). A query that fails as
// a plan of an older schema does (Cassandra's unknown table id or column, a
// value not of the column's type) waits a moment for the session to learn of
// the change and runs once more on the new plan; one whose rows failed so
// (see CODataEngine::MarkStalePlan) waits at the next execution. Data pushed at execution
// belongs to the plan it was pushed to: the check comes before the first piece.
// After a new plan the statement's parameters are described by it
// (TakeParametersReplanned tells the caller to ask again).
class COReplanningExecutor : public DSI::IQueryExecutor
{
public:
    COReplanningExecutor(CODataEngine& engine, std::string text, Support::AutoPtr<DSI::IQueryExecutor> executor,
                         CODataEngine::PlannedTables tables, uint32_t schemaVersion);

    bool CancelExecute() override;
    void ClearCancel() override;
    void PopulateParameters(DSI::IParameterRegistrar* registrar) override;
    bool TakeParametersReplanned() override;
    void PushParamData(int64_t parameterSet, DSI::IParameterSource* source) override;
    void FinalizePushedParamData() override;
    void Execute(Support::IWarningListener* listener, DSI::IParamSetIterator* inputSets,
                 DSI::IParamSetIterator* outputSets, DSI::IParamSetStatusList* statuses) override;
    DSI::IResults* GetResults() override;
    uint16_t GetNumParams() override;

private:
    // Plans again when the snapshot is newer and a table changed in it.
    void FollowSchema();
    // Waits a bounded time for a snapshot in which a table of the plan
    // changed; true when one came.
    bool AwaitChange();
    void Replan(uint32_t schemaVersion);

    CODataEngine& m_engine;
    std::string m_text;
    Support::AutoPtr<DSI::IQueryExecutor> m_executor;
    CODataEngine::PlannedTables m_tables;
    // The snapshot the plan was last found current in.
    uint32_t m_schemaVersion;
    bool m_hasPushedData = false;
    // A failed planning may leave the engine's context unfit for the old
    // plan: the next execution plans again whatever the snapshot.
    bool m_isReplanFailed = false;
    // Set by each new plan until TakeParametersReplanned answers.
    bool m_isReplanned = false;
    // Guards m_executor against a cancel from another thread while it is
    // replaced; a cancel raised before goes on to the new plan.
    std::mutex m_lock;
    bool m_isCancelRequested = false;
};

} // namespace CassandraODBC
} // namespace Orvel
