#include "DSI/DSIDefaultCollation.h"

#include <cstring>

#include "DSI/DSIDefaultComparator.h"
#include "DSI/DSIDefaultLikeMatcher.h"
#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

constexpr char DEFAULT_COLLATION_ID_TEXT[] = "2AD49772-9E07-4671-8B5E-957A00EA36C7";

// The default collation and the lock that guards taking references to it.
// Made on first use and never destroyed: column descriptions held by other
// static objects, or by threads still running at exit, may release their
// references after static destruction has begun.
struct DefaultCollationHolder
{
    CriticalSection m_lock;
    SharedPtr<ICollation> m_collation{new DSIDefaultCollation()};
};

DefaultCollationHolder& GetHolder()
{
    static DefaultCollationHolder* const s_holder = new DefaultCollationHolder();
    return *s_holder;
}

} // namespace

const TDWGuid& DSIDefaultCollation::GetDefaultCollationId()
{
    static const TDWGuid s_id(DEFAULT_COLLATION_ID_TEXT, sizeof(DEFAULT_COLLATION_ID_TEXT) - 1, true);
    return s_id;
}

bool DSIDefaultCollation::Equals(const ICollation& other) const
{
    const TDWGuid& mine = GetDefaultCollationId();
    const TDWGuid& theirs = other.GetCollationId();
    return (mine.Data1 == theirs.Data1) && (mine.Data2 == theirs.Data2) && (mine.Data3 == theirs.Data3) &&
           (0 == std::memcmp(mine.Data4, theirs.Data4, sizeof(mine.Data4))) &&
           (mine.IsValid == theirs.IsValid);
}

const TDWGuid& DSIDefaultCollation::GetCollationId() const
{
    return GetDefaultCollationId();
}

AutoPtr<ICollationComparator> DSIDefaultCollation::CreateComparator(int32_t encoding)
{
    return AutoPtr<ICollationComparator>(new DSIDefaultComparator(encoding));
}

AutoPtr<ILikeMatcher> DSIDefaultCollation::CreateLikeMatcher(const void* pattern, int32_t patternLength,
                                                             const void* escape, int32_t escapeLength,
                                                             int32_t encoding)
{
    return AutoPtr<ILikeMatcher>(new DSIDefaultLikeMatcher(
        pattern, patternLength, (escapeLength > 0) ? escape : nullptr, escapeLength, encoding));
}

SharedPtr<ICollation> GetDefaultCollation()
{
    DefaultCollationHolder& holder = GetHolder();
    CriticalSectionLock lock(holder.m_lock);
    return holder.m_collation;
}

} // namespace DSI
} // namespace Orvel
