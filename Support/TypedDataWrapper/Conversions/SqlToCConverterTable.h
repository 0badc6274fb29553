#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverter.h"

namespace Orvel {
namespace Support {

class SqlCTypeMetadata;
class SqlTypeMetadata;

// What the character family's creator picks for a character source and a
// character target: the class, and the encoding of the application's text.
struct SqlToCCharacterChoice
{
    SqlToCVariant Variant = Transcoding;
    EncodingType TargetEncoding = ENC_UNSET;
};

// The application's text is in the driver manager's encoding when the target
// is wide, or is the C default type beside a wide source; otherwise in the
// ANSI encoding. When that is the source's encoding the bytes are copied
// (Width1, Width2 or Width4 by the encoding's code unit), else transcoded.
SqlToCCharacterChoice ChooseSqlToCCharacterVariant(const SqlTypeMetadata& source,
                                                   const SqlCTypeMetadata& target);

// The creator of the twelve cells of the character rows into C CHAR and C
// WCHAR: makes the chosen SqlToCConverter<TDW_SQL_CHAR, TDW_C_CHAR, variant>
// with the chosen encoding as its TargetEncoding.
AutoPtr<ISqlToCConverter> CreateSqlToCCharacterConverter(const SqlTypeMetadata& source,
                                                         const SqlCTypeMetadata& target);

} // namespace Support
} // namespace Orvel
