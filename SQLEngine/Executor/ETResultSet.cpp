#include "SQLEngine/Executor/ETResultSet.h"

#include "DSI/DSIErrors.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Relational/ETAggregation.h"
#include "SQLEngine/Executor/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/Executor/ETree/Relational/ETJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETProject.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalConvert.h"
#include "SQLEngine/Executor/ETree/Relational/ETSelect.h"
#include "SQLEngine/Executor/ETree/Relational/ETSort.h"
#include "SQLEngine/Executor/ETree/Relational/ETSubQuery.h"
#include "SQLEngine/Executor/ETree/Relational/ETTable.h"
#include "SQLEngine/Executor/ETree/Relational/ETTop.h"
#include "SQLEngine/Executor/ETree/Relational/ETUnionAll.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Executor/ETree/Value/ETCustomFn.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

namespace {

bool ReadsCopiedCells(ETRelationalExpr& relation);

// Whether the relation read is the given one, or what it passes its current
// row on from (filters and TOP).
bool IsRowOf(const ETRelationalExpr* read, ETRelationalExpr* relation)
{
    while (read != relation)
    {
        switch (relation->GetNodeType())
        {
        case ET_NT_SELECT:
            relation = static_cast<ETSelect*>(relation)->GetLeftOperand();
            break;
        case ET_NT_TOP:
            relation = static_cast<ETTop*>(relation)->GetOperand();
            break;
        default:
            return false;
        }
    }
    return true;
}

// Whether reading the value runs nothing but arithmetic, conversions,
// comparisons and built-in functions over literals, parameters and cells of
// the rows given (see IsRowOf; a column of any other relation says no), or
// writes what an aggregate gathered on moves: no sub-query (its rows are
// stepped inside the read), no DISTINCT aggregate (it sorts its values on
// its first read) and no function of the data store.
bool IsComputedFromTheRow(ETNode& node, ETRelationalExpr* relation, const ETRelationalExpr* otherRelation = nullptr)
{
    switch (node.GetNodeType())
    {
    case ET_NT_SCALAR_FN:
        if (nullptr != dynamic_cast<ETCustomFn*>(&node))
        {
            return false;
        }
        break;
    case ET_NT_COLUMN_REF:
    {
        const ETRelationalExpr* read = static_cast<ETColumnRef&>(node).GetRelation();
        return IsRowOf(read, relation) || ((nullptr != otherRelation) && (read == otherRelation));
    }
    case ET_NT_AGGREGATE_FN:
    case ET_NT_COUNT_STAR_AGGR_FN:
        // Its operand is read on moves only.
        return true;
    case ET_NT_ADD:
    case ET_NT_SUBTRACT:
    case ET_NT_MULTIPLY:
    case ET_NT_DIVIDE:
    case ET_NT_UNARY_ARITHMETIC_EXPR:
    case ET_NT_CACHED_VALUE_EXPR:
    case ET_NT_CONVERT:
    case ET_NT_EXACT_FLOATING:
    case ET_NT_LITERAL:
    case ET_NT_NULL:
    case ET_NT_DEFAULT:
    case ET_NT_PARAMETER:
    case ET_NT_SEARCHED_CASE:
    case ET_NT_SIMPLE_WHEN_CLAUSE:
    case ET_NT_VALUE_LIST:
    case ET_NT_AND:
    case ET_NT_OR:
    case ET_NT_NOT:
    case ET_NT_KEEP_ROW_ON_RAISE:
    case ET_NT_BOOLEAN_TRUE:
    case ET_NT_COMPARISON:
    case ET_NT_LIKE_PREDICATE:
    case ET_NT_NULL_PREDICATE:
    case ET_NT_IN_VL_PREDICATE:
    case ET_NT_IN_LIST_PREDICATE:
        break;
    default:
        return false;
    }
    if (node.IsRelationalExpr())
    {
        return false;
    }
    for (uint64_t i = 0; i < node.GetChildCount(); ++i)
    {
        ETNode* child = node.GetChild(i);
        if ((nullptr != child) && !IsComputedFromTheRow(*child, relation, otherRelation))
        {
            return false;
        }
    }
    return true;
}

// The values of an aggregation read its input's current run (the group's
// keys, or what its aggregates gathered) or, with hash groups under the
// grouping sort, those groups: once the sort has read them whole (as it does
// when it opens), they give the sorted run's keys or a held group's own.
bool AggregationReadsCopiedCells(ETAggregation& aggregation)
{
    ETRelationalExpr* input = aggregation.GetLeftOperand();
    if (!ReadsCopiedCells(*input))
    {
        return false;
    }
    const ETRelationalExpr* hashGroups = nullptr;
    if (aggregation.IsGrouped() && (ET_NT_DISTINCT_MOVE == input->GetNodeType()))
    {
        ETRelationalExpr* sorted = static_cast<ETDistinctMove*>(input)->GetOperand();
        ETRelationalExpr* sortInput =
            (ET_NT_SORT == sorted->GetNodeType()) ? static_cast<ETSort*>(sorted)->GetOperand() : nullptr;
        if ((nullptr != sortInput) && (ET_NT_HASH_GROUPS == sortInput->GetNodeType()))
        {
            hashGroups = sortInput;
        }
    }
    return IsComputedFromTheRow(*aggregation.GetRightOperand(), input, hashGroups);
}

// Whether reading a cell of the relation's current row only copies cells
// of a table that says so or of the engine's own temporary rows (in memory
// or its swap and cache files), or computes from them. Sorts (of ORDER BY,
// DISTINCT and grouping) and joins' cached and indexed sides read their
// input whole on moves; a join reads the current rows of its sides.
bool ReadsCopiedCells(ETRelationalExpr& relation)
{
    switch (relation.GetNodeType())
    {
    case ET_NT_TABLE:
    case ET_NT_CACHED_TABLE:
    {
        // A cached table's rows keep long values whole in its own cache.
        const DSIExtResultSet* table = static_cast<ETTable&>(relation).GetTable();
        return (nullptr != table) && table->CopiesCellsOnly();
    }
    case ET_NT_SELECT:
        // The condition runs on moves only.
        return ReadsCopiedCells(*static_cast<ETSelect&>(relation).GetLeftOperand());
    case ET_NT_TOP:
        return ReadsCopiedCells(*static_cast<ETTop&>(relation).GetOperand());
    case ET_NT_SUB_QUERY:
        // A derived table's rows are its query's (NULL for an outer join's
        // missing side).
        return ReadsCopiedCells(*static_cast<ETSubQuery&>(relation).GetOperand());
    case ET_NT_RELATIONAL_CONVERT:
        // Converts the input's value.
        return ReadsCopiedCells(*static_cast<ETRelationalConvert&>(relation).GetOperand());
    case ET_NT_UNION_ALL:
    {
        ETUnionAll& both = static_cast<ETUnionAll&>(relation);
        return ReadsCopiedCells(*both.GetLeftOperand()) && ReadsCopiedCells(*both.GetRightOperand());
    }
    case ET_NT_PROJECT:
    {
        ETProject& project = static_cast<ETProject&>(relation);
        ETRelationalExpr* input = project.GetLeftOperand();
        return IsComputedFromTheRow(*project.GetRightOperand(), input) && ReadsCopiedCells(*input);
    }
    case ET_NT_SORT:
        return !static_cast<ETSort&>(relation).ReadsLongDataFromInput();
    case ET_NT_DISTINCT_MOVE:
        // Keys it holds, or the input's current row.
        return ReadsCopiedCells(*static_cast<ETDistinctMove&>(relation).GetOperand());
    case ET_NT_AGGREGATION:
        return AggregationReadsCopiedCells(static_cast<ETAggregation&>(relation));
    case ET_NT_INDEXED_RESULT:
        // Its indexed rows keep long values whole in their own cache.
        return true;
    case ET_NT_INNER_JOIN:
    case ET_NT_LEFT_OUTER_JOIN:
    case ET_NT_RIGHT_OUTER_JOIN:
    case ET_NT_FULL_OUTER_JOIN:
    case ET_NT_CROSS_JOIN:
    case ET_NT_INDEXED_INNER_JOIN:
    case ET_NT_INDEXED_LEFT_OUTER_JOIN:
    case ET_NT_INDEXED_RIGHT_OUTER_JOIN:
    {
        ETJoin& join = static_cast<ETJoin&>(relation);
        return ReadsCopiedCells(*join.GetLeftOperand()) && ReadsCopiedCells(*join.GetRightOperand());
    }
    default:
        return false;
    }
}

} // namespace

ETResultSet::ETResultSet(AEQuery* statement, bool ownsStatement, Support::SharedPtr<ETQuery> query)
    : m_statement(statement), m_ownsStatement(ownsStatement), m_query(std::move(query)), m_top(nullptr)
{
    try
    {
        if ((nullptr == statement) || m_query.IsNull())
        {
            ETNode::RaiseInvalidArgument("ETResultSet", "SQLEngine/Executor/ETResultSet.cpp", __LINE__);
        }
        m_columns = statement->CreateColumns();
    }
    catch (...)
    {
        if (m_ownsStatement)
        {
            delete m_statement;
        }
        throw;
    }
    m_top = m_query->GetTop();
}

ETResultSet::~ETResultSet()
{
    if (m_ownsStatement)
    {
        delete m_statement;
    }
}

DSIExtResultSet* ETResultSet::BlockSource() const
{
    // A plain table only: the indexed and cached tables read their own rows.
    ETTable* table = (ET_NT_TABLE == m_top->GetNodeType()) ? dynamic_cast<ETTable*>(m_top) : nullptr;
    return ((nullptr == table) || table->IsOuterJoinOperand()) ? nullptr : table->GetTable();
}

bool ETResultSet::IsBulkFetchSupported(const std::set<uint16_t>& columns)
{
    m_isBlockAccepted = false;
    DSIExtResultSet* table = BlockSource();
    if (nullptr == table)
    {
        return false;
    }
    // The ODBC layer converts the blocks as the result's columns say.
    DSI::IColumns* tableColumns = table->GetSelectColumns();
    for (uint16_t column : columns)
    {
        if ((column >= m_columns->GetColumnCount()) || (column >= tableColumns->GetColumnCount()))
        {
            return false;
        }
        const Support::SqlTypeMetadata* wanted = m_columns->GetColumn(column)->GetMetadata();
        const Support::SqlTypeMetadata* read = tableColumns->GetColumn(column)->GetMetadata();
        if ((wanted->GetSqlType() != read->GetSqlType()) || (wanted->m_encoding != read->m_encoding))
        {
            return false;
        }
    }
    m_isBlockAccepted = table->IsBulkFetchSupported(columns);
    return m_isBlockAccepted;
}

int64_t ETResultSet::BulkFetch(int64_t rowCount, std::vector<DSI::IBlockColumnConverter*>& converters)
{
    if (!m_isOpen || !m_isBlockAccepted)
    {
        return ETResult::BulkFetch(rowCount, converters);
    }
    return BlockSource()->BulkFetch(rowCount, converters);
}

void ETResultSet::CloseCursor()
{
    m_top->Close();
    m_isOpen = false;
}

bool ETResultSet::RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize)
{
    ETDataRequest request;
    request.SetData(data);
    request.SetOffset(offset);
    request.SetMaxSize(maxSize);
    return m_top->RetrieveData(column, request);
}

bool ETResultSet::CopiesCellsOnly() const noexcept
{
    try
    {
        return ReadsCopiedCells(*m_top);
    }
    catch (...)
    {
        // A tree it cannot walk keeps the scope.
        return false;
    }
}

void ETResultSet::SetCursorType(int32_t cursorType)
{
    m_top->Open(static_cast<uint32_t>(cursorType));
    m_isOpen = true;
}

bool ETResultSet::Move(int32_t direction, int64_t offset)
{
    if (!m_isOpen)
    {
        ETNode::RaiseInvalidOperation("Move", "SQLEngine/Executor/ETResultSet.cpp", __LINE__);
    }
    if (DSI::DIRECTION_NEXT != direction)
    {
        DSI::RaiseTraverseDirectionNotSupported(direction);
    }
    ETMoveRequest request;
    request.m_direction = direction;
    request.m_offset = offset;
    return m_top->Move(request);
}

} // namespace SQLEngine
} // namespace Orvel
