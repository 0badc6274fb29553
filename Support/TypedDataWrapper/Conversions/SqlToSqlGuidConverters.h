#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Orvel {
namespace Support {

// GUIDs from and to character text. Defined in SqlToSqlGuidConverters.cpp.

// The 36-character form, in braces or not, blanks around it ignored, or its
// escape "{guid '...'}". Text that is no GUID is "NumericValOutOfRange" from
// an SQL value and "InvalidCharValForCast" from an application's buffer.
// Wide text is first narrowed ("InvalidCharValForCast" for a character above
// U+00FF). The data length is the size of the GUID record.
template <> struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_GUID> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_GUID> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// The 36 upper-case hexadecimal characters with their dashes, in bytes or in
// code units of the target's encoding; the C side (an application's SQLGUID)
// adds a terminator. "NumericValOutOfRange" when the target cannot take them.
template <bool WIDE> struct GuidToTextBody : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_GUID, TDW_SQL_CHAR> : GuidToTextBody<false>
{};
template <> struct SqlToSqlBody<TDW_SQL_GUID, TDW_SQL_WCHAR> : GuidToTextBody<true>
{};

} // namespace Support
} // namespace Orvel
