/*
 * Converts between binary and text values and re-encodes text from one character encoding to
 * another. Binary to binary is a bounded copy, binary to text writes two hexadecimal digits per
 * byte, and text to binary narrows the text and then decodes its digit pairs. The helpers share
 * one pattern: they ask the target for a length with SetLength, read back with GetLength what it
 * granted, stay within that, and post a right truncation when the value did not fit. The
 * text-to-text converter also keeps its encoding converter from one value to the next.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlCharacterConverters.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "Support/AutoByteArray.h"
#include "Support/EncodingConverterFactory.h"
#include "Support/EncodingRegistry.h"
#include "Support/ErrorException.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

namespace {

// ODBC's code of the default C type.
constexpr int16_t C_DEFAULT_CODE = 99;
// A holder's length is 32 bits wide; the encoding converters count in int32.
constexpr uint64_t MAX_HOLDER_LENGTH = std::numeric_limits<uint32_t>::max();
constexpr uint64_t MAX_TRANSCODED_LENGTH = std::numeric_limits<int32_t>::max();
// Source bytes turned into hexadecimal text per round.
constexpr size_t HEX_CHUNK_BYTES = 64;
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

// The tag keeps the full count while the length is what the target grants: 10 bytes into a target
// that holds 4 leave tag 10, length 4 and a truncation result.
void CopyBytes(const void* bytes, uint64_t count, SqlData& target, IConversionListener& listener)
{
    target.SetTag(static_cast<int64_t>(count));
    // The cap comes before the cast, since a count above 32 bits would otherwise wrap to a small
    // length.
    target.SetLength(static_cast<uint32_t>(std::min(count, MAX_HOLDER_LENGTH)));
    const uint64_t copied = std::min<uint64_t>(count, target.GetLength());
    // With nothing to copy, memcpy is skipped, so a null pointer from an empty value or target
    // never reaches it.
    if (0 < copied)
    {
        std::memcpy(target.GetBuffer(), bytes, static_cast<size_t>(copied));
    }
    if (copied < count)
    {
        listener.PostResult(ConversionResult::GetStrRightTrunc());
    }
}

// The data length stays the full text length. The writer ends each run of
// digits with a zero unit, so the target is asked for one unit more; one
// that holds fewer characters keeps whole bytes only, and its length counts
// just their digits.
void BinaryToHexText(const void* bytes, uint32_t byteCount, SqlData& target, EncodingType encoding,
                     IConversionListener& listener)
{
    const uint64_t width = static_cast<uint64_t>(EncodingRegistry::GetCodeUnitWidth(encoding));
    const uint64_t fullBytes = 2 * static_cast<uint64_t>(byteCount) * width;
    target.SetTag(static_cast<int64_t>(fullBytes));
    // Three bytes in an encoding with 2-byte units have a full length of 12, and 14 are requested
    // to make room for the closing zero unit.
    target.SetLength(static_cast<uint32_t>(std::min(fullBytes + width, MAX_HOLDER_LENGTH)));
    const uint64_t units = target.GetLength() / width;
    uint64_t kept = byteCount;
    // Too small means fewer units than all digits plus the zero unit. If the 14 bytes asked for
    // come back as 8, that is 4 units, and (4 - 1) / 2 keeps one source byte.
    if (units < 2 * static_cast<uint64_t>(byteCount) + 1)
    {
        // Zero units are handled apart because units is unsigned and units - 1 would wrap to a
        // huge count.
        kept = (0 == units) ? 0 : (units - 1) / 2;
        listener.PostResult(ConversionResult::GetStrRightTrunc());
    }
    const unsigned char* source = static_cast<const unsigned char*>(bytes);
    char* out = static_cast<char*>(target.GetBuffer());
    // Holds one round of digits without a terminator; the count is passed along with it.
    char digits[2 * HEX_CHUNK_BYTES];
    for (uint64_t done = 0; done < kept;)
    {
        const uint64_t count = std::min<uint64_t>(HEX_CHUNK_BYTES, kept - done);
        for (uint64_t i = 0; i < count; ++i)
        {
            // The high half of the byte comes first, so 0x4F becomes "4" and then "F".
            digits[2 * i] = HEX_DIGITS[source[done + i] >> 4];
            digits[2 * i + 1] = HEX_DIGITS[source[done + i] & 0x0F];
        }
        // Room covers the digits still to come plus one zero unit. The next round starts at 2 *
        // done units, right on the zero unit the previous round wrote, so only the last one
        // remains.
        int64_t room = static_cast<int64_t>((2 * (kept - done) + 1) * width);
        ConversionUtilities::WriteTextInEncoding(digits, static_cast<uint32_t>(2 * count),
                                                 out + 2 * done * width, room, encoding);
        done += count;
    }
    // The final length leaves out the zero unit and any digits that were cut; the tag set earlier
    // still gives the full size.
    target.SetLength(static_cast<uint32_t>(2 * kept * width));
}

// Two digits make one byte, so the tag is half the digit count even if the target is smaller: 8
// digits into a target of 3 bytes give tag 4, and only the first 6 digits are decoded. Digits past
// the cut are not checked. The parity test uses the original count, so cutting cannot hide an odd
// last digit.
void HexTextToBinary(const char* text, uint64_t count, SqlData& target, IConversionListener& listener)
{
    uint64_t byteCount = count / 2;
    target.SetTag(static_cast<int64_t>(byteCount));
    target.SetLength(static_cast<uint32_t>(std::min(byteCount, MAX_HOLDER_LENGTH)));
    const bool cut = target.GetLength() < byteCount;
    if (cut)
    {
        byteCount = target.GetLength();
    }
    // An odd last digit makes no byte: such text is refused, not cut.
    if (((0 < byteCount) && !TDWGuid::HexToBytes(text, static_cast<size_t>(2 * byteCount),
                                                 static_cast<uint8_t*>(target.GetBuffer()), false)) ||
        (0 != count % 2))
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return;
    }
    // Posted only after the decoded digits proved valid, so bad text reports the cast error alone
    // and not a truncation as well.
    if (cut)
    {
        listener.PostResult(ConversionResult::GetStrRightTrunc());
    }
}

// Brings the text to narrow characters first, then decodes it with the overload above. The storage
// is passed to GetNarrowText together with the text pointer, so it has to live until decoding is
// done. If narrowing fails, the target is left untouched.
void HexTextToBinary(const void* bytes, int64_t length, bool wide, EncodingType encoding, SqlData& target,
                     IConversionListener& listener)
{
    AutoByteArray storage;
    const char* text = nullptr;
    uint64_t count = 0;
    if (ConversionUtilities::GetNarrowText(bytes, length, wide, encoding, storage, text, count, listener))
    {
        HexTextToBinary(text, count, target, listener);
    }
}

// One value from sourceEncoding into the target's encoding, in a target sized
// for the longest text the source can give (escape sequences of the shifting
// encodings included). The converter is reset for each value and each value
// ends with a flushing conversion, so a stateful encoding gets its closing
// sequence and no state reaches the next value; it writes whole characters
// only, so a cut never splits one.
void TranscodeText(const void* bytes, int64_t length, EncodingType sourceEncoding, SqlData& target,
                   AutoPtr<EncodingConverter>& converter, IConversionListener& listener)
{
    const EncodingType targetEncoding = target.GetMetadata()->m_encoding;
    // The cap keeps the room within int32, the type in which the converter counts what it wrote.
    const uint64_t room = std::min(EncodingRegistry::GetMaxConvertedLength(static_cast<uint64_t>(length),
                                                                           sourceEncoding, targetEncoding),
                                   MAX_TRANSCODED_LENGTH);
    target.SetLength(static_cast<uint32_t>(room));
    // Empty text needs no conversion, so the cached converter is neither created nor reset.
    if (0 == length)
    {
        target.SetTag(0);
        return;
    }
    // The encoder would put a substitute in place of a character outside
    // ASCII: such text is refused, never changed.
    std::string ascii;
    // The encoding tests come first, so the string is built only when the target is ASCII and the
    // source is not. The ASCII text itself is thrown away; only whether the conversion succeeded
    // matters.
    if ((ENC_US_ASCII == targetEncoding) && (ENC_US_ASCII != sourceEncoding) &&
        !orvel_wstring(bytes, orvel_wstring::CheckedLength(static_cast<size_t>(length), "TranscodeText"),
                       sourceEncoding)
             .ToAscii(ascii))
    {
        listener.PostResult(
            ConversionResult(u"TextNotAscii", COMPONENT_ID_SUPPORT, CONV_INVALID_CHAR_VALUE_FOR_CAST));
        target.SetLength(0);
        target.SetTag(0);
        return;
    }
    // The converter belongs to the caller and is reused while the pair of encodings stays the
    // same. A value with another source or target encoding replaces it.
    if (converter.IsNull() || !converter->HasEncodings(sourceEncoding, targetEncoding))
    {
        const Platform* platform = Platform::GetInstance();
        converter = (nullptr != platform)
                        ? platform->GetTranscoderFactory()->Create(sourceEncoding, targetEncoding, false)
                        : EncodingConverterFactory().Create(sourceEncoding, targetEncoding, false);
    }
    else
    {
        // Drops what an earlier value may have left behind; a newly created converter does not
        // need this.
        converter->ClearPending();
    }
    converter->SetSource(bytes, length);
    int64_t written = 0;
    void* buffer = target.GetBuffer();
    if (nullptr != buffer)
    {
        converter->SetTarget(buffer, target.GetLength());
        // A negative return counts as nothing written, so it cannot turn into a huge unsigned
        // length below.
        written = std::max<int32_t>(converter->Convert(true), 0);
    }
    // Input left over after the flushing call means the target was too small for the whole text.
    if (converter->HasMoreInput())
    {
        listener.PostResult(ConversionResult::GetStrRightTrunc());
    }
    // The length shrinks from the room requested to the bytes written. Unlike in the copy and
    // hexadecimal helpers, the tag is also the written size, so after a cut it does not tell the
    // full length.
    target.SetLength(static_cast<uint32_t>(written));
    target.SetTag(written);
}

} // namespace

void SqlToSqlBody<TDW_SQL_BINARY, TDW_SQL_BINARY>::Convert(SqlData& source, SqlData& target,
                                                           IConversionListener& listener)
{
    CopyBytes(source.GetBuffer(), source.GetLength(), target, listener);
}

// The parameter's bytes are copied as they are; if GetCSourceText fails, the target is not
// touched.
void SqlToSqlBody<TDW_SQL_BINARY, TDW_SQL_BINARY>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                                IConversionListener& listener)
{
    const void* bytes = nullptr;
    int64_t length = 0;
    if (ConversionUtilities::GetCSourceText(source, bytes, length, listener))
    {
        CopyBytes(bytes, static_cast<uint64_t>(length), target, listener);
    }
}

void SqlToSqlBody<TDW_SQL_BINARY, TDW_SQL_CHAR>::Convert(SqlData& source, SqlData& target,
                                                         IConversionListener& listener)
{
    // Bytes whatever the target's encoding: the narrow class writes one per character.
    BinaryToHexText(source.GetBuffer(), source.GetLength(), target, ENC_UTF8, listener);
}

// Wide targets take their digits in their own encoding, so the code unit width, and with it the
// byte length, follows the target's metadata.
void SqlToSqlBody<TDW_SQL_BINARY, TDW_SQL_WCHAR>::Convert(SqlData& source, SqlData& target,
                                                          IConversionListener& listener)
{
    BinaryToHexText(source.GetBuffer(), source.GetLength(), target, target.GetMetadata()->m_encoding,
                    listener);
}

// Narrow text is passed on as UTF-8 whatever encoding its metadata names.
void SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_BINARY>::Convert(SqlData& source, SqlData& target,
                                                         IConversionListener& listener)
{
    HexTextToBinary(source.GetBuffer(), source.GetLength(), false, ENC_UTF8, target, listener);
}

void SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_BINARY>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                              IConversionListener& listener)
{
    const void* bytes = nullptr;
    int64_t length = 0;
    if (ConversionUtilities::GetCSourceText(source, bytes, length, listener))
    {
        HexTextToBinary(bytes, length, false, ENC_UTF8, target, listener);
    }
}

void SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_BINARY>::Convert(SqlData& source, SqlData& target,
                                                          IConversionListener& listener)
{
    // A stored wide value is read in the encoding its own metadata gives.
    HexTextToBinary(source.GetBuffer(), source.GetLength(), true, source.GetMetadata()->m_encoding, target,
                    listener);
}

void SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_BINARY>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                               IConversionListener& listener)
{
    const void* bytes = nullptr;
    int64_t length = 0;
    if (ConversionUtilities::GetCSourceText(source, bytes, length, listener))
    {
        // Wide text from the application arrives in the driver manager's encoding, so that is used
        // here and not one from metadata.
        HexTextToBinary(bytes, length, true, orvel_wstring::GetDriverManagerEncoding(), target, listener);
    }
}

// Convert takes the source encoding from each value's metadata, so this converter is built with no
// application encoding.
AutoPtr<ISqlToSqlConverter> SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_CHAR>::Create(const SqlTypeMetadata&,
                                                                                  const SqlTypeMetadata&)
{
    return AutoPtr<ISqlToSqlConverter>(new SqlToSqlConverter(ENC_UNSET));
}

AutoPtr<ICToSqlConverter>
SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_CHAR>::Create(const SqlCTypeMetadata& source,
                                                      const SqlTypeMetadata& target)
{
    // The default C type follows the target: code 99 with a wide target is read in the driver
    // manager's encoding, with a narrow target as ANSI. An explicitly wide C type is wide whatever
    // the target is.
    const bool wide =
        source.m_isWideCharacter || ((C_DEFAULT_CODE == source.m_cType) && target.m_isWideCharacter);
    return AutoPtr<ICToSqlConverter>(new SqlToSqlConverter(wide ? orvel_wstring::GetDriverManagerEncoding()
                                                                : orvel_wstring::GetAnsiEncoding()));
}

ConversionResult* SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_CHAR>::Convert(SqlData& source, SqlData& target)
{
    // When BeginSqlConversion returns false there is no value to convert, and the call ends
    // without a result.
    if (!BeginSqlConversion(source.IsNull(), target))
    {
        return nullptr;
    }
    // The helpers post to the collector as they run, and TakeResult turns what was posted into the
    // return value.
    ConversionResultCollector collector;
    TranscodeText(source.GetBuffer(), source.GetLength(), source.GetMetadata()->m_encoding, target,
                  m_converter, collector);
    return collector.TakeResult();
}

ConversionResult* SqlToSqlConverter<TDW_SQL_CHAR, TDW_SQL_CHAR>::ConvertFromC(CDataWrapper& source,
                                                                              SqlData& target)
{
    if (!BeginSqlConversion(source.IsNull, target))
    {
        return nullptr;
    }
    ConversionResultCollector collector;
    const void* bytes = nullptr;
    int64_t length = 0;
    // On failure the text is not converted, but what GetCSourceText posted is still returned
    // through the collector.
    if (ConversionUtilities::GetCSourceText(source, bytes, length, collector))
    {
        // The source encoding is the one chosen in Create, fixed for the life of this converter,
        // so only a change of target encoding makes TranscodeText replace m_converter.
        TranscodeText(bytes, length, m_applicationEncoding, target, m_converter, collector);
    }
    return collector.TakeResult();
}

} // namespace Support
} // namespace Orvel
