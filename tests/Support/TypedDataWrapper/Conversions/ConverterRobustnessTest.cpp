// Randomised robustness of every converter class: arbitrary source bytes,
// buffer lengths, offsets, NULL values, missing buffers, metadata variations
// and text switches. A conversion may post any result; it must not touch
// memory outside the declared buffers (ASan and the guard bytes watch), raise
// anything but the exceptions listed below, or hang (a watchdog aborts).
// Deterministic: every cell runs a fixed number of rounds from its own seed.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/EncodingRegistry.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverterFamilies.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlFixedLengthType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
namespace {

// Rounds per cell; each round makes a fresh converter and converts one to four values.
// ORVEL_ROBUSTNESS_ROUNDS and ORVEL_ROBUSTNESS_SEED widen a search by hand.
int Rounds()
{
    const char* rounds = std::getenv("ORVEL_ROBUSTNESS_ROUNDS");
    // The setting is read as a decimal number. Text that atoi cannot read counts as 0, and then
    // the round loops do not run at all.
    return nullptr == rounds ? 160 : std::atoi(rounds);
}

// Turns a cell number into a seed, so a cell gets the same values however many other cells ran
// before it. The optional setting shifts all the seeds by the same amount and so opens a new set
// of values.
uint64_t SeedOf(uint64_t cell)
{
    const char* seed = std::getenv("ORVEL_ROBUSTNESS_SEED");
    return cell * 1000003 + (nullptr == seed ? 0 : std::strtoull(seed, nullptr, 10));
}

// Read once when the program starts; changing the environment later has no effect.
const int ROUNDS = Rounds();
// The number of marked bytes on either side of a buffer. A write that lands farther away is left
// for ASan to notice.
constexpr size_t GUARD = 16;
constexpr unsigned char GUARD_BYTE = 0xA5;

// ---------------------------------------------------------------------------
// Random choices.

class Random
{
public:
    // The number sequence of this engine is fixed by the C++ standard, so a seed gives the same
    // draws with every library.
    explicit Random(uint64_t seed) : m_engine(seed) {}

    uint64_t Next() { return m_engine(); }
    // lo..hi inclusive.
    int64_t Range(int64_t lo, int64_t hi)
    {
        // hi must not be below lo, since the modulus is the number of values in between. Range(1,
        // 3) takes the remainder by 3, which is 0 to 2, and adds 1.
        return lo + static_cast<int64_t>(Next() % static_cast<uint64_t>(hi - lo + 1));
    }
    // Chance(5) is true for the draws 0 to 4 out of 0 to 99; Chance(0) is never true.
    bool Chance(int percent) { return Range(0, 99) < percent; }
    // The array length is deduced from the argument, so a list can grow without a count to keep in
    // step.
    template <typename T, size_t N> const T& Pick(const T (&items)[N]) { return items[Next() % N]; }

private:
    std::mt19937_64 m_engine;
};

// A length an application or a data store may declare: small and odd ones
// often, the edges of the integer types now and then.
int64_t RandomLength(Random& random, int64_t typical)
{
    // Four of the ten draws lead to special lengths and the other six to anything up to the
    // typical one, which must not be negative.
    switch (random.Range(0, 9))
    {
    case 0:
        return 0;
    case 1:
        return random.Range(1, 3);
    case 2:
        return random.Range(4, 40);
    case 3:
        // Odd lengths from 1 to 17 end in the middle of a two-byte or four-byte unit.
        return random.Range(0, 8) * 2 + 1;
    default:
        return random.Range(0, typical);
    }
}

// ---------------------------------------------------------------------------
// Buffers with guard bytes on both sides; the bytes between Data and
// Data + DataOffset belong to other rows and must stay as they were too.

class GuardedBuffer
{
public:
    // Layout: guard, prefix, value, guard. With a prefix of 3 and a size of 4 there are 39 bytes,
    // and the value sits at indexes 19 to 22.
    GuardedBuffer(Random& random, size_t prefix, size_t size) : m_prefix(prefix), m_size(size)
    {
        m_bytes.resize(GUARD + prefix + size + GUARD);
        // The prefix gets the guard pattern as well, so damage to it is found by the same scan.
        for (size_t i = 0; i < m_bytes.size(); ++i)
        {
            m_bytes[i] = GUARD_BYTE;
        }
        // The value starts as noise, so a conversion cannot pass by relying on a zeroed buffer.
        for (size_t i = 0; i < size; ++i)
        {
            m_bytes[GUARD + prefix + i] = static_cast<unsigned char>(random.Next());
        }
    }

    // This address goes into the wrapper's Data together with the prefix as DataOffset; only the
    // two together lead to Value().
    unsigned char* Start() { return m_bytes.data() + GUARD; }
    unsigned char* Value() { return Start() + m_prefix; }

    // Takes a copy of every byte, for buffers nothing may be written to.
    void Snapshot() { m_snapshot = m_bytes; }
    // Also compares the value bytes, which the guard scan leaves out. Snapshot has to be called
    // first, as the comparison is with the bytes it took.
    bool Unchanged() const { return m_snapshot == m_bytes; }

    // Index of the first changed byte outside the value, or -1.
    int64_t FirstDamagedGuard() const
    {
        for (size_t i = 0; i < m_bytes.size(); ++i)
        {
            const bool inValue = (GUARD + m_prefix <= i) && (i < GUARD + m_prefix + m_size);
            if (!inValue && GUARD_BYTE != m_bytes[i])
            {
                return static_cast<int64_t>(i) - static_cast<int64_t>(GUARD + m_prefix);
            }
        }
        return -1;
    }

private:
    size_t m_prefix;
    size_t m_size;
    std::vector<unsigned char> m_bytes;
    std::vector<unsigned char> m_snapshot;
};

// ---------------------------------------------------------------------------
// Text in an encoding: fragments the parsers look for, mixed with arbitrary
// characters, then encoded (or mangled) for the encoding.

const char* const FRAGMENTS[] = {
    "0",
    "1",
    "7",
    "9",
    "12",
    "59",
    "60",
    "99",
    "-",
    "+",
    ".",
    ",",
    "E",
    "e",
    "E+",
    "e-",
    " ",
    "  ",
    "\t",
    ":",
    "'",
    "{",
    "}",
    "{ts '",
    "{d '",
    "{t '",
    "'}",
    "INTERVAL",
    "DAY",
    "HOUR",
    "MINUTE",
    "SECOND",
    "YEAR",
    "MONTH",
    "TO",
    "1999-12-31",
    "2000-02-29",
    "0000-00-00",
    "-4713-01-01",
    "9999-12-31",
    "23:59:59",
    "24:00:00",
    "12:60:61",
    "2000-02-29 12:34:56.123456789",
    ".999999999999",
    "99999999999999999999999999999999999999999",
    "18446744073709551616",
    "-9223372036854775809",
    "2147483648",
    "1.7976931348623157E308",
    "1e-400",
    "1E+99999",
    "NaN",
    "inf",
    "-INF",
    "Infinity",
    "-0",
    "0.0000000000000000000001",
    "true",
    "false",
    "T",
    "Z",
    "6F9619FF-8B86-D011-B42D-00C04FC964FF",
    "{6F9619FF-8B86-D011-B42D-00C04FC964FF}",
    "0x",
    "ffff",
    "G",
    "999999999",
    "1000000000",
    "4294967296",
    "10-11",
    "5 6",
    "5 6:7",
    "5 6:7:8.9",
    "6:7:8.123",
    "-5-11",
};

// The caller must keep code points at or below 0x10FFFF. Surrogates are not singled out: they come
// out as three bytes, which is malformed UTF-8 for the readers to cope with.
void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80)
    {
        out.push_back(static_cast<char>(code));
    }
    else if (code < 0x800)
    {
        // U+00E9 shows the split: the upper bits give C3 and the lower six bits give A9.
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else if (code < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | ((code >> 18) & 0x07)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

void AppendUnit(std::string& out, uint32_t unit, int32_t width, bool bigEndian)
{
    for (int32_t i = 0; i < width; ++i)
    {
        // For two bytes in big-endian order the shifts are 8 and then 0; in little-endian order
        // they are 0 and then 8. Bits above the width are dropped.
        const int32_t shift = 8 * (bigEndian ? width - 1 - i : i);
        out.push_back(static_cast<char>((unit >> shift) & 0xFF));
    }
}

std::string Digits(Random& random, int64_t most)
{
    std::string digits;
    // Four runs in five have one to four digits, whatever the limit. The limit applies to the
    // remaining ones, which may also be empty, so a field can be missing altogether.
    const int64_t count = random.Chance(80) ? random.Range(1, 4) : random.Range(0, most);
    for (int64_t i = 0; i < count; ++i)
    {
        digits.push_back(static_cast<char>('0' + random.Range(0, 9)));
    }
    return digits;
}

// Text shaped like what the parsers accept, with random digit runs: numbers,
// dates, times, timestamps, interval bodies and literals, GUIDs.
std::string ShapedText(Random& random)
{
    // The same blanks are put in front and behind, because parsers that skip them have to do so at
    // both ends.
    const std::string blank =
        random.Chance(20) ? std::string(static_cast<size_t>(random.Range(1, 3)), ' ') : "";
    // One sign serves the whole text, so a negative number with an exponent gets a negative
    // exponent too.
    const std::string sign = random.Chance(30) ? (random.Chance(50) ? "-" : "+") : "";
    std::string text;
    switch (random.Range(0, 7))
    {
    case 0:
        // Up to 45 digits on each side of the point go well past the 38 digits used as ordinary
        // precision, and six exponent digits go past the range of a double.
        text = sign + Digits(random, 45) + (random.Chance(50) ? "." + Digits(random, 45) : "") +
               (random.Chance(30) ? "E" + sign + Digits(random, 6) : "");
        break;
    case 1:
        // A year of up to six digits and a month or day of up to four make most dates wrong in
        // value but right in shape, so they get past the first checks.
        text = sign + Digits(random, 6) + "-" + Digits(random, 3) + "-" + Digits(random, 3);
        break;
    case 2:
        text = Digits(random, 4) + ":" + Digits(random, 3) + ":" + Digits(random, 3) +
               (random.Chance(50) ? "." + Digits(random, 14) : "");
        break;
    case 3:
        text = Digits(random, 6) + "-" + Digits(random, 3) + "-" + Digits(random, 3) + " " +
               Digits(random, 3) + ":" + Digits(random, 3) + ":" + Digits(random, 3) +
               (random.Chance(50) ? "." + Digits(random, 14) : "");
        break;
    case 4:
        text = sign + Digits(random, 12) + " " + Digits(random, 3) + ":" + Digits(random, 3) + ":" +
               Digits(random, 3) + (random.Chance(50) ? "." + Digits(random, 14) : "");
        break;
    case 5:
    {
        const char* const fields[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
        // The opening quote is left out half of the time while the closing one is always there.
        // The two field names are drawn separately, so pairs in the wrong order such as SECOND TO
        // YEAR occur.
        text = "INTERVAL " + std::string(random.Chance(50) ? "'" : "") + sign + Digits(random, 12) +
               (random.Chance(50) ? ":" + Digits(random, 3) : "") + "' " + random.Pick(fields) +
               (random.Chance(30) ? std::string("(") + Digits(random, 2) + ")" : "") +
               (random.Chance(50) ? std::string(" TO ") + random.Pick(fields) : "");
        break;
    }
    case 6:
    {
        // The body is shaped like a date under each of the prefixes, so a time or GUID escape also
        // meets content that does not belong to it.
        const char* const escapes[] = {"{d '", "{t '", "{ts '", "{guid '", "{"};
        text = std::string(random.Pick(escapes)) + Digits(random, 5) + "-" + Digits(random, 3) + "-" +
               Digits(random, 3) + (random.Chance(50) ? "'}" : "");
        break;
    }
    default:
        for (int i = 0; i < 36; ++i)
        {
            // The dashes are at the places a GUID needs them. The 23 characters to choose from are
            // the hex digits in both cases and one G, so an otherwise well-formed GUID sometimes
            // holds a wrong digit.
            text.push_back((8 == i || 13 == i || 18 == i || 23 == i)
                               ? '-'
                               : "0123456789abcdefABCDEFG"[random.Range(0, 22)]);
        }
        if (random.Chance(30))
        {
            text = "{" + text + "}";
        }
        break;
    }
    return blank + text + blank;
}

std::vector<uint32_t> RandomCodePoints(Random& random, int64_t count)
{
    std::vector<uint32_t> codes;
    // Shaped text ignores the requested count: cutting or padding it here would destroy the shape.
    if (random.Chance(40))
    {
        for (char c : ShapedText(random))
        {
            codes.push_back(static_cast<unsigned char>(c));
        }
        return codes;
    }
    // Whole fragments are appended, so the result may be longer than the count.
    while (static_cast<int64_t>(codes.size()) < count)
    {
        if (random.Chance(60))
        {
            for (const char* c = random.Pick(FRAGMENTS); '\0' != *c; ++c)
            {
                codes.push_back(static_cast<unsigned char>(*c));
            }
            continue;
        }
        switch (random.Range(0, 5))
        {
        case 0:
            codes.push_back(static_cast<uint32_t>(random.Range(0, 0x7F)));
            break;
        case 1:
            codes.push_back(static_cast<uint32_t>(random.Range(0x80, 0x7FF)));
            break;
        case 2:
            codes.push_back(static_cast<uint32_t>(random.Range(0x800, 0xFFFF))); // lone surrogates too
            break;
        case 3:
            codes.push_back(static_cast<uint32_t>(random.Range(0x10000, 0x10FFFF)));
            break;
        case 4:
            // A zero in the middle of the text catches code that stops at a terminator and ignores
            // the length.
            codes.push_back(0);
            break;
        default:
            codes.push_back(static_cast<uint32_t>(random.Next())); // not a code point at all
            break;
        }
    }
    return codes;
}

// Bytes of text in the encoding; byte encodings other than UTF-8 get the
// ASCII characters as they are and arbitrary bytes for the rest.
std::string EncodeText(Random& random, const std::vector<uint32_t>& codes, EncodingType encoding)
{
    // The width of a code unit decides the form: pairs or single units for two bytes, one unit for
    // four, and UTF-8 or plain bytes for one.
    const int32_t width = EncodingRegistry::GetCodeUnitWidth(encoding);
    const bool bigEndian = (ENC_UTF16_BE == encoding) || (ENC_UTF32_BE == encoding);
    std::string out;
    for (uint32_t code : codes)
    {
        if (2 == width)
        {
            // One in ten of the characters above U+FFFF is not split into a pair; only its low 16
            // bits are written below, which gives some other unit.
            if ((0x10000 <= code) && (code <= 0x10FFFF) && random.Chance(90))
            {
                // U+1F600 becomes the pair D83D DE00: after taking off 0x10000 the upper ten bits
                // are 0x3D and the lower ten are 0x200.
                AppendUnit(out, 0xD800 + ((code - 0x10000) >> 10), 2, bigEndian);
                AppendUnit(out, 0xDC00 + ((code - 0x10000) & 0x3FF), 2, bigEndian);
            }
            else
            {
                AppendUnit(out, code, 2, bigEndian);
            }
        }
        else if (4 == width)
        {
            // Four-byte units are written as they are, even when the number is no code point.
            AppendUnit(out, code, 4, bigEndian);
        }
        else if (ENC_UTF8 == encoding && code <= 0x10FFFF)
        {
            AppendUtf8(out, code);
        }
        else if (code < 0x80)
        {
            out.push_back(static_cast<char>(code));
        }
        else
        {
            // Also reached in UTF-8 for numbers above 0x10FFFF, so malformed sequences appear
            // there as well.
            const int64_t count = random.Range(1, 3);
            for (int64_t i = 0; i < count; ++i)
            {
                out.push_back(static_cast<char>(random.Range(0x80, 0xFF)));
            }
        }
    }
    return out;
}

EncodingType RandomEncoding(Random& random, bool wide)
{
    // In the other fifth of the draws a wide type goes on to the choices below and may get a byte
    // encoding, so type and encoding need not agree.
    if (wide && random.Chance(80))
    {
        const EncodingType wideEncodings[] = {ENC_UTF16_LE, ENC_UTF16_BE, ENC_UTF32_LE, ENC_UTF32_BE,
                                              ENC_UTF8};
        return random.Pick(wideEncodings);
    }
    if (random.Chance(50))
    {
        const EncodingType common[] = {ENC_UTF8, ENC_LATIN1, ENC_CP1252, ENC_US_ASCII};
        return random.Pick(common);
    }
    // Relies on the encodings being numbered from 0 without gaps up to ENCODING_TYPE_COUNT.
    return static_cast<EncodingType>(random.Range(0, ENCODING_TYPE_COUNT - 1));
}

// Source text of a length near the one asked for, possibly cut inside a
// character or code unit, possibly plain noise.
std::string RandomText(Random& random, int64_t length, EncodingType encoding)
{
    std::string bytes;
    // Pure noise has exactly the requested length. The other texts may be shorter or longer, so
    // callers have to use the size they get back.
    if (random.Chance(15))
    {
        for (int64_t i = 0; i < length; ++i)
        {
            bytes.push_back(static_cast<char>(random.Next()));
        }
        return bytes;
    }
    const int32_t width = EncodingRegistry::GetCodeUnitWidth(encoding);
    // The added 1 asks for at least one character even when the length is 0.
    bytes = EncodeText(random, RandomCodePoints(random, length / width + 1), encoding);
    // The cut counts bytes and ignores character borders, so the last unit may be incomplete.
    if (random.Chance(30) && static_cast<int64_t>(bytes.size()) > length)
    {
        bytes.resize(static_cast<size_t>(length));
    }
    return bytes;
}

// ---------------------------------------------------------------------------
// SQL values.

int16_t OdbcSqlTypeCode(int32_t id)
{
    // Interval SQL ids are moved down by 44 to the id of the matching C interval, the same step
    // CTwinOf takes, before the ODBC code is looked up.
    const bool interval = TDW_SQL_INTERVAL_DAY <= id && id <= TDW_SQL_INTERVAL_YEAR_TO_MONTH;
    return TypeConversionInfo::GetOdbcTypeCode(static_cast<TDWType>(interval ? id - 44 : id));
}

// ODBC has one SQL code for the signed and the unsigned form of an integer, so the metadata
// factory needs this as a separate flag.
bool IsUnsignedSqlType(int32_t id)
{
    return TDW_SQL_UTINYINT == id || TDW_SQL_USMALLINT == id || TDW_SQL_UINTEGER == id ||
           TDW_SQL_UBIGINT == id;
}

bool IsVariableSqlType(int32_t id)
{
    // The test is a range of ids, so it depends on the order of the enumeration. BIT lies inside
    // the range but has a fixed length.
    return TDW_SQL_CHAR <= id && id <= TDW_SQL_LONGVARBINARY && TDW_SQL_BIT != id;
}

bool IsIntervalSqlType(int32_t id)
{
    return TDW_SQL_INTERVAL_DAY <= id && id <= TDW_SQL_INTERVAL_YEAR_TO_MONTH;
}

// Offsets of the bool fields of a record: those stay 0 or 1, since any other
// byte is no value of the type (reading it is undefined, and UBSan stops).
std::vector<size_t> BoolOffsets(int32_t id)
{
    switch (id)
    {
    case TDW_SQL_INTERVAL_DAY:
    case TDW_SQL_INTERVAL_HOUR:
    case TDW_SQL_INTERVAL_MINUTE:
    case TDW_SQL_INTERVAL_MONTH:
    case TDW_SQL_INTERVAL_YEAR:
        // The five intervals with one field share a record type, so one offset is right for all of
        // them.
        return {offsetof(TDWSingleFieldInterval, IsNegative)};
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
        return {offsetof(TDWDayHourInterval, IsNegative)};
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        return {offsetof(TDWDayMinuteInterval, IsNegative)};
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
        return {offsetof(TDWDaySecondInterval, IsNegative)};
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        return {offsetof(TDWHourMinuteInterval, IsNegative)};
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        return {offsetof(TDWHourSecondInterval, IsNegative)};
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        return {offsetof(TDWMinuteSecondInterval, IsNegative)};
    case TDW_SQL_INTERVAL_SECOND:
        return {offsetof(TDWSecondInterval, IsNegative)};
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        return {offsetof(TDWYearMonthInterval, IsNegative)};
    case TDW_SQL_GUID:
        // A GUID record has a validity flag where the intervals have a sign.
        return {offsetof(TDWGuid, IsValid)};
    default:
        return {};
    }
}

// A record of random bytes: noise, small field values, or for exact numerics
// a parsed number or a record with its word count, exponent and sign word
// out of shape.
void FillRecord(Random& random, int32_t id, unsigned char* record, uint32_t size)
{
    // Mode 0 is noise and mode 1 mostly zeros with values up to 61. Modes 2 and 3 are sparse
    // noise, and for exact numerics mode 3 is then replaced by a parsed number.
    const int64_t mode = random.Range(0, 3);
    for (uint32_t i = 0; i < size; ++i)
    {
        if (0 == mode)
        {
            record[i] = static_cast<unsigned char>(random.Next());
        }
        else if (1 == mode)
        {
            record[i] = random.Chance(60) ? 0 : static_cast<unsigned char>(random.Range(0, 61));
        }
        else
        {
            record[i] = random.Chance(80) ? 0 : static_cast<unsigned char>(random.Next());
        }
    }
    if ((TDW_SQL_NUMERIC == id || TDW_SQL_DECIMAL == id) && 3 == mode)
    {
        std::string digits = random.Chance(30) ? "-" : "";
        const int64_t count = random.Range(1, 80);
        for (int64_t i = 0; i < count; ++i)
        {
            digits.push_back(static_cast<char>('0' + random.Range(0, 9)));
        }
        if (random.Chance(50))
        {
            // The point goes anywhere from behind the first digit to the very end: "-123" can
            // become "-1.23" or "-123." but never "-.123".
            digits.insert(digits.size() - static_cast<size_t>(random.Range(0, count - 1)), ".");
        }
        if (random.Chance(20))
        {
            digits += "E" + std::to_string(random.Range(-200, 200));
        }
        TDWExactNumericType value;
        // The outcome is ignored on purpose of the test data: up to 80 digits and exponents up to
        // 200 either way may be more than the type takes, and whatever record results is used.
        value.Parse(digits.data(), digits.size(), false);
        std::memcpy(record, &value, sizeof(value));
    }
    else if (TDW_SQL_NUMERIC == id || TDW_SQL_DECIMAL == id)
    {
        TDWExactNumericType value;
        // The record is a bare byte address, so the bytes are copied into a real object, changed
        // there and copied back; the fields are not reached through a cast pointer.
        std::memcpy(&value, record, sizeof(value));
        // Most records are made valid, because an invalid one is turned away early and would hide
        // the arithmetic behind that check.
        value.IsInvalid = random.Chance(80) ? 0 : value.IsInvalid;
        // The ranges for the word count and the exponent keep most records near plausible shapes;
        // the remaining draws leave the raw random value in place.
        value.WordCount = random.Chance(70) ? static_cast<uint16_t>(random.Range(0, 17)) : value.WordCount;
        value.Exponent = random.Chance(70) ? static_cast<int16_t>(random.Range(-80, 80)) : value.Exponent;
        std::memcpy(record, &value, sizeof(value));
    }
    // This has to be the last step, since the filling above writes over the whole record including
    // these bytes.
    for (size_t offset : BoolOffsets(id))
    {
        record[offset] = random.Chance(50) ? 1 : 0;
    }
}

// A SQL value of any type with its bytes, in an owned or an attached buffer
// (an attached one of exactly the value's length, so ASan sees any read past it).
struct SqlValue
{
    // The holder is made over the raw metadata pointer, so the metadata must outlive it. Members
    // are destroyed in reverse order, which makes this one go last.
    AutoPtr<SqlTypeMetadata> Metadata;
    AutoPtr<SqlData> Data;
    std::vector<unsigned char> Attached;
};

// Nine times in ten the parameters are those a column would normally have. The wild tenth goes
// beyond them, up to a length of 2 to the power 33, which does not fit in 32 bits.
AutoPtr<SqlTypeMetadata> MakeSqlMetadata(Random& random, int32_t id, bool attached)
{
    AutoPtr<SqlTypeMetadata> metadata = SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(
        OdbcSqlTypeCode(id), IsUnsignedSqlType(id), attached ? 1 : 0);
    const bool wild = random.Chance(10);
    if (IsVariableSqlType(id))
    {
        metadata->m_lengthOrIntervalPrecision =
            wild ? random.Range(0, int64_t{1} << 33) : RandomLength(random, 300);
        if (metadata->IsCharacterOrWide())
        {
            metadata->m_encoding = RandomEncoding(random, metadata->m_isWideCharacter);
        }
    }
    else if (TDW_SQL_NUMERIC == id || TDW_SQL_DECIMAL == id)
    {
        // The precision is drawn before the scale because an ordinary scale may not exceed it.
        metadata->m_precision = static_cast<int16_t>(wild ? random.Range(0, 200) : random.Range(1, 38));
        metadata->m_scale =
            static_cast<int16_t>(wild ? random.Range(0, 200) : random.Range(0, metadata->m_precision));
    }
    else if (IsIntervalSqlType(id))
    {
        metadata->m_lengthOrIntervalPrecision = wild ? random.Range(0, 40) : random.Range(1, 9);
        metadata->m_precision = static_cast<int16_t>(wild ? random.Range(0, 40) : random.Range(0, 9));
    }
    else if (TDW_SQL_TYPE_TIME == id || TDW_SQL_TYPE_TIMESTAMP == id)
    {
        metadata->m_precision = static_cast<int16_t>(wild ? random.Range(0, 40) : random.Range(0, 9));
    }
    return metadata;
}

// Gives an existing holder a new value. It is called again for later values with the same
// metadata, so it must clear what the previous value left.
void FillSqlValue(Random& random, SqlValue& value)
{
    const int32_t id = value.Metadata->GetTDWType();
    // An earlier value may have been NULL. Callers that want NULL now have to set it after this
    // call.
    value.Data->SetNull(false);
    if (!IsVariableSqlType(id))
    {
        FillRecord(random, id, static_cast<unsigned char*>(value.Data->GetBuffer()), value.Data->GetLength());
        return;
    }
    // One value in a hundred is longer than 65535 bytes, so lengths do not always fit in 16 bits.
    const int64_t length = random.Chance(1) ? random.Range(65536, 200000) : RandomLength(random, 120);
    const std::string bytes = value.Metadata->IsCharacterOrWide()
                                  ? RandomText(random, length, value.Metadata->m_encoding)
                                  : RandomText(random, length, ENC_LATIN1);
    if (0 != value.Metadata->m_usesAttachedBuffer)
    {
        // Assigning may move the vector's storage, so the address has to be attached again for
        // each value.
        value.Attached.assign(bytes.begin(), bytes.end());
        value.Data->AttachBuffer(value.Attached.empty() ? nullptr : value.Attached.data(),
                                 static_cast<uint32_t>(value.Attached.size()));
        return;
    }
    // The length is set before the buffer is asked for, so the holder has room for the bytes when
    // they are copied.
    value.Data->SetLength(static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty())
    {
        std::memcpy(value.Data->GetBuffer(), bytes.data(), bytes.size());
    }
}

void MakeSqlValue(Random& random, int32_t id, SqlValue& value)
{
    // Only types of variable length get an attached buffer, since fixed records are filled in the
    // holder's own memory.
    value.Metadata = MakeSqlMetadata(random, id, IsVariableSqlType(id) && random.Chance(50));
    value.Data = SqlDataFactory::GetInstance()->MakeNewSqlData(value.Metadata.Get());
}

// ---------------------------------------------------------------------------
// What the cells raise, and the watchdog.

struct Observations
{
    // Guards both maps; the functions that touch them lock it first.
    std::mutex Lock;
    // exception key -> cells that raised it
    std::map<std::string, std::set<std::string>> Raised;
    // road and result key -> conversions, to see that the values reach past the first checks
    std::map<std::string, uint64_t> Results;
};

// Created at the first use and kept for the whole run, so the totals cover all the tests of the
// suite.
Observations& GetObservations()
{
    static Observations observations;
    return observations;
}

void CountResult(const char* road, const ConversionResult* result)
{
    // A conversion that posted nothing is counted under "-", which keeps clean conversions in the
    // tally.
    const std::string key =
        std::string(road) + " " + (nullptr == result ? "-" : result->MessageKey.ToUtf8String());
    std::lock_guard<std::mutex> lock(GetObservations().Lock);
    ++GetObservations().Results[key];
}

void Record(const std::string& key, const std::string& cell)
{
    std::lock_guard<std::mutex> lock(GetObservations().Lock);
    // Cutting at " round " leaves the cell alone: "sql-to-c 3->7 round 12" is kept as "sql-to-c
    // 3->7". The rounds of a cell, and its read-back step, thus count once in the set.
    GetObservations().Raised[key].insert(cell.substr(0, cell.find(" round ")));
}

// What a conversion may raise: out of memory always; the number formatter's
// "NumToStrConvFailed" when a date, time or interval record has a field wider
// than its place in the text; the exact-numeric accessors' errors for a
// record marked invalid.
struct AllowedRaises
{
    bool FieldTooWide = false;
    bool InvalidNumber = false;

    bool Allows(const std::string& key) const
    {
        // Keys are compared in full, so an exception text with anything added does not match and
        // fails the test.
        return ("std::bad_alloc" == key) || (FieldTooWide && "NumToStrConvFailed" == key) ||
               (InvalidNumber &&
                ("TDWNumericArithmeticError" == key || "TDWNumericOperationOnInvalid" == key));
    }
};

// Aborts the process, naming the cell, when one conversion runs for more
// than a few seconds.
class Watchdog
{
public:
    Watchdog() : m_thread([this] { Run(); }) {}
    ~Watchdog()
    {
        {
            // The flag changes under the lock, and the lock is released before the join. Holding
            // it any longer would block the thread in its wait and the join would never end.
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Called at the start of a round. It also closes the time measurement of the round before,
    // since that is the first moment its end is known.
    void Enter(const std::string& cell)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto now = std::chrono::steady_clock::now();
        if (0 != m_progress && now - m_entered > m_slowest)
        {
            m_slowest = now - m_entered;
            m_slowestCell = m_cell;
        }
        m_entered = now;
        m_cell = cell;
        // This counter is what the thread watches; the cell name is only for the message.
        ++m_progress;
    }

    // The longest round so far, for a search by hand.
    std::string Slowest()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_slowestCell + " took " +
               std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(m_slowest).count()) +
               " ms";
    }

private:
    void Run()
    {
        // The wait releases this lock while it sleeps, so Enter can proceed, and holds it again
        // when the counter and the name are read.
        std::unique_lock<std::mutex> lock(m_lock);
        uint64_t seen = m_progress;
        while (!m_stop)
        {
            // True means the watchdog is being destroyed. Otherwise twenty seconds have passed
            // without a stop.
            if (m_wake.wait_for(lock, std::chrono::seconds(20), [this] { return m_stop; }))
            {
                return;
            }
            // No round began during a whole waiting period. As a round may start just after a
            // check, a hang is noticed between twenty and forty seconds after it began.
            if (seen == m_progress)
            {
                std::fprintf(stderr, "conversion hangs in %s\n", m_cell.c_str());
                // A thread stuck in a conversion cannot be stopped from outside, so the whole
                // process has to end.
                std::abort();
            }
            seen = m_progress;
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::string m_cell;
    uint64_t m_progress = 0;
    std::chrono::steady_clock::time_point m_entered;
    std::chrono::steady_clock::duration m_slowest{};
    std::string m_slowestCell;
    bool m_stop = false;
    // Declared last so that the lock, the condition and the counters exist before the new thread
    // starts to use them.
    std::thread m_thread;
};

// Runs a step, turning an exception into a recorded key and, unless allowed,
// a test failure. Returns false when it raised.
template <typename STEP> bool Guarded(const std::string& cell, const AllowedRaises& allowed, STEP step)
{
    std::string key;
    try
    {
        step();
        return true;
    }
    catch (const ErrorException& e)
    {
        // Expected failures of the library are told apart by their message key, the form that
        // AllowedRaises checks.
        key = e.GetMessageKey().ToUtf8String();
    }
    catch (const std::bad_alloc&)
    {
        // bad_alloc is caught before std::exception, its base class, which would otherwise take it
        // and give it a key that is not allowed.
        key = "std::bad_alloc";
    }
    catch (const std::exception& e)
    {
        key = std::string("std::exception ") + e.what();
    }
    // Allowed exceptions are recorded too, so the summary at the end shows where they happen.
    Record(key, cell);
    EXPECT_TRUE(allowed.Allows(key)) << cell << " raised " << key;
    return false;
}

// These switches are global to the process. They are drawn before a converter is created and put
// back in TearDown.
void SetRandomSwitches(Random& random)
{
    ConversionTextSettings::SetIntervalLeadingFieldPadding(random.Chance(50));
    ConversionTextSettings::SetShowTimestampFraction(random.Chance(50));
    ConversionTextSettings::SetShowTimeFraction(random.Chance(50));
    ConversionTextSettings::SetExactNumericLeadingZero(random.Chance(50));
    ConversionTextSettings::SetExactNumericLoneZero(random.Chance(50));
}

// Record cuts the name at " round ", so that part must keep its wording.
std::string CellName(const char* road, int32_t source, int32_t target, int round)
{
    return std::string(road) + " " + std::to_string(source) + "->" + std::to_string(target) + " round " +
           std::to_string(round);
}

// Bytes of a SQL value's holder beyond its record must stay as the holder
// made them (zero), and the record's length must not change.
void ExpectRecordIntact(SqlData& data, uint32_t recordSize, const std::string& cell)
{
    EXPECT_EQ(recordSize, data.GetLength()) << cell;
    const unsigned char* bytes = static_cast<const unsigned char*>(data.GetBuffer());
    // Reads the holder's buffer up to 40 bytes whatever the record size, so holders of fixed
    // records must provide that much. It stops at the first changed byte to give one failure per
    // record.
    for (uint32_t i = recordSize; i < 40; ++i)
    {
        if (0 != bytes[i])
        {
            ADD_FAILURE() << cell << " wrote byte " << i << " of a " << recordSize << "-byte record";
            return;
        }
    }
}

bool IsTextSqlType(int32_t id)
{
    return TDW_SQL_CHAR <= id && id <= TDW_SQL_WLONGVARCHAR;
}

bool HasFieldsInText(int32_t sqlSource)
{
    return (TDW_SQL_TYPE_DATE <= sqlSource && sqlSource <= TDW_SQL_TYPE_TIMESTAMP) ||
           IsIntervalSqlType(sqlSource);
}

// What converting this source value may raise.
AllowedRaises AllowedFor(SqlData& source, bool textTarget)
{
    // Has to be called with the value that is about to be converted, because the permission
    // depends on its bytes and its NULL state.
    AllowedRaises allowed;
    const int32_t id = source.GetMetadata()->GetTDWType();
    allowed.FieldTooWide = textTarget && HasFieldsInText(id);
    // A NULL number is left out: its bytes are not converted, so they cannot justify an error.
    if ((TDW_SQL_NUMERIC == id || TDW_SQL_DECIMAL == id) && !source.IsNull())
    {
        TDWExactNumericType value;
        std::memcpy(&value, source.GetBuffer(), sizeof(value));
        allowed.InvalidNumber = 0 != value.IsInvalid;
    }
    return allowed;
}

class ConverterRobustnessTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Runs after each test, also after a failed one, so random settings do not reach other
        // tests in the same process.
        ConversionTextSettings::ResetToDefaults();
        // The SQL-to-C rounds change this encoding at random, and like the switches it is shared
        // by the process.
        orvel_wstring::SetDriverManagerEncoding(m_driverManagerEncoding);
        if (nullptr != std::getenv("ORVEL_ROBUSTNESS_ROUNDS"))
        {
            std::printf("slowest round: %s\n", m_watchdog.Slowest().c_str());
        }
    }

    static void TearDownTestSuite()
    {
        std::lock_guard<std::mutex> lock(GetObservations().Lock);
        // Printed even when everything passed, to show which cells raise allowed exceptions.
        for (const auto& entry : GetObservations().Raised)
        {
            std::printf("raised %s in %zu cells:", entry.first.c_str(), entry.second.size());
            for (const std::string& cell : entry.second)
            {
                std::printf(" [%s]", cell.c_str());
            }
            std::printf("\n");
        }
        if (nullptr != std::getenv("ORVEL_ROBUSTNESS_ROUNDS"))
        {
            for (const auto& entry : GetObservations().Results)
            {
                std::printf("%s: %llu\n", entry.first.c_str(), static_cast<unsigned long long>(entry.second));
            }
        }
    }

    // Taken when the fixture is built, before a round can change the setting.
    const EncodingType m_driverManagerEncoding = orvel_wstring::GetDriverManagerEncoding();
    Watchdog m_watchdog;
};

// ---------------------------------------------------------------------------
// SQL to C: every filled cell of the factory's table.

void SetCTargetMetadata(Random& random, SqlCTypeMetadata& metadata, int64_t bufferLength)
{
    // The metadata and the wrapper get the same length. It may be negative for types of variable
    // length.
    metadata.m_octetLength = bufferLength;
    const bool wild = random.Chance(10);
    if (metadata.m_isInterval)
    {
        // Wild values begin below zero here, since an application may set any number on a
        // descriptor.
        metadata.m_length = wild ? random.Range(-2, 40) : random.Range(1, 9);
        metadata.m_precision = static_cast<int16_t>(wild ? random.Range(-2, 40) : random.Range(0, 9));
    }
    else if (TDW_C_NUMERIC == metadata.GetTDWType())
    {
        metadata.m_precision = static_cast<int16_t>(wild ? random.Range(-2, 200) : random.Range(1, 38));
        metadata.m_scale =
            static_cast<int16_t>(wild ? random.Range(-200, 200) : random.Range(0, metadata.m_precision));
    }
    else if (TDW_C_TYPE_TIMESTAMP == metadata.GetTDWType() || TDW_C_TYPE_TIME == metadata.GetTDWType())
    {
        metadata.m_precision = static_cast<int16_t>(wild ? random.Range(-2, 40) : random.Range(0, 9));
    }
    // The other character targets keep the encoding the factory gave them.
    if (metadata.IsCharacterOrWide() && random.Chance(30))
    {
        metadata.m_encoding = RandomEncoding(random, metadata.m_isWideCharacter);
    }
}

void RunSqlToCCell(SqlConverterFactory& factory, Watchdog& watchdog, int32_t source, int32_t target)
{
    // The source takes the hundreds and the target the rest, so a pair has its own seed as long as
    // target ids stay below 100.
    Random random(SeedOf(static_cast<uint64_t>(source) * 100 + static_cast<uint64_t>(target)));
    const int16_t cType = TypeConversionInfo::GetOdbcTypeCode(static_cast<TDWType>(target));
    for (int round = 0; round < ROUNDS; ++round)
    {
        const std::string cell = CellName("sql-to-c", source, target, round);
        watchdog.Enter(cell);
        SetRandomSwitches(random);
        // The chosen encoding stays in force for the following rounds until another one is drawn.
        if (random.Chance(10))
        {
            const EncodingType managers[] = {ENC_UTF16_LE, ENC_UTF32_LE, ENC_UTF8};
            orvel_wstring::SetDriverManagerEncoding(random.Pick(managers));
        }
        SqlValue value;
        MakeSqlValue(random, source, value);
        CDataWrapper wrapper(cType);
        const bool fixed = wrapper.Metadata->m_isFixedLength;
        // A negative length has no bytes behind it.
        int64_t length = fixed ? wrapper.Metadata->m_fixedOctetLength : RandomLength(random, 200);
        // Fixed types are left out because their size comes from the type and not from the
        // application.
        if (!fixed && random.Chance(5))
        {
            length = -random.Range(1, 5);
        }
        SetCTargetMetadata(random, *wrapper.Metadata, length);
        AutoPtr<ISqlToCConverter> converter;
        // Creating a converter may raise nothing but bad_alloc, even when the metadata is wild.
        if (!Guarded(cell, AllowedRaises(), [&] {
                converter = factory.GetSqlToCCreator(source, target)(*value.Metadata, *wrapper.Metadata);
            }))
        {
            continue;
        }
        // The cell was filled in the factory's table, so a missing converter is a failure here;
        // the runs below treat it as a reason to stop.
        ASSERT_FALSE(converter.IsNull()) << cell;
        // One converter takes several values: nothing of one may reach the next.
        const int64_t values = random.Range(1, 4);
        for (int64_t valueRound = 0; valueRound < values; ++valueRound)
        {
            const size_t prefix = random.Chance(50) ? 0 : static_cast<size_t>(random.Range(1, 13));
            // A negative length is passed on as it is, but the buffer then has no value bytes, so
            // any write hits a guard.
            GuardedBuffer buffer(random, prefix, static_cast<size_t>(std::max<int64_t>(length, 0)));
            // A null Data pointer and a cleared HasBuffer are drawn separately, so both ways of
            // having no target occur alone and together.
            wrapper.Data = random.Chance(5) ? nullptr : buffer.Start();
            wrapper.DataOffset = static_cast<int64_t>(prefix);
            wrapper.BufferLength = length;
            wrapper.HasBuffer = !random.Chance(10);
            wrapper.OutputLength = 0;
            // Taken before the conversion and after the noise was filled in, so it holds the state
            // a NULL value must leave.
            buffer.Snapshot();
            FillSqlValue(random, value);
            // NULL is set after the filling, which clears it. The bytes stay in place, so a
            // converter that ignores the flag has something to convert.
            value.Data->SetNull(random.Chance(5));
            const bool wasNull = value.Data->IsNull();
            // The default C type counts as text here, because the type it leads to may be a
            // character type.
            const bool textTarget = TDW_C_CHAR == target || TDW_C_WCHAR == target || TDW_C_DEFAULT == target;
            Guarded(cell, AllowedFor(*value.Data, textTarget), [&] {
                AutoPtr<ConversionResult> result(converter->Convert(*value.Data, wrapper));
                CountResult("sql-to-c", result.Get());
            });
            // The flag must match the source in both directions. The wrapper is used again, so a
            // NULL left from the last value has to be cleared.
            EXPECT_EQ(wasNull, wrapper.IsNull) << cell;
            EXPECT_EQ(-1, buffer.FirstDamagedGuard())
                << cell << ": wrote outside the " << length << "-byte buffer";
            // The address is asked from the wrapper because it is what combines the data pointer,
            // the offset and the buffer flag.
            if (nullptr == wrapper.GetTargetAddress() || wasNull)
            {
                EXPECT_TRUE(buffer.Unchanged()) << cell << ": wrote without a buffer or for NULL";
            }
        }
    }
}

TEST_F(ConverterRobustnessTest, SqlToCCellsTakeArbitraryValuesAndBuffers)
{
    SqlConverterFactory factory;
    for (int32_t source = TDW_FIRST_SQL_TYPE; source <= TDW_LAST_SQL_TYPE; ++source)
    {
        for (int32_t target = TDW_FIRST_C_TYPE; target <= TDW_LAST_C_TYPE; ++target)
        {
            // A null creator marks a pair the factory does not convert; it is skipped.
            if (nullptr != factory.GetSqlToCCreator(source, target))
            {
                RunSqlToCCell(factory, m_watchdog, source, target);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// SQL to SQL and C to SQL: every class the family headers declare, and every
// filled cell of the two factory tables.

// A C source buffer: fixed-size types get exactly their size; character and
// binary ones any length, a negative one with no bytes behind it.
struct CSource
{
    // Fills in the order metadata, buffer, bytes, wrapper. The encoding is settled before the text
    // is made, since the text is encoded with it.
    CSource(Random& random, int16_t cType) : Wrapper(cType)
    {
        const bool fixed = Wrapper.Metadata->m_isFixedLength;
        int64_t length = fixed ? Wrapper.Metadata->m_fixedOctetLength : RandomLength(random, 120);
        if (!fixed && random.Chance(5))
        {
            length = -random.Range(1, 5);
        }
        const size_t prefix = random.Chance(50) ? 0 : static_cast<size_t>(random.Range(1, 13));
        const size_t size = static_cast<size_t>(std::max<int64_t>(length, 0));
        Buffer.reset(new GuardedBuffer(random, prefix, size));
        if (Wrapper.Metadata->IsCharacterOrWide() && random.Chance(30))
        {
            Wrapper.Metadata->m_encoding = RandomEncoding(random, Wrapper.Metadata->m_isWideCharacter);
        }
        if (Wrapper.Metadata->IsCharacterOrWide() && random.Chance(70))
        {
            const std::string text =
                RandomText(random, static_cast<int64_t>(size), Wrapper.Metadata->m_encoding);
            // The text may be longer than the buffer, and then only the part that fits is copied.
            // If it is shorter, the rest keeps its noise.
            std::memcpy(Buffer->Value(), text.data(), std::min(text.size(), size));
        }
        else if (TDW_C_NUMERIC == Wrapper.Metadata->GetTDWType() && random.Chance(50))
        {
            SQL_NUMERIC_STRUCT numeric;
            std::memset(&numeric, 0, sizeof(numeric));
            // Precision reaches 40, past the 38 digits ODBC allows, and a fifth of the signs may
            // be any byte and not just 0 or 1.
            numeric.precision = static_cast<SQLCHAR>(random.Range(0, 40));
            numeric.scale = static_cast<SQLSCHAR>(random.Range(-5, 40));
            numeric.sign =
                static_cast<SQLCHAR>(random.Chance(80) ? random.Range(0, 1) : random.Range(0, 255));
            for (size_t i = 0; i < sizeof(numeric.val); ++i)
            {
                numeric.val[i] = random.Chance(50) ? 0 : static_cast<SQLCHAR>(random.Next());
            }
            std::memcpy(Buffer->Value(), &numeric, std::min(sizeof(numeric), size));
        }
        else if (Wrapper.Metadata->m_isInterval && random.Chance(60))
        {
            SQL_INTERVAL_STRUCT interval;
            std::memset(&interval, 0, sizeof(interval));
            // ODBC numbers its interval types from 1 to 13; the rarer draws give numbers that name
            // no type.
            interval.interval_type =
                static_cast<SQLINTERVAL>(random.Chance(80) ? random.Range(1, 13) : random.Next());
            interval.interval_sign =
                static_cast<SQLSMALLINT>(random.Chance(80) ? random.Range(0, 1) : random.Next());
            // Walks over the five unsigned fields from day to fraction. Year and month share the
            // same union, so the first two values serve them as well.
            SQLUINTEGER* fields = &interval.intval.day_second.day;
            for (int i = 0; i < 5; ++i)
            {
                fields[i] =
                    static_cast<SQLUINTEGER>(random.Chance(70) ? random.Range(0, 100) : random.Next());
            }
            std::memcpy(Buffer->Value(), &interval, std::min(sizeof(interval), size));
        }
        else if (!fixed && random.Chance(30))
        {
            // Small field values, as a binary image of a record would carry.
            for (size_t i = 0; i < size; ++i)
            {
                Buffer->Value()[i] = random.Chance(60) ? 0 : static_cast<unsigned char>(random.Range(0, 61));
            }
        }
        Wrapper.Data = random.Chance(5) ? nullptr : Buffer->Start();
        Wrapper.DataOffset = static_cast<int64_t>(prefix);
        Wrapper.BufferLength = length;
        Wrapper.IsNull = random.Chance(5);
        // Must come after the bytes are in place: the check later is that the conversion left the
        // source as it was here.
        Buffer->Snapshot();
    }

    CDataWrapper Wrapper;
    // The wrapper points into this buffer, so both are kept together for the whole round.
    std::unique_ptr<GuardedBuffer> Buffer;
};

// A character or binary target over a fixed buffer of exactly its capacity
// (ASan sees any access past it): SetLength gives at most the capacity, as
// an owned holder that cannot allocate keeps what it has.
class CappedSqlData : public SqlData
{
public:
    CappedSqlData(SqlTypeMetadata* metadata, uint32_t capacity)
        : SqlData(metadata, 0), m_capacity(capacity), m_bytes(new unsigned char[capacity])
    {
        // A fixed pattern different from the guard byte, so that bytes which were never written
        // are recognisable.
        std::memset(m_bytes.get(), 0xEE, capacity);
    }

    void* GetBuffer() override { return m_bytes.get(); }
    // Asking for 50 bytes with a capacity of 20 gives 20. A converter has to look at the length it
    // got and may not assume the one it asked for.
    void SetLength(uint32_t length) override { m_length = std::min(length, m_capacity); }
    // Attaching is ignored, so the target keeps its own small buffer.
    void AttachBuffer(void*, uint32_t) override {}

private:
    uint32_t m_capacity;
    std::unique_ptr<unsigned char[]> m_bytes;
};

// The target holder of a SQL-to-SQL or C-to-SQL conversion.
void MakeTargetValue(Random& random, int32_t id, SqlValue& value)
{
    // The target never uses an attached buffer; only sources do.
    value.Metadata = MakeSqlMetadata(random, id, false);
    if (IsVariableSqlType(id) && random.Chance(30))
    {
        value.Data.Reset(
            new CappedSqlData(value.Metadata.Get(), static_cast<uint32_t>(RandomLength(random, 300))));
    }
    else
    {
        value.Data = SqlDataFactory::GetInstance()->MakeNewSqlData(value.Metadata.Get());
    }
    // The NULL flag and the tag start with random leftovers, so a conversion that forgets to set
    // NULL shows up in the comparison with the source.
    value.Data->SetNull(random.Chance(50));
    value.Data->SetTag(random.Chance(50) ? 0 : static_cast<int64_t>(random.Next()));
}

// After a clean conversion the target holds a value that the SQL-to-C road
// can read back as text.
void ReadBack(SqlConverterFactory& factory, SqlValue& target, const AllowedRaises& allowed,
              const std::string& cell)
{
    const int32_t id = target.Metadata->GetTDWType();
    // NULL has no text, and a type without a road to C characters cannot be read back.
    if (target.Data->IsNull() || nullptr == factory.GetSqlToCCreator(id, TDW_C_CHAR))
    {
        return;
    }
    CDataWrapper wrapper(SQL_C_CHAR);
    wrapper.Metadata->m_octetLength = 256;
    std::vector<unsigned char> text(256);
    wrapper.Data = text.data();
    wrapper.BufferLength = 256;
    // Neither the text nor the result is compared. The step is there to make the stored value be
    // read in full, so that bad memory accesses and exceptions come to light.
    Guarded(cell + " read back", allowed, [&] {
        AutoPtr<ISqlToCConverter> converter =
            factory.GetSqlToCCreator(id, TDW_C_CHAR)(*target.Metadata, *wrapper.Metadata);
        AutoPtr<ConversionResult> result(converter->Convert(*target.Data, wrapper));
    });
}

bool IsErrorResult(const ConversionResult* result)
{
    // No result and a warning both count as success, since a value was stored in both cases.
    return nullptr != result && !result->IsWarning();
}

void CheckTarget(SqlValue& target, const std::string& cell)
{
    const int32_t id = target.Metadata->GetTDWType();
    // Variable types have no record size to compare with.
    if (!IsVariableSqlType(id))
    {
        ExpectRecordIntact(*target.Data, SqlFixedLengthType::GetRecordSize(id), cell);
    }
}

// The generator comes from the caller, so the class test can continue the same sequence in its
// C-to-SQL run.
void RunSqlToSql(SqlConverterFactory& factory, Watchdog& watchdog, Random& random,
                 SqlToSqlConverterCreator creator, int32_t source, int32_t target, bool ownsNullHandling,
                 const char* road)
{
    for (int round = 0; round < ROUNDS; ++round)
    {
        const std::string cell = CellName(road, source, target, round);
        watchdog.Enter(cell);
        SetRandomSwitches(random);
        SqlValue sourceValue;
        MakeSqlValue(random, source, sourceValue);
        SqlValue targetValue;
        MakeTargetValue(random, target, targetValue);
        AutoPtr<ISqlToSqlConverter> converter;
        // The guarded step runs first and fills the converter; the null check behind it then sees
        // the outcome. Either failure ends the cell, not just the round.
        if (!Guarded(cell, AllowedRaises(),
                     [&] { converter = creator(*sourceValue.Metadata, *targetValue.Metadata); }) ||
            converter.IsNull())
        {
            return;
        }
        const int64_t values = random.Range(1, 4);
        for (int64_t valueRound = 0; valueRound < values; ++valueRound)
        {
            // The same target receives the later values as well, so each one meets what the one
            // before it left behind.
            FillSqlValue(random, sourceValue);
            sourceValue.Data->SetNull(random.Chance(5));
            // Stays false when the conversion raises, so a target that may be half written is not
            // read back.
            bool clean = false;
            const AllowedRaises allowed = AllowedFor(*sourceValue.Data, IsTextSqlType(target));
            Guarded(cell, allowed, [&] {
                AutoPtr<ConversionResult> result(converter->Convert(*sourceValue.Data, *targetValue.Data));
                CountResult("sql-to-sql", result.Get());
                clean = !IsErrorResult(result.Get());
            });
            // The common frame copies the NULL state from the source. Classes that decide for
            // themselves may end differently and are not compared.
            if (!ownsNullHandling)
            {
                EXPECT_EQ(sourceValue.Data->IsNull(), targetValue.Data->IsNull()) << cell;
            }
            CheckTarget(targetValue, cell);
            if (clean)
            {
                // A record copied as it came may keep its wide fields.
                ReadBack(factory, targetValue, AllowedFor(*sourceValue.Data, true), cell);
            }
        }
    }
}

void RunCToSql(SqlConverterFactory& factory, Watchdog& watchdog, Random& random,
               CToSqlConverterCreator creator, int32_t source, int32_t target, const char* road)
{
    const int16_t cType = TypeConversionInfo::GetOdbcTypeCode(static_cast<TDWType>(source));
    for (int round = 0; round < ROUNDS; ++round)
    {
        const std::string cell = CellName(road, source, target, round);
        watchdog.Enter(cell);
        SetRandomSwitches(random);
        // Unlike the SQL sources, a C source is built anew in each round and converted once.
        CSource sourceValue(random, cType);
        if (sourceValue.Wrapper.Metadata->m_isInterval)
        {
            const bool wild = random.Chance(10);
            sourceValue.Wrapper.Metadata->m_length = wild ? random.Range(-2, 40) : random.Range(1, 9);
            sourceValue.Wrapper.Metadata->m_precision =
                static_cast<int16_t>(wild ? random.Range(-2, 40) : random.Range(0, 9));
        }
        else if (TDW_C_TYPE_TIMESTAMP == source || TDW_C_NUMERIC == source)
        {
            // Drawn over the whole range from -2 to 40 each time, without the usual split into
            // ordinary and wild values.
            sourceValue.Wrapper.Metadata->m_precision = static_cast<int16_t>(random.Range(-2, 40));
            sourceValue.Wrapper.Metadata->m_scale = static_cast<int16_t>(random.Range(-2, 40));
        }
        SqlValue targetValue;
        MakeTargetValue(random, target, targetValue);
        AutoPtr<ICToSqlConverter> converter;
        if (!Guarded(cell, AllowedRaises(),
                     [&] { converter = creator(*sourceValue.Wrapper.Metadata, *targetValue.Metadata); }) ||
            converter.IsNull())
        {
            return;
        }
        bool clean = false;
        // Only bad_alloc is allowed, even when the target is text: values from an application must
        // be checked before they are formatted.
        Guarded(cell, AllowedRaises(), [&] {
            AutoPtr<ConversionResult> result(converter->ConvertFromC(sourceValue.Wrapper, *targetValue.Data));
            CountResult("c-to-sql", result.Get());
            clean = !IsErrorResult(result.Get());
        });
        // A parameter belongs to the application, so neither the value nor the bytes around it may
        // change.
        EXPECT_TRUE(sourceValue.Buffer->Unchanged()) << cell << ": wrote into the application's parameter";
        CheckTarget(targetValue, cell);
        if (clean)
        {
            // An interval image is checked against the record's field limits,
            // not the column's leading precision: its text may not fit.
            AllowedRaises allowed;
            // Among these sources only a binary image brings interval fields that can be wider
            // than their text, so only there is the formatter's error accepted on reading back.
            allowed.FieldTooWide = TDW_C_BINARY == source && IsIntervalSqlType(target);
            ReadBack(factory, targetValue, allowed, cell);
        }
    }
}

// The C type that brings a SQL-to-SQL class its C source: the C twin of the
// class's SQL source type.
int32_t CTwinOf(int32_t sqlType)
{
    // Several SQL types share a C type, for instance the three character types, so the mapping
    // cannot be reversed.
    switch (sqlType)
    {
    case TDW_SQL_CHAR:
    case TDW_SQL_VARCHAR:
    case TDW_SQL_LONGVARCHAR:
        return TDW_C_CHAR;
    case TDW_SQL_WCHAR:
    case TDW_SQL_WVARCHAR:
    case TDW_SQL_WLONGVARCHAR:
        return TDW_C_WCHAR;
    case TDW_SQL_BIT:
        return TDW_C_BIT;
    case TDW_SQL_BINARY:
    case TDW_SQL_VARBINARY:
    case TDW_SQL_LONGVARBINARY:
        return TDW_C_BINARY;
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        return TDW_C_NUMERIC;
    case TDW_SQL_STINYINT:
        return TDW_C_STINYINT;
    case TDW_SQL_UTINYINT:
        return TDW_C_UTINYINT;
    case TDW_SQL_SSMALLINT:
        return TDW_C_SSHORT;
    case TDW_SQL_USMALLINT:
        return TDW_C_USHORT;
    case TDW_SQL_SINTEGER:
        return TDW_C_SLONG;
    case TDW_SQL_UINTEGER:
        return TDW_C_ULONG;
    case TDW_SQL_SBIGINT:
        return TDW_C_SBIGINT;
    case TDW_SQL_UBIGINT:
        return TDW_C_UBIGINT;
    case TDW_SQL_REAL:
        return TDW_C_FLOAT;
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
        return TDW_C_DOUBLE;
    case TDW_SQL_TYPE_DATE:
        return TDW_C_TYPE_DATE;
    case TDW_SQL_TYPE_TIME:
        return TDW_C_TYPE_TIME;
    case TDW_SQL_TYPE_TIMESTAMP:
        return TDW_C_TYPE_TIMESTAMP;
    case TDW_SQL_GUID:
        return TDW_C_GUID;
    default:
        // Intervals are found by the fixed distance between the two groups of ids. Other ids come
        // back as they are.
        return IsIntervalSqlType(sqlType) ? sqlType - 44 : sqlType;
    }
}

struct ConverterClass
{
    int32_t Source;
    int32_t Target;
    // The class decides about NULL itself.
    bool OwnsNullHandling;
    // Empty pointers where the class has no such road.
    SqlToSqlConverterCreator FromSql;
    CToSqlConverterCreator FromC;
};

template <TDWType SOURCE, TDWType TARGET> ConverterClass SqlToSqlRow()
{
    using Converter = SqlToSqlConverter<SOURCE, TARGET>;
    // Create is overloaded, and the two members have different pointer types, so the same
    // expression picks the SQL version for the first and the C version for the second.
    return {SOURCE, TARGET, Converter::Body::OwnsNullHandling, &Converter::Create, &Converter::Create};
}

template <TDWType SOURCE, TDWType TARGET> ConverterClass CToSqlRow()
{
    // A class that starts from a C type has no road from SQL, which the null pointer records.
    return {SOURCE, TARGET, CToSqlBody<SOURCE, TARGET>::OwnsNullHandling, nullptr,
            &CToSqlConverter<SOURCE, TARGET>::Create};
}

const ConverterClass CLASSES[] = {
#include "ConverterClassList.h"
};

TEST_F(ConverterRobustnessTest, SqlToSqlAndCToSqlClassesTakeArbitraryValues)
{
    SqlConverterFactory factory;
    for (const ConverterClass& row : CLASSES)
    {
        // The added 50000 keeps these seeds apart from those of the SQL-to-C cells; the factory
        // cells below use two other offsets for the same reason.
        Random random(
            SeedOf(static_cast<uint64_t>(row.Source) * 100 + static_cast<uint64_t>(row.Target) + 50000));
        if (nullptr != row.FromSql)
        {
            RunSqlToSql(factory, m_watchdog, random, row.FromSql, row.Source, row.Target,
                        row.OwnsNullHandling, "sql-to-sql class");
        }
        // A row may name a SQL source type, but its C road needs a C type to build the source
        // buffer from.
        const int32_t cSource = (TDW_FIRST_SQL_TYPE <= row.Source) ? CTwinOf(row.Source) : row.Source;
        RunCToSql(factory, m_watchdog, random, row.FromC, cSource, row.Target, "c-to-sql class");
    }
}

TEST_F(ConverterRobustnessTest, SqlToSqlAndCToSqlCellsTakeArbitraryValues)
{
    SqlConverterFactory factory;
    for (int32_t target = TDW_FIRST_SQL_TYPE; target <= TDW_LAST_SQL_TYPE; ++target)
    {
        for (int32_t source = TDW_FIRST_SQL_TYPE; source <= TDW_LAST_SQL_TYPE; ++source)
        {
            // Here the creators come from the factory's tables, so the test covers the wiring of
            // the tables as well as the classes.
            if (nullptr != factory.GetSqlToSqlCreator(source, target))
            {
                Random random(
                    SeedOf(static_cast<uint64_t>(source) * 100 + static_cast<uint64_t>(target) + 100000));
                // The table gives a creator but not its way of handling NULL, so true is passed to
                // leave out the NULL comparison.
                RunSqlToSql(factory, m_watchdog, random, factory.GetSqlToSqlCreator(source, target), source,
                            target, true, "sql-to-sql cell");
            }
        }
        for (int32_t source = TDW_FIRST_C_TYPE; source <= TDW_LAST_C_TYPE; ++source)
        {
            // The default C type is left out because it names no layout of its own for a source
            // buffer.
            if (nullptr != factory.GetCToSqlCreator(source, target) && TDW_C_DEFAULT != source)
            {
                Random random(
                    SeedOf(static_cast<uint64_t>(source) * 100 + static_cast<uint64_t>(target) + 150000));
                RunCToSql(factory, m_watchdog, random, factory.GetCToSqlCreator(source, target), source,
                          target, "c-to-sql cell");
            }
        }
    }
}

} // namespace
} // namespace Support
} // namespace Orvel
