// Values of the plain test node read into short and typed application buffers
// through unixODBC and the driver library; the expected values are written
// out here, apart from the driver.

#include <cfloat>
#include <cstring>
#include <string>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "orvel_e2e_conversions";

// The fixture leaves the statement on the single fetched row, so a test goes straight to GetCell
// with a column number. The numbers follow the SELECT list in SetUp, from 1 for c_double to 7 for
// c_uuid, not the order of the table definition, which starts with k.
class ConversionEndToEndTest : public DriverEndToEndTest
{
protected:
    void SetUp() override
    {
        DriverEndToEndTest::SetUp();
        m_table = TestTableName();
        // A fatal assertion inside a helper returns only from that helper; the wrapper makes SetUp
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(ConnectWithKeyspace(KEYSPACE));
        ASSERT_NO_FATAL_FAILURE(
            CreateTable(m_table, "(k int PRIMARY KEY, c_double double, c_float float, c_decimal decimal, "
                                 "c_timestamp timestamp, c_time time, c_blob blob, c_uuid uuid)"));
        // The values sit at edges: the lowest double, the highest float, a decimal with more
        // digits than a double holds, a time of day with a fraction and a blob of three bytes.
        ASSERT_NO_FATAL_FAILURE(
            Run("INSERT INTO " + Table(m_table) +
                " (k, c_double, c_float, c_decimal, c_timestamp, c_time, c_blob, c_uuid) VALUES (1, "
                "-1.7976931348623157E308, 3.4028235E38, 99999999999999999999.123456789, "
                "'2024-01-02 03:04:05.678+0000', '13:14:15.5', 0xcafe01, "
                "123e4567-e89b-12d3-a456-426614174000)"));
        const SQLRETURN result =
            ExecDirect("SELECT c_double, c_float, c_decimal, c_timestamp, c_time, c_blob, c_uuid FROM " +
                       Table(m_table) + " WHERE k = 1");
        ASSERT_TRUE(SQL_SUCCEEDED(result)) << StatementDiagnostics();
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
    }

    std::string m_table;
};

TEST_F(ConversionEndToEndTest, ApproximateNumbersAsTextReadBackAsTheSameNumber)
{
    char text[64];
    CellRead read = GetCell(1, SQL_C_CHAR, text, sizeof(text));
    ASSERT_EQ(SQL_SUCCESS, read.m_result) << read.m_state;
    EXPECT_STREQ("-1.7976931348623157e+308", text);
    EXPECT_EQ(-DBL_MAX, std::strtod(text, nullptr));
    read = GetCell(2, SQL_C_CHAR, text, sizeof(text));
    ASSERT_EQ(SQL_SUCCESS, read.m_result) << read.m_state;
    EXPECT_STREQ("3.4028235e+38", text);
    // Parsed with strtof because the eight digits name FLT_MAX only after rounding to float; read
    // as a double they give a slightly different number.
    EXPECT_EQ(FLT_MAX, std::strtof(text, nullptr));
}

TEST_F(ConversionEndToEndTest, DecimalIntoDoubleIsTheNearestDouble)
{
    double value = 0.0;
    const CellRead read = GetCell(3, SQL_C_DOUBLE, &value, sizeof(value));
    ASSERT_EQ(SQL_SUCCESS, read.m_result) << read.m_state;
    // The decimal is less than 1 below 1e20, where neighbouring doubles are 16384 apart, so 1e20
    // is the nearest one. The rounding must not raise a warning.
    EXPECT_EQ(1e20, value);
}

TEST_F(ConversionEndToEndTest, ShortTextBuffersKeepTheWholeFields)
{
    // Room for the 19 characters up to the seconds and the terminator: only the fraction .678 is
    // cut, which is a warning and not an error.
    char text[20];
    CellRead read = GetCell(4, SQL_C_CHAR, text, sizeof(text));
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, read.m_result);
    EXPECT_EQ("01004", read.m_state);
    EXPECT_STREQ("2024-01-02 03:04:05", text);
    // Eight characters and the terminator, so .5 is lost in the same way.
    char time[9];
    read = GetCell(5, SQL_C_CHAR, time, sizeof(time));
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, read.m_result);
    EXPECT_EQ("01004", read.m_state);
    EXPECT_STREQ("13:14:15", time);
}

TEST_F(ConversionEndToEndTest, TimeIntoCStructuresWarnsNothing)
{
    SQL_TIMESTAMP_STRUCT timestamp;
    // The fill makes the zero fraction checked below something the driver must have written. The
    // stored .5 is dropped without a warning.
    std::memset(&timestamp, 0xA5, sizeof(timestamp));
    const CellRead read = GetCell(5, SQL_C_TYPE_TIMESTAMP, &timestamp, sizeof(timestamp));
    EXPECT_EQ(SQL_SUCCESS, read.m_result) << read.m_state;
    EXPECT_EQ(13, timestamp.hour);
    EXPECT_EQ(14, timestamp.minute);
    EXPECT_EQ(15, timestamp.second);
    EXPECT_EQ(0u, timestamp.fraction);
}

TEST_F(ConversionEndToEndTest, BinaryPiecesReportTheRemainingLength)
{
    // Two bytes split 0xcafe01 into CA FE and 01. The indicator gives what was left before each
    // call, so 3 and then 1, and the second call on the same column continues where the first
    // stopped.
    unsigned char bytes[2];
    CellRead read = GetCell(6, SQL_C_BINARY, bytes, sizeof(bytes));
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, read.m_result);
    EXPECT_EQ(3, read.m_indicator);
    EXPECT_EQ(0xCA, bytes[0]);
    read = GetCell(6, SQL_C_BINARY, bytes, sizeof(bytes));
    EXPECT_EQ(SQL_SUCCESS, read.m_result);
    EXPECT_EQ(1, read.m_indicator);
    EXPECT_EQ(0x01, bytes[0]);
}

TEST_F(ConversionEndToEndTest, InexactNumbersIntoIntervalsAreRefused)
{
    SQL_INTERVAL_STRUCT interval;
    // The refusal is 07006, for the pair of types, and not a range error for the huge value.
    const CellRead read = GetCell(1, SQL_C_INTERVAL_DAY, &interval, sizeof(interval));
    EXPECT_EQ(SQL_ERROR, read.m_result);
    EXPECT_EQ("07006", read.m_state);
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
