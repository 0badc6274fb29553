#pragma once

#include "DSI/ICollation.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace DSI {

// The built-in collation: raw bytes in the column's encoding, trailing blanks
// insignificant, wildcards in whole code units (DSIDefaultComparator,
// DSIDefaultLikeMatcher). Every column takes it when it is given none.
class DSIDefaultCollation : public ICollation
{
public:
    DSIDefaultCollation() = default;

    // True when the other collation has the default collation's id.
    bool Equals(const ICollation& other) const override;

    const Support::TDWGuid& GetCollationId() const override;

    Support::AutoPtr<ICollationComparator> CreateComparator(int32_t encoding) override;

    Support::AutoPtr<ILikeMatcher> CreateLikeMatcher(const void* pattern, int32_t patternLength,
                                                     const void* escape, int32_t escapeLength,
                                                     int32_t encoding) override;

    // The id "2AD49772-9E07-4671-8B5E-957A00EA36C7".
    static const Support::TDWGuid& GetDefaultCollationId();
};

// A new reference to the process's one default collation.
Support::SharedPtr<ICollation> GetDefaultCollation();

} // namespace DSI
} // namespace Orvel
