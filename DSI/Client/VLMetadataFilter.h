#pragma once

#include <string>
#include <vector>

#include "DSI/Client/DSIMetadataColumnTag.h"
#include "DSI/Client/DSIMetadataFilter.h"

namespace Orvel {
namespace DSI {

// The table-type list of SQLTables: a row passes when its type is one of the
// listed types, without regard to ASCII letter case; an empty list (NULL or
// "%") lets every row pass.
class VLMetadataFilter : public DSIMetadataFilter
{
public:
    VLMetadataFilter(const Support::orvel_wstring& valueList, const Support::orvel_wstring& identifierQuote);

    bool Matches() override;
    void LogFilter(Support::ILogger* logger) override;
    void Accept(MetadataRestrictionGenerator& generator) override;

    // The list as given.
    const Support::orvel_wstring& GetValueList() const noexcept { return m_valueList; }
    // The normalised entries, in UTF-8.
    const std::vector<std::string>& GetValues() const noexcept { return m_values; }

private:
    std::vector<std::string> m_values;
    Support::orvel_wstring m_valueList;
};

} // namespace DSI
} // namespace Orvel
