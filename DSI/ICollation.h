#pragma once

#include <cstdint>

#include "DSI/ICollationComparator.h"
#include "DSI/ILikeMatcher.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

namespace Orvel {
namespace DSI {

// How text of a column compares and matches LIKE patterns. Shared between
// column descriptions through SharedPtr; immutable, so any number of threads
// may use one collation.
class ICollation : public Support::SharedObject
{
public:
    ~ICollation() override = default;

    virtual bool Equals(const ICollation& other) const = 0;

    virtual const Support::TDWGuid& GetCollationId() const = 0;

    // A comparator of values in the encoding.
    virtual Support::AutoPtr<ICollationComparator> CreateComparator(int32_t encoding) = 0;

    // A matcher of the pattern; pattern and escape are in the encoding of the
    // values to match. An escape is used only when escapeLength is above 0.
    virtual Support::AutoPtr<ILikeMatcher> CreateLikeMatcher(const void* pattern, int32_t patternLength,
                                                             const void* escape, int32_t escapeLength,
                                                             int32_t encoding) = 0;
};

} // namespace DSI
} // namespace Orvel
