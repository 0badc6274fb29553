#include "SQLEngine/Executor/ETResultSet.h"

#include "DSI/DSIErrors.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/Executor/ETDataRequest.h"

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
