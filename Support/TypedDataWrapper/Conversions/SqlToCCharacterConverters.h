/*
 * Ties each pair of character source and C target to the body that converts it. The SqlToCBody
 * specialisations are empty and inherit IsBuilt and Convert from CharacterToCBody, so the pair is
 * resolved at compile time. Convert is only declared here; its definition and explicit
 * instantiations are in SqlToCCharacterConverters.cpp, so a new target takes a line in both
 * places.
 */
#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToCConverter.h"

namespace Orvel {
namespace Support {

// Character values into C numbers, BIT, dates, times, timestamps and GUIDs.
// One body per (target, narrow or wide source): the narrow classes serve
// CHAR, VARCHAR and LONGVARCHAR, the wide classes WCHAR, WVARCHAR and
// WLONGVARCHAR, whose text is made narrow before it is parsed.
template <TDWType TARGET, bool WIDE> struct CharacterToCBody
{
    // Inherited by the specialisations below and usable in compile-time tests.
    static constexpr bool IsBuilt = true;
    // Returns the output length in bytes; problems are posted to the listener and not shown by the
    // return value. It is static and keeps no state, so all it needs comes in with each call.
    static int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           IConversionListener& listener);
};

// clang-format off
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_BIT> : CharacterToCBody<TDW_C_BIT, false> {};
// The integer targets, from here to UBIGINT, differ only in parsing routine and size; they report
// 1, 2, 4 or 8 bytes even when the text does not parse.
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_STINYINT> : CharacterToCBody<TDW_C_STINYINT, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_UTINYINT> : CharacterToCBody<TDW_C_UTINYINT, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_SSHORT> : CharacterToCBody<TDW_C_SSHORT, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_USHORT> : CharacterToCBody<TDW_C_USHORT, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_SLONG> : CharacterToCBody<TDW_C_SLONG, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_ULONG> : CharacterToCBody<TDW_C_ULONG, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_SBIGINT> : CharacterToCBody<TDW_C_SBIGINT, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_UBIGINT> : CharacterToCBody<TDW_C_UBIGINT, false> {};
// FLOAT and DOUBLE report the buffer length from the settings, not a fixed size.
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_FLOAT> : CharacterToCBody<TDW_C_FLOAT, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_DOUBLE> : CharacterToCBody<TDW_C_DOUBLE, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_NUMERIC> : CharacterToCBody<TDW_C_NUMERIC, false> {};
// Date, time and timestamp report the size of their C structure, whatever the text holds.
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_TYPE_DATE> : CharacterToCBody<TDW_C_TYPE_DATE, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_TYPE_TIME> : CharacterToCBody<TDW_C_TYPE_TIME, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_TYPE_TIMESTAMP> : CharacterToCBody<TDW_C_TYPE_TIMESTAMP, false> {};
template <> struct SqlToCBody<TDW_SQL_CHAR, TDW_C_GUID> : CharacterToCBody<TDW_C_GUID, false> {};

// The flag must match the source type: with false, the UTF-16 text "1" would reach the parser as
// two bytes, one of them zero.
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_BIT> : CharacterToCBody<TDW_C_BIT, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_STINYINT> : CharacterToCBody<TDW_C_STINYINT, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_UTINYINT> : CharacterToCBody<TDW_C_UTINYINT, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_SSHORT> : CharacterToCBody<TDW_C_SSHORT, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_USHORT> : CharacterToCBody<TDW_C_USHORT, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_SLONG> : CharacterToCBody<TDW_C_SLONG, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_ULONG> : CharacterToCBody<TDW_C_ULONG, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_SBIGINT> : CharacterToCBody<TDW_C_SBIGINT, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_UBIGINT> : CharacterToCBody<TDW_C_UBIGINT, true> {};
// When the text cannot be made narrow, FLOAT, DOUBLE and GUID report the buffer length, while the
// other targets report their fixed size.
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_FLOAT> : CharacterToCBody<TDW_C_FLOAT, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_DOUBLE> : CharacterToCBody<TDW_C_DOUBLE, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_NUMERIC> : CharacterToCBody<TDW_C_NUMERIC, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_TYPE_DATE> : CharacterToCBody<TDW_C_TYPE_DATE, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_TYPE_TIME> : CharacterToCBody<TDW_C_TYPE_TIME, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_TYPE_TIMESTAMP> : CharacterToCBody<TDW_C_TYPE_TIMESTAMP, true> {};
template <> struct SqlToCBody<TDW_SQL_WCHAR, TDW_C_GUID> : CharacterToCBody<TDW_C_GUID, true> {};
// clang-format on

} // namespace Support
} // namespace Orvel
