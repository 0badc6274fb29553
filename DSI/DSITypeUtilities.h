#pragma once

#include <cstdint>
#include <string>

#include "Support/EncodingType.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

// Writes a cell value into an SqlData piece by piece, as SQLGetData asks for
// it: offset is the number of bytes of the value already delivered by earlier
// calls, maxSize the room left in the caller's buffer (-1, or any negative
// value, for no limit). Each routine returns true when the value was cut at
// maxSize and more of it remains. An offset at or past the end of the value
// delivers nothing (a negative offset counts as 0). A holder whose length
// cannot grow (a fixed-length one) receives no more bytes than it holds.
class DSITypeUtilities
{
public:
    // Null bytes mark the holder NULL. The holder's NULL mark is otherwise
    // left as it is.
    static bool OutputBinaryData(const void* bytes, uint32_t length, Support::SqlData* data, int64_t offset,
                                 int64_t maxSize);
    static bool OutputStdStringData(const std::string& value, Support::SqlData* data, int64_t offset,
                                    int64_t maxSize);
    // The longest prefix, at most piece of the available bytes of text
    // starting on a character, that does not cut a UTF-8 sequence or a UTF-16
    // surrogate pair.
    static uint32_t GetWholeCharacterPrefix(const unsigned char* start, uint32_t piece, uint32_t available,
                                            Support::EncodingType encoding);
    // A negative length counts as 0.
    static bool OutputCharData(const char* value, int32_t length, Support::SqlData* data, int64_t offset,
                               int64_t maxSize);

    // Character data into the encoding of the holder's type. The text is in
    // that encoding already or in sourceEncoding (UTF-16LE as a rule);
    // offsets and sizes count bytes of the holder's encoding. A cut piece is
    // the byte range asked for, ending on a code unit of that encoding and
    // possibly inside a character (the next piece goes on with the rest of
    // it), so that pieces join to the value; only in multi-byte sets other
    // than UTF-8, UTF-16 and UTF-32 does it end on a whole character. Null
    // text marks the holder NULL; otherwise its NULL mark is cleared.
    static bool OutputWCharData(const void* text, uint32_t byteLength, Support::EncodingType sourceEncoding,
                                Support::SqlData* data, int64_t offset, int64_t maxSize);
    // NULL text marks the holder NULL.
    static bool OutputWStringData(const Support::orvel_wstring& value, Support::SqlData* data, int64_t offset,
                                  int64_t maxSize);
    static bool OutputStringData(const Support::orvel_wstring& value, Support::SqlData* data, int64_t offset,
                                 int64_t maxSize);

    // The most bytes a value of the size (characters for character types,
    // bytes otherwise) takes in the type's default C type: characters in the
    // application's narrow encoding for SQL_C_CHAR, in the driver manager's
    // wide one for SQL_C_WCHAR (four bytes a character in UTF-8 and UTF-16).
    // Saturates at the 64-bit maximum.
    static uint64_t GetTransferOctetLength(const Support::SqlTypeMetadata& metadata, uint64_t size);

    // Two upper-case hexadecimal digits per byte, high nibble first; output
    // has room for 2 x length characters.
    static void BinaryToHexChars(const unsigned char* bytes, uint32_t length, char* output);

    // The bytes of hexadecimal digits of either case, high nibble first;
    // false, with bytes unchanged, for an odd count or a non-digit.
    template <typename Char>
    static bool HexCharsToBinary(const Char* digits, size_t count, std::string& bytes);
};

template <typename Char>
bool DSITypeUtilities::HexCharsToBinary(const Char* digits, size_t count, std::string& bytes)
{
    const auto value = [](Char c) -> int {
        return ((c >= '0') && (c <= '9'))   ? c - '0'
               : ((c >= 'A') && (c <= 'F')) ? c - 'A' + 10
               : ((c >= 'a') && (c <= 'f')) ? c - 'a' + 10
                                            : -1;
    };
    if (0 != count % 2)
    {
        return false;
    }
    std::string out(count / 2, '\0');
    for (size_t i = 0; i < count; i += 2)
    {
        const int high = value(digits[i]);
        const int low = value(digits[i + 1]);
        if ((high < 0) || (low < 0))
        {
            return false;
        }
        out[i / 2] = static_cast<char>((high << 4) | low);
    }
    bytes.swap(out);
    return true;
}

} // namespace DSI
} // namespace Orvel
