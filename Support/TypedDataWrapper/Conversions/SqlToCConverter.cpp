/*
 * Copies what a conversion needs out of the source and target metadata into one settings value, so
 * that converters need not consult the metadata again.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCConverter.h"

#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

SqlToCConverterSettings MakeSqlToCConverterSettings(const SqlTypeMetadata& source, const SqlCTypeMetadata& target)
{
    SqlToCConverterSettings settings;
    settings.BufferLength = target.GetEffectiveOctetLength();
    settings.LeadingPrecision = target.m_length;
    settings.SourceLeadingPrecision = source.m_lengthOrIntervalPrecision;
    settings.TargetPrecision = target.m_precision;
    settings.TargetScale = target.m_scale;
    // The same target precision as TargetPrecision: a precision of 6 sets both to 6.
    settings.FractionalPrecision = target.m_precision;
    settings.SourcePrecision = source.m_precision;
    settings.TargetEncoding = target.m_encoding;
    settings.SourceEncoding = source.m_encoding;
    // Read once here; a converter keeps this value even if the driver manager's encoding is
    // changed later.
    settings.DriverManagerEncoding = orvel_wstring::GetDriverManagerEncoding();
    return settings;
}

} // namespace Support
} // namespace Orvel
