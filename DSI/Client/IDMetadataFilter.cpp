/*
 * Reduces an identifier argument to its bare name once, at construction, and then compares each
 * row's text with that name. Quoted text is kept exactly, unquoted text is trimmed on the right,
 * and a null identifier stays null.
 */
#include "DSI/Client/IDMetadataFilter.h"

#include "DSI/Client/MetadataRestrictionGenerator.h"
#include "DSI/DSITrace.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

IDMetadataFilter::IDMetadataFilter(const orvel_wstring& identifier, const orvel_wstring& identifierQuote,
                                   int32_t columnTag)
    : DSIMetadataFilter(columnTag), m_identifier(identifier)
{
    if (identifier.IsNull())
    {
        return;
    }
    if (!identifierQuote.IsEmpty())
    {
        const int32_t first = identifier.IndexOf(identifierQuote);
        if (first >= 0)
        {
            // For the 9 characters "My Tab " with their double quotes, first is 0, start is 1 and
            // second is 8, so 7 characters are kept, including the trailing space.
            const int32_t start = first + identifierQuote.GetLength();
            const int32_t second = identifier.IndexOf(identifierQuote, start);
            if (second >= 0)
            {
                m_identifier = identifier.Substr(start, second - start);
                return;
            }
        }
    }
    // Also reached when the closing quote is absent; the opening quote then stays part of the
    // name.
    m_identifier.TrimRight();
}

bool IDMetadataFilter::Matches()
{
    if (m_identifier.IsNull())
    {
        return true;
    }
    const orvel_wstring row = GetRowText();
    // A null row value fails against any identifier that is not null.
    return !row.IsNull() && m_identifier.IsEqual(row, false);
}

void IDMetadataFilter::LogFilter(ILogger* logger)
{
    DSITrace::LogEntry(logger, "IDMetadataFilter", "LogFilter");
    DSITrace::LogLine(logger, "IDMetadataFilter", "LogFilter",
                      "Filter string (in UTF-8) is " +
                          (m_identifier.IsNull() ? std::string("NULL") : m_identifier.ToUtf8String()));
}

void IDMetadataFilter::Accept(MetadataRestrictionGenerator& generator)
{
    generator.VisitIDFilter(this);
}

} // namespace DSI
} // namespace Orvel
