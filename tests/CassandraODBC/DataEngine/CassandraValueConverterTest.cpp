// Reading Cassandra values into SQL data and the text forms of values shown
// as characters; the values are held as the client library holds a result's.

#include <sqlext.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CQLClient/src/protocol/ResultData.h"
#include "CassandraODBC/DataEngine/CassandraValueConverter.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/IConversionListener.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"
#include "tests/CassandraODBC/DataEngine/CassandraValueTestSupport.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

namespace {

// Cells are built as raw bytes and read through the converter's several roads: ReadValue into a
// holder, ReadRecords for a column at once, ReadRowCell by a column's plan, and the peeks that
// hand out a cell without a holder. ReadCases is the table that ties them together: one test
// checks its rows against literal results, and three others compare the faster roads with the
// plain read of the same rows. Collection texts, exact numbers and calendar limits have tests of
// their own. The two tests that compare numbers as text first reset the process-wide text
// settings, since the expected text depends on them.
constexpr uint64_t EPOCH_DAY = uint64_t(1) << 31;

// The sixteen bytes are all different, so a swapped or misplaced byte changes the text.
const Bytes UUID_BYTES = {0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78,
                          0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0};
// The text follows the bytes from first to last, with no group reversed.
const char* const UUID_TEXT = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";

// Thirty bytes, the given one and then 29 of FF. With 7F on top this is 2^239 - 1, the largest
// positive number that fits 30 bytes with its sign.
Bytes Varint30(uint8_t top)
{
    return Join({Bytes{top}, Bytes(29, 0xFF)});
}

// One cell and the result of reading it. Four tests share these rows, so a row added here is read
// whole, by plan and, if its SQL type has a fixed-size record, in a column and by peeking too.
struct ReadCase
{
    const char* m_name;
    // The type the cell is declared with. Some rows pair it with an SQL type it does not convert
    // to, to get the mismatch error.
    TypePtr m_type;
    Bytes m_bytes;
    // Serves both as the type asked for and as the type of the holder that receives the value.
    int16_t m_sqlType;
    const char* m_expected; // the rendered value, or the error key
    // Rows leave this out unless the cell is NULL. It is separate from empty bytes, which are a
    // value for text and blob.
    bool m_isNull = false;
};

// The table is built on the first call and kept, so later calls return the same rows and the
// constants above are initialized by then.
const std::vector<ReadCase>& ReadCases()
{
    // Edges worth knowing: a zero-length int, tinyint or varint reads as NULL, but zero-length
    // text and blob stay empty values. In decimals the scale comes first: 00000001 FB is -5 at
    // scale 1, so -0.5. Day 2932896 is 9999-12-31, and the next day is refused. A varint is
    // limited by its magnitude, not its byte count: 2^240 - 1 takes 31 bytes and is read, -2^240
    // takes 31 and overflows. A duration of 14 months, 3 days and 3661000000001 ns gives
    // 1y2mo3d1h1m1s1ns.
    static const std::vector<ReadCase> cases = {
        {"int", CqlType("int"), BigEndian(uint32_t(-42), 4), SQL_INTEGER, "-42"},
        {"null int", CqlType("int"), {}, SQL_INTEGER, "NULL", true},
        {"empty int reads as NULL", CqlType("int"), {}, SQL_INTEGER, "NULL"},
        {"int as BIGINT is a mismatch", CqlType("int"), BigEndian(1, 4), SQL_BIGINT, "CORetrieveFailed"},
        {"list as INTEGER is a mismatch", CqlType("list<int>"), Items({BigEndian(1, 4)}), SQL_INTEGER,
         "CORetrieveFailed"},
        {"bigint min", CqlType("bigint"), BigEndian(0x8000000000000000u, 8), SQL_BIGINT,
         "-9223372036854775808"},
        {"counter", CqlType("counter"), BigEndian(7, 8), SQL_BIGINT, "7"},
        {"smallint min", CqlType("smallint"), BigEndian(0x8000, 2), SQL_SMALLINT, "-32768"},
        {"tinyint min", CqlType("tinyint"), Bytes{0x80}, SQL_TINYINT, "-128"},
        {"empty tinyint", CqlType("tinyint"), {}, SQL_TINYINT, "NULL"},
        {"short int is malformed", CqlType("int"), Bytes{1, 2}, SQL_INTEGER, "CORetrieveFailed"},
        {"boolean", CqlType("boolean"), Bytes{1}, SQL_BIT, "1"},
        {"boolean false", CqlType("boolean"), Bytes{0}, SQL_BIT, "0"},
        {"float", CqlType("float"), BigEndian(0x3FC00000, 4), SQL_REAL, "1.500000"},
        {"double", CqlType("double"), BigEndian(0xC004000000000000u, 8), SQL_DOUBLE, "-2.500000"},
        {"decimal 12.50", CqlType("decimal"), Join({BigEndian(2, 4), BigEndian(1250, 2)}), SQL_DECIMAL,
         "12.50"},
        {"decimal -0.5", CqlType("decimal"), Join({BigEndian(1, 4), Bytes{0xFB}}), SQL_DECIMAL, "-0.5"},
        {"decimal negative scale", CqlType("decimal"), Join({BigEndian(uint32_t(-3), 4), Bytes{0x05}}),
         SQL_DECIMAL, "5000"},
        {"decimal scale beyond the record", CqlType("decimal"), Join({BigEndian(40000, 4), Bytes{0x05}}),
         SQL_DECIMAL, "CONumberOverflow"},
        {"varint 128", CqlType("varint"), Bytes{0x00, 0x80}, SQL_NUMERIC, "128"},
        {"varint -1", CqlType("varint"), Bytes{0xFF}, SQL_NUMERIC, "-1"},
        {"varint -128", CqlType("varint"), Bytes{0x80}, SQL_NUMERIC, "-128"},
        {"varint -65536", CqlType("varint"), Bytes{0xFF, 0x00, 0x00}, SQL_NUMERIC, "-65536"},
        {"varint redundant sign bytes", CqlType("varint"), Bytes{0x00, 0x00, 0x00, 0x01}, SQL_NUMERIC, "1"},
        {"varint of 30 bytes", CqlType("varint"), Varint30(0x7F), SQL_NUMERIC,
         "883423532389192164791648750371459257913741948437809479060803100646309887"},
        {"varint of -2^239", CqlType("varint"), Join({Bytes{0x80}, Bytes(29, 0x00)}), SQL_NUMERIC,
         "-883423532389192164791648750371459257913741948437809479060803100646309888"},
        {"varint of 31 bytes", CqlType("varint"), Join({Bytes{0x01}, Bytes(30, 0x00)}), SQL_NUMERIC,
         "CONumberOverflow"},
        // Every magnitude below 2^240 (every 72-digit integer) is a number
        // SQL computes with, though its sign takes a 31st byte.
        {"varint 2^240 - 1", CqlType("varint"), Join({Bytes{0x00}, Bytes(30, 0xFF)}), SQL_NUMERIC,
         "1766847064778384329583297500742918515827483896875618958121606201292619775"},
        {"varint -(2^240 - 1)", CqlType("varint"), Join({Bytes{0xFF}, Bytes(29, 0x00), Bytes{0x01}}), SQL_NUMERIC,
         "-1766847064778384329583297500742918515827483896875618958121606201292619775"},
        {"varint -2^240", CqlType("varint"), Join({Bytes{0xFF}, Bytes(30, 0x00)}), SQL_NUMERIC,
         "CONumberOverflow"},
        {"varint 10^72 - 1", CqlType("varint"),
         Join({Bytes{0x00, 0x90, 0xE4, 0x0F, 0xBE, 0xEA, 0x1D, 0x3A, 0x4A, 0xBC, 0x89, 0x55, 0xE9, 0x46, 0xFE, 0x31,
                     0xCD, 0xCF, 0x66, 0xF6, 0x34, 0xE0},
               Bytes(9, 0xFF)}),
         SQL_NUMERIC,
         "999999999999999999999999999999999999999999999999999999999999999999999999"},
        {"decimal -(10^72 - 1) E-2", CqlType("decimal"),
         Join({BigEndian(2, 4),
               Bytes{0xFF, 0x6F, 0x1B, 0xF0, 0x41, 0x15, 0xE2, 0xC5, 0xB5, 0x43, 0x76, 0xAA, 0x16, 0xB9, 0x01, 0xCE,
                     0x32, 0x30, 0x99, 0x09, 0xCB, 0x1F},
               Bytes(8, 0x00), Bytes{0x01}}),
         SQL_DECIMAL,
         "-9999999999999999999999999999999999999999999999999999999999999999999999.99"},
        {"empty varint", CqlType("varint"), {}, SQL_NUMERIC, "NULL"},
        {"int as NUMERIC is a mismatch", CqlType("int"), BigEndian(1, 4), SQL_NUMERIC, "CORetrieveFailed"},
        {"date epoch", CqlType("date"), BigEndian(EPOCH_DAY, 4), SQL_TYPE_DATE, "1970-01-01"},
        {"date day -1", CqlType("date"), BigEndian(EPOCH_DAY - 1, 4), SQL_TYPE_DATE, "1969-12-31"},
        {"date 2000-02-29", CqlType("date"), BigEndian(EPOCH_DAY + 11016, 4), SQL_TYPE_DATE, "2000-02-29"},
        {"date 2000-03-01", CqlType("date"), BigEndian(EPOCH_DAY + 11017, 4), SQL_TYPE_DATE, "2000-03-01"},
        {"date 9999-12-31", CqlType("date"), BigEndian(EPOCH_DAY + 2932896, 4), SQL_TYPE_DATE, "9999-12-31"},
        {"date 10000-01-01", CqlType("date"), BigEndian(EPOCH_DAY + 2932897, 4), SQL_TYPE_DATE,
         "CORetrieveFailed"},
        {"date 0001-01-01", CqlType("date"), BigEndian(EPOCH_DAY - 719162, 4), SQL_TYPE_DATE, "0001-01-01"},
        {"date 1 BCE is year -1", CqlType("date"), BigEndian(EPOCH_DAY - 719163, 4), SQL_TYPE_DATE,
         "-0001-12-31"},
        {"date day 0 of the encoding", CqlType("date"), BigEndian(0, 4), SQL_TYPE_DATE, "CORetrieveFailed"},
        {"timestamp -1 ms", CqlType("timestamp"), BigEndian(uint64_t(-1), 8), SQL_TYPE_TIMESTAMP,
         "1969-12-31 23:59:59.999000000"},
        {"timestamp", CqlType("timestamp"), BigEndian(951782400123u, 8), SQL_TYPE_TIMESTAMP,
         "2000-02-29 00:00:00.123000000"},
        {"timestamp 10000-01-01", CqlType("timestamp"), BigEndian(253402300800000u, 8), SQL_TYPE_TIMESTAMP,
         "CORetrieveFailed"},
        {"timestamp minimum", CqlType("timestamp"), BigEndian(0x8000000000000000u, 8), SQL_TYPE_TIMESTAMP,
         "CORetrieveFailed"},
        {"time", CqlType("time"), BigEndian(37800123456789u, 8), SQL_TYPE_TIME, "10:30:00.123456789"},
        {"time last nanosecond", CqlType("time"), BigEndian(86399999999999u, 8), SQL_TYPE_TIME,
         "23:59:59.999999999"},
        {"time one day", CqlType("time"), BigEndian(86400000000000u, 8), SQL_TYPE_TIME, "CORetrieveFailed"},
        {"time negative", CqlType("time"), BigEndian(uint64_t(-1), 8), SQL_TYPE_TIME, "CORetrieveFailed"},
        {"uuid as GUID", CqlType("uuid"), UUID_BYTES, SQL_GUID, UUID_TEXT},
        {"timeuuid as text", CqlType("timeuuid"), UUID_BYTES, SQL_VARCHAR, UUID_TEXT},
        {"inet v4", CqlType("inet"), Bytes{192, 168, 0, 1}, SQL_VARCHAR, "192.168.0.1"},
        {"inet ::1", CqlType("inet"), Join({Bytes(15, 0), Bytes{1}}), SQL_VARCHAR, "::1"},
        {"inet of 5 bytes", CqlType("inet"), Bytes{1, 2, 3, 4, 5}, SQL_VARCHAR, "CORetrieveFailed"},
        {"text", CqlType("text"), TextBytes("h\xC3\xA9llo"), SQL_WVARCHAR, "h\xC3\xA9llo"},
        {"empty text is a value", CqlType("text"), {}, SQL_VARCHAR, ""},
        {"ascii", CqlType("ascii"), TextBytes("abc"), SQL_VARCHAR, "abc"},
        {"empty int as text is NULL", CqlType("int"), {}, SQL_VARCHAR, "NULL"},
        {"blob", CqlType("blob"), Bytes{0xDE, 0xAD, 0xBE, 0xEF}, SQL_VARBINARY, "DEADBEEF"},
        {"empty blob is a value", CqlType("blob"), {}, SQL_LONGVARBINARY, ""},
        {"duration as text", DurationType(), Join({VInt(14), VInt(3), VInt(3661000000001)}), SQL_WVARCHAR,
         "1y2mo3d1h1m1s1ns"},
        {"negative duration", DurationType(), Join({VInt(0), VInt(-2), VInt(-1500000)}), SQL_WVARCHAR,
         "-2d1ms500us"},
        {"zero duration", DurationType(), Join({VInt(0), VInt(0), VInt(0)}), SQL_WVARCHAR, "0s"},
        {"duration with bytes left over", DurationType(), Join({VInt(0), VInt(0), VInt(0), Bytes{0}}),
         SQL_WVARCHAR, "CORetrieveFailed"},
        {"unmatched SQL type", CqlType("int"), BigEndian(1, 4), SQL_INTERVAL_DAY, "CORetrieveFailed"},
    };
    return cases;
}

} // namespace

// Checks ReadValue against literal results, which makes it the base for the tests that take
// ReadValue's answer as the expected one.
TEST(CassandraValueConverterTest, ReadValueConvertsEveryTypeChecksEveryGetterAndKeepsRanges)
{
    for (const ReadCase& row : ReadCases())
    {
        SCOPED_TRACE(row.m_name);
        Holder holder(row.m_sqlType);
        const HeldValue value(row.m_type, row.m_bytes, row.m_isNull);
        // The inner check says that a whole read leaves nothing to fetch. When ReadValue raises,
        // it is not evaluated, and the key alone decides.
        const std::string key = RaisedKey([&]() {
            EXPECT_FALSE(CassandraValueConverter::ReadValue(row.m_type->type, value.Handle(), row.m_sqlType,
                                                            holder.m_data.Get(), 0, -1));
        });
        // An expected text beginning with "CO" is an error key. The holder is not looked at after
        // an error.
        if ((0 == std::strncmp(row.m_expected, "CO", 2)))
        {
            EXPECT_EQ(row.m_expected, key);
            continue;
        }
        EXPECT_EQ("", key);
        EXPECT_EQ(row.m_expected, Render(*holder.m_data));
    }
}

// The reference is ReadRecord on the single cell. The column holds that cell twice, with a NULL
// between and a missing cell at the end, so the test also shows that one row's failure or NULL
// does not disturb its neighbours.
TEST(CassandraValueConverterTest, ColumnsOfRecordsReadAsTheirCellsRead)
{
    // Each value of a record type in a column with a NULL and a missing cell:
    // every row gets what reading its cell alone gives, errors included.
    for (const ReadCase& row : ReadCases())
    {
        // A size of 0 means that the SQL type has no fixed-size record, as with text, and cannot
        // be read in a column of records.
        const size_t size = CassandraValueConverter::RecordSize(row.m_sqlType);
        if (0 == size)
        {
            continue;
        }
        SCOPED_TRACE(row.m_name);
        const HeldValue value(row.m_type, row.m_bytes, row.m_isNull);
        const HeldValue null(row.m_type, {}, true);
        // The column as the block path reads it: a missing cell is null too.
        const CassValue* cells[] = {value.Handle(), null.Handle(), value.Handle(), nullptr};
        const cass_byte_t* bytes[4] = {};
        int32_t sizes[4] = {};
        for (size_t cell = 0; cell < 4; ++cell)
        {
            size_t length = 0;
            // NULL and the missing cell give no bytes, so their pointers stay null and their size
            // becomes -1. An empty cell succeeds with length 0 and is kept apart from them.
            const bool isValue = CASS_OK == cass_value_get_bytes(cells[cell], &bytes[cell], &length);
            sizes[cell] = isValue ? static_cast<int32_t>(length) : -1;
        }
        // The same filler goes into the single record below. Bytes that neither reader writes,
        // such as padding, then compare equal.
        std::vector<unsigned char> records(4 * size, 0xEE);
        int64_t lengths[4] = {};
        // Errors are collected as pairs of row number and exception instead of being thrown, so
        // the rest of the column is still read.
        CassandraValueConverter::RecordFailures failures;
        CassandraValueConverter::ReadRecords(cass_value_type(value.Handle()), bytes, sizes, 4, row.m_sqlType,
                                             records.data(), lengths, failures);

        std::vector<unsigned char> record(size, 0xEE);
        bool isNull = false;
        const std::string key = RaisedKey([&]() {
            // ReadRecord returns false for NULL, and then the record's bytes are not compared.
            isNull = !CassandraValueConverter::ReadRecord(value.Handle(), row.m_sqlType, record.data());
        });
        for (size_t cell : {size_t(0), size_t(2)})
        {
            if (!key.empty())
            {
                // A cell that failed is also marked with the null length, so the failure list is
                // what tells it from a real NULL.
                EXPECT_EQ(Support::BULK_NULL_LENGTH, lengths[cell]);
                continue;
            }
            // The length of a value is the size of its record, the same for each row of the SQL
            // type.
            EXPECT_EQ(isNull ? Support::BULK_NULL_LENGTH : static_cast<int64_t>(size), lengths[cell]);
            if (!isNull)
            {
                EXPECT_EQ(0, std::memcmp(record.data(), &records[cell * size], size));
            }
        }
        EXPECT_EQ(Support::BULK_NULL_LENGTH, lengths[1]);
        EXPECT_EQ(Support::BULK_NULL_LENGTH, lengths[3]);
        // The bad value stands in the column twice, so a row that raises alone must be reported
        // twice, and one that does not raise must leave the list empty.
        ASSERT_EQ(key.empty() ? 0u : 2u, failures.size());
        for (size_t i = 0; i < failures.size(); ++i)
        {
            // The copies are in rows 0 and 2, and the failures must come in row order.
            EXPECT_EQ(2 * i, failures[i].first);
            EXPECT_EQ(key, failures[i].second.GetMessageKey().ToUtf8String());
        }
    }
}

namespace {

// The decimal text of [scale][varint] worked out digit by digit in base 10,
// with the default text switches (no leading "0", a zero is the lone "0").
std::string DecimalTextOf(int32_t scale, const Bytes& varint)
{
    // A copy, because the two's complement is undone in place.
    Bytes magnitude = varint;
    // The top bit of the first byte is the sign. An empty varint has no first byte and counts as
    // not negative.
    const bool negative = !magnitude.empty() && (0 != (magnitude[0] & 0x80));
    if (negative)
    {
        // Two's complement: invert, then add one.
        unsigned carry = 1;
        // Runs from the last byte to the first, since the carry moves towards the more significant
        // end. The index is unsigned, so it is tested before it is lowered.
        for (size_t i = magnitude.size(); i-- > 0;)
        {
            // The cast drops the high bits that ~ produces after promotion to int. FB becomes 04 +
            // 1 = 5, and 80 becomes 7F + 1 = 80, which is 128 as an unsigned magnitude. The top
            // byte cannot carry out, because its inverse is at most 7F.
            const unsigned sum = static_cast<uint8_t>(~magnitude[i]) + carry;
            magnitude[i] = static_cast<uint8_t>(sum);
            carry = sum >> 8;
        }
    }
    std::vector<int> digits; // least significant first
    // Each byte multiplies the number so far by 256 and is added to it. For 04 E2 the digits are
    // first {4}; then 4 * 256 + 226 = 1250 leaves the digit 0 and the carry 125, which is appended
    // as 5, 2, 1.
    for (uint8_t byte : magnitude)
    {
        int carry = byte;
        for (int& digit : digits)
        {
            const int value = digit * 256 + carry;
            digit = value % 10;
            carry = value / 10;
        }
        // A zero carry appends nothing, so leading zero bytes leave no digits and a number of
        // zeros ends with an empty list.
        for (; carry > 0; carry /= 10)
        {
            digits.push_back(carry % 10);
        }
    }
    if (digits.empty())
    {
        // A zero keeps its scale.
        return (scale > 0) ? "0." + std::string(static_cast<size_t>(scale), '0') : "0";
    }
    std::string text;
    // Turns the digits round, from the most significant to the least.
    for (size_t i = digits.size(); i-- > 0;)
    {
        text.push_back(static_cast<char>('0' + digits[i]));
    }
    if (scale <= 0)
    {
        // A negative scale multiplies by a power of ten: 5 at scale -3 becomes 5000.
        text.append(static_cast<size_t>(-scale), '0');
    }
    else if (text.size() > static_cast<size_t>(scale))
    {
        // The point goes in front of the last scale digits: 1250 at scale 2 becomes 12.50.
        text.insert(text.size() - scale, ".");
    }
    else
    {
        // With no digit left before the point, zeros fill the gap: 5 at scale 3 becomes .005. With
        // as many digits as the scale, nothing is filled in.
        text = "." + std::string(scale - text.size(), '0') + text;
    }
    // Zero has returned above, so a minus sign is put only before a number other than zero.
    return (negative ? "-" : "") + text;
}

// Counts the results a conversion reports. The decimal test demands none, so a reported truncation
// or overflow fails it even if the text looks right.
class CountingListener final : public Support::IConversionListener
{
public:
    void PostResult(const Support::ConversionResult&) override { ++m_posts; }
    int m_posts = 0;
};

} // namespace

// Each record is checked twice against digit arithmetic that shares no code with the converter: as
// memory, against a record parsed from the unscaled digits, and as the text written from it.
TEST(CassandraValueConverterTest, DecimalColumnsReadAsTheirExactText)
{
    // Every varint length from 1 to 30 bytes (64-bit, 128-bit and longer
    // magnitudes), both signs, redundant sign bytes, zero and the edges of
    // each length, at scales that put the point inside, before and after the
    // digits: the block reader's records write the text digit arithmetic gives.
    Support::ConversionTextSettings::ResetToDefaults();
    // Values with more bytes than they need: zero in one, two and nine bytes, -1 in one and
    // twelve, 5 behind eight zero bytes and -128 behind nine of FF.
    std::vector<Bytes> varints = {Bytes{0x00}, Bytes{0x00, 0x00}, Bytes(9, 0x00), Bytes{0xFF}, Bytes(12, 0xFF),
                                  Join({Bytes(8, 0x00), Bytes{0x05}}), Join({Bytes(9, 0xFF), Bytes{0x80}})};
    for (size_t length = 1; length <= 30; ++length)
    {
        // The tops 01 and 7F give positive numbers, 80 and FF negative ones.
        for (uint8_t top : {0x01, 0x7F, 0x80, 0xFF})
        {
            Bytes varint(length, 0);
            for (size_t i = 0; i < length; ++i)
            {
                // The bytes after the first follow a fixed pattern that depends on position and
                // length, so a failure can be repeated and swapped bytes are noticed.
                varint[i] = static_cast<uint8_t>(0 == i ? top : (i * 37 + length) & 0xFF);
            }
            varints.push_back(varint);
            // The tail of zeros gives the low edge for a top byte, with 80 the most negative
            // number of that length. The tail of FF below gives the high edge, with 7F the
            // largest.
            varints.push_back(Join({Bytes{top}, Bytes(length - 1, 0x00)}));
            varints.push_back(Join({Bytes{top}, Bytes(length - 1, 0xFF)}));
        }
    }
    for (const Bytes& varint : varints)
    {
        // A 64-bit magnitude has up to 20 digits, and the scales 19 to 21 move the point around
        // that length. A 30-byte varint has up to 72 digits, so scale 80 puts the point before the
        // whole number.
        for (int32_t scale : {0, 1, 2, 5, 19, 20, 21, 40, 80, -1, -3, -25})
        {
            // The cast keeps a negative scale's two's complement, so -3 is written as FFFFFFFD.
            const Bytes value = Join({BigEndian(static_cast<uint32_t>(scale), 4), varint});
            const cass_byte_t* bytes[] = {value.data()};
            const int32_t sizes[] = {static_cast<int32_t>(value.size())};
            Support::TDWExactNumericType record;
            int64_t length = 0;
            CassandraValueConverter::RecordFailures failures;
            // The reader writes straight into the record object, as a column of a single row.
            CassandraValueConverter::ReadRecords(CASS_VALUE_TYPE_DECIMAL, bytes, sizes, 1, SQL_DECIMAL,
                                                 reinterpret_cast<unsigned char*>(&record), &length, failures);
            ASSERT_TRUE(failures.empty());
            // The record itself, byte for byte, is the parsed unscaled value's.
            const std::string unscaled = DecimalTextOf(0, varint) + "E" + std::to_string(-scale);
            Support::TDWExactNumericType parsed;
            parsed.Parse(unscaled.data(), unscaled.size(), true);
            // The whole objects are compared, so the block reader has to produce the same
            // representation as the parser, unused parts included.
            ASSERT_EQ(0, std::memcmp(&parsed, &record, sizeof(record))) << unscaled;
            const std::string expected = DecimalTextOf(scale, varint);
            char text[256];
            // The size of the buffer on the way in and the length of the text on the way out,
            // without the terminator, which is checked separately below.
            int64_t textLength = sizeof(text);
            CountingListener listener;
            Support::ConversionUtilities::ExactNumericToChar(record, text, textLength, listener);
            ASSERT_EQ(0, listener.m_posts);
            ASSERT_EQ(expected, std::string(text, static_cast<size_t>(textLength)))
                << "scale " << scale << ", " << varint.size() << " bytes";
            ASSERT_EQ('\0', text[textLength]);
        }
    }
}

// A decimal or varint no exact numeric record holds raises 22003 naming it;
// a holder that takes such numbers receives it whole instead, marked.
TEST(CassandraValueConverterTest, NumbersNoRecordHoldsGoWholeOnlyIntoHoldersThatTakeThem)
{
    Support::ConversionTextSettings::ResetToDefaults();
    // 41 bytes with the top bit set, a negative number far beyond the 240 bits a record holds.
    const Bytes longVarint = Join({Bytes{0xC1}, Bytes(40, 0x23)});
    const struct
    {
        const char* m_cqlType;
        Bytes m_bytes;
        int16_t m_sqlType;
        // The magnitude without its sign; substr(1) in the table removes the minus.
        std::string m_digits;
        // The power of ten that the digits are multiplied by, which is the scale with its sign
        // turned: 15 at scale -9000 has the exponent 9000.
        int64_t m_exponent;
        // The text that stands in the error. Very large and very small numbers have an exponent:
        // 15 * 10^9000 is 1.5E+9001.
        std::string m_text;
    } cases[] = {
        {"decimal", Join({BigEndian(50, 4), longVarint}), SQL_DECIMAL, DecimalTextOf(0, longVarint).substr(1), -50,
         DecimalTextOf(50, longVarint)},
        {"decimal", Join({BigEndian(uint32_t(-9000), 4), Bytes{0x0F}}), SQL_DECIMAL, "15", 9000, "1.5E+9001"},
        {"decimal", Join({BigEndian(10000, 4), Bytes{0x01}}), SQL_DECIMAL, "1", -10000, "1E-10000"},
        {"varint", longVarint, SQL_NUMERIC, DecimalTextOf(0, longVarint).substr(1), 0, DecimalTextOf(0, longVarint)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_text);
        const HeldValue value(CqlType(c.m_cqlType), c.m_bytes, false);
        // KeepingLongNumbers runs the read it is given and passes on its result. Both holders use
        // this same path, so the difference in outcome comes from the holder alone.
        const auto read = [&](Holder& holder) {
            return CassandraValueConverter::KeepingLongNumbers(holder.m_data.Get(), [&]() {
                return CassandraValueConverter::ReadValue(CqlType(c.m_cqlType)->type, value.Handle(), c.m_sqlType,
                                                          holder.m_data.Get(), 0, -1);
            });
        };
        Holder refusing(c.m_sqlType);
        // Caught by hand because the SQLSTATE and the parameters are checked too, which a message
        // key alone does not show.
        try
        {
            read(refusing);
            // Reached only if the read returns, which for this holder would mean that a number was
            // lost without an error.
            ADD_FAILURE() << "no error";
        }
        catch (const Support::ErrorException& error)
        {
            EXPECT_EQ(Support::DIAG_22003, error.GetDiagState());
            EXPECT_EQ("CONumberOverflow", error.GetMessageKey().ToUtf8String());
            // The count has to be right before the first parameter is read below.
            ASSERT_EQ(1u, error.GetMessageParameters().size());
            EXPECT_EQ(c.m_text, error.GetMessageParameters()[0].ToUtf8String());
        }
        Holder taking(c.m_sqlType);
        // Accepting such numbers is a choice of the holder; without this call the read above
        // raised.
        taking.m_data->AcceptLongNumbers();
        // The holder starts as NULL, so the check below shows that the read clears the flag when
        // it stores a number.
        taking.m_data->SetNull(true);
        EXPECT_FALSE(read(taking));
        EXPECT_FALSE(taking.m_data->IsNull());
        Support::TDWExactNumericType record;
        // Copied out of the byte buffer rather than read through a cast pointer, which keeps
        // alignment out of the question.
        std::memcpy(&record, taking.m_data->GetBuffer(), sizeof(record));
        // The record in the buffer is no number but a marker, so code that takes the buffer has to
        // look at IsInvalid and fetch the number through GetLongNumber.
        EXPECT_EQ(Support::TDWExactNumericType::LONG_NUMBER, record.IsInvalid);
        const Support::TDWLongNumber* number = taking.m_data->GetLongNumber();
        ASSERT_NE(nullptr, number);
        EXPECT_EQ('-' == c.m_text[0], number->m_isNegative);
        EXPECT_EQ(c.m_digits, number->m_digits);
        EXPECT_EQ(c.m_exponent, number->m_exponent);
    }
}

// Shows how pieces work: the result is true while something is left after the piece, and the
// caller passes the offset for the next one.
TEST(CassandraValueConverterTest, AbsentValueIsNullAndTextIsDeliveredInPieces)
{
    Holder holder(SQL_VARCHAR);
    EXPECT_FALSE(CassandraValueConverter::ReadValue(CASS_VALUE_TYPE_VARCHAR, nullptr, SQL_VARCHAR,
                                                    holder.m_data.Get(), 0, -1));
    EXPECT_TRUE(holder.m_data->IsNull());

    const HeldValue text(CqlType("text"), TextBytes("abcdef"));
    // Three of six bytes are delivered, so more follows.
    EXPECT_TRUE(CassandraValueConverter::ReadValue(CASS_VALUE_TYPE_VARCHAR, text.Handle(), SQL_VARCHAR,
                                                   holder.m_data.Get(), 0, 3));
    EXPECT_EQ("abc", Render(*holder.m_data));
    // The last three bytes fit the maximum exactly, and that already counts as the end; no further
    // empty piece is announced.
    EXPECT_FALSE(CassandraValueConverter::ReadValue(CASS_VALUE_TYPE_VARCHAR, text.Handle(), SQL_VARCHAR,
                                                    holder.m_data.Get(), 3, 3));
    EXPECT_EQ("def", Render(*holder.m_data));

    // A holder in another encoding receives the text converted.
    Holder wide(SQL_WVARCHAR);
    wide.m_metadata->m_encoding = Support::ENC_UTF16_LE;
    const HeldValue accented(CqlType("text"), TextBytes("h\xC3\xA9"));
    EXPECT_FALSE(CassandraValueConverter::ReadValue(CASS_VALUE_TYPE_VARCHAR, accented.Handle(), SQL_WVARCHAR,
                                                    wide.m_data.Get(), 0, -1));
    // The length is given because the UTF-16 text has zero bytes inside, at which a plain literal
    // would end.
    EXPECT_EQ(std::string("h\0\xE9\0", 4), Render(*wide.m_data));

    Holder binary(SQL_VARBINARY);
    const HeldValue blob(CqlType("blob"), Bytes{1, 2, 3, 4});
    // From 01 02 03 04 this takes two bytes after the first, 02 03. The byte 04 remains, hence
    // true.
    EXPECT_TRUE(CassandraValueConverter::ReadValue(CASS_VALUE_TYPE_BLOB, blob.Handle(), SQL_VARBINARY,
                                                   binary.m_data.Get(), 1, 2));
    EXPECT_EQ("0203", Render(*binary.m_data));
}

// A value that is shown as text, with the length its column is described with.
struct TextCase
{
    const char* m_name;
    TypePtr m_type;
    Bytes m_bytes;
    // Rows with a length below the text show that ReadValue does not cut the text to it.
    uint32_t m_columnLength;
    const char* m_expected;
};

TEST(CassandraValueConverterTest, CollectionsUserTypesAndTuplesReadAsText)
{
    // The three fields differ in type and the last is left null in the test, to show how a user
    // type prints a missing field.
    const TypePtr address =
        UserType({"street", "zip", "note"}, {CqlType("text"), CqlType("int"), CqlType("text")});
    // The forms differ by type: lists use [ ], sets and maps { }, tuples ( ), and map entries are
    // joined by " : ". Text is put in quotes and blobs are plain hex. A null element, and an int
    // element without bytes, reads "null" in a list or tuple, but a null field of a user type
    // leaves its place empty, as in "note: ".
    const TextCase cases[] = {
        {"list of int", CqlType("list<int>"), Items({BigEndian(1, 4), BigEndian(2, 4), BigEndian(3, 4)}),
         4000, "[1, 2, 3]"},
        {"empty list", CqlType("list<int>"), Items({}), 4000, "[]"},
        {"null and empty int elements", CqlType("list<int>"),
         Join({BigEndian(3, 4), NullItem(), Item({}), Item(BigEndian(uint32_t(-5), 4))}), 4000,
         "[null, null, -5]"},
        {"set of bigint extremes", CqlType("set<bigint>"),
         Items({BigEndian(0x8000000000000000u, 8), BigEndian(0x7FFFFFFFFFFFFFFFu, 8)}), 4000,
         "{-9223372036854775808, 9223372036854775807}"},
        {"smallint list", CqlType("list<smallint>"), Items({BigEndian(0x8000, 2)}), 4000, "[-32768]"},
        {"tinyint set", CqlType("set<tinyint>"), Items({Bytes{0x80}, Bytes{0x7F}}), 4000, "{-128, 127}"},
        {"set of text in quotes", CqlType("set<text>"), Items({TextBytes("a"), TextBytes("b'c")}), 4000,
         "{'a', 'b'c'}"},
        {"map of int to text", CqlType("map<int, text>"), Entries({BigEndian(1, 4), TextBytes("a")}), 4000,
         "{1 : 'a'}"},
        {"blob elements in hex", CqlType("list<blob>"), Items({Bytes{0xCA, 0xFE}}), 4000, "[CAFE]"},
        {"booleans", CqlType("list<boolean>"), Items({Bytes{1}, Bytes{0}}), 4000, "[true, false]"},
        {"smallint and tinyint elements", CqlType("map<smallint, tinyint>"),
         Entries({BigEndian(0xFFFF, 2), Bytes{0x7F}}), 4000, "{-1 : 127}"},
        {"date and time elements", CqlType("map<date, time>"),
         Entries({BigEndian(EPOCH_DAY + 11016, 4), BigEndian(37800000000001u, 8)}), 4000,
         "{2000-02-29 : 10:30:00.000000001}"},
        {"timestamp element", CqlType("list<timestamp>"), Items({BigEndian(uint64_t(-1), 8)}), 4000,
         "[1969-12-31 23:59:59.999000000]"},
        {"decimal and varint elements", CqlType("map<decimal, varint>"),
         Entries({Join({BigEndian(2, 4), BigEndian(1250, 2)}), Bytes{0xFF}}), 4000, "{12.50 : -1}"},
        {"uuid and inet elements", CqlType("map<uuid, inet>"), Entries({UUID_BYTES, Bytes{10, 0, 0, 1}}),
         4000, "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0 : 10.0.0.1}"},
        {"double element", CqlType("list<double>"), Items({BigEndian(0x3FF8000000000000u, 8)}), 4000,
         "[1.5]"},
        {"nested lists", CqlType("list<frozen<list<int>>>"),
         Items({Items({BigEndian(1, 4), BigEndian(2, 4)}), Items({BigEndian(3, 4)})}), 4000, "[[1, 2], [3]]"},
        // The column's length describes; a longer value reads whole as text does.
        {"list longer than the column length", CqlType("list<int>"),
         Items({BigEndian(100, 4), BigEndian(200, 4), BigEndian(300, 4), BigEndian(400, 4)}), 10,
         "[100, 200, 300, 400]"},
        {"list one character below the column length", CqlType("list<int>"),
         Items({BigEndian(1, 4), BigEndian(2, 4)}), 7, "[1, 2]"},
        {"list as long as the column length", CqlType("list<int>"), Items({BigEndian(1, 4), BigEndian(2, 4)}),
         6, "[1, 2]"},
        {"list of text longer than the column length", CqlType("list<text>"),
         Items({TextBytes("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9")}), 6, "['\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9']"},
        {"user-defined type", address, Join({Item(TextBytes("Main")), Item(BigEndian(7, 4)), NullItem()}),
         4000, "{street: 'Main', zip: 7, note: }"},
        {"tuple", CqlType("tuple<int, text, int>"),
         Join({Item(BigEndian(1, 4)), Item(TextBytes("a")), NullItem()}), 4000, "(1, 'a', null)"},
        {"list of tuples", CqlType("list<frozen<tuple<int, text>>>"),
         Items({Join({Item(BigEndian(1, 4)), Item(TextBytes("x"))})}), 4000, "[(1, 'x')]"},
    };
    for (const TextCase& row : cases)
    {
        SCOPED_TRACE(row.m_name);
        Holder holder(SQL_WVARCHAR, row.m_columnLength);
        const HeldValue value(row.m_type, row.m_bytes);
        EXPECT_EQ("", RaisedKey([&]() {
                      CassandraValueConverter::ReadValue(row.m_type->type, value.Handle(), SQL_WVARCHAR,
                                                         holder.m_data.Get(), 0, -1);
                  }));
        EXPECT_EQ(row.m_expected, Render(*holder.m_data));
    }
}

// CollectionText takes a maximum and cuts, unlike the reads through ReadValue in the test before.
// The whole text here would have 300,000 characters.
TEST(CassandraValueConverterTest, LongCollectionsStopAtTheColumnLength)
{
    // A collection starts with its element count in four bytes, followed by the elements, each
    // with its own length in front.
    Bytes list = BigEndian(100000, 4);
    for (int i = 0; i < 100000; ++i)
    {
        const Bytes element = Item(BigEndian(0, 4));
        list.insert(list.end(), element.begin(), element.end());
    }
    const HeldValue value(CqlType("list<int>"), list);
    std::string text;
    // With a maximum of 20, the first 17 characters stay and "..." fills the rest, so the result
    // is exactly 20 long.
    CassandraValueConverter::CollectionText(value.Handle(), 20, text);
    EXPECT_EQ("[0, 0, 0, 0, 0, 0...", text);
}

// Covers a list long enough to be read in bulk, and what happens when the element bytes do not fit
// the declared type.
TEST(CassandraValueConverterTest, IntegerCollectionsOfManyElementsAndMalformedOnes)
{
    Bytes list = BigEndian(200, 4);
    std::string expected = "[";
    for (int i = 0; i < 200; ++i)
    {
        // The smallest ints have eleven characters each, so the 200 elements make a text of 2600
        // characters, well below the maximum of 4000.
        const Bytes element = Item(BigEndian(uint32_t(INT32_MIN + i), 4));
        list.insert(list.end(), element.begin(), element.end());
        expected += (0 == i ? "" : ", ") + std::to_string(INT32_MIN + i);
    }
    std::string text;
    CassandraValueConverter::CollectionText(HeldValue(CqlType("list<int>"), list).Handle(), 4000, text);
    EXPECT_EQ(expected + "]", text);

    // An element of another width is malformed; a count the bytes cannot
    // hold leaves no element to show, however short the column.
    const HeldValue wide(CqlType("list<int>"), Items({BigEndian(1, 4), BigEndian(2, 8)}));
    EXPECT_EQ("CORetrieveFailed",
              RaisedKey([&]() { CassandraValueConverter::CollectionText(wide.Handle(), 4000, text); }));
    // The count says 1000, but the bytes hold one element. The result is an empty collection and
    // not an error, and "{}" is shorter than the maximum of 3, so it is not cut.
    CassandraValueConverter::CollectionText(
        HeldValue(CqlType("set<int>"), Join({BigEndian(1000, 4), Item(BigEndian(7, 4))})).Handle(), 3, text);
    EXPECT_EQ("{}", text);
}

// The block reader gathers a block's collection texts in one string: each
// value is appended after the others, cut on its own, and a value the bytes
// cannot give leaves the string as it was.
TEST(CassandraValueConverterTest, IntegerCollectionTextAppendsAfterEarlierValues)
{
    const Bytes two = Items({BigEndian(1, 4), BigEndian(22, 4)});
    const Bytes many = Items({BigEndian(123, 4), BigEndian(456, 4), BigEndian(789, 4)});
    const Bytes wide = Items({BigEndian(1, 4), BigEndian(2, 8)});
    // Stands for the text of an earlier cell, which each of the following calls has to leave
    // alone.
    std::string text = "[0]";
    EXPECT_TRUE(CassandraValueConverter::IntegerCollectionText(CASS_VALUE_TYPE_SET, CASS_VALUE_TYPE_INT,
                                                               two.data(), two.size(), 4000, text));
    EXPECT_EQ("[0]{1, 22}", text);
    // The maximum counts this value's characters alone, although the string already holds ten:
    // seven of its own and "..." make ten.
    EXPECT_TRUE(CassandraValueConverter::IntegerCollectionText(CASS_VALUE_TYPE_LIST, CASS_VALUE_TYPE_INT,
                                                               many.data(), many.size(), 10, text));
    EXPECT_EQ("[0]{1, 22}[123, 4...", text);
    // The first element is fine and the second is not. The text written up to that point must be
    // taken back, so that the string is as it was before the call.
    EXPECT_FALSE(CassandraValueConverter::IntegerCollectionText(CASS_VALUE_TYPE_LIST, CASS_VALUE_TYPE_INT,
                                                                wide.data(), wide.size(), 4000, text));
    EXPECT_EQ("[0]{1, 22}[123, 4...", text);
}

// Integers of every digit count and both extremes of each width, cut at
// every column length: the whole text while it is shorter than the length,
// else its first length - 3 characters and "...". All of them in one list,
// and in short lists of one to nine of them.
TEST(CassandraValueConverterTest, IntegerCollectionTextOfEveryDigitCountAtEveryCut)
{
    // An integer type with its size and limits.
    struct Width
    {
        int32_t m_elementType;
        int m_bytes;
        int64_t m_min;
        int64_t m_max;
    };
    const Width widths[] = {{CASS_VALUE_TYPE_TINY_INT, 1, INT8_MIN, INT8_MAX},
                            {CASS_VALUE_TYPE_SMALL_INT, 2, INT16_MIN, INT16_MAX},
                            {CASS_VALUE_TYPE_INT, 4, INT32_MIN, INT32_MAX},
                            {CASS_VALUE_TYPE_BIGINT, 8, INT64_MIN, INT64_MAX}};
    // Builds one list and its full text, then tries the maximum lengths from 0 to well past the
    // end of the text.
    const auto checkEveryCut = [](const Width& width, const std::vector<int64_t>& values) {
        Bytes list = BigEndian(values.size(), 4);
        std::string full = "[";
        for (const int64_t value : values)
        {
            const Bytes item = Item(BigEndian(static_cast<uint64_t>(value), width.m_bytes));
            list.insert(list.end(), item.begin(), item.end());
            // A size of 1 means that the text is still the opening bracket alone, so no separator
            // goes before the first element.
            full += ((1 == full.size()) ? "" : ", ") + std::to_string(value);
        }
        full += "]";
        // The longest element, the smallest bigint, takes 20 characters and its separator two. 24
        // for each element therefore reaches past even a worst-case estimate of the text's length.
        for (size_t maximum = 0; maximum <= full.size() + 24 * values.size() + 2; ++maximum)
        {
            SCOPED_TRACE(full + " cut at " + std::to_string(maximum));
            // The comparison is strict: a text exactly as long as the maximum is cut as well, so
            // "[1, 2]" at 6 becomes "[1,...". Below 3 the dots themselves are cut, down to an
            // empty string at 0.
            const std::string expected = (full.size() < maximum) ? full
                                         : (maximum < 3)         ? std::string("...").substr(0, maximum)
                                                                 : full.substr(0, maximum - 3) + "...";
            // The text is appended to something, so a cut measured from the start of the string
            // would show.
            std::string text = "x";
            EXPECT_TRUE(CassandraValueConverter::IntegerCollectionText(
                CASS_VALUE_TYPE_LIST, width.m_elementType, list.data(), list.size(), maximum, text));
            EXPECT_EQ("x" + expected, text);
        }
    };
    for (const Width& width : widths)
    {
        // The two limits come first, where a negation within the type's own width would overflow
        // for the minimum, followed by 0 and -1.
        std::vector<int64_t> values = {width.m_min, width.m_max, 0, -1};
        // Adds the numbers on both sides of each step in digit count, such as 99 and 100 with
        // their negatives. Dividing the limit by ten keeps power * 10 within the type: for a
        // tinyint the powers are 1 and 10, and 100 is the largest value made.
        for (int64_t power = 1; power <= width.m_max / 10; power *= 10)
        {
            values.insert(values.end(), {power * 10 - 1, power * 10, -power * 10 + 1, -power * 10});
        }
        checkEveryCut(width, values);
        // Short lists run from empty to nine elements, so that handling several elements at a time
        // is checked with different remainders.
        for (size_t count = 0; count <= 9; ++count)
        {
            // Takes slices from across the value list. The bound keeps a slice inside it, and a
            // step of at least one ends the loop for empty slices too.
            for (size_t first = 0; first + count <= values.size(); first += count + 1)
            {
                checkEveryCut(width, std::vector<int64_t>(values.begin() + first, values.begin() + first + count));
            }
        }
    }
}

// Short lists with a null or empty element, or an element of another
// width, read as long ones do.
TEST(CassandraValueConverterTest, ShortIntegerCollectionsWithOddElements)
{
    struct OddCase
    {
        Bytes m_bytes;
        const char* m_expected; // null: the bytes cannot give the text
    };
    // Some rows have the total size of a well-formed list: elements of 4, 2 and 6 bytes take as
    // much as three ints. Checking the total alone would accept them, so each element's own length
    // matters.
    const OddCase cases[] = {
        {Join({BigEndian(3, 4), Item(BigEndian(1, 4)), NullItem(), Item(BigEndian(3, 4))}), "[1, null, 3]"},
        {Join({BigEndian(2, 4), Item(Bytes()), Item(BigEndian(2, 4))}), "[null, 2]"},
        // A null and a wide element take the bytes of two ints.
        {Join({BigEndian(2, 4), NullItem(), Item(BigEndian(2, 8))}), nullptr},
        {Items({BigEndian(1, 4), BigEndian(2, 2), BigEndian(3, 6)}), nullptr},
        {Join({BigEndian(2, 4), Item(BigEndian(1, 4))}), nullptr},
        // Bytes after the last element are not read.
        {Join({Items({BigEndian(1, 4)}), BigEndian(0, 1)}), "[1]"},
    };
    for (const OddCase& oddCase : cases)
    {
        std::string text = "x";
        // The return value says whether the bytes could give the text.
        EXPECT_EQ(nullptr != oddCase.m_expected,
                  CassandraValueConverter::IntegerCollectionText(CASS_VALUE_TYPE_LIST, CASS_VALUE_TYPE_INT,
                                                                 oddCase.m_bytes.data(), oddCase.m_bytes.size(),
                                                                 4000, text));
        // After a refusal the "x" must stand alone, with no bracket or element left behind.
        EXPECT_EQ(std::string("x") + ((nullptr != oddCase.m_expected) ? oddCase.m_expected : ""), text);
    }
}

// A list or set of integers peeked from a row is the text the element
// iterator writes, whole whatever the column length, as a read gives it; a
// value the bytes cannot give whole is not peeked, and the read raises.
TEST(CassandraValueConverterTest, IntegerCollectionsPeekedFromRowsAsText)
{
    // Writes the element count and then the numbers in the given width.
    const auto numbers = [](std::initializer_list<int64_t> values, int width) {
        Bytes out = BigEndian(values.size(), 4);
        for (const int64_t value : values)
        {
            const Bytes item = Item(BigEndian(static_cast<uint64_t>(value), width));
            out.insert(out.end(), item.begin(), item.end());
        }
        return out;
    };
    // A cell and its whole text, for a peek that either gives all of it or declines.
    struct PeekCase
    {
        const char* m_type;
        Bytes m_bytes;
        const char* m_full; // null: not peeked
    };
    // A value without any bytes, not even a count, is shown as an empty list, while two bytes of a
    // count are malformed. A count of 3 with one element is declined here, where the text goes to
    // the caller whole.
    const PeekCase cases[] = {
        {"list<int>", numbers({123456, 1234567, 7}, 4), "[123456, 1234567, 7]"},
        {"set<int>", numbers({INT32_MIN, INT32_MAX, 0, -1, -10}, 4), "{-2147483648, 2147483647, 0, -1, -10}"},
        {"list<int>", numbers({1, 22, 333, 4444, 55555, 666666, 7777777, 88888888}, 4),
         "[1, 22, 333, 4444, 55555, 666666, 7777777, 88888888]"},
        {"list<int>", numbers({-999999999, 1000000000, -3, 4, 5, 6, 7, 8, 9}, 4),
         "[-999999999, 1000000000, -3, 4, 5, 6, 7, 8, 9]"},
        {"list<int>", Items({}), "[]"},
        {"list<int>", {}, "[]"},
        {"list<int>", Join({BigEndian(3, 4), Item(BigEndian(5, 4)), NullItem(), Item(Bytes())}),
         "[5, null, null]"},
        // Bytes after the last element are not read.
        {"list<int>", Join({numbers({1}, 4), BigEndian(0, 1)}), "[1]"},
        {"list<bigint>", numbers({INT64_MIN, 5}, 8), "[-9223372036854775808, 5]"},
        {"set<smallint>", numbers({INT16_MIN, 12}, 2), "{-32768, 12}"},
        // Malformed: an element of another width, a count beyond the bytes
        // or below zero, no whole count.
        {"list<int>", Items({BigEndian(1, 4), BigEndian(2, 8)}), nullptr},
        {"list<int>", Items({BigEndian(1, 2)}), nullptr},
        {"list<int>", Join({BigEndian(3, 4), Item(BigEndian(1, 4))}), nullptr},
        {"list<int>", Join({BigEndian(uint32_t(-1), 4), Item(BigEndian(1, 4))}), nullptr},
        {"list<int>", Bytes{0, 0}, nullptr},
    };
    // One text for every cell, as a result keeps it: each cell's text
    // replaces the one before, whichever road made either.
    std::string text = "left over";
    for (const PeekCase& peekCase : cases)
    {
        const HeldValue value(CqlType(peekCase.m_type), peekCase.m_bytes);
        CQLClient::ResultData page;
        // The page and the row view are put together by hand from the library's own structures, so
        // no server or query is needed.
        page.rowCount = 1;
        page.columnCount = 1;
        page.cells = {value.m_value};
        CQLClient::RowView view;
        view.result = &page;
        view.index = 0;
        const std::string full = (nullptr != peekCase.m_full) ? peekCase.m_full : "";
        // The length 0 and a large one are tried for each case; where a text is expected, the loop
        // below adds the lengths from 1 to three past its end, around which a cut would happen.
        std::vector<uint32_t> lengths = {0, 4000};
        for (uint32_t length = 1; (nullptr != peekCase.m_full) && (length <= full.size() + 3); ++length)
        {
            lengths.push_back(length);
        }
        for (const uint32_t length : lengths)
        {
            SCOPED_TRACE(full + " at the column length " + std::to_string(length));
            // Gives the metadata alone. The peek does not write to the holder, which is why it can
            // be const.
            const Holder holder(SQL_VARCHAR, length);
            const void* bytes = nullptr;
            int64_t size = 0;
            const bool peeked = CassandraValueConverter::PeekRowCell(CQLClient::toHandle<CassRow>(&view), 0,
                                                                     CassandraValueConverter::PlanCell(SQL_VARCHAR),
                                                                     *holder.m_metadata, text, bytes, size);
            // An assertion, because the bytes and the size mean something only after a successful
            // peek.
            ASSERT_EQ(nullptr != peekCase.m_full, peeked);
            if (!peeked)
            {
                continue;
            }
            // Whole at every column length.
            EXPECT_EQ(full, std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)));
            // The text has no bytes of its own in the cell, so the pointer leads into the caller's
            // string. It is good until the next peek with the same string.
            EXPECT_EQ(text.data(), bytes);
        }
    }
    // A long text is not kept once a short one follows.
    Bytes longList = BigEndian(2000, 4);
    // 2000 elements of seven digits make a text of 18,000 characters.
    for (int i = 0; i < 2000; ++i)
    {
        const Bytes item = Item(BigEndian(1000000, 4));
        longList.insert(longList.end(), item.begin(), item.end());
    }
    const HeldValue longValue(CqlType("list<int>"), longList);
    const HeldValue shortValue(CqlType("list<int>"), numbers({1, 2}, 4));
    CQLClient::ResultData page;
    page.rowCount = 1;
    page.columnCount = 2;
    page.cells = {longValue.m_value, shortValue.m_value};
    CQLClient::RowView view;
    view.result = &page;
    view.index = 0;
    const Holder holder(SQL_VARCHAR, 0);
    const void* bytes = nullptr;
    int64_t size = 0;
    // The order matters: the long text comes first and makes the string grow, then the short one
    // has to give that memory back.
    for (size_t column = 0; column < 2; ++column)
    {
        ASSERT_TRUE(CassandraValueConverter::PeekRowCell(CQLClient::toHandle<CassRow>(&view), column,
                                                         CassandraValueConverter::PlanCell(SQL_VARCHAR),
                                                         *holder.m_metadata, text, bytes, size));
    }
    EXPECT_EQ("[1, 2]", std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)));
    // Looks at the capacity, not the size, since one long cell would otherwise keep its memory for
    // as long as the string is reused.
    EXPECT_LE(text.capacity(), 4096u);
}

// Puts durations into a list, where they use the same text form as alone, and then asks for the
// text of types that have none.
TEST(CassandraValueConverterTest, DurationsInsideCollectionsAndTypesWithoutTextForm)
{
    auto list = std::make_shared<CQLClient::DataType>();
    list->type = CASS_VALUE_TYPE_LIST;
    list->subTypes = {DurationType()};
    // Each duration is three variable-length numbers, months, days and nanoseconds, so the
    // elements have no fixed width.
    const HeldValue durations(list,
                              Items({Join({VInt(1), VInt(0), VInt(0)}), Join({VInt(0), VInt(0), VInt(5)})}));
    std::string text;
    CassandraValueConverter::CollectionText(durations.Handle(), 4000, text);
    EXPECT_EQ("[1mo, 5ns]", text);

    auto vector = std::make_shared<CQLClient::DataType>();
    vector->type = CASS_VALUE_TYPE_CUSTOM;
    // A custom type is known by its class name alone. The eight bytes of the value are two floats.
    vector->customClass = "org.apache.cassandra.db.marshal.VectorType(FloatType,2)";
    const HeldValue vectorValue(vector, Bytes(8, 0));
    EXPECT_EQ("COUnsupportedType",
              RaisedKey([&]() { CassandraValueConverter::ElementText(vectorValue.Handle(), 10, text); }));
    const HeldValue number(CqlType("int"), BigEndian(5, 4));
    // An int has a text form as an element but is no collection, so the outer call refuses it with
    // the same key.
    EXPECT_EQ("COUnsupportedType",
              RaisedKey([&]() { CassandraValueConverter::CollectionText(number.Handle(), 10, text); }));
}

// The uuid's two 64-bit halves are split from the top: the high 32 bits of the first give Data1
// and the next two groups of 16 give Data2 and Data3.
TEST(CassandraValueConverterTest, UuidBytesMapToTheGuidFields)
{
    CassUuid uuid;
    uuid.time_and_version = 0x0F1E2D3C4B5A6978u;
    uuid.clock_seq_and_node = 0x8796A5B4C3D2E1F0u;
    const Support::TDWGuid guid = CassandraValueConverter::UuidToGuid(uuid);
    EXPECT_EQ(0x0F1E2D3Cu, guid.Data1);
    EXPECT_EQ(0x4B5A, guid.Data2);
    EXPECT_EQ(0x6978, guid.Data3);
    // The second half goes into Data4 byte by byte, starting with its most significant byte, so
    // the result does not depend on the machine's byte order.
    EXPECT_EQ(0x87, guid.Data4[0]);
    EXPECT_EQ(0xF0, guid.Data4[7]);
    EXPECT_TRUE(guid.IsValid);
    EXPECT_EQ(UUID_TEXT, guid.ToString());
}

// A result set reads a row's cells by the plan it keeps for each column: every
// cell gives what ReadValue gives for its value (record, text, list or set
// text from its bytes, binary; NULL, errors, pieces, columns shorter than
// the text),
// whichever row of the page it is.
TEST(CassandraValueConverterTest, RowCellsReadByTheirPlanAsTheirValuesRead)
{
    // A ReadCase extended by the column length and the piece to read.
    struct Case
    {
        std::string m_name;
        TypePtr m_type;
        Bytes m_bytes;
        bool m_isNull;
        int16_t m_sqlType;
        uint32_t m_columnLength;
        int64_t m_offset;
        int64_t m_maximum;
    };
    std::vector<Case> cases;
    for (const ReadCase& row : ReadCases())
    {
        // The shared rows are read whole, in a column wide enough for their texts.
        cases.push_back({row.m_name, row.m_type, row.m_bytes, row.m_isNull, row.m_sqlType, 4000, 0, -1});
    }
    const Bytes ints = Items({BigEndian(uint32_t(-7), 4), BigEndian(0, 4), BigEndian(0x7FFFFFFF, 4)});
    // Adds what the shared table lacks: collections, pieces with an offset and a maximum, columns
    // shorter than the text, and types read as text or binary instead of their own SQL type.
    const Case more[] = {
        {"list of int", CqlType("list<int>"), ints, false, SQL_WVARCHAR, 4000, 0, -1},
        {"list of int as narrow text", CqlType("list<int>"), ints, false, SQL_VARCHAR, 4000, 0, -1},
        {"list of int in pieces", CqlType("list<int>"), ints, false, SQL_WVARCHAR, 4000, 3, 5},
        {"list of int longer than the column length", CqlType("list<int>"), ints, false, SQL_WVARCHAR, 6, 0,
         -1},
        {"list of int as long as the column length", CqlType("list<int>"), ints, false, SQL_WVARCHAR, 25, 0,
         -1},
        {"empty list", CqlType("list<int>"), Items({}), false, SQL_WVARCHAR, 4000, 0, -1},
        {"list without its count", CqlType("list<int>"), {}, false, SQL_WVARCHAR, 4000, 0, -1},
        {"null list", CqlType("list<int>"), {}, true, SQL_WVARCHAR, 4000, 0, -1},
        {"null element", CqlType("set<bigint>"), Join({BigEndian(1, 4), NullItem()}), false, SQL_WVARCHAR,
         4000, 0, -1},
        {"element of another width", CqlType("list<int>"), Items({BigEndian(1, 8)}), false, SQL_WVARCHAR,
         4000, 0, -1},
        {"list of text", CqlType("list<text>"), Items({TextBytes("\xC3\xA9")}), false, SQL_WVARCHAR, 4000, 0,
         -1},
        {"map", CqlType("map<int, int>"), Entries({BigEndian(1, 4), BigEndian(2, 4)}), false, SQL_WVARCHAR,
         4000, 0, -1},
        {"int as text", CqlType("int"), BigEndian(uint32_t(-42), 4), false, SQL_WVARCHAR, 4000, 0, -1},
        {"empty int as text", CqlType("int"), {}, false, SQL_WVARCHAR, 4000, 0, -1},
        {"text", CqlType("text"), TextBytes("h\xC3\xA9llo"), false, SQL_WVARCHAR, 4000, 0, -1},
        {"text in pieces", CqlType("text"), TextBytes("abcdef"), false, SQL_VARCHAR, 4000, 2, 3},
        {"empty text", CqlType("text"), {}, false, SQL_WVARCHAR, 4000, 0, -1},
        {"null text", CqlType("text"), {}, true, SQL_WVARCHAR, 4000, 0, -1},
        {"blob", CqlType("blob"), Bytes{1, 2, 3, 4}, false, SQL_VARBINARY, 4000, 0, -1},
        {"blob in pieces", CqlType("blob"), Bytes{1, 2, 3, 4}, false, SQL_VARBINARY, 4000, 1, 2},
        {"empty blob", CqlType("blob"), {}, false, SQL_VARBINARY, 4000, 0, -1},
        {"uuid as binary", CqlType("uuid"), UUID_BYTES, false, SQL_BINARY, 4000, 0, -1},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_name);
        const HeldValue value(row.m_type, row.m_bytes, row.m_isNull);
        // The reference is filled by ReadValue from the value itself, with neither a row nor a
        // plan.
        Holder expected(row.m_sqlType, row.m_columnLength);
        bool expectedMore = false;
        const std::string expectedKey = RaisedKey([&]() {
            expectedMore = CassandraValueConverter::ReadValue(row.m_type->type, value.Handle(), row.m_sqlType,
                                                              expected.m_data.Get(), row.m_offset, row.m_maximum);
        });
        // The value as the first and as the last row of a page of two.
        CQLClient::ResultData page;
        page.rowCount = 2;
        page.columnCount = 2;
        // The cells lie row by row. The test reads row 0 column 0 and row 1 column 1, which are
        // cells 0 and 3. Cell 1 is an empty value, so mixing up row and column gives a different
        // result.
        page.cells = {value.m_value, CQLClient::Value(), value.m_value, value.m_value};
        // The plan depends on the SQL type alone, so one plan serves both rows and cells of
        // different Cassandra types.
        const CassandraValueConverter::CellPlan plan = CassandraValueConverter::PlanCell(row.m_sqlType);
        for (const size_t index : {size_t(0), size_t(1)})
        {
            SCOPED_TRACE(index);
            CQLClient::RowView view;
            view.result = &page;
            view.index = index;
            Holder read(row.m_sqlType, row.m_columnLength);
            bool more = false;
            const std::string key = RaisedKey([&]() {
                more = CassandraValueConverter::ReadRowCell(CQLClient::toHandle<CassRow>(&view), index, plan,
                                                            read.m_data.Get(), row.m_offset, row.m_maximum);
            });
            EXPECT_EQ(expectedKey, key);
            // After an error the content of the holders is not defined by this test, so only the
            // keys are compared.
            if (expectedKey.empty())
            {
                EXPECT_EQ(expectedMore, more);
                EXPECT_EQ(Render(*expected.m_data), Render(*read.m_data));
            }
            // The whole cell without a holder is what a whole read writes;
            // text, blobs and NULL are always given so.
            std::string text = "left over";
            const void* bytes = nullptr;
            int64_t size = 0;
            // The peek gives the bytes and their size, with a negative size for NULL. It may
            // decline, and then the caller has to read through a holder.
            const bool peeked = CassandraValueConverter::PeekRowCell(
                CQLClient::toHandle<CassRow>(&view), index, plan, *read.m_metadata, text, bytes, size);
            const int32_t valueType = row.m_type->type;
            const bool isTextOrBlob =
                (CASS_VALUE_TYPE_TEXT == valueType) || (CASS_VALUE_TYPE_VARCHAR == valueType) ||
                (CASS_VALUE_TYPE_ASCII == valueType) || (CASS_VALUE_TYPE_BLOB == valueType);
            // Other values may or may not be given by the peek, and the test accepts both. For
            // these kinds it insists, because a peek that declined each time would pass the
            // comparison below without being checked. Records have their own peek and test.
            if ((CassandraValueConverter::CellPlan::RECORD != plan.m_form) && (row.m_isNull || isTextOrBlob))
            {
                EXPECT_TRUE(peeked);
            }
            if (peeked)
            {
                // The peek ignores offset and maximum, so it is compared with a fresh whole read
                // and not with the piece read above.
                Holder whole(row.m_sqlType, row.m_columnLength);
                CassandraValueConverter::ReadRowCell(CQLClient::toHandle<CassRow>(&view), index, plan,
                                                     whole.m_data.Get(), 0, -1);
                // Puts the peeked bytes into a holder of the same kind, so that both sides are
                // rendered alike.
                Holder given(row.m_sqlType, row.m_columnLength);
                given.m_data->SetNull(size < 0);
                given.m_data->SetLength(static_cast<uint32_t>(std::max<int64_t>(size, 0)));
                // For NULL and for empty values there is nothing to copy, and the pointer may be
                // null.
                if (0 < size)
                {
                    std::memcpy(given.m_data->GetBuffer(), bytes, static_cast<size_t>(size));
                }
                EXPECT_EQ(Render(*whole.m_data), Render(*given.m_data));
            }
        }
    }
    // Holders of another encoding take the text transcoded: not given whole.
    {
        const HeldValue text(CqlType("text"), TextBytes("abc"));
        CQLClient::ResultData page;
        page.rowCount = 1;
        page.columnCount = 1;
        page.cells = {text.m_value};
        CQLClient::RowView view;
        view.result = &page;
        view.index = 0;
        Holder wide(SQL_WVARCHAR);
        wide.m_metadata->m_encoding = Support::ENC_UTF16_LE;
        std::string scratch;
        const void* bytes = nullptr;
        int64_t size = 0;
        EXPECT_FALSE(CassandraValueConverter::PeekRowCell(CQLClient::toHandle<CassRow>(&view), 0,
                                                          CassandraValueConverter::PlanCell(SQL_WVARCHAR),
                                                          *wide.m_metadata, scratch, bytes, size));
        // Without a row the peek declines quietly, while the holder read below raises for the same
        // input. A caller can therefore try the peek first and leave the error to the read.
        EXPECT_FALSE(CassandraValueConverter::PeekRowCell(nullptr, 0,
                                                          CassandraValueConverter::PlanCell(SQL_VARCHAR),
                                                          *wide.m_metadata, scratch, bytes, size));
    }
    Holder holder(SQL_INTEGER);
    EXPECT_EQ("CORetrieveFailed", RaisedKey([&]() {
                  CassandraValueConverter::ReadRowCell(nullptr, 0, CassandraValueConverter::PlanCell(SQL_INTEGER),
                                                       holder.m_data.Get(), 0, -1);
              }));
}

// A record peeked from a row is the record the row's cell writes into a
// holder (NULL alike); a cell the holder read refuses, a missing cell and a
// missing row are not peeked, so that the holder read raises as ever.
TEST(CassandraValueConverterTest, RowRecordsPeekedAsTheRowCellsRead)
{
    for (const ReadCase& row : ReadCases())
    {
        const CassandraValueConverter::CellPlan plan = CassandraValueConverter::PlanCell(row.m_sqlType);
        // Plans for text and binary carry no record reader, so their rows are left out here.
        if (nullptr == plan.m_readRecord)
        {
            continue;
        }
        SCOPED_TRACE(row.m_name);
        const HeldValue value(row.m_type, row.m_bytes, row.m_isNull);
        CQLClient::ResultData page;
        page.rowCount = 2;
        page.columnCount = 2;
        page.cells = {value.m_value, CQLClient::Value(), value.m_value, value.m_value};
        for (const size_t index : {size_t(0), size_t(1)})
        {
            SCOPED_TRACE(index);
            CQLClient::RowView view;
            view.result = &page;
            view.index = index;
            const CassRow* const handle = CQLClient::toHandle<CassRow>(&view);
            Holder read(row.m_sqlType);
            const std::string key = RaisedKey([&]() {
                CassandraValueConverter::ReadRowCell(handle, index, plan, read.m_data.Get(), 0, -1);
            });
            // Raw storage large enough for the biggest record, and aligned because a typed record
            // is written into it.
            alignas(8) unsigned char record[CassandraValueConverter::MAX_RECORD_SIZE];
            // The second buffer gets the same pattern, so bytes that a record leaves unwritten do
            // not differ in the comparison.
            std::memset(record, 0xA5, sizeof(record));
            int64_t size = 0;
            const bool peeked = CassandraValueConverter::PeekRowRecord(handle, index, plan, record, size);
            // The peek has to succeed exactly where the holder read raises nothing. NULL counts as
            // a success.
            EXPECT_EQ(key.empty(), peeked);
            // The plan's peek of the row's kept cell gives the same, with the
            // record's address (null for NULL).
            size_t cellCount = 0;
            const void* const cells = cass_row_get_cells(handle, &cellCount);
            ASSERT_LT(index, cellCount);
            alignas(8) unsigned char cellRecord[CassandraValueConverter::MAX_RECORD_SIZE];
            std::memset(cellRecord, 0xA5, sizeof(cellRecord));
            // Starts as the buffer's address, so a peek that forgot to clear it for NULL is found
            // by the check below.
            const void* peekedRecord = cellRecord;
            int64_t cellSize = 0;
            ASSERT_NE(nullptr, plan.m_peekCell);
            // The same cell reached without the row: the caller gets the row's cells once and
            // calls the plan's function for each column.
            EXPECT_EQ(peeked, plan.m_peekCell(cass_cell_value(cells, index), cellRecord, peekedRecord, cellSize));
            if (peeked)
            {
                EXPECT_EQ(size, cellSize);
                EXPECT_EQ((size < 0) ? nullptr : static_cast<const void*>(cellRecord), peekedRecord);
                // For NULL the length compared is 0, since the buffers then hold no record.
                EXPECT_EQ(0, std::memcmp(record, cellRecord, (size < 0) ? 0 : static_cast<size_t>(size)));
            }
            // Without a record there is nothing to hold against the holder. A disagreement between
            // key and peek was reported above.
            if (!peeked || !key.empty())
            {
                continue;
            }
            EXPECT_EQ(read.m_data->IsNull(), size < 0);
            if (!read.m_data->IsNull())
            {
                ASSERT_EQ(int64_t(read.m_data->GetLength()), size);
                // The holder's buffer and the peeked record must match byte for byte, so either
                // can be handed on in place of the other.
                EXPECT_EQ(0, std::memcmp(read.m_data->GetBuffer(), record, static_cast<size_t>(size)));
            }
        }
        // Past the row's cells, without a row, and read by a plan without
        // records.
        CQLClient::RowView view;
        view.result = &page;
        view.index = 0;
        const CassRow* const handle = CQLClient::toHandle<CassRow>(&view);
        unsigned char record[CassandraValueConverter::MAX_RECORD_SIZE];
        int64_t size = 0;
        // The page has two columns, so column 2 is the first one past the end.
        EXPECT_FALSE(CassandraValueConverter::PeekRowRecord(handle, 2, plan, record, size));
        EXPECT_FALSE(CassandraValueConverter::PeekRowRecord(nullptr, 0, plan, record, size));
        // A plan for text has no record to give, even though the row and the cell exist.
        EXPECT_FALSE(CassandraValueConverter::PeekRowRecord(
            handle, 0, CassandraValueConverter::PlanCell(SQL_VARCHAR), record, size));
    }
    // A result set's columns start with plans made by default: type 0's.
    const CassandraValueConverter::CellPlan made;
    // Compared field by field, so that a column without a set plan behaves like one planned for
    // type 0.
    const CassandraValueConverter::CellPlan none = CassandraValueConverter::PlanCell(0);
    EXPECT_EQ(none.m_sqlType, made.m_sqlType);
    EXPECT_EQ(none.m_form, made.m_form);
    EXPECT_EQ(none.m_recordSize, made.m_recordSize);
    EXPECT_EQ(none.m_readRecord, made.m_readRecord);
    EXPECT_EQ(none.m_peekCell, made.m_peekCell);
}

// Tries the first and last values the records can hold and their neighbours, and the kept last day
// in sequences where a stale entry would show.
TEST(CassandraValueConverterTest, CalendarConversionsAtTheirLimits)
{
    Support::TDWTimestamp timestamp;
    // Day number -2^31, far outside the record's years, is refused, first of
    // all (the kept last day is then the one it starts with).
    EXPECT_FALSE(CassandraValueConverter::MillisecondsToTimestamp(
        int64_t(std::numeric_limits<int32_t>::min()) * 86400000, timestamp));
    // The largest possible count must be refused without the arithmetic overflowing on the way.
    EXPECT_FALSE(
        CassandraValueConverter::MillisecondsToTimestamp(std::numeric_limits<int64_t>::max(), timestamp));
    EXPECT_TRUE(CassandraValueConverter::MillisecondsToTimestamp(253402300799999, timestamp));
    EXPECT_EQ("9999-12-31 23:59:59.999000000", timestamp.ToString(9));
    // Days in a row, the same day again after a refused one, and the day before.
    const struct
    {
        // The order of these rows is part of the test, since each conversion may start from the
        // day the one before it left. 1700006400000 is 6400 seconds after the first row, exactly
        // midnight. It comes again after a refused value, and the row after that lies one
        // millisecond earlier, on the day before.
        int64_t m_milliseconds;
        const char* m_expected;
    } days[] = {
        {1700000000000, "2023-11-14 22:13:20"}, {1700000000001, "2023-11-14 22:13:20.001000000"},
        {1700006400000, "2023-11-15 00:00:00"}, {std::numeric_limits<int64_t>::max(), nullptr},
        {1700006400000, "2023-11-15 00:00:00"}, {1700006399999, "2023-11-14 23:59:59.999000000"},
        {-1, "1969-12-31 23:59:59.999000000"},
    };
    for (const auto& day : days)
    {
        SCOPED_TRACE(day.m_milliseconds);
        // After a refusal the timestamp is not looked at. The next row shows that the refusal has
        // not spoiled the kept day.
        EXPECT_EQ(nullptr != day.m_expected,
                  CassandraValueConverter::MillisecondsToTimestamp(day.m_milliseconds, timestamp));
        if (nullptr != day.m_expected)
        {
            EXPECT_EQ(day.m_expected, timestamp.ToString(9));
        }
    }
    Support::TDWDate date;
    EXPECT_FALSE(CassandraValueConverter::DaysToDate(std::numeric_limits<int32_t>::min(), date));
    // The record's first day, 4713 BCE-01-01, and the day before it.
    EXPECT_TRUE(CassandraValueConverter::DaysToDate(-2440550, date));
    EXPECT_EQ("-4713-01-01", date.ToString());
    EXPECT_FALSE(CassandraValueConverter::DaysToDate(-2440551, date));
    Support::TDWTime time;
    EXPECT_TRUE(CassandraValueConverter::NanosecondsToTime(0, time));
    EXPECT_EQ("00:00:00", time.ToString(9));
}

// The day the last timestamp fell on is kept for every thread: threads that
// read timestamps of other days at once each get their own dates.
TEST(CassandraValueConverterTest, TimestampsOfOtherDaysReadAtOnceKeepTheirDates)
{
    std::vector<int64_t> milliseconds;
    for (int64_t day = 0; day < 8; ++day)
    {
        // Moves on by a day, an hour and 123 ms each time, so that both the date and the time of
        // day change.
        milliseconds.push_back(1700000000000 + day * 86400000 + day * 3600123);
        // One millisecond after midnight, on days 400 apart going back from 1969-12-31, so
        // negative counts are mixed with the positive ones.
        milliseconds.push_back(-86400000 * (day * 400 + 1) + 1);
    }
    // The expected texts come from a single thread, before the others start, so the threads are
    // compared with undisturbed results.
    std::vector<std::string> expected;
    for (const int64_t value : milliseconds)
    {
        Support::TDWTimestamp timestamp;
        ASSERT_TRUE(CassandraValueConverter::MillisecondsToTimestamp(value, timestamp));
        expected.push_back(timestamp.ToString(9));
    }
    // The threads count mismatches here instead of using the test macros, and one check after the
    // join reports the sum.
    std::atomic<int32_t> mismatches{0};
    std::vector<std::thread> threads;
    for (size_t first = 0; first < 4; ++first)
    {
        // first is captured by value because the loop goes on while the thread runs. The vectors
        // are captured by reference and are not changed until the threads have been joined.
        threads.emplace_back([&, first]() {
            for (size_t round = 0; round < 2000; ++round)
            {
                // Each thread has its own start and its own step, 1 to 4, through the 16 values,
                // so at a given moment the threads mostly work on different days and keep
                // replacing the shared one.
                const size_t index = (first + round * (first + 1)) % milliseconds.size();
                Support::TDWTimestamp timestamp;
                // Both a refusal and a wrong text count. A date taken from another thread's day
                // would give a valid timestamp with the wrong text.
                if (!CassandraValueConverter::MillisecondsToTimestamp(milliseconds[index], timestamp) ||
                    (expected[index] != timestamp.ToString(9)))
                {
                    ++mismatches;
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        // The threads use local variables of this function, so they have to end before the count
        // is read and the function returns.
        thread.join();
    }
    EXPECT_EQ(0, mismatches.load());
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
