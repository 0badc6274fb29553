/*
 * Checks what the implementation row descriptor reports about a result's columns. The fixture
 * builds four columns and a test hands them over with SetResultColumns; from then on field and
 * record reads are computed from them. Three states are kept apart: nothing prepared, a result
 * without columns, and a result with columns, and Reset leads back to the first. Other tests cover
 * text truncation, the dependence on the wide encoding, and the writes that are refused.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/DescriptorFieldInfo.h"
#include "ODBC/NoDataException.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/EncodingType.h"
#include "Support/orvel_wstring.h"
#include "tests/ODBC/DescriptorTestSupport.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

// The implementation row descriptor over a result of four columns.
class DescriptorImplRowTest : public DescriptorHarness
{
protected:
    // Records count from 1 and this vector from 0, so m_columns[2] is record 3. The result is a
    // wide text of 10, an unsigned integer, a decimal of precision 18 and scale 4, and an unnamed,
    // not nullable timestamp with 3 fraction digits.
    DescriptorImplRowTest()
    {
        m_columns.m_columns.emplace_back(SQL_WVARCHAR, 10);
        m_columns.m_columns.emplace_back(SQL_INTEGER, 10, true);
        m_columns.m_columns.emplace_back(SQL_DECIMAL, 18);
        m_columns.m_columns.emplace_back(SQL_TYPE_TIMESTAMP, 23);
        m_columns.m_columns[2].m_metadata->SetPrecision(18);
        m_columns.m_columns[2].m_metadata->SetScale(4);
        m_columns.m_columns[3].m_metadata->SetPrecision(3);
        m_columns.m_columns[3].m_isUnnamed = true;
        m_columns.m_columns[3].m_nullable = SQL_NO_NULLS;
    }

    // Handed over by address, so the columns must stay alive while the descriptor is populated; as
    // a fixture member they outlast the test body.
    FakeColumns m_columns;
};

TEST_F(DescriptorImplRowTest, CountBeforeAndAfterAResult)
{
    int16_t count = 0;
    // Before any result both the header count and a record field fail with HY007, which callers
    // can tell from the SQL_NO_DATA of a result without columns.
    EXPECT_EQ(SQL_ERROR, m_ird.SQLGetDescFieldW(0, SQL_DESC_COUNT, &count, 0, nullptr));
    EXPECT_EQ(u"HY007", State(m_ird));
    EXPECT_EQ(SQL_ERROR, m_ird.SQLGetDescFieldW(1, SQL_DESC_TYPE, &count, 0, nullptr));
    EXPECT_EQ(u"HY007", State(m_ird));

    // A result without columns (an INSERT): no records, and no error record.
    m_ird.SetResultColumns(nullptr);
    EXPECT_EQ(SQL_NO_DATA, m_ird.SQLGetDescFieldW(0, SQL_DESC_COUNT, &count, 0, nullptr));
    EXPECT_EQ(u"", State(m_ird));
    EXPECT_EQ(SQL_NO_DATA, m_ird.SQLGetDescFieldW(1, SQL_DESC_TYPE, &count, 0, nullptr));

    m_ird.SetResultColumns(&m_columns);
    EXPECT_EQ(4, Get<int16_t>(m_ird, 0, SQL_DESC_COUNT));
    // Records 1 to 4 exist; 5 is the first one beyond, and reading it gives SQL_NO_DATA, not an
    // error.
    EXPECT_TRUE(m_ird.HasRecord(4));
    EXPECT_FALSE(m_ird.HasRecord(5));
    EXPECT_EQ(SQL_NO_DATA, m_ird.SQLGetDescFieldW(5, SQL_DESC_TYPE, &count, 0, nullptr));

    // Released with its result: back to the state before any prepare.
    m_ird.Reset();
    EXPECT_FALSE(m_ird.IsPopulated());
    EXPECT_EQ(nullptr, m_ird.GetColumns());
    EXPECT_EQ(SQL_ERROR, m_ird.SQLGetDescFieldW(0, SQL_DESC_COUNT, &count, 0, nullptr));
    EXPECT_EQ(u"HY007", State(m_ird));
    // The internal lookup reports the missing column by an exception, while the ODBC entry point
    // above turns the same state into HY007.
    EXPECT_THROW(m_ird.GetColumnForRecord(1), NoDataException);
}

// Record fields computed from the columns.
TEST_F(DescriptorImplRowTest, FieldsComeFromTheColumns)
{
    m_ird.SetResultColumns(&m_columns);
    struct Row
    {
        const char* m_name;
        int16_t m_record;
        int16_t m_field;
        int64_t m_value;
        // Width in bytes that the driver must report for the field; it also selects how the test
        // narrows the value.
        int32_t m_width;
    };
    const Row rows[] = {
        {"wide concise type", 1, SQL_DESC_CONCISE_TYPE, SQL_WVARCHAR, 2},
        {"wide length", 1, SQL_DESC_LENGTH, 10, 8},
        {"wide precision", 1, SQL_DESC_PRECISION, 10, 2},
        {"unsigned", 2, SQL_DESC_UNSIGNED, SQL_TRUE, 2},
        {"integer radix", 2, SQL_DESC_NUM_PREC_RADIX, 10, 4},
        {"integer octet length", 2, SQL_DESC_OCTET_LENGTH, 4, 8},
        {"decimal length", 3, SQL_DESC_LENGTH, 18, 8},
        {"decimal precision", 3, SQL_COLUMN_PRECISION, 18, 4},
        {"decimal scale", 3, SQL_DESC_SCALE, 4, 2},
        {"timestamp verbose type", 4, SQL_DESC_TYPE, SQL_DATETIME, 2},
        {"timestamp subcode", 4, SQL_DESC_DATETIME_INTERVAL_CODE, SQL_CODE_TIMESTAMP, 2},
        {"timestamp scale is its fraction", 4, SQL_DESC_SCALE, 3, 2},
        {"timestamp precision", 4, SQL_DESC_PRECISION, 3, 2},
        {"unnamed", 4, SQL_DESC_UNNAMED, SQL_UNNAMED, 2},
        {"named", 1, SQL_DESC_UNNAMED, SQL_NAMED, 2},
        {"not nullable", 4, SQL_DESC_NULLABLE, SQL_NO_NULLS, 2},
        {"searchable", 1, SQL_DESC_SEARCHABLE, SQL_SEARCHABLE, 2},
        {"case sensitive", 1, SQL_DESC_CASE_SENSITIVE, SQL_TRUE, 4},
        {"auto unique", 1, SQL_DESC_AUTO_UNIQUE_VALUE, SQL_FALSE, 4},
        {"driver attribute", 1, DESC_FIELD_DRIVER_ATTRIBUTE, 1, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_name);
        // SQL_WVARCHAR is -9. Its two bytes written into this zeroed variable read as 65527, and
        // the cast to int16_t below brings back -9.
        int64_t value = 0;
        SQLINTEGER length = 0;
        ASSERT_EQ(SQL_SUCCESS,
                  m_ird.SQLGetDescFieldW(row.m_record, row.m_field, &value, sizeof(value), &length));
        EXPECT_EQ(row.m_width, length);
        // Little-endian: the low bytes hold a narrower value; sign-extend it.
        const int64_t narrowed = (2 == row.m_width)   ? static_cast<int16_t>(value)
                                 : (4 == row.m_width) ? static_cast<int32_t>(value)
                                                      : value;
        EXPECT_EQ(row.m_value, narrowed);
    }
}

TEST_F(DescriptorImplRowTest, TextFieldsAndTheirTruncation)
{
    m_ird.SetResultColumns(&m_columns);
    // The field function takes the size of this buffer in bytes, while the record function further
    // down takes it in characters, hence sizeof(text) there and 16 here.
    SQLWCHAR text[16] = {};
    SQLINTEGER length = 0;
    ASSERT_EQ(SQL_SUCCESS, m_ird.SQLGetDescFieldW(1, SQL_DESC_BASE_COLUMN_NAME, text, sizeof(text), &length));
    EXPECT_EQ(u"name", std::u16string(reinterpret_cast<char16_t*>(text)));
    EXPECT_EQ(8, length); // bytes
    ASSERT_EQ(SQL_SUCCESS, m_ird.SQLGetDescFieldW(4, SQL_DESC_NAME, text, sizeof(text), &length));
    EXPECT_EQ(u"", std::u16string(reinterpret_cast<char16_t*>(text)));
    // Four bytes hold one character and the terminator, so the label is cut. The length still
    // reports the full text: 10 bytes, or five characters.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_ird.SQLGetDescFieldW(1, SQL_DESC_LABEL, text, 4, &length));
    EXPECT_EQ(u"01004", State(m_ird));
    EXPECT_EQ(10, length);

    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLLEN octetLength = 0;
    SQLSMALLINT nullable = 0;
    ASSERT_EQ(SQL_SUCCESS, m_ird.SQLGetDescRecW(1, text, 16, &nameLength, &type, nullptr, &octetLength,
                                                nullptr, nullptr, &nullable));
    EXPECT_EQ(4, nameLength); // characters
    EXPECT_EQ(SQL_WVARCHAR, type);
    EXPECT_EQ(SQL_NULLABLE, nullable);
}

// The wide column's byte length follows the driver manager's wide encoding.
// The most bytes a value takes in the wide encoding: a character beyond
// U+FFFF is two UTF-16 units.
TEST_F(DescriptorImplRowTest, WideOctetLengthFollowsTheWideEncoding)
{
    m_ird.SetResultColumns(&m_columns);
    // The encoding is a static setting shared beyond this test, so it is saved and put back. The
    // checks in between are non-fatal, which lets the restore run even when one fails.
    const Support::EncodingType saved = Support::orvel_wstring::GetDriverManagerEncoding();
    Support::orvel_wstring::SetDriverManagerEncoding(Support::ENC_UTF16_LE);
    // Ten characters of up to two UTF-16 units of 2 bytes make 10 * 2 * 2 = 40.
    EXPECT_EQ(40, Get<SQLLEN>(m_ird, 1, SQL_DESC_OCTET_LENGTH));
    Support::orvel_wstring::SetDriverManagerEncoding(Support::ENC_UTF32_LE);
    // Ten characters of 4 bytes also make 40, this time asked for through the older
    // SQL_COLUMN_LENGTH identifier.
    EXPECT_EQ(40, Get<SQLLEN>(m_ird, 1, SQL_COLUMN_LENGTH));
    Support::orvel_wstring::SetDriverManagerEncoding(saved);
}

TEST_F(DescriptorImplRowTest, RefusalsAndTheBookmarkRecord)
{
    m_ird.SetResultColumns(&m_columns);
    int16_t value = 0;
    EXPECT_EQ(SQL_ERROR, m_ird.SQLGetDescFieldW(1, SQL_DESC_ROWVER, &value, 0, nullptr));
    EXPECT_EQ(u"HY091", State(m_ird));
    // The answer for record 0 depends on the bookmark setting: 07009 while bookmarks are off,
    // HY000 once they are on. The record function below keeps answering 07009 even with bookmarks
    // on.
    EXPECT_EQ(SQL_ERROR, m_ird.SQLGetDescFieldW(0, SQL_DESC_TYPE, &value, 0, nullptr));
    EXPECT_EQ(u"07009", State(m_ird));
    m_bookmarksOn = true;
    EXPECT_EQ(SQL_ERROR, m_ird.SQLGetDescFieldW(0, SQL_DESC_TYPE, &value, 0, nullptr));
    EXPECT_EQ(u"HY000", State(m_ird));
    EXPECT_EQ(SQL_ERROR, m_ird.SQLGetDescRecW(0, nullptr, 0, nullptr, &value, nullptr, nullptr, nullptr,
                                              nullptr, nullptr));
    EXPECT_EQ(u"07009", State(m_ird));

    // Values a column may not report.
    m_columns.m_columns[0].m_updatable = 3;
    m_columns.m_columns[0].m_searchable = -1;
    m_columns.m_columns[0].m_nullable = 5;
    // The columns were changed after SetResultColumns, so these refusals also show that the
    // descriptor reads the column at the time of the call and keeps no copy of these three values.
    for (int16_t field : {SQL_DESC_UPDATABLE, SQL_DESC_SEARCHABLE, SQL_DESC_NULLABLE})
    {
        SCOPED_TRACE(field);
        EXPECT_EQ(SQL_ERROR, m_ird.SQLGetDescFieldW(1, field, &value, 0, nullptr));
        EXPECT_EQ(u"HY000", State(m_ird));
    }

    // Only the two pointers may be set; the record and copy writes are refused.
    SQLUSMALLINT statuses[2];
    // The array is left unfilled because only its address is stored and compared.
    EXPECT_EQ(SQL_SUCCESS, m_ird.SQLSetDescFieldW(0, SQL_DESC_ARRAY_STATUS_PTR, statuses, 0));
    EXPECT_EQ(statuses, Get<void*>(m_ird, 0, SQL_DESC_ARRAY_STATUS_PTR));
    // These internal calls have no return code to carry a refusal, so they throw.
    EXPECT_THROW(m_ird.DropRecord(1), ODBCInternalException);
    int16_t count = 1;
    EXPECT_THROW(m_ird.SetFieldValue(1, SQL_DESC_TYPE, &count, 0), ODBCInternalException);
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
