/*
 * Keeps one piece of a value's result, with its start offset and more-data flag, and cuts later
 * requests out of it. RetrieveData asks CanServe first, refills the copy through m_request when it
 * cannot answer, then copies the wanted bytes into the caller's buffer. Offsets count bytes of the
 * whole value, not of the copy. Reset drops the copy together with the operand's state.
 */
#include "SQLEngine/Executor/ETree/Value/ETCachedValueExpr.h"

#include <cstring>
#include <utility>

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETCachedValueExpr.cpp";
} // namespace

ETCachedValueExpr::ETCachedValueExpr(Support::SharedPtr<ETValueExpr> operand) : m_operand(std::move(operand))
{
    m_request.SetMaxSize(-1);
}

void ETCachedValueExpr::Accept(ETNodeVisitor* visitor)
{
    m_operand->Accept(visitor);
}

ETNode* ETCachedValueExpr::GetChild(uint64_t index)
{
    if (0 != index)
    {
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
    return m_operand.Get();
}

Support::orvel_wstring ETCachedValueExpr::GetLogString() const
{
    return Support::orvel_wstring(u"ETCachedValueExpr");
}

void ETCachedValueExpr::Reset()
{
    m_valid = false;
    m_operand->Reset();
}

bool ETCachedValueExpr::CanServe(int64_t offset, int64_t maxSize) const
{
    if (!m_valid || (m_cachedOffset > offset))
    {
        return false;
    }
    // The copy reaches the end of the value, so a request of any size can be met; an offset past
    // the end yields zero bytes.
    if (!m_moreData)
    {
        return true;
    }
    if (-1 == maxSize)
    {
        return false;
    }
    // With 100 bytes copied from offset 0 and more to come, offset 40 with size 60 is served, but
    // size 61 is not.
    const int64_t cachedEnd = m_cachedOffset + static_cast<int64_t>(m_request.GetData()->GetLength());
    return cachedEnd - offset >= maxSize;
}

bool ETCachedValueExpr::RetrieveData(ETDataRequest& request)
{
    const int64_t offset = request.GetOffset();
    const int64_t maxSize = request.GetMaxSize();
    if (!CanServe(offset, maxSize))
    {
        // Cleared before the operand runs, so an exception there leaves no half-filled copy marked
        // valid.
        m_valid = false;
        m_request.SetMetadata(request.GetData()->GetMetadata(), true);
        m_request.GetData()->SetNull(false);
        m_request.GetData()->SetLength(0);
        m_request.SetOffset(offset);
        m_request.SetMaxSize(maxSize);
        m_moreData = m_operand->RetrieveData(m_request);
        m_valid = true;
        m_cachedOffset = offset;
    }

    Support::SqlData& cached = *m_request.GetData();
    Support::SqlData& target = *request.GetData();
    if (cached.IsNull())
    {
        target.SetNull(true);
        return false;
    }
    const int64_t skip = offset - m_cachedOffset;
    int64_t length = static_cast<int64_t>(cached.GetLength()) - skip;
    length = (length < 0) ? 0 : length;
    bool moreData = m_moreData;
    // A copy of 10 bytes from offset 0, asked for 3 at offset 4, has 6 left and gives 3; more data
    // is then reported even if the operand had finished.
    if ((-1 != maxSize) && (length > maxSize))
    {
        length = maxSize;
        moreData = true;
    }
    target.SetLength(static_cast<uint32_t>(length));
    if (0 != length)
    {
        std::memcpy(target.GetBuffer(), static_cast<const unsigned char*>(cached.GetBuffer()) + skip,
                    static_cast<size_t>(length));
    }
    target.SetTag(cached.GetTag());
    return moreData;
}

} // namespace SQLEngine
} // namespace Orvel
