#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingConverter.h"
#include "Support/EncodingType.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Orvel {
namespace Support {

// Character and binary data between SQL values and from application buffers:
// a byte copy where source and target share a representation, a transcoding
// between character encodings, binary data as hexadecimal text and back.
// Defined in SqlToSqlCharacterConverters.cpp.

// The bytes as they are: binary to binary, and character to character when
// both encodings are equal. No terminator, no check of the text.
template <> struct SqlToSqlBody<TDW_SQL_BINARY, TDW_SQL_BINARY> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// Two upper-case hexadecimal digits per byte, high half first, in bytes (CHAR
// targets) or in code units of the target's encoding (WCHAR targets); no
// terminator. A target that holds fewer characters gets whole bytes only and
// "StrRightTrunc".
template <> struct SqlToSqlBody<TDW_SQL_BINARY, TDW_SQL_CHAR> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_BINARY, TDW_SQL_WCHAR> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
};

// Pairs of hexadecimal digits (either case) into bytes; an odd number of
// digits or any other character is "InvalidCharValForCast" (the bytes before
// a bad pair stay). Wide text is first narrowed ("InvalidCharValForCast" for a
// character above U+00FF).
template <> struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_BINARY> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

template <> struct SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_BINARY> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
    static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
    static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
};

// The character transcoder has a class of its own (below); this marks both
// of its roads built.
template <> struct SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_CHAR> : SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = true;
    static constexpr bool FromC = true;
};

// Text from one encoding into another. The target is sized for the longest
// text the source can give; only whole characters are written, and the data
// length is what was written ("StrRightTrunc" when text is left over). The
// encoding converter of the last value is kept and reused, reset, while the
// pair of encodings stays the same, so one object must not convert on two
// threads at once.
template <>
class SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_CHAR> final : public ISqlToSqlConverter, public ICToSqlConverter
{
public:
    using Body = SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_CHAR>;

    // From the source's encoding into the target's.
    static AutoPtr<ISqlToSqlConverter> Create(const SqlTypeMetadata& source, const SqlTypeMetadata& target);
    // From the application's encoding, chosen as the C character creator
    // chooses it: the driver manager's for wide text (C WCHAR, or the default
    // C type bound to a wide column), else the ANSI encoding.
    static AutoPtr<ICToSqlConverter> Create(const SqlCTypeMetadata& source, const SqlTypeMetadata& target);

    ConversionResult* Convert(SqlData& source, SqlData& target) override;
    ConversionResult* ConvertFromC(CDataWrapper& source, SqlData& target) override;

private:
    explicit SqlToSqlConverter(EncodingType applicationEncoding) : m_applicationEncoding(applicationEncoding)
    {}

    // The encoding of C sources; not used on the SQL road.
    const EncodingType m_applicationEncoding;
    // Made on first use; replaced when the encodings change.
    AutoPtr<EncodingConverter> m_converter;
};

} // namespace Support
} // namespace Orvel
