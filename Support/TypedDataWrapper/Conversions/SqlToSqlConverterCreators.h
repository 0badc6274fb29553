#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/ICToSqlConverter.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToSqlConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"

namespace Orvel {
namespace Support {

class SqlCTypeMetadata;
class SqlTypeMetadata;

// The creators of the SQL-to-SQL and C-to-SQL tables that choose the class
// from the type descriptions; every other cell's creator makes one class.
// Each Choose... gives the creator of the class its Create... makes.

// Character to character: a byte copy when the two encodings are equal, else
// the character transcoder.
AutoPtr<ISqlToSqlConverter> CreateSqlCharToSqlCharConverter(const SqlTypeMetadata& source,
                                                            const SqlTypeMetadata& target);
SqlToSqlConverterCreator ChooseSqlCharToSqlCharCreator(const SqlTypeMetadata& source, const SqlTypeMetadata& target);

// C CHAR or C WCHAR to a character type: the application's text is in the ANSI
// encoding or, when wide, the driver manager's; a copy when that equals the
// target's encoding, else the transcoder.
AutoPtr<ICToSqlConverter> CreateCCharToSqlCharConverter(const SqlCTypeMetadata& source,
                                                        const SqlTypeMetadata& target);
CToSqlConverterCreator ChooseCCharToSqlCharCreator(const SqlCTypeMetadata& source, const SqlTypeMetadata& target);

// Every other C type with a text form to a character type: the class that
// writes that type's text, narrow when the target encoding stores text in
// single bytes, wide otherwise. Empty for a C type without such a class.
AutoPtr<ICToSqlConverter> CreateCToSqlCharConverter(const SqlCTypeMetadata& source, const SqlTypeMetadata& target);
// Null for a C type without a text class.
CToSqlConverterCreator ChooseCToSqlCharCreator(const SqlCTypeMetadata& source, const SqlTypeMetadata& target);

} // namespace Support
} // namespace Orvel
