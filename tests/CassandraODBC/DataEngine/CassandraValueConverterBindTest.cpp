// Writing SQL data as statement parameters and collection elements: each
// value is bound into a statement of the client library, and what was bound
// is read back as Cassandra would send it.

#include <sqlext.h>

#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "CassandraODBC/CQLQueryContext.h"
#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"
#include "CassandraODBC/DataEngine/CassandraValueConverter.h"
#include "tests/CassandraODBC/DataEngine/CassandraValueTestSupport.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

namespace {

// Values go from a row's text into a Holder, through CassandraValueConverter::BindValue into a
// statement slot or a collection, and are then looked up in the client library's own structures.
// Where a row names a read type, the stored bytes are wrapped in a HeldValue and sent back through
// ReadValue, so writer and reader are checked against each other, while the hex column pins the
// bytes by themselves. Errors are compared by the message key that RaisedKey returns, an empty key
// meaning that nothing was raised. The later tests call the calendar and varint helpers directly
// and check that both directions undo each other.
constexpr int16_t NO_CUSTOM_TYPE = -1;
// The bound bytes are all that is checked.
constexpr int16_t NOT_READ = 0;
// The value 10^72 - 1 lies between 2^239 and 2^240, so its magnitude fills 30 bytes with the top
// bit set and two's complement needs a 31st byte for the sign. One digit less, taken with
// substr(1), needs 236 bits and still fits 30 bytes together with its sign.
const std::string NINES_72(72, '9');

// Gives two uppercase digits a byte, so {0x00, 0x80} becomes "0080", the form the tables are
// written in. Empty input gives an empty string, which is what the rows for empty text and empty
// binary compare with.
std::string Hex(const Bytes& bytes)
{
    // The string gets its full length before the call because the digits are written into its
    // buffer in place.
    std::string hex(2 * bytes.size(), ' ');
    DSI::DSITypeUtilities::BinaryToHexChars(bytes.data(), static_cast<uint32_t>(bytes.size()), &hex[0]);
    return hex;
}

// What a statement holds at a parameter index: null, or the value's bytes.
struct BoundValue
{
    // Kept apart from the bytes because NULL and an empty value both come with no bytes.
    bool m_isNull;
    Bytes m_bytes;
};

// Looks behind the C handle at the library's own statement object, so the check does not depend on
// the converter's read side. The index goes to the slots as it is, so it has to be below the
// marker count the statement was made with.
BoundValue BoundAt(const CQLQueryContext& context, size_t index)
{
    const auto* statement = CQLClient::fromHandle<CQLClient::Statement>(context.m_statement.Get());
    // This view points into the statement's memory; the copy made in the next line lets the result
    // outlive the statement.
    const std::string_view bytes = statement->values.valueBytes(index);
    // A slot size of -1 stands for NULL. A slot that was not bound has -2 and would come out here
    // as not null, so the table test looks at the size itself when it expects a refused bind.
    return {-1 == statement->values.slots[index].size, Bytes(bytes.begin(), bytes.end())};
}

// One row of the bind table. The rows are written as positional initializers, so a field added or
// moved here shifts the meaning of the columns in the table. For rows that expect an error, the
// Cassandra type, the read type and the hex column are not used.
struct BindCase
{
    const char* m_name;
    int16_t m_sqlType;
    int16_t m_customType;
    std::string m_input; // the value's text; "NULL" binds SQL NULL
    // Not handed to BindValue. It is the type under which the bound bytes are read back, so it has
    // to agree with what the SQL type and custom type are bound as.
    const char* m_cqlType;
    int16_t m_readType;     // the SQL type it is read back as
    // A text that starts with "CO", or is exactly "InvalidGuidValue", is taken as an error key, so
    // a row cannot expect such a text as its value.
    std::string m_expected; // the value read back, or the key of the error raised
    // nullptr skips the byte check, while "" demands that no bytes were bound.
    const char* m_boundHex; // the bytes bound, when they matter
};

} // namespace

// Takes each row through bind, byte check and read back. The value goes to the second of two
// markers, so a bind that ignored its index would leave slot 1 untouched and fail.
TEST(CassandraValueConverterBindTest, BindValueWritesEverySqlTypeAsItsCassandraType)
{
    using std::string;
    // Some bytes worked out: 12.50 is scale 2 in four bytes, 00000002, then 1250 as 04E2; 5E3 is
    // scale -3, FFFFFFFD, then 05. The varint 128 needs a leading 00 because 80 alone is -128.
    // 2000-02-29 is day 11016, 2B08, added to 2^31, hence 80002B08. A timestamp keeps
    // milliseconds, so .123456789 comes back as .123000000, and its leap second moves on to the
    // next day, whereas a time of 23:59:60 is refused.
    const BindCase cases[] = {
        // Text by the column's Cassandra type.
        {"text", SQL_VARCHAR, CUSTOM_TYPE_TEXT, "h\xC3\xA9llo \xF0\x9F\x98\x80", "text", SQL_VARCHAR,
         "h\xC3\xA9llo \xF0\x9F\x98\x80", "68C3A96C6C6F20F09F9880"},
        {"empty text is a value", SQL_WVARCHAR, CUSTOM_TYPE_VARCHAR, "", "varchar", SQL_VARCHAR, "", ""},
        {"long text", SQL_LONGVARCHAR, CUSTOM_TYPE_ASCII, string(3000, 'a'), "ascii", SQL_VARCHAR,
         string(3000, 'a'), nullptr},
        {"NULL text", SQL_VARCHAR, CUSTOM_TYPE_TEXT, "NULL", "text", SQL_VARCHAR, "NULL", nullptr},
        {"cut sequence", SQL_VARCHAR, CUSTOM_TYPE_TEXT, "ab\xC3", "text", SQL_VARCHAR, "COConvertFailed",
         nullptr},
        {"bad continuation", SQL_VARCHAR, CUSTOM_TYPE_TEXT, "\xC3\x28", "text", SQL_VARCHAR,
         "COConvertFailed", nullptr},
        {"overlong slash", SQL_VARCHAR, CUSTOM_TYPE_TEXT, "\xC0\xAF", "text", SQL_VARCHAR, "COConvertFailed",
         nullptr},
        {"encoded surrogate", SQL_WVARCHAR, CUSTOM_TYPE_TEXT, "\xED\xA0\x80", "text", SQL_VARCHAR,
         "COConvertFailed", nullptr},
        {"beyond U+10FFFF", SQL_VARCHAR, CUSTOM_TYPE_TEXT, "\xF4\x90\x80\x80", "text", SQL_VARCHAR,
         "COConvertFailed", nullptr},
        {"uuid text", SQL_VARCHAR, CUSTOM_TYPE_UUID, "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "uuid",
         SQL_VARCHAR, "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", "0F1E2D3C4B5A69788796A5B4C3D2E1F0"},
        {"timeuuid text in braces", SQL_VARCHAR, CUSTOM_TYPE_TIMEUUID,
         " {0F1E2D3C-4B5A-1978-8796-A5B4C3D2E1F0} ", "timeuuid", SQL_GUID,
         "0F1E2D3C-4B5A-1978-8796-A5B4C3D2E1F0", nullptr},
        {"uuid text that is none", SQL_VARCHAR, CUSTOM_TYPE_UUID, "0f1e2d3c-4b5a-6978-8796", "uuid",
         SQL_VARCHAR, "InvalidGuidValue", nullptr},
        {"inet v4", SQL_VARCHAR, CUSTOM_TYPE_INET, "192.168.0.1", "inet", SQL_VARCHAR, "192.168.0.1",
         "C0A80001"},
        {"inet ::1", SQL_VARCHAR, CUSTOM_TYPE_INET, "::1", "inet", SQL_VARCHAR, "::1",
         "00000000000000000000000000000001"},
        {"inet v6", SQL_VARCHAR, CUSTOM_TYPE_INET, "2001:db8::ff00:42:8329", "inet", SQL_VARCHAR,
         "2001:db8::ff00:42:8329", nullptr},
        {"inet v4 in v6", SQL_VARCHAR, CUSTOM_TYPE_INET, "::ffff:10.1.2.3", "inet", SQL_VARCHAR,
         "::ffff:10.1.2.3", "00000000000000000000FFFF0A010203"},
        {"inet octet above 255", SQL_VARCHAR, CUSTOM_TYPE_INET, "256.1.1.1", "inet", SQL_VARCHAR,
         "COInvalidInetText", nullptr},
        {"inet of three parts", SQL_VARCHAR, CUSTOM_TYPE_INET, "1.2.3", "inet", SQL_VARCHAR,
         "COInvalidInetText", nullptr},
        {"inet with a port", SQL_VARCHAR, CUSTOM_TYPE_INET, "1.2.3.4:80", "inet", SQL_VARCHAR,
         "COInvalidInetText", nullptr},
        {"inet empty", SQL_VARCHAR, CUSTOM_TYPE_INET, "", "inet", SQL_VARCHAR, "COInvalidInetText", nullptr},
        {"inet with a NUL inside", SQL_VARCHAR, CUSTOM_TYPE_INET, string("1.2.3.4\0x", 9), "inet",
         SQL_VARCHAR, "COInvalidInetText", nullptr},
        {"inet too long", SQL_VARCHAR, CUSTOM_TYPE_INET, "::" + string(64, '0'), "inet", SQL_VARCHAR,
         "COInvalidInetText", nullptr},
        // varint: exact, in its shortest form.
        {"varint 0", SQL_NUMERIC, NO_CUSTOM_TYPE, "0", "varint", SQL_NUMERIC, "0", "00"},
        {"varint 127", SQL_NUMERIC, NO_CUSTOM_TYPE, "127", "varint", SQL_NUMERIC, "127", "7F"},
        {"varint 128", SQL_NUMERIC, NO_CUSTOM_TYPE, "128", "varint", SQL_NUMERIC, "128", "0080"},
        {"varint -128", SQL_NUMERIC, NO_CUSTOM_TYPE, "-128", "varint", SQL_NUMERIC, "-128", "80"},
        {"varint -129", SQL_NUMERIC, NO_CUSTOM_TYPE, "-129", "varint", SQL_NUMERIC, "-129", "FF7F"},
        {"varint -65536 is not zero", SQL_NUMERIC, NO_CUSTOM_TYPE, "-65536", "varint", SQL_NUMERIC, "-65536",
         "FF0000"},
        {"varint 12.0", SQL_NUMERIC, NO_CUSTOM_TYPE, "12.0", "varint", SQL_NUMERIC, "12", "0C"},
        {"varint 12.5", SQL_NUMERIC, NO_CUSTOM_TYPE, "12.5", "varint", SQL_NUMERIC,
         "CONumericTruncationError", nullptr},
        {"varint -0.001", SQL_NUMERIC, NO_CUSTOM_TYPE, "-0.001", "varint", SQL_NUMERIC,
         "CONumericTruncationError", nullptr},
        {"varint 1E3", SQL_NUMERIC, NO_CUSTOM_TYPE, "1E3", "varint", SQL_NUMERIC, "1000", "03E8"},
        {"varint 71 nines", SQL_NUMERIC, NO_CUSTOM_TYPE, NINES_72.substr(1), "varint", SQL_NUMERIC,
         NINES_72.substr(1), nullptr},
        {"varint -71 nines", SQL_NUMERIC, NO_CUSTOM_TYPE, "-" + NINES_72.substr(1), "varint", SQL_NUMERIC,
         "-" + NINES_72.substr(1), nullptr},
        // Beyond what the read side takes (30 bytes), but Cassandra's to hold.
        {"varint 72 nines", SQL_NUMERIC, NO_CUSTOM_TYPE, NINES_72, "varint", NOT_READ, "",
         "0090E40FBEEA1D3A4ABC8955E946FE31CDCF66F634E0FFFFFFFFFFFFFFFFFF"},
        {"varint -72 nines", SQL_NUMERIC, NO_CUSTOM_TYPE, "-" + NINES_72, "varint", NOT_READ, "",
         "FF6F1BF04115E2C5B54376AA16B901CE32309909CB1F000000000000000001"},
        {"varint 9E72 grows beyond the record", SQL_NUMERIC, NO_CUSTOM_TYPE, "9E72", "varint", SQL_NUMERIC,
         "COConvertFailed", nullptr},
        // decimal: the unscaled value and the scale.
        {"decimal 12.50", SQL_DECIMAL, NO_CUSTOM_TYPE, "12.50", "decimal", SQL_DECIMAL, "12.50",
         "0000000204E2"},
        {"decimal -0.001", SQL_DECIMAL, NO_CUSTOM_TYPE, "-0.001", "decimal", SQL_DECIMAL, "-0.001",
         "00000003FF"},
        {"decimal 0", SQL_DECIMAL, NO_CUSTOM_TYPE, "0", "decimal", SQL_DECIMAL, "0", "0000000000"},
        {"decimal 5E3 has a negative scale", SQL_DECIMAL, NO_CUSTOM_TYPE, "5E3", "decimal", SQL_DECIMAL,
         "5000", "FFFFFFFD05"},
        {"decimal 71 digits at scale 36", SQL_DECIMAL, NO_CUSTOM_TYPE,
         "-" + NINES_72.substr(0, 35) + "." + NINES_72.substr(0, 36), "decimal", SQL_DECIMAL,
         "-" + NINES_72.substr(0, 35) + "." + NINES_72.substr(0, 36), nullptr},
        // Integers and floating-point numbers at their limits.
        {"int max", SQL_INTEGER, NO_CUSTOM_TYPE, "2147483647", "int", SQL_INTEGER, "2147483647", "7FFFFFFF"},
        {"int min", SQL_INTEGER, NO_CUSTOM_TYPE, "-2147483648", "int", SQL_INTEGER, "-2147483648",
         "80000000"},
        {"smallint min", SQL_SMALLINT, NO_CUSTOM_TYPE, "-32768", "smallint", SQL_SMALLINT, "-32768", "8000"},
        {"tinyint max", SQL_TINYINT, NO_CUSTOM_TYPE, "127", "tinyint", SQL_TINYINT, "127", "7F"},
        {"bigint min", SQL_BIGINT, CUSTOM_TYPE_BIGINT, "-9223372036854775808", "bigint", SQL_BIGINT,
         "-9223372036854775808", "8000000000000000"},
        {"counter", SQL_BIGINT, CUSTOM_TYPE_COUNTER, "9223372036854775807", "counter", SQL_BIGINT,
         "9223372036854775807", nullptr},
        {"NULL int", SQL_INTEGER, NO_CUSTOM_TYPE, "NULL", "int", SQL_INTEGER, "NULL", nullptr},
        {"double", SQL_DOUBLE, NO_CUSTOM_TYPE, "-2.5", "double", SQL_DOUBLE, "-2.500000", "C004000000000000"},
        {"float is a double", SQL_FLOAT, NO_CUSTOM_TYPE, "0.125", "double", SQL_DOUBLE, "0.125000", nullptr},
        {"real", SQL_REAL, NO_CUSTOM_TYPE, "1.5", "float", SQL_REAL, "1.500000", "3FC00000"},
        {"bit 1", SQL_BIT, NO_CUSTOM_TYPE, "1", "boolean", SQL_BIT, "1", "01"},
        {"bit 0", SQL_BIT, NO_CUSTOM_TYPE, "0", "boolean", SQL_BIT, "0", "00"},
        // Dates: days with 1970-01-01 at 2^31.
        {"date epoch", SQL_TYPE_DATE, NO_CUSTOM_TYPE, "1970-01-01", "date", SQL_TYPE_DATE, "1970-01-01",
         "80000000"},
        {"date day -1", SQL_TYPE_DATE, NO_CUSTOM_TYPE, "1969-12-31", "date", SQL_TYPE_DATE, "1969-12-31",
         "7FFFFFFF"},
        {"date 2000-02-29", SQL_DATE, NO_CUSTOM_TYPE, "2000-02-29", "date", SQL_TYPE_DATE, "2000-02-29",
         "80002B08"},
        {"date 2000-03-01", SQL_TYPE_DATE, NO_CUSTOM_TYPE, "2000-03-01", "date", SQL_TYPE_DATE, "2000-03-01",
         "80002B09"},
        {"date 0001-01-01", SQL_TYPE_DATE, NO_CUSTOM_TYPE, "0001-01-01", "date", SQL_TYPE_DATE, "0001-01-01",
         nullptr},
        {"date 9999-12-31", SQL_TYPE_DATE, NO_CUSTOM_TYPE, "9999-12-31", "date", SQL_TYPE_DATE, "9999-12-31",
         nullptr},
        {"date 1 BCE reads back as itself", SQL_TYPE_DATE, NO_CUSTOM_TYPE, "-0001-12-31", "date",
         SQL_TYPE_DATE, "-0001-12-31", nullptr},
        {"date of the record's first year", SQL_TYPE_DATE, NO_CUSTOM_TYPE, "-4713-01-01", "date",
         SQL_TYPE_DATE, "-4713-01-01", nullptr},
        {"date whose leap day is the record's only", SQL_TYPE_DATE, NO_CUSTOM_TYPE, "-0004-02-29", "date",
         SQL_TYPE_DATE, "CODateConversionError", nullptr},
        {"date year 0", SQL_TYPE_DATE, NO_CUSTOM_TYPE, "0000-01-01", "date", SQL_TYPE_DATE,
         "CODateConversionError", nullptr},
        {"date 2001-02-29", SQL_TYPE_DATE, NO_CUSTOM_TYPE, "2001-02-29", "date", SQL_TYPE_DATE,
         "CODateConversionError", nullptr},
        {"date month 13", SQL_TYPE_DATE, NO_CUSTOM_TYPE, "2000-13-01", "date", SQL_TYPE_DATE,
         "CODateConversionError", nullptr},
        // Times: nanoseconds since midnight, all of them.
        {"time", SQL_TYPE_TIME, NO_CUSTOM_TYPE, "10:30:00.123456789", "time", SQL_TYPE_TIME,
         "10:30:00.123456789", "0000226106EE5D15"},
        {"time midnight", SQL_TIME, NO_CUSTOM_TYPE, "00:00:00", "time", SQL_TYPE_TIME, "00:00:00",
         "0000000000000000"},
        {"time last nanosecond", SQL_TYPE_TIME, NO_CUSTOM_TYPE, "23:59:59.999999999", "time", SQL_TYPE_TIME,
         "23:59:59.999999999", nullptr},
        {"time leap second at the day's end", SQL_TYPE_TIME, NO_CUSTOM_TYPE, "23:59:60", "time",
         SQL_TYPE_TIME, "COConvertFailed", nullptr},
        {"time hour 24", SQL_TYPE_TIME, NO_CUSTOM_TYPE, "24:00:00", "time", SQL_TYPE_TIME, "COConvertFailed",
         nullptr},
        // Timestamps: milliseconds since the epoch.
        {"timestamp -1 ms", SQL_TYPE_TIMESTAMP, NO_CUSTOM_TYPE, "1969-12-31 23:59:59.999", "timestamp",
         SQL_TYPE_TIMESTAMP, "1969-12-31 23:59:59.999000000", "FFFFFFFFFFFFFFFF"},
        {"timestamp keeps milliseconds", SQL_TIMESTAMP, NO_CUSTOM_TYPE, "2000-02-29 00:00:00.123456789",
         "timestamp", SQL_TYPE_TIMESTAMP, "2000-02-29 00:00:00.123000000", "000000DD9AA6E07B"},
        {"timestamp 9999-12-31", SQL_TYPE_TIMESTAMP, NO_CUSTOM_TYPE, "9999-12-31 23:59:59.999", "timestamp",
         SQL_TYPE_TIMESTAMP, "9999-12-31 23:59:59.999000000", nullptr},
        {"timestamp 0001-01-01", SQL_TYPE_TIMESTAMP, NO_CUSTOM_TYPE, "0001-01-01 00:00:00", "timestamp",
         SQL_TYPE_TIMESTAMP, "0001-01-01 00:00:00", nullptr},
        {"timestamp leap second", SQL_TYPE_TIMESTAMP, NO_CUSTOM_TYPE, "2016-12-31 23:59:60", "timestamp",
         SQL_TYPE_TIMESTAMP, "2017-01-01 00:00:00", nullptr},
        {"timestamp 2001-02-29", SQL_TYPE_TIMESTAMP, NO_CUSTOM_TYPE, "2001-02-29 00:00:00", "timestamp",
         SQL_TYPE_TIMESTAMP, "COTimestampConversionError", nullptr},
        {"timestamp minute 60", SQL_TYPE_TIMESTAMP, NO_CUSTOM_TYPE, "2001-01-01 00:60:00", "timestamp",
         SQL_TYPE_TIMESTAMP, "COTimestampConversionError", nullptr},
        // GUID and bytes.
        {"guid", SQL_GUID, CUSTOM_TYPE_UUID, "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", "uuid", SQL_GUID,
         "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", "0F1E2D3C4B5A69788796A5B4C3D2E1F0"},
        {"binary", SQL_BINARY, NO_CUSTOM_TYPE, "00FF10", "blob", SQL_VARBINARY, "00FF10", "00FF10"},
        {"varbinary empty is a value", SQL_VARBINARY, NO_CUSTOM_TYPE, "", "blob", SQL_VARBINARY, "", ""},
        {"longvarbinary", SQL_LONGVARBINARY, NO_CUSTOM_TYPE, "DEADBEEF", "blob", SQL_LONGVARBINARY,
         "DEADBEEF", nullptr},
        {"unmatched SQL type", SQL_INTERVAL_DAY, NO_CUSTOM_TYPE, "NOT NULL", "int", SQL_INTEGER,
         "COConvertFailed", nullptr},
    };
    for (const BindCase& row : cases)
    {
        SCOPED_TRACE(row.m_name);
        Holder input(row.m_sqlType);
        // Rows without a custom type keep the metadata's own code; writing -1 into it would test a
        // state these rows do not mean.
        if (NO_CUSTOM_TYPE != row.m_customType)
        {
            input.m_metadata->SetCustomTypeCode(row.m_customType);
        }
        // The word is matched as a whole, so a character row cannot bind the four letters NULL as
        // text.
        if ("NULL" == row.m_input)
        {
            input.m_data->SetNull(true);
        }
        else if (SQL_INTERVAL_DAY != row.m_sqlType)
        {
            Fill(*input.m_data, row.m_input);
        }
        CQLQueryContext context;
        // The statement is not executed, so the table and columns need not exist. The 2 is the
        // number of parameter slots the library sets up.
        context.m_statement.Reset(cass_statement_new("INSERT INTO t (a, b) VALUES (?, ?)", 2));
        // A null collection as the last argument sends the value to the statement in the context,
        // at index 1.
        const std::string key = RaisedKey(
            [&]() { CassandraValueConverter::BindValue(input.m_data.Get(), &context, 1, nullptr); });
        // compare clips the length to the text it has, so an expected empty string does not match
        // "CO" and counts as a value. The uuid parser's key lacks the prefix and is named
        // separately.
        if ((0 == row.m_expected.compare(0, 2, "CO")) || ("InvalidGuidValue" == row.m_expected))
        {
            EXPECT_EQ(row.m_expected, key);
            // Nothing was bound.
            EXPECT_EQ(
                -2,
                CQLClient::fromHandle<CQLClient::Statement>(context.m_statement.Get())->values.slots[1].size);
            continue;
        }
        // Without a bound value the checks below would look at an untouched slot. A failure here
        // ends the test, so the rows after it are not run.
        ASSERT_EQ("", key);
        const BoundValue bound = BoundAt(context, 1);
        // The bytes are checked before the read back, because a mistake shared by writer and
        // reader would cancel out in the round trip. 10:30:00.123456789, for example, must be
        // 37800123456789 nanoseconds, 0000226106EE5D15.
        if (nullptr != row.m_boundHex)
        {
            EXPECT_EQ(row.m_boundHex, Hex(bound.m_bytes));
        }
        if (NOT_READ == row.m_readType)
        {
            continue;
        }
        // The type read may differ from the type bound: SQL_DATE is read as SQL_TYPE_DATE,
        // SQL_FLOAT as SQL_DOUBLE, and the timeuuid bound from text is read as a GUID.
        Holder output(row.m_readType);
        // The null flag is passed on beside the bytes, since an empty value and NULL have the same
        // bytes.
        const HeldValue value(CqlType(row.m_cqlType), bound.m_bytes, bound.m_isNull);
        EXPECT_EQ("", RaisedKey([&]() {
                      CassandraValueConverter::ReadValue(value.m_type->type, value.Handle(), row.m_readType,
                                                         output.m_data.Get(), 0, -1);
                  }));
        // The text may differ from the input where the type has one form for several spellings:
        // "12.0" comes back as "12", "1E3" as "1000", and a lowercase uuid in uppercase.
        EXPECT_EQ(row.m_expected, Render(*output.m_data));
    }
}

// The same text as the table's first row, held as UTF-16, has to give the same 11 bytes. The last
// character is a surrogate pair in UTF-16 and must become one sequence of four bytes, F09F9880,
// not two of three.
TEST(CassandraValueConverterBindTest, WideTextIsBoundAsUtf8)
{
    Holder input(SQL_WVARCHAR);
    // The metadata's encoding decides how the buffer is read, not the SQL type: the table's
    // SQL_WVARCHAR rows hold UTF-8.
    input.m_metadata->m_encoding = Support::ENC_UTF16_LE;
    const char16_t text[] = u"h\u00E9llo \U0001F600";
    // The length is in bytes and leaves out the terminator: nine units of two bytes less one make
    // 16. With the terminator counted, a NUL would be bound at the end of the text.
    input.m_data->SetLength(sizeof(text) - sizeof(char16_t));
    std::memcpy(input.m_data->GetBuffer(), text, sizeof(text) - sizeof(char16_t));
    CQLQueryContext context;
    context.m_statement.Reset(cass_statement_new("?", 1));
    CassandraValueConverter::BindValue(input.m_data.Get(), &context, 0, nullptr);
    EXPECT_EQ("68C3A96C6C6F20F09F9880", Hex(BoundAt(context, 0).m_bytes));
}

// A null pointer is a legal value and binds NULL, while a target that is missing or refuses the
// index has to raise COBindFailed, for a value and for NULL alike.
TEST(CassandraValueConverterBindTest, AbsentValuesMissingTargetsAndRefusedBindsRaise)
{
    CQLQueryContext context;
    context.m_statement.Reset(cass_statement_new("?", 1));
    // An absent value is NULL.
    CassandraValueConverter::BindValue(nullptr, &context, 0, nullptr);
    EXPECT_TRUE(BoundAt(context, 0).m_isNull);

    Holder number(SQL_INTEGER);
    Fill(*number.m_data, "7");
    // The library's refusal of an index beyond the markers is reported, not ignored.
    EXPECT_EQ("COBindFailed", RaisedKey([&]() {
                  CassandraValueConverter::BindValue(number.m_data.Get(), &context, 1, nullptr);
              }));
    // NULL is checked on its own, so that a refused NULL is reported just as a refused value is.
    EXPECT_EQ("COBindFailed",
              RaisedKey([&]() { CassandraValueConverter::BindValue(nullptr, &context, 1, nullptr); }));
    // A context without a statement, and neither a context nor a collection.
    CQLQueryContext empty;
    // This context has no statement because its m_statement was not set.
    EXPECT_EQ("COBindFailed", RaisedKey([&]() {
                  CassandraValueConverter::BindValue(number.m_data.Get(), &empty, 0, nullptr);
              }));
    EXPECT_EQ("COBindFailed", RaisedKey([&]() {
                  CassandraValueConverter::BindValue(number.m_data.Get(), nullptr, 0, nullptr);
              }));
}

// With a collection given, BindValue appends to it. The statement context is null and the index
// stays 0 in each call, so the order of the calls alone gives the order of the elements.
TEST(CassandraValueConverterBindTest, CollectionElementsAreAppendedInOrderAndNeverNull)
{
    // The collection is not bound to a statement, so it need not hold complete key and value
    // pairs: three items are enough to show order and encoding across three types.
    CassCollection* collection = cass_collection_new(CASS_COLLECTION_TYPE_MAP, 4);
    ASSERT_NE(nullptr, collection);
    Holder key(SQL_VARCHAR);
    key.m_metadata->SetCustomTypeCode(CUSTOM_TYPE_INET);
    Fill(*key.m_data, "10.0.0.1");
    Holder value(SQL_NUMERIC);
    Fill(*value.m_data, "-1");
    Holder date(SQL_TYPE_DATE);
    Fill(*date.m_data, "1970-01-02");
    CassandraValueConverter::BindValue(key.m_data.Get(), nullptr, 0, collection);
    CassandraValueConverter::BindValue(value.m_data.Get(), nullptr, 0, collection);
    CassandraValueConverter::BindValue(date.m_data.Get(), nullptr, 0, collection);
    // Cassandra's collections hold no NULL.
    Holder null(SQL_INTEGER);
    null.m_data->SetNull(true);
    EXPECT_EQ("COConvertFailed", RaisedKey([&]() {
                  CassandraValueConverter::BindValue(null.m_data.Get(), nullptr, 0, collection);
              }));
    // A null pointer is refused as an element, although the same pointer binds NULL in a
    // statement.
    EXPECT_EQ("COConvertFailed",
              RaisedKey([&]() { CassandraValueConverter::BindValue(nullptr, nullptr, 0, collection); }));
    // A bad element leaves the collection as it was.
    Holder text(SQL_VARCHAR);
    // The byte FF does not occur in valid UTF-8.
    Fill(*text.m_data, "\xFF");
    EXPECT_EQ("COConvertFailed", RaisedKey([&]() {
                  CassandraValueConverter::BindValue(text.m_data.Get(), nullptr, 0, collection);
              }));

    const auto* items = CQLClient::fromHandle<CQLClient::Collection>(collection);
    // Six appends were tried and three of them raised, so three items must remain.
    EXPECT_EQ(3u, items->itemCount);
    // The bytes are compared with their length prefixes, in call order: the address, -1 as the
    // varint FF, and 1970-01-02 as 2^31 + 1.
    EXPECT_EQ(Join({Item({10, 0, 0, 1}), Item({0xFF}), Item({0x80, 0x00, 0x00, 0x01})}), items->items);
    // The collection is a raw handle and has to be freed by hand. The checks above this line are
    // EXPECTs, so a failed one still gets here.
    cass_collection_free(collection);
}

// Takes day counts, milliseconds and nanoseconds through the read side's conversion and back. The
// stride of 97 days visits about 55,000 dates spread over months, leap years and both eras.
TEST(CassandraValueConverterBindTest, CalendarCountsAreTheInverseOfTheReadSide)
{
    // Every day of the record's range that the read side gives is written as
    // the day it was read from. (Before the common era it refuses the leap
    // days the record's own calendar lacks.)
    for (int64_t days = -2440550; days <= 2932896; days += 97)
    {
        Support::TDWDate date;
        if (!CassandraValueConverter::DaysToDate(days, date))
        {
            // Day -719162 is 0001-01-01, so a date refused from that day on is a failure; refusals
            // are accepted before it only.
            ASSERT_LT(days, -719162);
            continue;
        }
        int64_t back = 0;
        ASSERT_TRUE(CassandraValueConverter::DateToDays(date, back)) << date.ToString();
        ASSERT_EQ(days, back) << date.ToString();
    }
    Support::TDWTimestamp timestamp;
    int64_t milliseconds = 0;
    // The values are the last millisecond before the epoch, the epoch, 2000-02-29 with 123 ms, the
    // start of year 1 and the last millisecond of year 9999. For -1 the day has to be rounded
    // down, or the time of day would be negative.
    for (int64_t value :
         {int64_t(-1), int64_t(0), int64_t(951782400123), int64_t(-62135596800000), int64_t(253402300799999)})
    {
        ASSERT_TRUE(CassandraValueConverter::MillisecondsToTimestamp(value, timestamp));
        ASSERT_TRUE(CassandraValueConverter::TimestampToMilliseconds(timestamp, milliseconds));
        EXPECT_EQ(value, milliseconds);
    }
    Support::TDWTime time;
    int64_t nanoseconds = 0;
    // The last nanosecond of a day, 24 * 3600 * 10^9 - 1.
    ASSERT_TRUE(CassandraValueConverter::NanosecondsToTime(86399999999999, time));
    ASSERT_TRUE(CassandraValueConverter::TimeToNanoseconds(time, nanoseconds));
    EXPECT_EQ(86399999999999, nanoseconds);
}

// Converts numbers to varints and back and compares the records as raw memory. The largest
// magnitude is 2^238 + 1, which still fits 30 bytes with its sign.
TEST(CassandraValueConverterBindTest, VarintsOfEveryWidthRoundTrip)
{
    // Powers of two and their neighbours across every word boundary, both signs.
    for (uint16_t bits = 0; bits < 239; ++bits)
    {
        for (int32_t delta : {-1, 0, 1})
        {
            Support::TDWExactNumericType number(static_cast<int32_t>(1));
            number.ShiftLeft(bits);
            // Adding -1 to a power of two borrows through all the lower words, which is where a
            // lost carry between words would show. For bits 0 it gives zero.
            number = number + delta;
            for (bool negate : {false, true})
            {
                Support::TDWExactNumericType value = number;
                if (negate)
                {
                    // Zero is negated as well, and the comparison below then demands that it still
                    // has the one form the reader makes.
                    value.Negate();
                }
                const std::vector<uint8_t> varint =
                    CassandraValueConverter::ExactNumericToVarint(value, false);
                // Shortest form: the first byte is not a mere sign extension.
                if (varint.size() > 1)
                {
                    // A leading 00 is needed only when the next byte has its top bit set: 128 is
                    // 00 80, but 00 7F would be 127 with a byte too many.
                    EXPECT_FALSE((0x00 == varint[0]) && (0 == (varint[1] & 0x80)));
                    // The mirror case for negative numbers: -129 is FF 7F, whereas FF 80 would be
                    // -128, which 80 alone expresses.
                    EXPECT_FALSE((0xFF == varint[0]) && (0 != (varint[1] & 0x80)));
                }
                // The same record, byte for byte, also with redundant sign bytes in front.
                std::vector<uint8_t> padded(2, (0 != (varint[0] & 0x80)) ? 0xFF : 0x00);
                padded.insert(padded.end(), varint.begin(), varint.end());
                // Both forms go through the same checks. The cast adds const to the second
                // pointer, since the list's element type is deduced and both pointers must have
                // the same type.
                for (const std::vector<uint8_t>* form : {&varint, static_cast<const std::vector<uint8_t>*>(&padded)})
                {
                    const Support::TDWExactNumericType read =
                        CassandraValueConverter::VarintToExactNumeric(form->data(), form->size());
                    // memcmp covers the whole object, so words beyond the used count must also be
                    // the same, not merely the numeric value.
                    EXPECT_EQ(0, std::memcmp(&value, &read, sizeof(value)))
                        << bits << " " << delta << " " << negate << " " << form->size();
                }
            }
        }
    }
    // A record whose words cannot be trusted is refused before they are read.
    Support::TDWExactNumericType broken;
    // A count of 40 exceeds what a 240-bit magnitude could fill even with words of one byte.
    broken.WordCount = 40;
    EXPECT_EQ("COConvertFailed",
              RaisedKey([&]() { CassandraValueConverter::ExactNumericToVarint(broken, true); }));
    broken.WordCount = 2;
    broken.Words[1] = 0x1234;
    EXPECT_EQ("COConvertFailed",
              RaisedKey([&]() { CassandraValueConverter::ExactNumericToVarint(broken, true); }));
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
