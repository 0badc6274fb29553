/*
 * Decides which catalog rows pass a comma-separated list of table types. The constructor splits
 * the list once and stores each entry upper-cased, unquoted and trimmed; Matches upper-cases the
 * current row's text in the same way and compares for equality. Having no stored entries means no
 * filtering, which is how a null list or "%" behaves. LogFilter writes the stored entries out, and
 * Accept hands the filter to a restriction generator.
 */
#include "DSI/Client/VLMetadataFilter.h"

#include "DSI/Client/MetadataRestrictionGenerator.h"
#include "DSI/DSIException.h"
#include "DSI/DSITrace.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

const char WHITE_SPACE[] = " \v\n\t\r\f";

std::string TrimWhiteSpace(const std::string& text)
{
    const size_t first = text.find_first_not_of(WHITE_SPACE);
    if (std::string::npos == first)
    {
        return std::string();
    }
    const size_t last = text.find_last_not_of(WHITE_SPACE);
    return text.substr(first, last - first + 1);
}

// ASCII letters only: a type name never changes with the host's locale.
std::string UpperAscii(std::string text)
{
    for (char& character : text)
    {
        if (('a' <= character) && (character <= 'z'))
        {
            character = static_cast<char>(character - 'a' + 'A');
        }
    }
    return text;
}

// The text between the first two occurrences of quote, when it occurs twice.
bool Unquote(std::string& entry, const std::string& quote)
{
    // An empty quote would be found twice at position 0, and the entry would be cut down to
    // nothing.
    if (quote.empty())
    {
        return false;
    }
    const size_t first = entry.find(quote);
    if (std::string::npos == first)
    {
        return false;
    }
    const size_t second = entry.find(quote, first + quote.size());
    if (std::string::npos == second)
    {
        return false;
    }
    // For "VIEW" in one-character quotes, first is 0 and second is 5, so 4 characters from
    // position 1 are kept; text outside the pair is dropped.
    entry = entry.substr(first + quote.size(), second - first - quote.size());
    return true;
}

// The single quote is tried only when the identifier quote is not found twice, so just one pair is
// removed. Trimming comes last so that blanks inside the quotes go too: ' table ' becomes TABLE.
std::string Normalise(const orvel_wstring& entry, const std::string& quote)
{
    if (entry.IsNull())
    {
        throw DSIException(orvel_wstring(u"InvalidFilterVal"));
    }
    std::string value = UpperAscii(entry.ToUtf8String());
    if (!Unquote(value, quote))
    {
        Unquote(value, "'");
    }
    return TrimWhiteSpace(value);
}

} // namespace

VLMetadataFilter::VLMetadataFilter(const orvel_wstring& valueList, const orvel_wstring& identifierQuote)
    : DSIMetadataFilter(TAG_TABLE_TYPE), m_valueList(valueList)
{
    if (valueList.IsNull() || (valueList == orvel_wstring(u"%")))
    {
        return;
    }
    const std::string quote = identifierQuote.ToUtf8String();
    const std::string list = TrimWhiteSpace(valueList.ToUtf8String());
    size_t start = 0;
    while (true)
    {
        const size_t comma = list.find(',', start);
        const std::string entry =
            list.substr(start, (std::string::npos == comma) ? std::string::npos : comma - start);
        m_values.push_back(Normalise(orvel_wstring::FromUtf8(entry), quote));
        if (std::string::npos == comma)
        {
            break;
        }
        // After a trailing comma start equals the list's length, which substr accepts.
        start = comma + 1;
    }
}

bool VLMetadataFilter::Matches()
{
    if (m_values.empty())
    {
        return true;
    }
    // Tested after the empty list, so a row with a null type still passes when nothing is
    // filtered.
    if (IsRowNull())
    {
        return false;
    }
    const std::string row = UpperAscii(GetRowText().ToUtf8String());
    for (const std::string& value : m_values)
    {
        if (value == row)
        {
            return true;
        }
    }
    return false;
}

void VLMetadataFilter::LogFilter(ILogger* logger)
{
    DSITrace::LogEntry(logger, "VLMetadataFilter", "LogFilter");
    std::string text = "Filter strings are (in UTF-8): ";
    for (const std::string& value : m_values)
    {
        text += value + ", ";
    }
    DSITrace::LogLine(logger, "VLMetadataFilter", "LogFilter", text);
}

void VLMetadataFilter::Accept(MetadataRestrictionGenerator& generator)
{
    generator.VisitVLFilter(this);
}

} // namespace DSI
} // namespace Orvel
