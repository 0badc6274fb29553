#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/Executor/ETree/ETParameterData.h"
#include "Support/AutoVector.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEValueExpr;
class AERelationalExpr;
class AEParameter;
class AETable;
class AEAlterTable;
class AECreateIndex;
class AECreateTable;
class AECreateView;
class AEDropIndex;
class AEDropTable;
class AEDropView;
class AEGrant;
class AEInsert;
class AEInsertDefaults;
class AEProcedure;
class AEQuery;
class AERevoke;
class AESearchedDelete;
class AESearchedUpdate;
class AESetCatalog;
class AESetSchema;

// The root of every statement tree. Besides the node operations it carries
// what one execution hangs on the tree (nodes the materializer made or took
// out, parameter data) and a cache of the tables whose columns the statement
// reads; ResetExecutionState throws the execution state away so that the same
// tree can be materialized again. A copy starts with all of it empty.
class AEStatement : public AENode
{
public:
    ~AEStatement() override;

    bool IsStatement() const override { return true; }
    AE_ANSWER_DOWNCAST(AEStatement, GetAsStatement)

    AE_DECLARE_DOWNCAST(AEAlterTable, GetAsAlterTable)
    AE_DECLARE_DOWNCAST(AECreateIndex, GetAsCreateIndex)
    AE_DECLARE_DOWNCAST(AECreateTable, GetAsCreateTable)
    AE_DECLARE_DOWNCAST(AECreateView, GetAsCreateView)
    AE_DECLARE_DOWNCAST(AEDropIndex, GetAsDropIndex)
    AE_DECLARE_DOWNCAST(AEDropTable, GetAsDropTable)
    AE_DECLARE_DOWNCAST(AEDropView, GetAsDropView)
    AE_DECLARE_DOWNCAST(AEGrant, GetAsGrant)
    AE_DECLARE_DOWNCAST(AEInsert, GetAsInsert)
    AE_DECLARE_DOWNCAST(AEInsertDefaults, GetAsInsertDefaults)
    AE_DECLARE_DOWNCAST(AEProcedure, GetAsProcedure)
    AE_DECLARE_DOWNCAST(AEQuery, GetAsQuery)
    AE_DECLARE_DOWNCAST(AERevoke, GetAsRevoke)
    AE_DECLARE_DOWNCAST(AESearchedDelete, GetAsSearchedDelete)
    AE_DECLARE_DOWNCAST(AESearchedUpdate, GetAsSearchedUpdate)
    AE_DECLARE_DOWNCAST(AESetCatalog, GetAsSetCatalog)
    AE_DECLARE_DOWNCAST(AESetSchema, GetAsSetSchema)

    // Drops the execution state and clears every execution-node link of the
    // tree; the referenced-table cache stays (the tree is the same).
    void ResetExecutionState();

    // The data of a parameter's number, made from the parameter's bound value
    // on first request; every parameter node of one number shares it. A
    // failed read leaves the entry empty, so the next request tries again.
    Support::SharedPtr<ETParameterData> GetParameterData(AEParameter* parameter);

    // The parameter data made so far, by parameter number.
    const std::map<uint16_t, Support::SharedPtr<ETParameterData>>& GetParameterDataMap() const noexcept
    {
        return m_parameterData;
    }

    // The tables (pre-order) with at least one column reference; on the way
    // every referenced column is marked as needed on the expression it names.
    // Filled once; an empty cache is filled again on each call.
    const std::vector<AERelationalExpr*>& GetReferencedTables();

    // Nodes the materializer made and the execution tree still uses.
    void AddOwnedNode(AENode* node);
    // Value expressions the materializer took out of the tree.
    void AddDetachedValueExpr(Support::SharedPtr<AEValueExpr> expression);

protected:
    AEStatement() = default;
    // The execution state is never copied.
    AEStatement(const AEStatement& other) : AENode(other) {}

private:
    Support::AutoVector<AENode> m_ownedNodes;
    std::vector<Support::SharedPtr<AEValueExpr>> m_detachedValueExprs;
    std::map<uint16_t, Support::SharedPtr<ETParameterData>> m_parameterData;
    std::vector<AERelationalExpr*> m_referencedTables;
};

// The base of the statements that report a row count instead of a result set.
class AERowCountStatement : public AEStatement
{
protected:
    AERowCountStatement() = default;
    AERowCountStatement(const AERowCountStatement& other) : AEStatement(other) {}
};

} // namespace SQLEngine
} // namespace Orvel
