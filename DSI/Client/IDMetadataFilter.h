#pragma once

#include "DSI/Client/DSIMetadataFilter.h"

namespace Orvel {
namespace DSI {

// An identifier argument (metadata-id mode), optionally between identifier
// quotes: a row passes when its value equals the identifier under ICU's
// default case folding; a NULL identifier lets every row pass.
class IDMetadataFilter : public DSIMetadataFilter
{
public:
    IDMetadataFilter(const Support::orvel_wstring& identifier, const Support::orvel_wstring& identifierQuote,
                     int32_t columnTag);

    bool Matches() override;
    void LogFilter(Support::ILogger* logger) override;
    void Accept(MetadataRestrictionGenerator& generator) override;

    const Support::orvel_wstring& GetIdentifier() const noexcept { return m_identifier; }

private:
    Support::orvel_wstring m_identifier;
};

} // namespace DSI
} // namespace Orvel
