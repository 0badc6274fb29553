#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/StringUtilities.h"

#include <sqltypes.h>

#include <cstring>

#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/DateTimeText.h"

namespace Orvel {
namespace Support {

static_assert(offsetof(TDWGuid, Data1) == offsetof(SQLGUID, Data1), "TDWGuid layout");
static_assert(offsetof(TDWGuid, Data2) == offsetof(SQLGUID, Data2), "TDWGuid layout");
static_assert(offsetof(TDWGuid, Data3) == offsetof(SQLGUID, Data3), "TDWGuid layout");
static_assert(offsetof(TDWGuid, Data4) == offsetof(SQLGUID, Data4), "TDWGuid layout");
static_assert(offsetof(TDWGuid, IsValid) == sizeof(SQLGUID), "TDWGuid begins with an SQLGUID");

namespace {

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

int HexValue(char c) noexcept
{
    if (('0' <= c) && (c <= '9'))
    {
        return c - '0';
    }
    c = StringUtilities::ToAsciiUpper(c);
    if (('A' <= c) && (c <= 'F'))
    {
        return c - 'A' + 10;
    }
    return -1;
}

// The two upper-case hexadecimal digits of every byte value.
struct HexPairs
{
    constexpr HexPairs() : m_digits()
    {
        for (int byte = 0; byte < 256; ++byte)
        {
            m_digits[byte][0] = HEX_DIGITS[byte >> 4];
            m_digits[byte][1] = HEX_DIGITS[byte & 0xF];
        }
    }
    char m_digits[256][2];
};
constexpr HexPairs HEX_PAIRS;

// An even number of digits, most significant first.
char* WriteHex(char* out, uint64_t value, int digits)
{
    for (int i = digits - 2; i >= 0; i -= 2)
    {
        std::memcpy(out + i, HEX_PAIRS.m_digits[value & 0xFF], 2);
        value >>= 8;
    }
    return out + digits;
}

// A number from bytes stored least significant first.
uint32_t FromLittleEndian(const uint8_t* bytes, size_t count)
{
    uint32_t value = 0;
    for (size_t i = count; i > 0; --i)
    {
        value = (value << 8) | bytes[i - 1];
    }
    return value;
}

} // namespace

TDWGuid::TDWGuid() noexcept
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

TDWGuid::TDWGuid(const char* text, size_t length, bool throwOnError) : TDWGuid()
{
    Parse(text, length, throwOnError);
}

TDWGuid::TDWGuid(const orvel_wstring& text) : TDWGuid()
{
    const std::string narrow = text.ToAsciiString();
    Parse(narrow.data(), narrow.size(), true);
}

void TDWGuid::Set(const orvel_wstring& text)
{
    const std::string utf8 = text.ToUtf8String();
    Parse(utf8.data(), utf8.size(), true);
}

void TDWGuid::Parse(const char* text, size_t length, bool throwOnError)
{
    const char* trimmed = text;
    size_t trimmedLength = length;
    bool parsed = false;
    if (nullptr != text)
    {
        while ((trimmedLength > 0) && (' ' == trimmed[0]))
        {
            ++trimmed;
            --trimmedLength;
        }
        while ((trimmedLength > 0) && (' ' == trimmed[trimmedLength - 1]))
        {
            --trimmedLength;
        }
        const char* guid = trimmed;
        size_t guidLength = trimmedLength;
        bool shapeOk = true;
        if ((guidLength > 0) && ('{' == guid[0]))
        {
            shapeOk = (guidLength >= 2) && ('}' == guid[guidLength - 1]);
            if (shapeOk)
            {
                ++guid;
                guidLength -= 2;
            }
        }
        shapeOk = shapeOk && (TEXT_LENGTH == guidLength) && ('-' == guid[8]) && ('-' == guid[13]) &&
                  ('-' == guid[18]) && ('-' == guid[23]);
        if (shapeOk)
        {
            uint8_t bytes[4] = {};
            parsed = HexToBytes(guid, 8, bytes, true);
            if (parsed)
            {
                Data1 = FromLittleEndian(bytes, 4);
                parsed = HexToBytes(guid + 9, 4, bytes, true);
            }
            if (parsed)
            {
                Data2 = static_cast<uint16_t>(FromLittleEndian(bytes, 2));
                parsed = HexToBytes(guid + 14, 4, bytes, true);
            }
            if (parsed)
            {
                Data3 = static_cast<uint16_t>(FromLittleEndian(bytes, 2));
                parsed =
                    HexToBytes(guid + 19, 4, Data4, false) && HexToBytes(guid + 24, 12, Data4 + 2, false);
            }
        }
    }
    IsValid = parsed;
    if (!parsed && throwOnError)
    {
        throw SupportException(SupportError::InvalidGuidValue,
                               {DateTimeText::ToParameter(trimmed, trimmedLength)});
    }
}

void TDWGuid::ToCharArray(char* buffer, bool nulTerminate) const
{
    char* out = WriteHex(buffer, Data1, 8);
    *out++ = '-';
    out = WriteHex(out, Data2, 4);
    *out++ = '-';
    out = WriteHex(out, Data3, 4);
    *out++ = '-';
    for (int i = 0; i < 8; ++i)
    {
        if (2 == i)
        {
            *out++ = '-';
        }
        out = WriteHex(out, Data4[i], 2);
    }
    if (nulTerminate)
    {
        *out = '\0';
    }
}

std::string TDWGuid::ToString() const
{
    char buffer[TEXT_LENGTH];
    ToCharArray(buffer, false);
    return std::string(buffer, TEXT_LENGTH);
}

bool TDWGuid::operator>(const TDWGuid& other) const noexcept
{
    return other < *this;
}

bool TDWGuid::operator<(const TDWGuid& other) const noexcept
{
    if (Data1 != other.Data1)
    {
        return Data1 < other.Data1;
    }
    if (Data2 != other.Data2)
    {
        return Data2 < other.Data2;
    }
    if (Data3 != other.Data3)
    {
        return Data3 < other.Data3;
    }
    return std::memcmp(Data4, other.Data4, sizeof(Data4)) < 0;
}

bool TDWGuid::HexToBytes(const char* text, size_t length, uint8_t* bytes, bool reversed) noexcept
{
    const size_t pairs = length / 2;
    for (size_t i = 0; i < pairs; ++i)
    {
        const char* pair = reversed ? text + 2 * (pairs - 1 - i) : text + 2 * i;
        const int high = HexValue(pair[0]);
        const int low = HexValue(pair[1]);
        if ((high < 0) || (low < 0))
        {
            return false;
        }
        bytes[i] = static_cast<uint8_t>((high << 4) | low);
    }
    return true;
}

} // namespace Support
} // namespace Orvel
