// Every CQL type of the plain test node read into every C type through
// unixODBC and the driver library, with whole and short buffers. The expected
// results are computed here from the inserted values and the ODBC conversion
// rules, apart from the driver's converters.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "orvel_e2e_conversion_matrix";

// How a source value converts: its SQL type family.
enum class Source
{
    EXACT,       // integers, varint, decimal
    APPROXIMATE, // double, float
    BIT,
    TEXT,
    BINARY,
    DATE,
    TIME,
    TIMESTAMP,
    GUID
};

// One cell of the source table. Exact and text values keep their text; the
// structured forms are parsed from it by the oracle.
struct Cell
{
    // Pasted into the INSERT as it stands, so text, date and time literals carry their own quotes.
    // An empty initializer {} leaves both pointers null, which is how the NULL row is written.
    const char* m_literal; // CQL literal; nullptr for NULL
    // A null text also limits the cell to the WHOLE variant, because short buffer sizes are
    // computed from the length of this text.
    const char* m_text;    // text the driver gives into SQL_C_CHAR; nullptr when driver-formatted
};

// One column of the source table. The same entry drives the CREATE TABLE, the INSERT, the SELECT
// and the expected results, so a new column needs only a new entry in COLUMNS.
struct Column
{
    const char* m_name;
    const char* m_cqlType;
    Source m_source;
    // Index 0 is the row with k = 1. The extent has to agree with ROW_COUNT, which bounds the
    // loops over the rows.
    Cell m_rows[3];
    // Decides whether literals and results are compared through strtof or strtod. The float
    // nearest to a literal is in general not the double nearest to it.
    bool m_isFloat = false; // REAL rather than DOUBLE
};

// Row 1 holds limits, row 2 values that fit every target, row 3 NULLs.
const Column COLUMNS[] = {
    {"c_tinyint", "tinyint", Source::EXACT, {{"127", "127"}, {"1", "1"}, {}}},
    {"c_smallint", "smallint", Source::EXACT, {{"-32768", "-32768"}, {"0", "0"}, {}}},
    {"c_int", "int", Source::EXACT, {{"2147483647", "2147483647"}, {"42", "42"}, {}}},
    {"c_bigint", "bigint", Source::EXACT, {{"-9223372036854775808", "-9223372036854775808"}, {"7", "7"}, {}}},
    {"c_varint",
     "varint",
     Source::EXACT,
     {{"17014118346046923173168730371588410572", "17014118346046923173168730371588410572"},
      {"99", "99"},
      {}}},
    {"c_decimal", "decimal", Source::EXACT, {{"-12345.678", "-12345.678"}, {"1.5", "1.5"}, {}}},
    {"c_double", "double", Source::APPROXIMATE, {{"-1.7976931348623157E308", nullptr}, {"1.5", "1.5"}, {}}},
    {"c_float", "float", Source::APPROXIMATE, {{"3.4028235E38", nullptr}, {"-0.25", "-0.25"}, {}}, true},
    {"c_boolean", "boolean", Source::BIT, {{"true", "1"}, {"false", "0"}, {}}},
    {"c_text",
     "text",
     Source::TEXT,
     {{"'h\xC3\xA9llo w\xC3\xB6rld \xF0\x9F\x98\x80'", nullptr}, {"'42'", "42"}, {}}},
    {"c_ascii", "ascii", Source::TEXT, {{"'abc'", "abc"}, {"'A'", "A"}, {}}},
    {"c_varchar", "varchar", Source::TEXT, {{"''", ""}, {"'2024-01-02'", "2024-01-02"}, {}}},
    {"c_inet", "inet", Source::TEXT, {{"'127.0.0.1'", "127.0.0.1"}, {"'::1'", nullptr}, {}}},
    {"c_blob", "blob", Source::BINARY, {{"0x00ff10", "00FF10"}, {"0x", ""}, {}}},
    {"c_date", "date", Source::DATE, {{"'1970-01-01'", "1970-01-01"}, {"'2262-04-11'", "2262-04-11"}, {}}},
    {"c_time",
     "time",
     Source::TIME,
     {{"'00:00:00'", "00:00:00"}, {"'23:59:59.999999999'", "23:59:59.999999999"}, {}}},
    {"c_timestamp",
     "timestamp",
     Source::TIMESTAMP,
     {{"'2024-02-29 23:59:59.999+0000'", "2024-02-29 23:59:59.999000"},
      {"'1900-01-01 00:00:00.000+0000'", "1900-01-01 00:00:00"},
      {}}},
    {"c_uuid",
     "uuid",
     Source::GUID,
     {{"123e4567-e89b-12d3-a456-426614174000", "123e4567-e89b-12d3-a456-426614174000"},
      {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
      {}}},
    {"c_timeuuid",
     "timeuuid",
     Source::GUID,
     {{"50554d6e-29bb-11e5-b345-feff819cdc9f", "50554d6e-29bb-11e5-b345-feff819cdc9f"},
      {"d2177dd0-eaa2-11de-a572-001b779c76e3", "d2177dd0-eaa2-11de-a572-001b779c76e3"},
      {}}},
    // Composite values reach the application as text of the driver's own
    // layout: only the text rules are checked against the text it gives.
    {"c_list", "list<int>", Source::TEXT, {{"[1, 2]", nullptr}, {"[-3]", nullptr}, {}}},
    {"c_set", "set<text>", Source::TEXT, {{"{'a', 'b'}", nullptr}, {"{'z'}", nullptr}, {}}},
    {"c_map", "map<int, text>", Source::TEXT, {{"{1: 'x'}", nullptr}, {"{2: 'y', 3: 'z'}", nullptr}, {}}},
    {"c_tuple",
     "frozen<tuple<int, text>>",
     Source::TEXT,
     {{"(1, 'x')", nullptr}, {"(2, null)", nullptr}, {}}},
    {"c_udt", "frozen<point>", Source::TEXT, {{"{x: 1, y: 'a'}", nullptr}, {"{x: -2}", nullptr}, {}}},
};
// The position in COLUMNS is also the position in the SELECT list: entry i is read as result
// column i + 1.
const size_t COLUMN_COUNT = sizeof(COLUMNS) / sizeof(COLUMNS[0]);
const int ROW_COUNT = 3;

// C types that share one way of checking. CheckTargets selects C types by these families, and
// CheckCell picks the checking method from them.
enum class Target
{
    CHAR,
    WCHAR,
    BIT,
    INTEGER,
    REAL,
    DOUBLE,
    NUMERIC,
    BINARY,
    DATE,
    TIME,
    TIMESTAMP,
    GUID,
    INTERVAL
};

// One C type to read into. Several entries may have the same meaning, such as SQL_C_TINYINT and
// SQL_C_STINYINT, both signed with 8 bits, and each of them is read on its own.
struct CType
{
    SQLSMALLINT m_type;
    const char* m_name;
    Target m_target;
    // For integers this gives the range and how the buffer is read back. For intervals it is no
    // width: 2 marks a type of several fields, which CheckCell and CheckInterval treat apart from
    // the single ones.
    int m_bits = 0;                   // integers: width; intervals: 1 single field, 2 more
    bool m_isSigned = false;          // integers
    // Read for interval targets only; the default in the other entries has no effect.
    SQLINTERVAL m_kind = SQL_IS_YEAR; // intervals
};

// The trailing members of an entry are given by position, so interval entries pass false for
// m_isSigned just to reach m_kind.
const CType C_TYPES[] = {
    {SQL_C_CHAR, "SQL_C_CHAR", Target::CHAR},
    {SQL_C_WCHAR, "SQL_C_WCHAR", Target::WCHAR},
    {SQL_C_BIT, "SQL_C_BIT", Target::BIT},
    {SQL_C_STINYINT, "SQL_C_STINYINT", Target::INTEGER, 8, true},
    {SQL_C_TINYINT, "SQL_C_TINYINT", Target::INTEGER, 8, true},
    {SQL_C_UTINYINT, "SQL_C_UTINYINT", Target::INTEGER, 8, false},
    {SQL_C_SSHORT, "SQL_C_SSHORT", Target::INTEGER, 16, true},
    {SQL_C_SHORT, "SQL_C_SHORT", Target::INTEGER, 16, true},
    {SQL_C_USHORT, "SQL_C_USHORT", Target::INTEGER, 16, false},
    {SQL_C_SLONG, "SQL_C_SLONG", Target::INTEGER, 32, true},
    {SQL_C_LONG, "SQL_C_LONG", Target::INTEGER, 32, true},
    {SQL_C_ULONG, "SQL_C_ULONG", Target::INTEGER, 32, false},
    {SQL_C_SBIGINT, "SQL_C_SBIGINT", Target::INTEGER, 64, true},
    {SQL_C_UBIGINT, "SQL_C_UBIGINT", Target::INTEGER, 64, false},
    {SQL_C_FLOAT, "SQL_C_FLOAT", Target::REAL},
    {SQL_C_DOUBLE, "SQL_C_DOUBLE", Target::DOUBLE},
    {SQL_C_NUMERIC, "SQL_C_NUMERIC", Target::NUMERIC},
    {SQL_C_BINARY, "SQL_C_BINARY", Target::BINARY},
    {SQL_C_TYPE_DATE, "SQL_C_TYPE_DATE", Target::DATE},
    {SQL_C_TYPE_TIME, "SQL_C_TYPE_TIME", Target::TIME},
    {SQL_C_TYPE_TIMESTAMP, "SQL_C_TYPE_TIMESTAMP", Target::TIMESTAMP},
    {SQL_C_GUID, "SQL_C_GUID", Target::GUID},
    {SQL_C_INTERVAL_YEAR, "SQL_C_INTERVAL_YEAR", Target::INTERVAL, 1, false, SQL_IS_YEAR},
    {SQL_C_INTERVAL_MONTH, "SQL_C_INTERVAL_MONTH", Target::INTERVAL, 1, false, SQL_IS_MONTH},
    {SQL_C_INTERVAL_DAY, "SQL_C_INTERVAL_DAY", Target::INTERVAL, 1, false, SQL_IS_DAY},
    {SQL_C_INTERVAL_HOUR, "SQL_C_INTERVAL_HOUR", Target::INTERVAL, 1, false, SQL_IS_HOUR},
    {SQL_C_INTERVAL_MINUTE, "SQL_C_INTERVAL_MINUTE", Target::INTERVAL, 1, false, SQL_IS_MINUTE},
    {SQL_C_INTERVAL_SECOND, "SQL_C_INTERVAL_SECOND", Target::INTERVAL, 1, false, SQL_IS_SECOND},
    {SQL_C_INTERVAL_YEAR_TO_MONTH, "SQL_C_INTERVAL_YEAR_TO_MONTH", Target::INTERVAL, 2, false,
     SQL_IS_YEAR_TO_MONTH},
    {SQL_C_INTERVAL_DAY_TO_HOUR, "SQL_C_INTERVAL_DAY_TO_HOUR", Target::INTERVAL, 2, false,
     SQL_IS_DAY_TO_HOUR},
    {SQL_C_INTERVAL_DAY_TO_MINUTE, "SQL_C_INTERVAL_DAY_TO_MINUTE", Target::INTERVAL, 2, false,
     SQL_IS_DAY_TO_MINUTE},
    {SQL_C_INTERVAL_DAY_TO_SECOND, "SQL_C_INTERVAL_DAY_TO_SECOND", Target::INTERVAL, 2, false,
     SQL_IS_DAY_TO_SECOND},
    {SQL_C_INTERVAL_HOUR_TO_MINUTE, "SQL_C_INTERVAL_HOUR_TO_MINUTE", Target::INTERVAL, 2, false,
     SQL_IS_HOUR_TO_MINUTE},
    {SQL_C_INTERVAL_HOUR_TO_SECOND, "SQL_C_INTERVAL_HOUR_TO_SECOND", Target::INTERVAL, 2, false,
     SQL_IS_HOUR_TO_SECOND},
    {SQL_C_INTERVAL_MINUTE_TO_SECOND, "SQL_C_INTERVAL_MINUTE_TO_SECOND", Target::INTERVAL, 2, false,
     SQL_IS_MINUTE_TO_SECOND},
};

// ODBC's table of conversions from SQL to C types.
bool IsAllowed(Source source, const CType& c)
{
    // The switch names every Target and has no default, which lets a compiler warn when a new
    // target gets no rule. A pair for which this returns false must fail with 07006 in CheckCell,
    // whatever the value, NULL included.
    switch (c.m_target)
    {
    case Target::CHAR:
    case Target::WCHAR:
    case Target::BINARY:
        return true;
    case Target::BIT:
    case Target::INTEGER:
    case Target::REAL:
    case Target::DOUBLE:
    case Target::NUMERIC:
        // A boolean counts as a number here, with the text 1 or 0. Text is allowed by type, and
        // whether it holds a number is decided later, with 22018 when it does not.
        return (Source::EXACT == source) || (Source::APPROXIMATE == source) || (Source::BIT == source) ||
               (Source::TEXT == source);
    case Target::DATE:
        return (Source::TEXT == source) || (Source::DATE == source) || (Source::TIMESTAMP == source);
    case Target::TIME:
        return (Source::TEXT == source) || (Source::TIME == source) || (Source::TIMESTAMP == source);
    case Target::TIMESTAMP:
        // A time alone can fill a timestamp, since the current date is added, but it cannot become
        // a date.
        return (Source::TEXT == source) || (Source::DATE == source) || (Source::TIME == source) ||
               (Source::TIMESTAMP == source);
    case Target::GUID:
        return (Source::TEXT == source) || (Source::GUID == source);
    case Target::INTERVAL:
        // Approximate numbers are left out, so a double fails by its type. Exact numbers are let
        // through for intervals of several fields too, and CheckCell handles those separately.
        return (Source::TEXT == source) || (Source::EXACT == source);
    }
    return false;
}

// An exact number parsed from its text.
struct Exact
{
    // The other members mean something only when this is true: text such as 2024-01-02 still
    // leaves 2024 in m_whole.
    bool m_isNumber = false;
    bool m_isNegative = false;
    std::string m_whole;    // integer digits without leading zeros ("" for 0)
    std::string m_fraction; // fraction digits without trailing zeros
    // Kept apart from m_fraction because an interval of seconds counts the digits cut even when
    // they are zeros.
    size_t m_fractionDigits = 0; // fraction digits as written, trailing zeros included

    bool HasFraction() const { return !m_fraction.empty(); }

    // The truncated magnitude, when it fits 127 bits.
    bool Magnitude(unsigned __int128& value) const
    {
        // A number of 38 digits is below 10^38 and so below 2^127, about 1.7 * 10^38. The loop
        // therefore cannot overflow, and the result can still be negated as a signed __int128. On
        // false the value is not touched, so callers set it to 0 first.
        if (m_whole.size() > 38)
        {
            return false;
        }
        value = 0;
        for (const char digit : m_whole)
        {
            value = value * 10 + static_cast<unsigned>(digit - '0');
        }
        return true;
    }
};

// Accepts an optional sign, digits and an optional point with digits, and nothing after them. For
// -12345.678 it gives the sign, whole 12345, fraction 678 and three fraction digits. Exponents are
// not understood, so 1.5E3 is no number here; CheckNumber prints approximate values in plain
// digits first.
Exact ParseExact(const std::string& text)
{
    Exact exact;
    size_t at = 0;
    if ((at < text.size()) && (('-' == text[at]) || ('+' == text[at])))
    {
        exact.m_isNegative = ('-' == text[at]);
        ++at;
    }
    const size_t start = at;
    while ((at < text.size()) && isdigit(static_cast<unsigned char>(text[at])))
    {
        ++at;
    }
    exact.m_whole = text.substr(start, at - start);
    bool hasDigits = !exact.m_whole.empty();
    if ((at < text.size()) && ('.' == text[at]))
    {
        // Steps over the point before marking the start of the fraction. Either side of the point
        // may be empty, but not both: "5." and ".5" are numbers and "." is not.
        const size_t fractionStart = ++at;
        while ((at < text.size()) && isdigit(static_cast<unsigned char>(text[at])))
        {
            ++at;
        }
        exact.m_fraction = text.substr(fractionStart, at - fractionStart);
        exact.m_fractionDigits = exact.m_fraction.size();
        hasDigits = hasDigits || !exact.m_fraction.empty();
    }
    // Any character left over, a blank included, makes the text no number.
    exact.m_isNumber = hasDigits && (at == text.size());
    // 007 becomes 7. For a text of zeros only, the search gives npos and the erase removes
    // everything, so zero has an empty whole part.
    exact.m_whole.erase(0, exact.m_whole.find_first_not_of('0'));
    if (std::string::npos == exact.m_whole.find_first_not_of('0'))
    {
        exact.m_whole.clear();
    }
    const size_t lastDigit = exact.m_fraction.find_last_not_of('0');
    // 500 becomes 5, and a fraction of zeros becomes empty, so that HasFraction means a nonzero
    // fraction.
    exact.m_fraction.resize((std::string::npos == lastDigit) ? 0 : lastDigit + 1);
    if (exact.m_whole.empty() && exact.m_fraction.empty())
    {
        // Zero has no sign, so -0 is not taken for a negative number by the range checks.
        exact.m_isNegative = false;
    }
    return exact;
}

// Used to count the units a wide buffer needs. The input must be well-formed UTF-8: the length is
// taken from the lead byte and the following bytes are read without a check.
std::u16string Utf16(const std::string& utf8)
{
    std::u16string units;
    for (size_t at = 0; at < utf8.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(utf8[at]);
        const int length = (lead < 0x80) ? 1 : (lead < 0xE0) ? 2 : (lead < 0xF0) ? 3 : 4;
        // The shift keeps the payload bits of the lead byte. For C3 A9 the length is 2 and the
        // mask 0x1F, so the code starts as 3 and becomes 0xE9 with the six bits of the second
        // byte.
        uint32_t code = (1 == length) ? lead : (lead & (0x7F >> length));
        for (int i = 1; i < length; ++i)
        {
            code = (code << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
        }
        at += length;
        if (code >= 0x10000)
        {
            // A code above 0xFFFF takes two units. U+1F600 less 0x10000 is 0xF600, whose upper
            // bits give D83D and whose lower ten bits give DE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
        else
        {
            units.push_back(static_cast<char16_t>(code));
        }
    }
    return units;
}

// The text of a CQL text literal: quotes removed.
std::string Unquote(const char* literal)
{
    std::string text(literal);
    // A literal without a leading quote, such as that of a list or a tuple, comes back unchanged.
    // A doubled quote inside is not reduced, so the table's literals must not contain one.
    return ((text.size() >= 2) && ('\'' == text.front())) ? text.substr(1, text.size() - 2) : text;
}

// The numbers of a part count only when its flag is set: a failed scan may already have stored
// something, as 23:59:59 leaves 23 in m_year.
struct DateFields
{
    bool m_isValid = false;
    int m_year = 0, m_month = 0, m_day = 0, m_hour = 0, m_minute = 0, m_second = 0;
    uint32_t m_fraction = 0; // nanoseconds
    bool m_hasDate = false, m_hasTime = false;
};

// "yyyy-mm-dd", "hh:mm:ss[.f]" or both, as the ODBC literals give them.
DateFields ParseDateTime(const std::string& text)
{
    DateFields fields;
    const char* at = text.c_str();
    int consumed = 0;
    // The %n does not count in the result of sscanf, hence 3. The width check rejects short forms
    // such as 2024-1-2, which match the format but take only 8 characters.
    if ((3 == sscanf(at, "%4d-%2d-%2d%n", &fields.m_year, &fields.m_month, &fields.m_day, &consumed)) &&
        (10 == consumed))
    {
        fields.m_hasDate = true;
        at += consumed;
        if (' ' == *at)
        {
            ++at;
        }
    }
    // Scans from behind the date, or from the start when there was none. A date alone leaves an
    // empty rest, for which sscanf gives no match, and m_hasTime stays false.
    if ((3 == sscanf(at, "%2d:%2d:%2d%n", &fields.m_hour, &fields.m_minute, &fields.m_second, &consumed)) &&
        (8 == consumed))
    {
        fields.m_hasTime = true;
        at += consumed;
        if ('.' == *at)
        {
            ++at;
            // The first fraction digit is worth 100000000 nanoseconds, so .5 gives 500000000 and
            // .999000 gives 999000000. After nine digits the scale is 0 and further digits add
            // nothing.
            uint32_t scale = 100000000;
            while (isdigit(static_cast<unsigned char>(*at)))
            {
                fields.m_fraction += static_cast<uint32_t>(*at - '0') * scale;
                scale /= 10;
                ++at;
            }
        }
    }
    fields.m_isValid = (fields.m_hasDate || fields.m_hasTime) && ('\0' == *at);
    return fields;
}

// Returns false and leaves guid as it was unless the text is exactly 36 characters in the
// hyphenated form.
bool ParseGuid(const std::string& text, SQLGUID& guid)
{
    // The %x conversions store an unsigned int each, so the parts are read into full integers and
    // narrowed afterwards.
    unsigned int parts[11];
    int consumed = 0;
    // Both lengths are needed: hexadecimal conversions accept fewer digits than their width, and
    // only a scan that used all 36 characters had every group complete.
    if ((36 != text.size()) ||
        (11 != sscanf(text.c_str(), "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x%n", &parts[0], &parts[1],
                      &parts[2], &parts[3], &parts[4], &parts[5], &parts[6], &parts[7], &parts[8], &parts[9],
                      &parts[10], &consumed)) ||
        (36 != consumed))
    {
        return false;
    }
    guid.Data1 = parts[0];
    guid.Data2 = static_cast<unsigned short>(parts[1]);
    guid.Data3 = static_cast<unsigned short>(parts[2]);
    for (int i = 0; i < 8; ++i)
    {
        // The last eight bytes stay in the order of the text, while Data1 to Data3 are integers in
        // the byte order of the machine.
        guid.Data4[i] = static_cast<unsigned char>(parts[3 + i]);
    }
    return true;
}

// The outcome one read must have.
struct Outcome
{
    SQLRETURN m_result = SQL_SUCCESS;
    std::string m_state; // first record's SQLSTATE; "" for none
};

// An empty warning means plain SQL_SUCCESS without a diagnostic record. Any other state turns the
// expected result into SQL_SUCCESS_WITH_INFO, so callers can pass a state chosen by a condition.
Outcome Success(const char* warning = "")
{
    Outcome outcome;
    outcome.m_result = ('\0' == *warning) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
    outcome.m_state = warning;
    return outcome;
}

Outcome Failure(const char* state)
{
    Outcome outcome;
    outcome.m_result = SQL_ERROR;
    outcome.m_state = state;
    return outcome;
}

// Buffer variants of text and binary targets.
enum class Variant
{
    WHOLE,      // room for everything
    ONE_SHORT,  // one character (or byte) short
    WHOLE_PART, // room for the whole digits or fields only
    PART_SHORT, // one short of that
    EMPTY       // one character: the terminator only
};
// CheckTargets runs the variants listed here. A new enumerator has to be added to this array, to
// the names in Describe and to Capacity.
const Variant VARIANTS[] = {Variant::WHOLE, Variant::ONE_SHORT, Variant::WHOLE_PART, Variant::PART_SHORT,
                            Variant::EMPTY};

// What one cell read into one C type and buffer must give.
class CellCheck
{
public:
    // The row counts from 0. The object keeps references into COLUMNS and C_TYPES, so the column
    // and the C type passed in must outlive it.
    CellCheck(const Column& column, int row, const CType& c, Variant variant)
        : m_column(column), m_cell(column.m_rows[row]), m_c(c), m_variant(variant)
    {}

    // False when this variant does not apply to the cell.
    bool Applies() const
    {
        // The whole buffer applies to every cell, so NULLs, driver-formatted texts and refused
        // pairs of types are all read at least this way.
        if (Variant::WHOLE == m_variant)
        {
            return true;
        }
        // Without a known text there is no length to shorten. This also protects WholePart, which
        // builds a string from m_text and must not get a null pointer.
        if ((nullptr == m_cell.m_literal) || (nullptr == m_cell.m_text))
        {
            return false;
        }
        const bool isText = (Target::CHAR == m_c.m_target) || (Target::WCHAR == m_c.m_target);
        if (Target::BINARY == m_c.m_target)
        {
            // For an empty value, one byte short would be a length of -1, so that variant is
            // dropped.
            return ((Source::TEXT == m_column.m_source) || (Source::BINARY == m_column.m_source)) &&
                   (Capacity(m_cell.m_text) >= 0);
        }
        // A text buffer must have room for the terminator at least. The one-character text A has a
        // whole part of 0, which leaves PART_SHORT without room and drops it.
        if (isText && (Capacity(m_cell.m_text) < 1))
        {
            return false;
        }
        // Targets of fixed size are not read with short buffers.
        if (!isText)
        {
            return false;
        }
        switch (m_column.m_source)
        {
        case Source::EXACT:
        case Source::APPROXIMATE:
            // Numbers leave out the terminator-only buffer. For numbers of one digit, such as 7,
            // PART_SHORT already gives a buffer of that size.
            return (Variant::EMPTY != m_variant);
        case Source::TIME:
        case Source::TIMESTAMP:
        case Source::TEXT:
        case Source::BINARY:
        case Source::BIT:
        case Source::DATE:
        case Source::GUID:
            return true;
        }
        return false;
    }

    // Characters (or bytes, for SQL_C_BINARY) the buffer holds, terminator
    // included for text targets.
    SQLLEN Capacity(const std::string& wholeText) const
    {
        // Counted in units of the target: bytes for SQL_C_CHAR and SQL_C_BINARY, UTF-16 units for
        // SQL_C_WCHAR. CheckCell turns the capacity into bytes.
        const SQLLEN length = static_cast<SQLLEN>(Characters(wholeText));
        const bool isBinary = (Target::BINARY == m_c.m_target);
        switch (m_variant)
        {
        case Variant::WHOLE:
            // 512 units are 1024 bytes for wide text, exactly the buffer in CheckCell. Raising one
            // needs the other raised too.
            return 512;
        case Variant::ONE_SHORT:
            // For text, a capacity equal to the length is already one short because of the
            // terminator: 3 for 127 leaves room for 12 only.
            return isBinary ? length - 1 : length;
        case Variant::WHOLE_PART:
            // -12345.678 has a whole part of 6 characters with its sign, so the capacity is 7 here
            // and 6 for PART_SHORT. Binary targets have no whole part and use the fixed sizes 0
            // and 1.
            return isBinary ? 0 : WholePart() + 1;
        case Variant::PART_SHORT:
            return isBinary ? 1 : WholePart();
        case Variant::EMPTY:
            return isBinary ? 0 : 1;
        }
        return 0;
    }

    // Characters of the whole digits or fields of the cell's text.
    SQLLEN WholePart() const
    {
        // The cell must have a text; Applies makes sure of that for every variant that comes here.
        const std::string text(m_cell.m_text);
        switch (m_column.m_source)
        {
        case Source::EXACT:
        case Source::APPROXIMATE:
        {
            const size_t point = text.find('.');
            // The sign counts as part of the whole digits, and a number without a point is whole
            // throughout.
            return static_cast<SQLLEN>((std::string::npos == point) ? text.size() : point);
        }
        case Source::TIME:
            return 8;
        case Source::TIMESTAMP:
            return 19;
        default:
            // These values have no whole part, so half the text serves as a cut in the middle. For
            // 00FF10 it is 3, and one of the two buffers made from it splits the digits of a byte.
            return static_cast<SQLLEN>(Characters(text)) / 2;
        }
    }

    size_t Characters(const std::string& text) const
    {
        if (Source::BINARY == m_column.m_source)
        {
            // The table keeps a blob as hexadecimal digits, two for a byte: 00FF10 is 3 bytes for
            // a binary target and 6 characters for a text target.
            return (Target::BINARY == m_c.m_target) ? text.size() / 2 : text.size();
        }
        // The two text targets differ outside ASCII: an accented letter may take two bytes in
        // UTF-8 but one UTF-16 unit, and an emoji takes four bytes and two units.
        return (Target::WCHAR == m_c.m_target) ? Utf16(text).size() : text.size();
    }

    const Column& m_column;
    const Cell& m_cell;
    const CType& m_c;
    const Variant m_variant;
};

// SetUp writes the table from COLUMNS and prepares the SELECT. Each test passes target families to
// CheckTargets, which fetches a row for every C type, buffer variant and key and hands the
// applicable cells to CheckCell. That method reads the cell once and compares it with the result
// worked out from the same COLUMNS entry.
class ConversionMatrixEndToEndTest : public DriverEndToEndTest
{
protected:
    void SetUp() override
    {
        DriverEndToEndTest::SetUp();
        m_table = TestTableName();
        ASSERT_NO_FATAL_FAILURE(ConnectWithKeyspace(KEYSPACE));
        // The type has to exist before the table, whose c_udt column is a frozen<point>. IF NOT
        // EXISTS accepts a type that is already there.
        ASSERT_NO_FATAL_FAILURE(Run("CREATE TYPE IF NOT EXISTS " + Table("point") + " (x int, y text)"));
        std::string definition = "(k int PRIMARY KEY";
        std::string names = "k";
        // Definition and name list grow in the same loop, which keeps the order of the INSERT
        // names equal to that of the values added below.
        for (const Column& column : COLUMNS)
        {
            definition += std::string(", ") + column.m_name + " " + column.m_cqlType;
            names += std::string(", ") + column.m_name;
        }
        ASSERT_NO_FATAL_FAILURE(CreateTable(m_table, definition + ")"));
        for (int row = 0; row < ROW_COUNT; ++row)
        {
            std::string values = std::to_string(row + 1);
            for (const Column& column : COLUMNS)
            {
                const char* literal = column.m_rows[row].m_literal;
                // A missing literal is written as an explicit null, so all rows can use the same
                // list of names.
                values += std::string(", ") + ((nullptr == literal) ? "null" : literal);
            }
            ASSERT_NO_FATAL_FAILURE(
                Run("INSERT INTO " + Table(m_table) + " (" + names + ") VALUES (" + values + ")"));
        }
        // The key column is left out, so result column 1 is the first entry of COLUMNS. The text
        // ends after the equals sign and CheckTargets appends the key.
        m_select = "SELECT";
        for (size_t i = 0; i < COLUMN_COUNT; ++i)
        {
            m_select += std::string((0 == i) ? " " : ", ") + COLUMNS[i].m_name;
        }
        m_select += " FROM " + Table(m_table) + " WHERE k = ";
    }

    // Reads every row into the C types of one family with every buffer
    // variant, one column after another on each fetched row.
    void CheckTargets(const std::vector<Target>& targets)
    {
        for (const CType& c : C_TYPES)
        {
            bool isChosen = false;
            for (const Target target : targets)
            {
                isChosen = isChosen || (target == c.m_target);
            }
            if (!isChosen)
            {
                continue;
            }
            for (const Variant variant : VARIANTS)
            {
                for (int row = 0; row < ROW_COUNT; ++row)
                {
                    // The row is selected again for each C type and variant because a second
                    // SQLGetData on a column continues the first or finds no data left. Each
                    // column is thus read once per fetched row.
                    const std::string text = m_select + std::to_string(row + 1);
                    ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(text))) << StatementDiagnostics();
                    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
                    // Columns are read in ascending order, which ODBC drivers may require of
                    // SQLGetData.
                    for (size_t i = 0; i < COLUMN_COUNT; ++i)
                    {
                        const CellCheck check(COLUMNS[i], row, c, variant);
                        if (check.Applies())
                        {
                            CheckCell(static_cast<SQLUSMALLINT>(i + 1), check);
                        }
                    }
                    // The cursor must be closed before the statement can execute the next SELECT.
                    SQLFreeStmt(m_statement, SQL_CLOSE);
                }
            }
        }
    }

private:
    static std::string Describe(const CellCheck& check, SQLLEN capacity)
    {
        // Indexed by the numeric value of the Variant, so the names must stay in the order of the
        // enumerators.
        static const char* const VARIANT_NAMES[] = {"whole", "one short", "whole part", "part short",
                                                    "empty"};
        const char* literal = check.m_cell.m_literal;
        return std::string(check.m_column.m_name) + " = " + ((nullptr == literal) ? "null" : literal) +
               " into " + check.m_c.m_name + " (" + VARIANT_NAMES[static_cast<int>(check.m_variant)] +
               ", capacity " + std::to_string(capacity) + ")";
    }

    // Both checks are non-fatal, so one wrong cell does not end the run over the matrix. The state
    // is compared on success as well, which catches an unexpected warning record.
    static void ExpectOutcome(const Outcome& expected, const CellRead& read, const std::string& where)
    {
        EXPECT_EQ(expected.m_result, read.m_result) << where << " state " << read.m_state;
        EXPECT_EQ(expected.m_state, read.m_state) << where;
    }

    // The order of the checks matters: first the rule for the pair of types, then intervals of
    // several fields, then NULL, and only then the value. The checking methods further down can
    // therefore rely on an allowed pair and a cell that is not NULL.
    void CheckCell(SQLUSMALLINT column, const CellCheck& check)
    {
        const Source source = check.m_column.m_source;
        const CType& c = check.m_c;
        unsigned char buffer[1024];
        // A fill that is neither zero nor a terminator lets the comparisons notice bytes the
        // driver did not write.
        std::memset(buffer, 0xA5, sizeof(buffer));
        // Cells without a text are read with the WHOLE variant only, whose capacity does not
        // depend on the text, so an empty string will do.
        const std::string knownText = (nullptr == check.m_cell.m_text) ? std::string() : check.m_cell.m_text;
        SQLLEN capacity = check.Capacity(knownText);
        // SQLWCHAR is a 16-bit unit in unixODBC. Buffer lengths and indicators are in bytes, while
        // capacities are in characters.
        const SQLLEN unit = (Target::WCHAR == c.m_target) ? 2 : 1;
        const bool isBuffer =
            (Target::CHAR == c.m_target) || (Target::WCHAR == c.m_target) || (Target::BINARY == c.m_target);
        // Targets of fixed size get the full buffer length, since ODBC takes their size from the C
        // type.
        const SQLLEN length = isBuffer ? capacity * unit : static_cast<SQLLEN>(sizeof(buffer));
        const CellRead read = GetCell(column, c.m_type, buffer, length);
        const std::string where = Describe(check, capacity);

        // Stands before the test for NULL, so a NULL in a column of the wrong type must be refused
        // with 07006 too.
        if (!IsAllowed(source, c))
        {
            ExpectOutcome(Failure("07006"), read, where);
            return;
        }
        if ((Source::EXACT == source) && (Target::INTERVAL == c.m_target) && (2 == c.m_bits))
        {
            // A number names no value of several fields: refused, as
            // unsupported or as a field overflow, whatever the value.
            const bool isNull = (SQL_SUCCESS == read.m_result) && (SQL_NULL_DATA == read.m_indicator);
            const bool isRefused =
                (SQL_ERROR == read.m_result) && (("07006" == read.m_state) || ("22015" == read.m_state));
            // For a NULL cell either a refusal or SQL_NULL_DATA is accepted; for a number only the
            // refusal.
            EXPECT_TRUE(isRefused || ((nullptr == check.m_cell.m_literal) && isNull))
                << where << " result " << read.m_result << " state " << read.m_state;
            return;
        }
        if (nullptr == check.m_cell.m_literal)
        {
            ExpectOutcome(Success(), read, where);
            // A NULL is reported through the indicator alone; the buffer is not looked at.
            EXPECT_EQ(SQL_NULL_DATA, read.m_indicator) << where;
            return;
        }
        switch (c.m_target)
        {
        case Target::CHAR:
        case Target::WCHAR:
            CheckText(check, read, buffer, capacity, where);
            return;
        case Target::BINARY:
            CheckBinary(check, read, buffer, capacity, where);
            return;
        case Target::GUID:
            CheckGuid(check, read, buffer, where);
            return;
        case Target::DATE:
        case Target::TIME:
        case Target::TIMESTAMP:
            CheckDateTime(check, read, buffer, where);
            return;
        case Target::INTERVAL:
            CheckInterval(check, read, buffer, where);
            return;
        default:
            // Takes the bit, integer, float, double and numeric targets, which share the parsing
            // of the source value.
            CheckNumber(check, read, buffer, where);
            return;
        }
    }

    // The text the buffer holds, as UTF-8 (wide text narrowed back).
    static std::string BufferText(const CType& c, const unsigned char* buffer, SQLLEN capacity)
    {
        std::string text;
        if (Target::WCHAR == c.m_target)
        {
            const SQLWCHAR* units = reinterpret_cast<const SQLWCHAR*>(buffer);
            // Stops at the capacity as well, so a missing terminator cannot lead past the part of
            // the buffer that was offered.
            for (SQLLEN i = 0; (i < capacity) && (0 != units[i]); ++i)
            {
                uint32_t code = units[i];
                if ((code >= 0xD800) && (code < 0xDC00) && (i + 1 < capacity))
                {
                    // Joins a surrogate pair and steps over its second unit: D83D DE00 gives
                    // 0x10000 + 0xF400 + 0x200, which is 0x1F600.
                    code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
                }
                if (code < 0x80)
                {
                    text += static_cast<char>(code);
                }
                else if (code < 0x800)
                {
                    // The code is split into groups of six bits behind a lead byte that tells the
                    // length: 0xE9 becomes C3 A9. The branches below do the same with three and
                    // four bytes.
                    text += static_cast<char>(0xC0 | (code >> 6));
                    text += static_cast<char>(0x80 | (code & 0x3F));
                }
                else if (code < 0x10000)
                {
                    text += static_cast<char>(0xE0 | (code >> 12));
                    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    text += static_cast<char>(0x80 | (code & 0x3F));
                }
                else
                {
                    text += static_cast<char>(0xF0 | (code >> 18));
                    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    text += static_cast<char>(0x80 | (code & 0x3F));
                }
            }
            return text;
        }
        const char* chars = reinterpret_cast<const char*>(buffer);
        // strnlen bounds the search for the terminator in the same way for narrow text.
        return std::string(chars, strnlen(chars, static_cast<size_t>(capacity)));
    }

    // There are three cases: text whose form the driver chooses, text that fits whole, and text
    // that is cut. What a cut may do depends on the source type, so that part is a switch over it.
    void CheckText(const CellCheck& check, const CellRead& read, const unsigned char* buffer, SQLLEN capacity,
                   const std::string& where)
    {
        const Source source = check.m_column.m_source;
        const std::string got = BufferText(check.m_c, buffer, capacity);
        const SQLLEN unit = (Target::WCHAR == check.m_c.m_target) ? 2 : 1;
        if (nullptr == check.m_cell.m_text)
        {
            // Driver-formatted text: whole reads only.
            ExpectOutcome(Success(), read, where);
            // The indicator is compared with the length of the text actually received, because the
            // table does not know the length.
            EXPECT_EQ(static_cast<SQLLEN>(check.Characters(got)) * unit, read.m_indicator) << where;
            if (Source::APPROXIMATE == source)
            {
                const std::string literal(check.m_cell.m_literal);
                if (check.m_column.m_isFloat)
                {
                    // The digits may differ from the literal as long as they read back as the same
                    // float.
                    EXPECT_EQ(strtof(literal.c_str(), nullptr), strtof(got.c_str(), nullptr))
                        << where << " " << got;
                }
                else
                {
                    EXPECT_EQ(strtod(literal.c_str(), nullptr), strtod(got.c_str(), nullptr))
                        << where << " " << got;
                }
            }
            else if ((Source::TEXT == source) && ('\'' == check.m_cell.m_literal[0]))
            {
                // Quoted literals without a listed text, such as the one with accents and an
                // emoji, must come back unchanged, through UTF-16 for the wide target.
                EXPECT_EQ(Unquote(check.m_cell.m_literal), got) << where;
            }
            else
            {
                // The literals left here are those of collections, tuples and the user type, whose
                // layout is not fixed by the test.
                EXPECT_FALSE(got.empty()) << where;
            }
            return;
        }
        std::string text(check.m_cell.m_text);
        const SQLLEN characters = static_cast<SQLLEN>(check.Characters(text));
        // Strictly greater, since the terminator needs a place: a text of 3 characters needs a
        // capacity of 4. Short variants can end here too, such as WHOLE_PART for the number 7 with
        // capacity 2.
        if (capacity > characters)
        {
            ExpectOutcome(Success(), read, where);
            if ((Source::BINARY == source) || (Source::GUID == source))
            {
                // Hexadecimal digits in either case.
                EXPECT_EQ(0, strcasecmp(text.c_str(), got.c_str())) << where << " " << got;
            }
            else
            {
                EXPECT_EQ(text, got) << where;
            }
            EXPECT_EQ(characters * unit, read.m_indicator) << where;
            return;
        }
        switch (source)
        {
        case Source::EXACT:
        case Source::APPROXIMATE:
        case Source::TIME:
        case Source::TIMESTAMP:
        {
            // Source puts these two in one family with the integers, so the CQL type name is
            // needed to tell them apart.
            if ((Source::EXACT == source) && ((0 == std::strcmp("decimal", check.m_column.m_cqlType)) ||
                                              (0 == std::strcmp("varint", check.m_column.m_cqlType))))
            {
                // A decimal's or varint's text continues in pieces, as text
                // does: this one fills the buffer less its terminator.
                ExpectOutcome(Success("01004"), read, where);
                // -12345.678 with capacity 6 gives -1234 and a warning, where an integer that
                // lacks room for its digits is refused.
                EXPECT_EQ(text.substr(0, static_cast<size_t>(std::max<SQLLEN>(capacity - 1, 0))), got)
                    << where;
                EXPECT_EQ(characters * unit, read.m_indicator) << where;
                return;
            }
            // Only the sign and whole digits (or whole fields) must fit; the
            // fraction is cut, never the point left bare.
            if (capacity <= check.WholePart())
            {
                ExpectOutcome(Failure("22003"), read, where);
                return;
            }
            // Cut fraction digits that are all zeros lose nothing: no warning.
            const std::string cut = text.substr(static_cast<size_t>(capacity - 1));
            // The timestamp text ending in .999000 loses only a zero when one short, which is
            // plain success; cut after the seconds it loses 999 and must warn. Approximate numbers
            // warn for any cut.
            const bool losesDigits = std::string::npos != cut.find_first_of("123456789");
            const bool isDateTime = (Source::TIME == source) || (Source::TIMESTAMP == source);
            ExpectOutcome((losesDigits || !isDateTime) ? Success("01004") : Success(), read, where);
            std::string expected = text.substr(0, static_cast<size_t>(capacity - 1));
            if (!expected.empty() && ('.' == expected.back()))
            {
                // 1.5 with capacity 3 would leave "1." and must give 1.
                expected.pop_back();
            }
            EXPECT_EQ(expected, got) << where;
            // The indicator tells the full length in bytes even when the text was cut, so an
            // application can see how much room it needs.
            EXPECT_EQ(characters * unit, read.m_indicator) << where;
            return;
        }
        case Source::BIT:
        case Source::DATE:
        case Source::GUID:
            // Fixed-form values are whole or refused.
            ExpectOutcome(Failure("22003"), read, where);
            return;
        case Source::BINARY:
        {
            // The digits that fit with the terminator, a byte's pair split
            // where it must; none in a buffer with room for the terminator only.
            ExpectOutcome(Success("01004"), read, where);
            // For 00FF10 with capacity 4 three digits are expected, 00F, which ends inside the
            // second byte.
            const size_t digits = static_cast<size_t>((capacity > 0) ? capacity - 1 : 0);
            EXPECT_EQ(0, strcasecmp(text.substr(0, digits).c_str(), got.c_str())) << where << " " << got;
            EXPECT_EQ(characters * unit, read.m_indicator) << where;
            return;
        }
        case Source::TEXT:
        {
            ExpectOutcome(Success("01004"), read, where);
            // Any prefix that leaves room for the terminator is accepted; the exact place of the
            // cut is not prescribed for text.
            EXPECT_EQ(0u, text.compare(0, got.size(), got)) << where << " " << got;
            EXPECT_LE(static_cast<SQLLEN>(check.Characters(got)), capacity - 1) << where;
            EXPECT_EQ(characters * unit, read.m_indicator) << where;
            return;
        }
        }
    }

    // The expected bytes come from the hexadecimal text of a blob, from a known text or from a
    // quoted literal, and are then compared in one place. Binary data has no terminator, so a
    // capacity equal to the size is enough.
    void CheckBinary(const CellCheck& check, const CellRead& read, const unsigned char* buffer,
                     SQLLEN capacity, const std::string& where)
    {
        const Source source = check.m_column.m_source;
        if ((Source::TEXT != source) && (Source::BINARY != source))
        {
            // The SQL type's own representation: only its presence is
            // checked.
            ExpectOutcome(Success(), read, where);
            // Only whole reads get here, since Applies gives short binary buffers to text and blob
            // columns alone.
            EXPECT_GT(read.m_indicator, 0) << where;
            return;
        }
        std::string bytes;
        if (Source::BINARY == source)
        {
            const std::string hex(check.m_cell.m_text);
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
            {
                // Each pair of digits becomes one byte, so 00FF10 gives 00 FF 10. The string may
                // hold zero bytes, hence size() and memcmp below instead of functions that stop at
                // a terminator.
                bytes += static_cast<char>(strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
            }
        }
        else if (nullptr != check.m_cell.m_text)
        {
            bytes = check.m_cell.m_text;
        }
        else if ('\'' == check.m_cell.m_literal[0])
        {
            bytes = Unquote(check.m_cell.m_literal);
        }
        else
        {
            // Composite values have a layout of the driver's own, so only the success of the read
            // is checked.
            ExpectOutcome(Success(), read, where);
            return;
        }
        const SQLLEN size = static_cast<SQLLEN>(bytes.size());
        const SQLLEN copied = std::min(size, capacity);
        ExpectOutcome((size > capacity) ? Success("01004") : Success(), read, where);
        // The full size is reported even when less was copied: 0x00ff10 in two bytes gives the
        // warning 01004, the indicator 3 and the bytes 00 FF. With capacity 0 no bytes are
        // compared.
        EXPECT_EQ(size, read.m_indicator) << where;
        EXPECT_EQ(0, std::memcmp(bytes.data(), buffer, static_cast<size_t>(copied))) << where;
    }

    // GUID columns must give the parsed value. No text cell in COLUMNS holds a GUID, so text
    // columns all take the 22018 branch.
    void CheckGuid(const CellCheck& check, const CellRead& read, const unsigned char* buffer,
                   const std::string& where)
    {
        SQLGUID expected;
        const std::string text = (Source::GUID == check.m_column.m_source) ? std::string(check.m_cell.m_text)
                                                                           : Unquote(check.m_cell.m_literal);
        if (!ParseGuid(text, expected))
        {
            ExpectOutcome(Failure("22018"), read, where);
            return;
        }
        ExpectOutcome(Success(), read, where);
        // The structure is 16 bytes without padding, so comparing it as memory compares just its
        // fields.
        EXPECT_EQ(0, std::memcmp(&expected, buffer, sizeof(expected))) << where;
    }

    void CheckDateTime(const CellCheck& check, const CellRead& read, const unsigned char* buffer,
                       const std::string& where)
    {
        const Source source = check.m_column.m_source;
        const std::string text =
            (Source::TEXT == source) ? Unquote(check.m_cell.m_literal) : std::string(check.m_cell.m_text);
        const DateFields fields = ParseDateTime(text);
        const Target target = check.m_c.m_target;
        // A text with only a date is valid but has no time, so 2024-01-02 into a time target fails
        // with 22018. A timestamp target accepts either part alone.
        const bool fits = fields.m_isValid && ((Target::DATE == target)   ? fields.m_hasDate
                                               : (Target::TIME == target) ? fields.m_hasTime
                                                                          : true);
        if (!fits)
        {
            ExpectOutcome(Failure("22018"), read, where);
            return;
        }
        if (Target::DATE == target)
        {
            // Only a time that is not midnight is lost: 1900-01-01 00:00:00 becomes a date without
            // a warning, while 23:59:59.999 gives 01S07.
            const bool losesTime = fields.m_hasTime && ((0 != fields.m_hour) || (0 != fields.m_minute) ||
                                                        (0 != fields.m_second) || (0 != fields.m_fraction));
            ExpectOutcome(losesTime ? Success("01S07") : Success(), read, where);
            const SQL_DATE_STRUCT* date = reinterpret_cast<const SQL_DATE_STRUCT*>(buffer);
            EXPECT_EQ(fields.m_year, date->year) << where;
            EXPECT_EQ(fields.m_month, date->month) << where;
            EXPECT_EQ(fields.m_day, date->day) << where;
            return;
        }
        if (Target::TIME == target)
        {
            // An SQL TIME has no fraction: only a timestamp's fraction is a
            // loss.
            const bool losesFraction = (Source::TIMESTAMP == source) && (0 != fields.m_fraction);
            ExpectOutcome(losesFraction ? Success("01S07") : Success(), read, where);
            const SQL_TIME_STRUCT* time = reinterpret_cast<const SQL_TIME_STRUCT*>(buffer);
            EXPECT_EQ(fields.m_hour, time->hour) << where;
            EXPECT_EQ(fields.m_minute, time->minute) << where;
            EXPECT_EQ(fields.m_second, time->second) << where;
            return;
        }
        ExpectOutcome(Success(), read, where);
        const SQL_TIMESTAMP_STRUCT* timestamp = reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(buffer);
        if (fields.m_hasDate)
        {
            EXPECT_EQ(fields.m_year, timestamp->year) << where;
            EXPECT_EQ(fields.m_month, timestamp->month) << where;
            EXPECT_EQ(fields.m_day, timestamp->day) << where;
        }
        else
        {
            // A time takes the current date.
            const time_t now = time(nullptr);
            struct tm today;
            localtime_r(&now, &today);
            // Of the date the driver fills in, only the year is compared, in local time; month and
            // day are not checked.
            EXPECT_EQ(today.tm_year + 1900, timestamp->year) << where;
        }
        // For a source without a time these fields are still 0 from DateFields, so a date must
        // give midnight.
        EXPECT_EQ(fields.m_hour, timestamp->hour) << where;
        EXPECT_EQ(fields.m_minute, timestamp->minute) << where;
        EXPECT_EQ(fields.m_second, timestamp->second) << where;
        // The .999999999 of a TIME column must arrive as 0, while the .999 of a timestamp arrives
        // as 999000000 nanoseconds.
        EXPECT_EQ((Source::TIME == source) ? 0u : fields.m_fraction, timestamp->fraction) << where;
    }

    // Gets text for every interval type but exact numbers for single-field types only, because
    // CheckCell has already dealt with numbers into several fields.
    void CheckInterval(const CellCheck& check, const CellRead& read, const unsigned char* buffer,
                       const std::string& where)
    {
        const CType& c = check.m_c;
        const Source source = check.m_column.m_source;
        const std::string text =
            (Source::TEXT == source) ? Unquote(check.m_cell.m_literal) : std::string(check.m_cell.m_text);
        const Exact exact = ParseExact(text);
        if (!exact.m_isNumber)
        {
            ExpectOutcome(Failure("22018"), read, where);
            return;
        }
        if (2 == c.m_bits)
        {
            // Text of one field is the leading field's value.
            ExpectOutcome(Success(), read, where);
            // Only the type tag is compared here; the values of the fields are left unchecked.
            EXPECT_EQ(c.m_kind, reinterpret_cast<const SQL_INTERVAL_STRUCT*>(buffer)->interval_type) << where;
            return;
        }
        unsigned __int128 magnitude = 0;
        // The default leading precision of an application's interval is 2.
        if (!exact.Magnitude(magnitude) || (magnitude > 99))
        {
            ExpectOutcome(Failure("22015"), read, where);
            return;
        }
        const bool isSecond = (SQL_IS_SECOND == c.m_kind);
        // The default seconds precision of an application's interval is 6;
        // the seconds count the digits cut, zeros too.
        const bool dropsDigits = isSecond ? (exact.m_fractionDigits > 6) : exact.HasFraction();
        ExpectOutcome(dropsDigits ? Success("01S07") : Success(), read, where);
        SQL_INTERVAL_STRUCT expected;
        // The comparison at the end covers the whole structure as memory, with unused union
        // members and padding, so the expected value must start from zeros.
        std::memset(&expected, 0, sizeof(expected));
        expected.interval_type = c.m_kind;
        expected.interval_sign = exact.m_isNegative ? SQL_TRUE : SQL_FALSE;
        const SQLUINTEGER value = static_cast<SQLUINTEGER>(magnitude);
        switch (c.m_kind)
        {
        case SQL_IS_YEAR:
            expected.intval.year_month.year = value;
            break;
        case SQL_IS_MONTH:
            expected.intval.year_month.month = value;
            break;
        case SQL_IS_DAY:
            expected.intval.day_second.day = value;
            break;
        case SQL_IS_HOUR:
            expected.intval.day_second.hour = value;
            break;
        case SQL_IS_MINUTE:
            expected.intval.day_second.minute = value;
            break;
        default:
        {
            expected.intval.day_second.second = value;
            // The fraction is counted in millionths: the 5 of 1.5 is padded to 500000. An empty
            // fraction becomes six zeros, which also keeps std::stoul from getting an empty
            // string.
            std::string digits = exact.m_fraction.substr(0, 6);
            digits.resize(6, '0');
            expected.intval.day_second.fraction = static_cast<SQLUINTEGER>(std::stoul(digits));
            break;
        }
        }
        // Every field of the structure is written, the other kind's included.
        EXPECT_EQ(0, std::memcmp(&expected, buffer, sizeof(expected))) << where;
    }

    // The value is kept in two forms: as a double for the double target and as exact digits for
    // bits, integers and numerics, whose limits a double cannot represent reliably. The float
    // target parses the text itself.
    void CheckNumber(const CellCheck& check, const CellRead& read, const unsigned char* buffer,
                     const std::string& where)
    {
        const Source source = check.m_column.m_source;
        const CType& c = check.m_c;
        // Approximate columns use the literal because their text may be null. Its exponent is
        // understood by strtof and strtod but not by ParseExact.
        std::string text = (Source::TEXT == source)          ? Unquote(check.m_cell.m_literal)
                           : (Source::APPROXIMATE == source) ? std::string(check.m_cell.m_literal)
                                                             : std::string(check.m_cell.m_text);
        // A REAL column holds the float nearest its literal.
        const double approximate = ((Source::APPROXIMATE == source) && check.m_column.m_isFloat)
                                       ? static_cast<double>(strtof(text.c_str(), nullptr))
                                       : strtod(text.c_str(), nullptr);
        Exact exact;
        if (Source::APPROXIMATE == source)
        {
            // The whole part of the value, through the double: the magnitudes
            // here are either exact in it or far out of every integer range.
            char whole[400];
            // The lowest double prints as 309 digits and a sign, which the 400 characters hold.
            snprintf(whole, sizeof(whole), "%.0f", std::trunc(approximate));
            exact = ParseExact(whole);
            if (approximate != std::trunc(approximate))
            {
                // Stands for any nonzero fraction: from here on only HasFraction is asked, never
                // the digits.
                exact.m_fraction = "1";
            }
            // Set again because the whole part of -0.25 prints as -0 and ParseExact takes the sign
            // from a zero. Without this a bit target would expect success instead of 22003.
            exact.m_isNegative = (approximate < 0);
        }
        else
        {
            exact = ParseExact(text);
        }
        if (!exact.m_isNumber)
        {
            ExpectOutcome(Failure("22018"), read, where);
            return;
        }
        // A lost fraction is a warning for bit, integer and numeric targets. The float and double
        // cases do not use it, since they keep the fraction.
        const char* truncation = exact.HasFraction() ? "01S07" : "";
        unsigned __int128 magnitude = 0;
        const bool isWide = exact.Magnitude(magnitude);
        switch (c.m_target)
        {
        case Target::BIT:
        {
            // Below 0 or from 2 on is out of range; between 0 and 2 is cut.
            if (exact.m_isNegative || !isWide || (magnitude > 1))
            {
                ExpectOutcome(Failure("22003"), read, where);
                return;
            }
            ExpectOutcome(Success(truncation), read, where);
            EXPECT_EQ(static_cast<unsigned>(magnitude), buffer[0]) << where;
            return;
        }
        case Target::INTEGER:
        {
            // The limit is the first magnitude too large for a positive value, 128 or 256 with 8
            // bits. A negative value may reach the limit itself, so -32768 fits 16 signed bits.
            // The arithmetic has 128 bits because 2^64 does not fit a 64-bit integer.
            const unsigned __int128 limit = c.m_isSigned ? (((unsigned __int128)1) << (c.m_bits - 1))
                                                         : (((unsigned __int128)1) << c.m_bits);
            // A negative fraction has the whole part 0, which every type holds.
            const bool fits =
                isWide && ((0 == magnitude) || (exact.m_isNegative ? (c.m_isSigned && (magnitude <= limit))
                                                                   : (magnitude < limit)));
            if (!fits)
            {
                ExpectOutcome(Failure("22003"), read, where);
                return;
            }
            ExpectOutcome(Success(truncation), read, where);
            const __int128 value = exact.m_isNegative ? -(__int128)magnitude : (__int128)magnitude;
            int64_t got = 0;
            // The width decides how many bytes are read, so that the fill behind a narrow value
            // stays out of it, and the signedness decides how they are extended.
            switch (c.m_bits)
            {
            case 8:
                got = c.m_isSigned ? *reinterpret_cast<const int8_t*>(buffer) : buffer[0];
                break;
            case 16:
                got = c.m_isSigned ? *reinterpret_cast<const int16_t*>(buffer)
                                   : *reinterpret_cast<const uint16_t*>(buffer);
                break;
            case 32:
                got = c.m_isSigned ? static_cast<int64_t>(*reinterpret_cast<const int32_t*>(buffer))
                                   : static_cast<int64_t>(*reinterpret_cast<const uint32_t*>(buffer));
                break;
            default:
                got = *reinterpret_cast<const int64_t*>(buffer);
                break;
            }
            // Both sides are compared as int64_t, so an unsigned 64-bit value above the signed
            // range would have the same bit pattern on both sides.
            EXPECT_TRUE(static_cast<int64_t>(value) == got) << where << " got " << got;
            return;
        }
        case Target::REAL:
        {
            // Rounds the text straight to float, without a first rounding to double. The lowest
            // double overflows to infinity here and must be refused with 22003.
            const float expected = strtof(text.c_str(), nullptr);
            if (std::isinf(expected))
            {
                ExpectOutcome(Failure("22003"), read, where);
                return;
            }
            // Rounding to the nearest float is no truncation: 2147483647 loses digits without a
            // warning.
            ExpectOutcome(Success(), read, where);
            float got;
            std::memcpy(&got, buffer, sizeof(got));
            EXPECT_EQ(expected, got) << where;
            return;
        }
        case Target::DOUBLE:
        {
            // Every number in COLUMNS is within the range of a double, so no case is refused here.
            ExpectOutcome(Success(), read, where);
            double got;
            std::memcpy(&got, buffer, sizeof(got));
            EXPECT_EQ(approximate, got) << where;
            return;
        }
        default:
        {
            // SQLGetData's C NUMERIC has scale 0.
            if (!isWide)
            {
                ExpectOutcome(Failure("22003"), read, where);
                return;
            }
            ExpectOutcome(Success(truncation), read, where);
            const SQL_NUMERIC_STRUCT* numeric = reinterpret_cast<const SQL_NUMERIC_STRUCT*>(buffer);
            EXPECT_EQ(0, numeric->scale) << where;
            // The sign of a zero is left open, as for -0.25 cut to 0. Otherwise 1 means positive
            // and 0 negative.
            if (0 != magnitude)
            {
                EXPECT_EQ(exact.m_isNegative ? 0 : 1, numeric->sign) << where;
            }
            for (int i = 0; i < SQL_MAX_NUMERIC_LEN; ++i)
            {
                // The magnitude is stored with its lowest byte first: 12345 is 0x3039, so val
                // starts with 39 30 and every byte after that must be zero.
                EXPECT_EQ(static_cast<unsigned>((magnitude >> (8 * i)) & 0xFF), numeric->val[i])
                    << where << " byte " << i;
            }
            return;
        }
        }
    }

    std::string m_table;
    // Complete except for the key, which CheckTargets adds for each row.
    std::string m_select;
};

TEST_F(ConversionMatrixEndToEndTest, IntoCharacterTargets)
{
    // The tests divide the target families among themselves. A family that is in none of their
    // lists is never read, so a new Target has to be added to one of them.
    CheckTargets({Target::CHAR});
}

TEST_F(ConversionMatrixEndToEndTest, IntoWideCharacterTargets)
{
    CheckTargets({Target::WCHAR});
}

TEST_F(ConversionMatrixEndToEndTest, IntoNumberTargets)
{
    CheckTargets({Target::BIT, Target::INTEGER, Target::REAL, Target::DOUBLE, Target::NUMERIC});
}

TEST_F(ConversionMatrixEndToEndTest, IntoBinaryTargets)
{
    CheckTargets({Target::BINARY});
}

TEST_F(ConversionMatrixEndToEndTest, IntoStructureTargets)
{
    // Of the short variants none applies to these targets, so each cell is checked once per C
    // type, with the whole buffer.
    CheckTargets({Target::DATE, Target::TIME, Target::TIMESTAMP, Target::GUID, Target::INTERVAL});
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
