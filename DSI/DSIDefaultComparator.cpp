/*
 * Orders two byte strings in a given encoding and builds byte keys that agree with that order on
 * equality. Compare first cuts both sides to what counts, then goes unit by unit for UTF-16 and
 * UTF-32 or through memcmp for other encodings, and lets the length decide when the common part is
 * equal. AppendEqualityKey follows the same stripping and unit rules, so a change to one needs the
 * matching change in the other.
 */
#include "DSI/DSIDefaultComparator.h"

#include <algorithm>
#include <cstring>

#include "DSI/DSITextServices.h"
#include "Support/EncodingRegistry.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

uint32_t LengthOf(int32_t length)
{
    // A negative length counts as empty; cast as it stands, -1 would become 4294967295.
    return (length < 0) ? 0 : static_cast<uint32_t>(length);
}

int32_t CompareLengths(uint32_t left, uint32_t right)
{
    return (left == right) ? 0 : ((left > right) ? 1 : -1);
}

uint32_t ReadUnit(const unsigned char* bytes, uint32_t width, bool bigEndian)
{
    uint32_t unit = 0;
    for (uint32_t i = 0; i < width; ++i)
    {
        // The most significant byte comes first, so little-endian 41 00 and big-endian 00 41 both
        // give 0x0041. Reading single bytes also puts no alignment demand on the caller's data.
        const uint32_t byte = bytes[bigEndian ? i : (width - 1 - i)];
        unit = (unit << 8) | byte;
    }
    return unit;
}

// UTF-16 code units moved into code-point order: the surrogates (D800..DFFF,
// which stand for code points above FFFF) after E000..FFFF.
uint32_t Utf16Rank(uint32_t unit)
{
    if (unit < 0xD800)
    {
        return unit;
    }
    // E000..FFFF moves down to D800..F7FF and D800..DFFF up to F800..FFFF. So U+FF5E (rank F75E)
    // sorts before U+10000, whose first unit D800 has rank F800.
    return (unit >= 0xE000) ? (unit - 0x800) : (unit + 0x2000);
}

// Code-point order of UTF-16 or UTF-32 text in either byte order (bytes
// compared as bytes would put U+0100 before U+00FF in little-endian data).
// The lengths are whole units: the strippers cut a partial last unit.
int32_t CompareUnits(const void* left, uint32_t leftLength, const void* right, uint32_t rightLength,
                     uint32_t width, bool bigEndian)
{
    const unsigned char* l = static_cast<const unsigned char*>(left);
    const unsigned char* r = static_cast<const unsigned char*>(right);
    const uint32_t common = std::min(leftLength, rightLength) / width * width;
    for (uint32_t offset = 0; offset < common; offset += width)
    {
        uint32_t a = ReadUnit(l + offset, width, bigEndian);
        uint32_t b = ReadUnit(r + offset, width, bigEndian);
        if (a != b)
        {
            if (2 == width)
            {
                a = Utf16Rank(a);
                b = Utf16Rank(b);
            }
            return (a < b) ? -1 : 1;
        }
    }
    return CompareLengths(leftLength, rightLength);
}

} // namespace

DSIDefaultComparator::DSIDefaultComparator(int32_t encoding, bool isPadSignificant)
    : m_encoding(encoding), m_isPadSignificant(isPadSignificant),
      m_leftStripper(PadStripper::Create(encoding, DSITextServices::GetStringConverter())),
      m_rightStripper(PadStripper::Create(encoding, DSITextServices::GetStringConverter()))
{}

int32_t DSIDefaultComparator::Compare(const void* left, int32_t leftLength, const void* right,
                                      int32_t rightLength)
{
    const PadStripper::Result l = m_isPadSignificant
                                      ? PadStripper::Result{left, LengthOf(leftLength)}
                                      : m_leftStripper->Strip(left, LengthOf(leftLength));
    const PadStripper::Result r = m_isPadSignificant
                                      ? PadStripper::Result{right, LengthOf(rightLength)}
                                      : m_rightStripper->Strip(right, LengthOf(rightLength));
    switch (m_encoding)
    {
    case ENC_UTF16_LE:
    case ENC_UTF16_BE:
        return CompareUnits(l.m_data, l.m_byteLength, r.m_data, r.m_byteLength, 2,
                            ENC_UTF16_BE == m_encoding);
    case ENC_UTF32_LE:
    case ENC_UTF32_BE:
        return CompareUnits(l.m_data, l.m_byteLength, r.m_data, r.m_byteLength, 4,
                            ENC_UTF32_BE == m_encoding);
    default:
        break;
    }
    const uint32_t common = std::min(l.m_byteLength, r.m_byteLength);
    // memcmp must not get a null pointer even for 0 bytes, and an empty side may bring one.
    if (0 != common)
    {
        const int result = std::memcmp(l.m_data, r.m_data, common);
        if (0 != result)
        {
            return (result < 0) ? -1 : 1;
        }
    }
    return CompareLengths(l.m_byteLength, r.m_byteLength);
}

void DSIDefaultComparator::AppendEqualityKey(const void* value, int32_t length, std::vector<unsigned char>& key)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(value);
    if (!m_isPadSignificant)
    {
        // The stripper cuts a partial last unit as Compare's does.
        const PadStripper::Result stripped = m_leftStripper->Strip(value, LengthOf(length));
        bytes = static_cast<const unsigned char*>(stripped.m_data);
        // The bytes are copied at once because the stripper may reuse its buffer on the next call.
        // Nothing marks where a value ends: "ab" then "c" appends the same bytes as "a" then "bc".
        key.insert(key.end(), bytes, bytes + stripped.m_byteLength);
        return;
    }
    // Whole units compare by value; a partial last unit counts only by
    // making the length differ.
    const uint32_t width = static_cast<uint32_t>(EncodingRegistry::GetCodeUnitWidth(m_encoding));
    const uint32_t byteLength = LengthOf(length);
    const uint32_t whole = byteLength / width * width;
    key.insert(key.end(), bytes, bytes + whole);
    if (1 < width)
    {
        // A 5-byte UTF-16 value adds its first 4 bytes and then 1, the size of the rest. The fifth
        // byte itself stays out, since Compare does not look at it either.
        key.push_back(static_cast<unsigned char>(byteLength - whole));
    }
}

} // namespace DSI
} // namespace Orvel
