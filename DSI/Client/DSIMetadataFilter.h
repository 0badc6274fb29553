#pragma once

#include <cstdint>
#include <string>

#include "DSI/IMetadataFilter.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

// The base of the text filters: a wide-character holder whose bytes are in
// the filter's encoding (that of SQL_WVARCHAR).
class DSIMetadataFilter : public IMetadataFilter
{
public:
    explicit DSIMetadataFilter(int32_t columnTag);
    ~DSIMetadataFilter() override;

    Support::SqlData* GetFilterData() override;

    Support::EncodingType GetEncoding() const noexcept { return m_encoding; }

protected:
    bool IsRowNull() const { return m_data->IsNull(); }
    // The row value as text; NULL for a NULL row.
    Support::orvel_wstring GetRowText() const;
    // The row value's bytes in the filter's encoding.
    const void* GetRowBytes() const { return m_data->GetBuffer(); }
    uint32_t GetRowLength() const { return m_data->GetLength(); }

    // Text in the filter's encoding, without terminator.
    std::string Encode(const Support::orvel_wstring& text) const;

private:
    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    Support::AutoPtr<Support::SqlData> m_data;
    Support::EncodingType m_encoding;
};

} // namespace DSI
} // namespace Orvel
