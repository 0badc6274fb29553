/*
 * Encodes the filter value once in the constructor, so that testing a row needs only a NULL check,
 * a length check and a byte comparison.
 */
#include "DSI/Client/OAMetadataFilter.h"

#include <cstring>

#include "DSI/Client/MetadataRestrictionGenerator.h"
#include "DSI/DSITrace.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

OAMetadataFilter::OAMetadataFilter(const orvel_wstring& value, int32_t columnTag)
    : DSIMetadataFilter(columnTag), m_value(value)
{
    if (!value.IsNull())
    {
        m_encodedValue = Encode(value);
    }
}

bool OAMetadataFilter::Matches()
{
    if (m_value.IsNull())
    {
        return true;
    }
    // A NULL row fails against any given value, even an empty one. Comparing lengths first rejects
    // mere prefixes ("AB" against "ABC") and keeps memcmp within both buffers.
    if (IsRowNull() || (GetRowLength() != m_encodedValue.size()))
    {
        return false;
    }
    // Two empty values are equal without a look at the row's buffer.
    return m_encodedValue.empty() ||
           (0 == std::memcmp(GetRowBytes(), m_encodedValue.data(), m_encodedValue.size()));
}

void OAMetadataFilter::LogFilter(ILogger* logger)
{
    DSITrace::LogEntry(logger, "OAMetadataFilter", "LogFilter");
    DSITrace::LogLine(logger, "OAMetadataFilter", "LogFilter",
                      "Filter string (in platform encoding) is " +
                          (m_value.IsNull() ? std::string("NULL") : m_value.ToAnsiString()));
}

void OAMetadataFilter::Accept(MetadataRestrictionGenerator& generator)
{
    generator.VisitOAFilter(this);
}

} // namespace DSI
} // namespace Orvel
