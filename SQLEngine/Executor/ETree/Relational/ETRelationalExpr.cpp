#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"

#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"
#include "Support/CallDeadline.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.cpp";
} // namespace

void ETRelationalExpr::Open()
{
    const uint64_t count = GetChildCount();
    for (uint64_t i = 0; i < count; ++i)
    {
        ETNode* child = GetChild(i);
        if (child->IsRelationalExpr())
        {
            static_cast<ETRelationalExpr*>(child)->Open();
        }
    }
}

ETTable* ETRelationalExpr::GetAsTable()
{
    RaiseInvalidOperation("GetAsTable", SOURCE_UNIT, __LINE__);
}

ETUpdatableRelationalExpr* ETRelationalExpr::GetAsUpdatableRelationalExpr()
{
    RaiseInvalidOperation("GetAsUpdatableRelationalExpr", SOURCE_UNIT, __LINE__);
}

ETJoin* ETRelationalExpr::GetAsJoin()
{
    RaiseInvalidOperation("GetAsJoin", SOURCE_UNIT, __LINE__);
}

DSI::IColumn* ETRelationalExpr::GetColumn(uint16_t /*column*/)
{
    RaiseInvalidOperation("GetColumn", SOURCE_UNIT, __LINE__);
}

DSI::IColumns* ETRelationalExpr::GetColumns()
{
    RaiseInvalidOperation("GetColumns", SOURCE_UNIT, __LINE__);
}

void ETRelationalExpr::RetainCaches()
{
    if (m_retainCaches)
    {
        return;
    }
    m_retainCaches = true;
    const uint64_t count = GetChildCount();
    for (uint64_t i = 0; i < count; ++i)
    {
        ETNode* child = GetChild(i);
        if (child->IsRelationalExpr())
        {
            static_cast<ETRelationalExpr*>(child)->RetainCaches();
        }
    }
}

RowBlockStore* ETRelationalExpr::GetMemoryDonor()
{
    for (uint64_t i = GetChildCount(); i > 0; --i)
    {
        ETNode* child = GetChild(i - 1);
        RowBlockStore* donor =
            child->IsRelationalExpr() ? static_cast<ETRelationalExpr*>(child)->GetMemoryDonor() : nullptr;
        if (nullptr != donor)
        {
            return donor;
        }
    }
    return nullptr;
}

RowBlockStore* ETRelationalExpr::FindMemoryDonor(const DSI::MemoryManager& manager)
{
    RowBlockStore* donor = GetMemoryDonor();
    return ((nullptr != donor) && (&donor->GetMemoryManager() == &manager)) ? donor : nullptr;
}

bool ETRelationalExpr::Move(const ETMoveRequest& request)
{
    // Every row the engine reads passes here: the call's time limit is
    // checked however the rows are combined.
    Support::CallDeadline::CheckSometimes();
    if (!DoMove(request))
    {
        return false;
    }
    m_listeners.InvalidateAll();
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
