/*
 * Resolves column names for one level of query nesting and hands out proxy columns over the
 * block's aggregation entries. A lookup tries this scope first and then climbs the parent chain;
 * what each scope shows depends on its current clause, so the builder must set the clause, and the
 * join for an ON condition, before it resolves names or adds aggregates. Aggregates and grouping
 * expressions are stored in the AEQueryBlockInfo, and this class wraps the index it answers in a
 * proxy column. Sort keys are only held here between SetSortSpec and TakeSortSpec.
 */
#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEParseTreeVisitor.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.cpp";

constexpr int32_t CONNECTION_PROPERTY_IDENTIFIER_CASE = 57;
// SQL_IC_SENSITIVE: identifiers compare exactly.
constexpr uint16_t IDENTIFIER_CASE_SENSITIVE = 3;

// Called from the initializer of m_dataEngine, the first member declared, so a null engine is
// refused before the later initializers read its context.
DSIExtSqlDataEngine* RequireEngine(DSIExtSqlDataEngine* dataEngine)
{
    if (nullptr == dataEngine)
    {
        throw SEInvalidArgumentException("AEQueryScope", SOURCE_UNIT, __LINE__);
    }
    return dataEngine;
}

// Serves the child constructor as RequireEngine serves the root one: it runs in the first
// initializer, ahead of the others that dereference the parent.
AEQueryScope* RequireParent(AEQueryScope* parent)
{
    if (nullptr == parent)
    {
        throw SEInvalidArgumentException("AEQueryScope", SOURCE_UNIT, __LINE__);
    }
    return parent;
}

// Only the value for exact comparison answers true; under any other identifier case, names match
// without regard to case.
bool IsIdentifierCaseSensitive(DSIExtSqlDataEngine* dataEngine)
{
    AttributeData* value =
        dataEngine->GetContext()->GetConnectionProperty(CONNECTION_PROPERTY_IDENTIFIER_CASE);
    return IDENTIFIER_CASE_SENSITIVE == value->GetUInt16Value();
}

// A text engine property counts as set only when it is exactly "Y".
bool IsMergeEnabled(DSIExtSqlDataEngine* dataEngine)
{
    const orvel_wstring* value = dataEngine->GetContext()
                                     ->GetEngineProperty(DSIEXT_DATAENGINE_REUSE_SELECT_EXPRESSIONS)
                                     ->GetWStringValue();
    return (nullptr != value) && !value->IsNull() && (orvel_wstring(u"Y") == *value);
}

} // namespace

// Initializers run in the order the members are declared, so m_dataEngine must stay declared ahead
// of m_tableSymbols and m_isMergeGroupingExprs, whose initializers use the engine.
AEQueryScope::AEQueryScope(DSIExtSqlDataEngine* dataEngine)
    : m_dataEngine(RequireEngine(dataEngine)), m_parent(nullptr), m_tableOpenMode(TABLE_OPEN_READ_ONLY),
      m_currentJoin(nullptr), m_currentClause(AE_CLAUSE_FROM),
      m_tableSymbols(IsIdentifierCaseSensitive(dataEngine)), m_orderByNode(nullptr),
      m_isTopLevelSetOperation(false), m_nameCounter(1), m_hasOuterReference(false),
      m_isMergeGroupingExprs(IsMergeEnabled(dataEngine))
{}

// The parent's clause, join and open mode are not inherited: a sub-query starts in its own FROM
// clause and opens its tables read-only even below a DML target.
AEQueryScope::AEQueryScope(AEQueryScope* parent)
    : m_dataEngine(RequireParent(parent)->m_dataEngine), m_parent(parent),
      m_tableOpenMode(TABLE_OPEN_READ_ONLY), m_currentJoin(nullptr), m_currentClause(AE_CLAUSE_FROM),
      m_tableSymbols(parent->IsCaseSensitive()), m_orderByNode(nullptr), m_isTopLevelSetOperation(false),
      m_nameCounter(1), m_hasOuterReference(false), m_isMergeGroupingExprs(parent->m_isMergeGroupingExprs)
{}

AEQueryScope::~AEQueryScope() = default;

AEClause AEQueryScope::GetParentClause() const
{
    if (nullptr == m_parent)
    {
        throw SEInvalidOperationException("GetParentClause", SOURCE_UNIT, __LINE__);
    }
    return m_parent->m_currentClause;
}

void AEQueryScope::SetOrderByNode(PSParseNode* node)
{
    if (nullptr == node)
    {
        throw SEInvalidArgumentException("SetOrderByNode", SOURCE_UNIT, __LINE__);
    }
    m_orderByNode = node;
    // A pending ORDER BY keeps the limit for the sort that will carry it.
    m_queryBlockInfo.SetHasOrderBy(true);
}

void AEQueryScope::SetSortSpec(AutoPtr<std::vector<AESortSpec>> sortSpec)
{
    if (sortSpec.IsNull())
    {
        throw SEInvalidArgumentException("SetSortSpec", SOURCE_UNIT, __LINE__);
    }
    // Held keys must be taken before new ones are set; replacing them here would drop a sort
    // without notice.
    if (!m_sortSpec.IsNull())
    {
        throw SEInvalidOperationException("SetSortSpec", SOURCE_UNIT, __LINE__);
    }
    m_sortSpec = std::move(sortSpec);
}

AutoPtr<std::vector<AESortSpec>> AEQueryScope::TakeSortSpec()
{
    if (m_sortSpec.IsNull())
    {
        throw SEInvalidOperationException("TakeSortSpec", SOURCE_UNIT, __LINE__);
    }
    // The move leaves the member null, so a second take is refused and SetSortSpec is allowed
    // again.
    return std::move(m_sortSpec);
}

void AEQueryScope::ResolveColumn(const AEColumnName& name, AEColumnInfo& info)
{
    if (!FindColumn(name, info))
    {
        // An unqualified name that is nowhere is an unknown column; with a table name given, it is
        // the whole qualified name that could not be bound.
        const int32_t error = name.m_tableName.IsEmpty() ? ColumnNotFound : MultiPartColNameNotBound;
        throw SESqlErrorException(SEUtils::MakeErrorInfo(error), {AEUtils::FormatQualifiedName(name)});
    }
    // Every scope between the reference and the owner of the column depends on something outside
    // itself. For a column of the outermost of three scopes used in the innermost, the inner and
    // middle scopes are flagged and the outermost is not. The walk ends because FindColumn sets
    // m_queryScope to this scope or one of its ancestors.
    for (AEQueryScope* scope = this; scope != info.m_queryScope; scope = scope->m_parent)
    {
        scope->m_hasOuterReference = true;
    }
    info.m_isOuterReference = (info.m_queryScope != this);
}

// The nearest scope that has the name wins, so an inner column hides an outer one. Each step up
// applies the clause of the scope it reaches: a sub-query inside an ON condition sees only the
// operands of the parent's join.
bool AEQueryScope::FindColumn(const AEColumnName& name, AEColumnInfo& info)
{
    bool isFound = false;
    if (AE_CLAUSE_FROM == m_currentClause)
    {
        // An ON condition sees only the operands of its own join; elsewhere
        // in FROM (a derived table) nothing of this query is visible.
        isFound = (nullptr != m_currentJoin) && m_currentJoin->FindQColumn(name, IsCaseSensitive(), info);
    }
    else
    {
        isFound = m_tableSymbols.FindColumn(name, info);
    }
    if (isFound)
    {
        info.m_queryScope = this;
        return true;
    }
    return CanSearchParentScope() && m_parent->FindColumn(name, info);
}

bool AEQueryScope::CanSearchParentScope() const
{
    // GROUP BY expressions see only their own query's tables.
    if ((nullptr == m_parent) || (AE_CLAUSE_GROUP_BY == m_currentClause))
    {
        return false;
    }
    // Reached only after the name was not found locally, so a sub-query in the parent's GROUP BY
    // fails here when it needs an outer column, not when its own tables supply all its names.
    if (AE_CLAUSE_GROUP_BY == m_parent->m_currentClause)
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(AggrFnAndSubQueryInGroupBy), {});
    }
    return true;
}

AEColumnIterator AEQueryScope::GetAllColumns()
{
    // The iterator takes a half-open range of table slots; without tables both ends are equal.
    const std::vector<AENamedRelationalExpr*>& tables = m_tableSymbols.GetTables();
    AENamedRelationalExpr* const* first = tables.data();
    return AEColumnIterator(first, first + tables.size());
}

AEColumnIterator AEQueryScope::GetColumnsOf(const AEColumnName& qualifier)
{
    const std::vector<AENamedRelationalExpr*>& tables = m_tableSymbols.GetTables();
    const AENamedRelationalExpr* const* match = nullptr;
    // The loop variable is a reference because the address of the vector's slot is kept in match;
    // a copied pointer would be gone after the loop. All tables are tried rather than stopping at
    // the first, so that a qualifier fitting two of them is noticed.
    for (const AENamedRelationalExpr* const& table : tables)
    {
        if (!const_cast<AENamedRelationalExpr*>(table)->MatchesName(qualifier, IsCaseSensitive()))
        {
            continue;
        }
        if (nullptr != match)
        {
            throw SELogicErrorException(MakeBuilderSourcePosition(SOURCE_UNIT, __LINE__));
        }
        match = &table;
    }
    if (nullptr == match)
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidColumnPrefix),
                                  {AEUtils::FormatQualifier(qualifier)});
    }
    // A range of exactly one slot, the table that matched.
    AENamedRelationalExpr* const* first = const_cast<AENamedRelationalExpr* const*>(match);
    return AEColumnIterator(first, first + 1);
}

// The first name in a scope is EXPR_1 and the next EXPR_2. A child scope counts from 1 again, so
// names differ only within one scope.
orvel_wstring AEQueryScope::GenerateColumnName()
{
    return orvel_wstring(u"EXPR_") + NumberConverter::ConvertUInt16ToWString(m_nameCounter++);
}

// Only a raw pointer is remembered, which does not keep the proxy alive: the caller has to put the
// returned proxy into the tree.
SharedPtr<AEProxyColumn> AEQueryScope::MakeProxyColumn(SharedPtr<AEValueExpr> entry, uint16_t index)
{
    SharedPtr<AEProxyColumn> proxy(new AEProxyColumn(entry, this, index));
    m_proxyColumns.push_back(proxy.Get());
    return proxy;
}

// The proxy is made over entry, not over expression: when an equal aggregate is already listed,
// both uses share that one entry and its index.
SharedPtr<AEProxyColumn> AEQueryScope::AddAggregate(SharedPtr<AEValueExpr> expression)
{
    SharedPtr<AEValueExpr> entry;
    const uint16_t index = m_queryBlockInfo.AddAggregate(expression, m_currentClause, entry);
    return MakeProxyColumn(entry, index);
}

SharedPtr<AEProxyColumn> AEQueryScope::AddGroupingExpr(SharedPtr<AEValueExpr> expression)
{
    // With merging on, GROUP BY a, a lists a once and answers null for the second; with merging
    // off, both are listed, at indexes 0 and 1.
    if (m_isMergeGroupingExprs && (FindGroupingIndex(expression.Get()) >= 0))
    {
        return SharedPtr<AEProxyColumn>();
    }
    const uint16_t index = m_queryBlockInfo.AddGroupingExpr(expression);
    return MakeProxyColumn(expression, index);
}

int32_t AEQueryScope::FindGroupingIndex(AEValueExpr* expression)
{
    AEValueList* list = m_queryBlockInfo.GetAggrList();
    if ((nullptr == list) || (nullptr == expression))
    {
        return -1;
    }
    // Stops at the grouping count because the entries behind it are aggregates.
    for (uint16_t i = 0; i < m_queryBlockInfo.GetGroupingCount(); ++i)
    {
        if (list->GetChild(i)->IsEqual(expression))
        {
            return i;
        }
    }
    return -1;
}

SharedPtr<AEProxyColumn> AEQueryScope::FindGroupingExpr(AEValueExpr* expression)
{
    const int32_t index = FindGroupingIndex(expression);
    if (index < 0)
    {
        return SharedPtr<AEProxyColumn>();
    }
    AENode* entry = m_queryBlockInfo.GetAggrList()->GetChild(static_cast<uint64_t>(index));
    // Each call makes and records a new proxy, even for an entry that already has one.
    return MakeProxyColumn(SharedPtr<AEValueExpr>(entry->GetAsValueExpr()), static_cast<uint16_t>(index));
}

// Once the list is taken, FindGroupingExpr answers null and adding an entry is a "LogicError", so
// this comes after all expressions of the block are built.
AutoPtr<AEValueList> AEQueryScope::TakeAggrList()
{
    return m_queryBlockInfo.TakeAggrList();
}

} // namespace SQLEngine
} // namespace Orvel
