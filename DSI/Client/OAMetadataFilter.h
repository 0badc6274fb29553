#pragma once

#include <string>

#include "DSI/Client/DSIMetadataFilter.h"

namespace Orvel {
namespace DSI {

// An ordinary argument: a row passes when its bytes equal the value's bytes
// exactly; a NULL value lets every row pass.
class OAMetadataFilter : public DSIMetadataFilter
{
public:
    OAMetadataFilter(const Support::orvel_wstring& value, int32_t columnTag);

    bool Matches() override;
    void LogFilter(Support::ILogger* logger) override;
    void Accept(MetadataRestrictionGenerator& generator) override;

    const Support::orvel_wstring& GetValue() const noexcept { return m_value; }

private:
    Support::orvel_wstring m_value;
    std::string m_encodedValue;
};

} // namespace DSI
} // namespace Orvel
