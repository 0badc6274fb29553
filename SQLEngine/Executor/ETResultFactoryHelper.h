#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Executor/ETResultFactory.h"

namespace Orvel {
namespace SQLEngine {

// Chooses the result factory of a statement by its kind; the statements the
// engine cannot execute are refused with the visit's name.
class ETResultFactoryHelper : public AENodeVisitor
{
public:
    ETResultFactoryHelper(DSIExtExecutorContext* context, bool isCumulativeRowCounts, bool isBatchedSelects);

    // The factory made by the last visit; null before one.
    Support::AutoPtr<ETResultFactory> TakeFactory() { return std::move(m_factory); }

    void VisitQuery(AEQuery* node) override;
    void VisitProcedureCall(AEProcedureCall* node) override;
    void VisitAlterTable(AEAlterTable* node) override;
    void VisitCreateView(AECreateView* node) override;
    void VisitDropView(AEDropView* node) override;
    void VisitGrant(AEGrant* node) override;
    void VisitRevoke(AERevoke* node) override;
    void VisitSetCatalog(AESetCatalog* node) override;
    void VisitSetSchema(AESetSchema* node) override;
    // INSERT, UPDATE, DELETE, CREATE and DROP of tables and indexes.
    void DefaultVisit(AENode* node) override;

private:
    DSIExtExecutorContext* m_context;
    bool m_isCumulativeRowCounts;
    bool m_isBatchedSelects;
    Support::AutoPtr<ETResultFactory> m_factory;
};

} // namespace SQLEngine
} // namespace Orvel
