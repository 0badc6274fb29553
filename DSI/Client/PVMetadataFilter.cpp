/*
 * Builds a LIKE matcher from the encoded pattern and escape once, in the constructor; each test of
 * a row then hands the row's bytes to that matcher. The matcher is told the filter's encoding
 * because it works on bytes, not characters. The strings as given are kept beside it for logging
 * and for the wildcard check.
 */
#include "DSI/Client/PVMetadataFilter.h"

#include <string>

#include "DSI/Client/MetadataRestrictionGenerator.h"
#include "DSI/DSIDefaultCollation.h"
#include "DSI/DSITrace.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

PVMetadataFilter::PVMetadataFilter(const orvel_wstring& pattern, const orvel_wstring& escape,
                                   int32_t columnTag)
    : DSIMetadataFilter(columnTag), m_pattern(pattern), m_escape(escape), m_isPatternNull(pattern.IsNull())
{
    const std::string patternBytes = Encode(pattern);
    const std::string escapeBytes = escape.IsNull() ? std::string() : Encode(escape);
    SharedPtr<ICollation> collation = GetDefaultCollation();
    // A NULL escape goes in as a null pointer with length 0, so it stays distinct from an escape
    // that was given.
    m_matcher = collation->CreateLikeMatcher(patternBytes.data(), static_cast<int32_t>(patternBytes.size()),
                                             escape.IsNull() ? nullptr : escapeBytes.data(),
                                             static_cast<int32_t>(escapeBytes.size()), GetEncoding());
}

bool PVMetadataFilter::Matches()
{
    if (m_isPatternNull)
    {
        return true;
    }
    return !IsRowNull() && m_matcher->Match(GetRowBytes(), static_cast<int32_t>(GetRowLength()));
}

bool PVMetadataFilter::HasPatternCharacters() const
{
    if (m_isPatternNull)
    {
        return false;
    }
    // This is a plain text search, so an escaped wildcard counts as well: with the escape "\", the
    // pattern "A\_B" gives true. An empty escape is not searched for.
    return (m_pattern.IndexOf(orvel_wstring(u"_")) >= 0) || (m_pattern.IndexOf(orvel_wstring(u"%")) >= 0) ||
           (!m_escape.IsEmpty() && (m_pattern.IndexOf(m_escape) >= 0));
}

void PVMetadataFilter::LogFilter(ILogger* logger)
{
    DSITrace::LogEntry(logger, "PVMetadataFilter", "LogFilter");
    DSITrace::LogLine(logger, "PVMetadataFilter", "LogFilter",
                      "Filter string (in UTF-8) is " +
                          (m_isPatternNull ? std::string("NULL") : m_pattern.ToUtf8String()));
}

void PVMetadataFilter::Accept(MetadataRestrictionGenerator& generator)
{
    generator.VisitPVFilter(this);
}

} // namespace DSI
} // namespace Orvel
