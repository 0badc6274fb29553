#include "SQLEngine/Executor/ETResultSet.h"

#include "DSI/DSIErrors.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Relational/ETProject.h"
#include "SQLEngine/Executor/ETree/Relational/ETSelect.h"
#include "SQLEngine/Executor/ETree/Relational/ETTable.h"
#include "SQLEngine/Executor/ETree/Relational/ETTop.h"
#include "SQLEngine/Executor/ETree/Value/ETCustomFn.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// Whether reading the value runs nothing but arithmetic, conversions,
// comparisons and built-in functions over the row's cells, literals and
// parameters: no sub-query (its rows are stepped inside the read), no
// aggregate (a DISTINCT one sorts on its first read) and no function of the
// data store.
bool IsComputedFromTheRow(ETNode& node)
{
    switch (node.GetNodeType())
    {
    case ET_NT_SCALAR_FN:
        if (nullptr != dynamic_cast<ETCustomFn*>(&node))
        {
            return false;
        }
        break;
    case ET_NT_ADD:
    case ET_NT_SUBTRACT:
    case ET_NT_MULTIPLY:
    case ET_NT_DIVIDE:
    case ET_NT_UNARY_ARITHMETIC_EXPR:
    case ET_NT_CACHED_VALUE_EXPR:
    case ET_NT_COLUMN_REF:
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
        if ((nullptr != child) && !IsComputedFromTheRow(*child))
        {
            return false;
        }
    }
    return true;
}

// Whether reading a cell of the relation's current row only copies cells
// of a table that says so, or computes from them (a column reference of a
// projection reads a relation below it).
bool ReadsCopiedCells(ETRelationalExpr& relation)
{
    switch (relation.GetNodeType())
    {
    case ET_NT_TABLE:
    {
        const DSIExtResultSet* table = static_cast<ETTable&>(relation).GetTable();
        return (nullptr != table) && table->CopiesCellsOnly();
    }
    case ET_NT_SELECT:
        // The condition runs on moves only.
        return ReadsCopiedCells(*static_cast<ETSelect&>(relation).GetLeftOperand());
    case ET_NT_TOP:
        return ReadsCopiedCells(*static_cast<ETTop&>(relation).GetOperand());
    case ET_NT_PROJECT:
    {
        ETProject& project = static_cast<ETProject&>(relation);
        return IsComputedFromTheRow(*project.GetRightOperand()) && ReadsCopiedCells(*project.GetLeftOperand());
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
