#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/AEProcessor/AEBuilder/AEColumnIterator.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEQueryBlockInfo.h"
#include "SQLEngine/AEProcessor/AEBuilder/AETableSymbols.h"
#include "SQLEngine/AETree/AEColumnName.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class AEColumn;
class AEColumnInfo;
class AEJoin;
class AEProxyColumn;
class AEValueExpr;
class DSIExtSqlDataEngine;
class PSParseNode;

// The clause of its SELECT block that a scope is building. TOP/LIMIT is also
// the clause of a DML statement's target table and SET parts.
enum AEClause : int32_t
{
    AE_CLAUSE_TOP = 0,
    AE_CLAUSE_FROM = 1,
    AE_CLAUSE_WHERE = 2,
    AE_CLAUSE_GROUP_BY = 3,
    AE_CLAUSE_HAVING = 4,
    AE_CLAUSE_SELECT_LIST = 5,
    AE_CLAUSE_ORDER_BY = 6,
};

// The builder's context for one level of query nesting: the clause being
// built, the tables of its FROM clause that names resolve against, its
// aggregation state, the statement ORDER BY it resolves and the sort
// keys made from it. Column references not found here are looked
// up in the enclosing scopes (outer references).
//
// A scope lives on the stack of the builder step that made it; a child scope
// never outlives its parent.
class AEQueryScope
{
public:
    // A root scope: reads the identifier case (connection property 57) and
    // the merging of equal grouping expressions (engine property 5) through
    // the data engine's context. A null engine is "InvalidArgument".
    explicit AEQueryScope(DSIExtSqlDataEngine* dataEngine);
    // A child scope: the engine and both flags come from the parent.
    explicit AEQueryScope(AEQueryScope* parent);
    ~AEQueryScope();

    AEQueryScope(const AEQueryScope&) = delete;
    AEQueryScope& operator=(const AEQueryScope&) = delete;

    DSIExtSqlDataEngine* GetDataEngine() const noexcept { return m_dataEngine; }
    AEQueryScope* GetParentScope() const noexcept { return m_parent; }
    // "InvalidOperation" for a root scope.
    AEClause GetParentClause() const;

    // TABLE_OPEN_READ_ONLY unless a DML target is built here.
    int32_t GetTableOpenMode() const noexcept { return m_tableOpenMode; }
    void SetTableOpenMode(int32_t mode) noexcept { m_tableOpenMode = mode; }
    AEClause GetCurrentClause() const noexcept { return m_currentClause; }
    void SetCurrentClause(AEClause clause) noexcept { m_currentClause = clause; }
    // The join whose ON condition is being built; null otherwise.
    AEJoin* GetCurrentJoin() const noexcept { return m_currentJoin; }
    void SetCurrentJoin(AEJoin* join) noexcept { m_currentJoin = join; }
    bool IsTopLevelSetOperation() const noexcept { return m_isTopLevelSetOperation; }
    void SetTopLevelSetOperation(bool isTopLevel) noexcept { m_isTopLevelSetOperation = isTopLevel; }
    bool HasOuterReference() const noexcept { return m_hasOuterReference; }
    void SetHasOuterReference(bool hasOuterReference) noexcept { m_hasOuterReference = hasOuterReference; }
    bool IsMergeGroupingExprs() const noexcept { return m_isMergeGroupingExprs; }
    bool IsCaseSensitive() const noexcept { return m_tableSymbols.IsCaseSensitive(); }

    AETableSymbols& GetTableSymbols() noexcept { return m_tableSymbols; }
    AEQueryBlockInfo& GetQueryBlockInfo() noexcept { return m_queryBlockInfo; }

    // The statement ORDER BY (a sort-key list, not owned) for the
    // SELECT block built here; also sets the has-ORDER-BY flag. A null node
    // is "InvalidArgument".
    void SetOrderByNode(PSParseNode* node);
    PSParseNode* GetOrderByNode() const noexcept { return m_orderByNode; }
    // Takes the sort keys over: "InvalidArgument" for null,
    // "InvalidOperation" ("SetSortSpec") when some are held.
    void SetSortSpec(Support::AutoPtr<std::vector<AESortSpec>> sortSpec);
    // "InvalidOperation" ("TakeSortSpec") when none are held.
    Support::AutoPtr<std::vector<AESortSpec>> TakeSortSpec();

    // Finds the column here or in an enclosing scope and fills the record,
    // flagging an outer reference; "ColumnNotFound", or
    // "MultiPartColNameNotBound" for a qualified name, when it is nowhere.
    void ResolveColumn(const AEColumnName& name, AEColumnInfo& info);
    // The search of ResolveColumn: this scope, then the enclosing ones.
    bool FindColumn(const AEColumnName& name, AEColumnInfo& info);

    // The columns of every table of the FROM clause (a bare asterisk).
    AEColumnIterator GetAllColumns();
    // The columns of the one table the qualifier names (t.*):
    // "InvalidColumnPrefix" when none does.
    AEColumnIterator GetColumnsOf(const AEColumnName& qualifier);

    // "EXPR_" and the scope's counter, which then advances.
    Support::orvel_wstring GenerateColumnName();

    // The aggregation entries of the SELECT block; each returns a proxy
    // column over the entry. AddGroupingExpr answers null for a repeat of an
    // earlier grouping expression when equal ones are merged;
    // FindGroupingExpr answers null when no grouping expression is equal.
    Support::SharedPtr<AEProxyColumn> AddAggregate(Support::SharedPtr<AEValueExpr> expression);
    Support::SharedPtr<AEProxyColumn> AddGroupingExpr(Support::SharedPtr<AEValueExpr> expression);
    Support::SharedPtr<AEProxyColumn> FindGroupingExpr(AEValueExpr* expression);
    Support::AutoPtr<AEValueList> TakeAggrList();
    // The proxy columns made here, in order (owned by the tree).
    const std::vector<AEProxyColumn*>& GetProxyColumns() const noexcept { return m_proxyColumns; }

    // Columns of this scope referenced from a sub-query of its select list
    // (owned by the tree).
    void AddNonGroupedColumn(AEColumn* column) { m_nonGroupedColumns.push_back(column); }
    const std::vector<AEColumn*>& GetNonGroupedColumns() const noexcept { return m_nonGroupedColumns; }

private:
    bool CanSearchParentScope() const;
    // The index of the first equal grouping expression, -1 for none.
    int32_t FindGroupingIndex(AEValueExpr* expression);
    Support::SharedPtr<AEProxyColumn> MakeProxyColumn(Support::SharedPtr<AEValueExpr> entry, uint16_t index);

    DSIExtSqlDataEngine* m_dataEngine;
    AEQueryScope* m_parent;
    int32_t m_tableOpenMode;
    AEJoin* m_currentJoin;
    AEClause m_currentClause;
    AETableSymbols m_tableSymbols;
    AEQueryBlockInfo m_queryBlockInfo;
    PSParseNode* m_orderByNode;
    Support::AutoPtr<std::vector<AESortSpec>> m_sortSpec;
    bool m_isTopLevelSetOperation;
    std::vector<AEProxyColumn*> m_proxyColumns;
    std::vector<AEColumn*> m_nonGroupedColumns;
    uint16_t m_nameCounter;
    bool m_hasOuterReference;
    bool m_isMergeGroupingExprs;
};

} // namespace SQLEngine
} // namespace Orvel
