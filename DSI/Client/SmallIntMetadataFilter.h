#pragma once

#include <cstdint>

#include "DSI/IMetadataFilter.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace DSI {

// A 16-bit integer argument: rows pass on an equal value; on the scope column
// a NULL scope passes and otherwise the scope must be at least the value.
class SmallIntMetadataFilter : public IMetadataFilter
{
public:
    SmallIntMetadataFilter(int32_t columnTag, int16_t value);
    ~SmallIntMetadataFilter() override;

    bool Matches() override;
    Support::SqlData* GetFilterData() override;
    void LogFilter(Support::ILogger* logger) override;
    void Accept(MetadataRestrictionGenerator& generator) override;

    int16_t GetValue() const noexcept { return m_value; }

private:
    int16_t m_value;
    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    Support::AutoPtr<Support::SqlData> m_data;
};

} // namespace DSI
} // namespace Orvel
