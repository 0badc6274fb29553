#pragma once

#include <vector>

#include "SQLEngine/DSIExt/DSIExtColumnCondition.h"
#include "SQLEngine/DSIExt/DSIExtKeyBuffer.h"
#include "Support/AutoVector.h"

namespace Orvel {
namespace Support {
class SqlTypeMetadata;
}
namespace SQLEngine {

// The key column equals one of a set of values (IN). The buffers are kept
// from one SetSegments to the next.
class DSIExtColumnInSetCondition : public DSIExtColumnCondition
{
public:
    // The type stays the caller's; no values yet.
    explicit DSIExtColumnInSetCondition(Support::SqlTypeMetadata* columnType);

    const DSIExtColumnInSetCondition* GetAsColumnInSet() const override { return this; }
    DSIExtColumnInSetCondition* GetAsColumnInSet() override { return this; }
    // The same values in bytes of its own; "InvalidArgument" without values.
    Support::AutoPtr<DSIExtColumnCondition> Clone() const override;

    // Takes the values in order; with copy the buffers hold bytes of their
    // own, else variable-length values stay the caller's. No values, or a
    // NULL value, is "InvalidArgument".
    void SetSegments(const std::vector<DSIExtKeySegment>& values, bool copy);

    const std::vector<DSIExtKeySegment>& GetValues() const noexcept { return m_values; }
    Support::SqlTypeMetadata* GetColumnType() const noexcept { return m_columnType; }

private:
    Support::SqlTypeMetadata* m_columnType;
    Support::AutoVector<DSIExtKeyBuffer> m_keyBuffers;
    std::vector<DSIExtKeySegment> m_values;
};

} // namespace SQLEngine
} // namespace Orvel
