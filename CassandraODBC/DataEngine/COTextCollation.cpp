/*
 * Supplies the collation for Cassandra text: comparators are made here with a fixed setting, LIKE
 * matchers come from the default collation, and equality between collations rests on a constant
 * GUID, not on object identity.
 */
#include "CassandraODBC/DataEngine/COTextCollation.h"

#include <cstring>

#include "DSI/DSIDefaultCollation.h"
#include "DSI/DSIDefaultComparator.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

constexpr char COLLATION_ID_TEXT[] = "6F0B3C1E-52A4-4D0E-9B7A-3C2D8E41F5A9";

// Validity counts as part of the identity: two GUIDs with the same digits but different IsValid
// flags are unequal.
bool SameId(const Support::TDWGuid& left, const Support::TDWGuid& right)
{
    return (left.Data1 == right.Data1) && (left.Data2 == right.Data2) && (left.Data3 == right.Data3) &&
           (0 == std::memcmp(left.Data4, right.Data4, sizeof(left.Data4))) && (left.IsValid == right.IsValid);
}

} // namespace

bool COTextCollation::Equals(const DSI::ICollation& other) const
{
    return SameId(GetCollationId(), other.GetCollationId());
}

const Support::TDWGuid& COTextCollation::GetCollationId() const
{
    // The length leaves out the literal's terminating NUL: the array holds 37 characters, the GUID
    // text 36.
    static const Support::TDWGuid s_id(COLLATION_ID_TEXT, sizeof(COLLATION_ID_TEXT) - 1, true);
    return s_id;
}

Support::AutoPtr<DSI::ICollationComparator> COTextCollation::CreateComparator(int32_t encoding)
{
    return Support::AutoPtr<DSI::ICollationComparator>(new DSI::DSIDefaultComparator(encoding, true));
}

Support::AutoPtr<DSI::ILikeMatcher> COTextCollation::CreateLikeMatcher(const void* pattern, int32_t patternLength,
                                                                      const void* escape, int32_t escapeLength,
                                                                      int32_t encoding)
{
    return DSI::GetDefaultCollation()->CreateLikeMatcher(pattern, patternLength, escape, escapeLength, encoding);
}

Support::SharedPtr<DSI::ICollation> COTextCollation::Get()
{
    // Never destroyed: column descriptions may release their references
    // after static destruction has begun. The count is guarded by the
    // object's own lock, so any thread may take a reference.
    static Support::SharedPtr<DSI::ICollation>* const s_collation =
        new Support::SharedPtr<DSI::ICollation>(new COTextCollation());
    // Returning by value takes a new reference; the heap-held pointer keeps its own, so callers'
    // releases do not bring the count to zero.
    return *s_collation;
}

} // namespace CassandraODBC
} // namespace Orvel
