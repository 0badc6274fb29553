#include "SQLEngine/Executor/ETResultSet.h"

#include "DSI/DSIErrors.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Relational/ETTable.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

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
