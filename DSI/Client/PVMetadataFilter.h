#pragma once

#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/ILikeMatcher.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace DSI {

// A pattern-value argument: "%" and "_" wildcards and the connection's
// search-pattern escape, matched case-sensitively by the default collation's
// LIKE matcher; a NULL pattern lets every row pass.
class PVMetadataFilter : public DSIMetadataFilter
{
public:
    PVMetadataFilter(const Support::orvel_wstring& pattern, const Support::orvel_wstring& escape,
                     int32_t columnTag);

    bool Matches() override;
    void LogFilter(Support::ILogger* logger) override;
    void Accept(MetadataRestrictionGenerator& generator) override;

    // The pattern as given, escapes and wildcards kept.
    void GetPatternValue(Support::orvel_wstring& pattern) const { pattern = m_pattern; }
    // Whether the pattern holds a wildcard or the escape.
    bool HasPatternCharacters() const;

private:
    Support::orvel_wstring m_pattern;
    Support::orvel_wstring m_escape;
    Support::AutoPtr<ILikeMatcher> m_matcher;
    bool m_isPatternNull;
};

} // namespace DSI
} // namespace Orvel
