/*
 * Implements three leaf values that compute nothing from child nodes: NULL sets the holder's null
 * flag, DEFAULT marks the request, and COUNT(*) copies out the counter kept by its Reset and
 * Update.
 */
#include "SQLEngine/Executor/ETree/Value/ETNull.h"

#include <cstring>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

void ETNull::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitNull(this);
}

Support::orvel_wstring ETNull::GetLogString() const
{
    return Support::orvel_wstring(u"ETNull");
}

bool ETNull::RetrieveData(ETDataRequest& request)
{
    request.GetData()->SetNull(true);
    return false;
}

void ETDefault::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitDefault(this);
}

Support::orvel_wstring ETDefault::GetLogString() const
{
    return Support::orvel_wstring(u"ETDefault");
}

bool ETDefault::RetrieveData(ETDataRequest& request)
{
    // The data holder is left untouched, so a reader must test this mark before using the holder's
    // content.
    request.SetUseDefault(true);
    return false;
}

void ETCountStarAggrFn::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitCountStarAggrFn(this);
}

Support::orvel_wstring ETCountStarAggrFn::GetLogString() const
{
    return Support::orvel_wstring(u"ETCountStarAggrFn");
}

bool ETCountStarAggrFn::RetrieveData(ETDataRequest& request)
{
    // The counter is unsigned but is delivered as a signed 64-bit value, so the holder's buffer
    // must have room for eight bytes.
    const int64_t count = static_cast<int64_t>(m_count);
    // The holder may have carried NULL from an earlier read.
    request.GetData()->SetNull(false);
    std::memcpy(request.GetData()->GetBuffer(), &count, sizeof(count));
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
