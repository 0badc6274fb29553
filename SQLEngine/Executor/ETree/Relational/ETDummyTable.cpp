/*
 * Serves single-row relations: one has no columns and reads as NULL, the other hands each column
 * read to the matching value of its list. Their cursor state lives in the shared template base, so
 * closing or resetting must rewind it as well.
 */
#include "SQLEngine/Executor/ETree/Relational/ETDummyTable.h"

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETDummyTable.cpp";
} // namespace

void ETDummyTable::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitDummyTable(this);
}

ETNode* ETDummyTable::GetChild(uint64_t /*index*/)
{
    // No return follows, so this call must not come back.
    RaiseInvalidOperation("GetChild", SOURCE_UNIT, __LINE__);
}

Support::orvel_wstring ETDummyTable::GetLogString() const
{
    return Support::orvel_wstring(u"ETDummyTable");
}

bool ETDummyTable::RetrieveData(uint16_t /*column*/, ETDataRequest& request)
{
    request.GetData()->SetNull(true);
    return false;
}

void ETTableConstructor::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitTableConstructor(this);
}

Support::orvel_wstring ETTableConstructor::GetLogString() const
{
    return Support::orvel_wstring(u"ETTableConstructor");
}

void ETTableConstructor::Close()
{
    // Closing the values alone would leave the row marked as given, and a reopened relation would
    // then come up empty.
    GetOperand()->CloseElements();
    Rewind();
}

void ETTableConstructor::Reset()
{
    GetOperand()->ResetElements();
    Rewind();
}

DSI::IColumn* ETTableConstructor::GetColumn(uint16_t /*column*/)
{
    RaiseInvalidOperation("GetColumn", SOURCE_UNIT, __LINE__);
}

bool ETTableConstructor::RetrieveData(uint16_t column, ETDataRequest& request)
{
    // With three values, columns 0 to 2 pass and 3 raises.
    if (column >= GetOperand()->GetChildCount())
    {
        RaiseInvalidArgument("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    // The value is evaluated here on demand; moving to the row computes nothing.
    return GetOperand()->GetElement(column)->RetrieveData(request);
}

} // namespace SQLEngine
} // namespace Orvel
