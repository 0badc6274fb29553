#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"

#include <algorithm>

#include "DSI/MemoryManager.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"
#include "Support/CallDeadline.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.cpp";
// The part of the limit kept from a join's index for the operator above, and
// at most this: more makes the index spill where it need not, less leaves
// the sort merging in many passes at some limits.
constexpr uint64_t KEPT_FROM_JOIN_OF_LIMIT = 4;
constexpr uint64_t MAX_KEPT_FROM_JOIN = uint64_t(4) << 20;
// Below this limit the index has too little to spill its entries once
// without all of it, and the operator above takes the rows' room anyway.
constexpr uint64_t MIN_LIMIT_KEEPING_ROOM = uint64_t(8) << 20;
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

uint64_t ETRelationalExpr::GetRoomKeptFromJoin(DSI::MemoryManager& manager) const
{
    if (!manager.IsSwapAllowed() || !IsReadThroughJoin() || (manager.GetLimit() < MIN_LIMIT_KEEPING_ROOM))
    {
        return 0;
    }
    return std::min(manager.GetLimit() / KEPT_FROM_JOIN_OF_LIMIT, MAX_KEPT_FROM_JOIN);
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

void ETRelationalExpr::SetNullExtended(bool isNullExtended)
{
    m_nullExtensions = static_cast<uint16_t>(isNullExtended ? m_nullExtensions + 1 : m_nullExtensions - 1);
    m_listeners.InvalidateAll();
    const uint64_t count = GetChildCount();
    for (uint64_t i = 0; i < count; ++i)
    {
        ETNode* child = GetChild(i);
        if (child->IsRelationalExpr())
        {
            static_cast<ETRelationalExpr*>(child)->SetNullExtended(isNullExtended);
        }
    }
}

} // namespace SQLEngine
} // namespace Orvel
