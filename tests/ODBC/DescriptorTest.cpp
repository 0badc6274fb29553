/*
 * Pins down the field rules of the four implicit descriptor kinds through tables of reads and
 * writes, each row giving the return code and SQLSTATE to expect. Rows in a table work on the same
 * fixture descriptors, so earlier successful writes stay in place unless a test clears them.
 * Further tests follow the state behind the fields: how COUNT follows the records, how type and
 * size fields move together, and when bindings count as changed. The parameter tests then use that
 * state to check for gaps and to find values supplied at execution.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/DescriptorFieldInfo.h"
#include "ODBC/ODBCInternalException.h"
#include "tests/DSI/TestDataStore/TestLogger.h"
#include "tests/ODBC/DescriptorTestSupport.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

using DescriptorTest = DescriptorHarness;

// The values index the local descriptors arrays, which are written in this same order: IRD, IPD,
// ARD, APD. Reordering or inserting a kind means changing those arrays too, or rows would silently
// test the wrong descriptor.
enum Kind
{
    IRD,
    IPD,
    ARD,
    APD
};

// SQLSetDescField rules per kind: which fields each takes, and what it
// answers for the others.
TEST_F(DescriptorTest, SetFieldRulesPerKind)
{
    struct Row
    {
        const char* m_name;
        Kind m_kind;
        int16_t m_record;
        int16_t m_field;
        // Pointer-sized, because SQLSetDescFieldW carries integers and addresses alike in its one
        // pointer argument.
        intptr_t m_value;
        SQLRETURN m_result;
        // Expected SQLSTATE; the empty string stands for no diagnostic record.
        const char16_t* m_state;
    };
    // For a field the application may not write, the IRD answers HY016 and the other kinds mostly
    // HY091, as the alloc type rows show side by side. The address 0x10 is only stored; the test
    // never reads through it.
    const Row rows[] = {
        {"IRD type", IRD, 1, SQL_DESC_TYPE, SQL_CHAR, SQL_ERROR, u"HY016"},
        {"IRD count", IRD, 0, SQL_DESC_COUNT, 1, SQL_ERROR, u"HY016"},
        {"IRD status array", IRD, 0, SQL_DESC_ARRAY_STATUS_PTR, 0x10, SQL_SUCCESS, u""},
        {"IRD rows processed", IRD, 0, SQL_DESC_ROWS_PROCESSED_PTR, 0x10, SQL_SUCCESS, u""},
        {"IRD alloc type", IRD, 0, SQL_DESC_ALLOC_TYPE, 2, SQL_ERROR, u"HY016"},
        {"ARD alloc type", ARD, 0, SQL_DESC_ALLOC_TYPE, 2, SQL_ERROR, u"HY091"},
        {"ARD radix", ARD, 1, SQL_DESC_NUM_PREC_RADIX, 10, SQL_ERROR, u"HY091"},
        {"ARD name", ARD, 1, SQL_DESC_NAME, 0, SQL_ERROR, u"HY091"},
        {"ARD nullable", ARD, 1, SQL_DESC_NULLABLE, 1, SQL_ERROR, u"HY091"},
        {"ARD rows processed", ARD, 0, SQL_DESC_ROWS_PROCESSED_PTR, 0x10, SQL_ERROR, u"HY091"},
        {"ARD column nullable id", ARD, 1, SQL_COLUMN_NULLABLE, 1, SQL_ERROR, u"HY091"},
        {"ARD maximum scale", ARD, 1, SQL_DESC_MAXIMUM_SCALE, 1, SQL_ERROR, u"HY091"},
        {"ARD negative record", ARD, -1, SQL_DESC_TYPE, SQL_C_CHAR, SQL_ERROR, u"07009"},
        {"ARD negative count", ARD, 0, SQL_DESC_COUNT, -1, SQL_ERROR, u"07009"},
        {"ARD negative octet length", ARD, 1, SQL_DESC_OCTET_LENGTH, -5, SQL_ERROR, u"HY024"},
        {"ARD negative interval precision", ARD, 1, SQL_DESC_DATETIME_INTERVAL_PRECISION, -1, SQL_ERROR,
         u"HY024"},
        {"ARD bad C type", ARD, 1, SQL_DESC_CONCISE_TYPE, SQL_VARCHAR, SQL_ERROR, u"HY021"},
        {"ARD bad verbose type", ARD, 1, SQL_DESC_TYPE, 12345, SQL_ERROR, u"HY021"},
        {"ARD bookmark type", ARD, 0, SQL_DESC_TYPE, SQL_C_BINARY, SQL_SUCCESS, u""},
        {"APD bookmark type ignored", APD, 0, SQL_DESC_TYPE, SQL_C_CHAR, SQL_SUCCESS, u""},
        {"APD array size", APD, 0, SQL_DESC_ARRAY_SIZE, 4, SQL_SUCCESS, u""},
        {"IPD alloc type", IPD, 0, SQL_DESC_ALLOC_TYPE, 2, SQL_ERROR, u"HY091"},
        {"IPD unsigned", IPD, 1, SQL_DESC_UNSIGNED, SQL_TRUE, SQL_ERROR, u"HY091"},
        {"IPD fixed scale", IPD, 1, SQL_DESC_FIXED_PREC_SCALE, SQL_TRUE, SQL_ERROR, u"HY091"},
        {"IPD case sensitive", IPD, 1, SQL_DESC_CASE_SENSITIVE, SQL_TRUE, SQL_ERROR, u"HY091"},
        {"IPD type name", IPD, 1, SQL_DESC_TYPE_NAME, 0, SQL_ERROR, u"HY091"},
        {"IPD local type name", IPD, 1, SQL_DESC_LOCAL_TYPE_NAME, 0, SQL_ERROR, u"HY091"},
        {"IPD radix", IPD, 1, SQL_DESC_NUM_PREC_RADIX, 10, SQL_ERROR, u"HY091"},
        {"IPD nullable", IPD, 1, SQL_DESC_NULLABLE, SQL_NO_NULLS, SQL_ERROR, u"HY091"},
        {"IPD array size", IPD, 0, SQL_DESC_ARRAY_SIZE, 4, SQL_ERROR, u"HY091"},
        {"IPD indicator", IPD, 1, SQL_DESC_INDICATOR_PTR, 0x10, SQL_ERROR, u"HY091"},
        {"IPD named", IPD, 1, SQL_DESC_UNNAMED, SQL_NAMED, SQL_ERROR, u"HY092"},
        {"IPD unnamed", IPD, 1, SQL_DESC_UNNAMED, SQL_UNNAMED, SQL_SUCCESS, u""},
        {"IPD bookmark unnamed", IPD, 0, SQL_DESC_UNNAMED, SQL_UNNAMED, SQL_ERROR, u"07009"},
        {"IPD bookmark type", IPD, 0, SQL_DESC_TYPE, SQL_CHAR, SQL_ERROR, u"07009"},
        {"IPD C type", IPD, 1, SQL_DESC_CONCISE_TYPE, SQL_C_DEFAULT, SQL_ERROR, u"HY021"},
        {"IPD parameter type", IPD, 1, SQL_DESC_PARAMETER_TYPE, SQL_PARAM_OUTPUT, SQL_SUCCESS, u""},
        {"IPD rows processed", IPD, 0, SQL_DESC_ROWS_PROCESSED_PTR, 0x10, SQL_SUCCESS, u""},
        {"IPD interval type", IPD, 1, SQL_DESC_CONCISE_TYPE, SQL_INTERVAL_DAY, SQL_SUCCESS, u""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_name);
        Descriptor* descriptors[] = {&m_ird, &m_ipd, &m_ard, &m_apd};
        Descriptor& descriptor = *descriptors[row.m_kind];
        EXPECT_EQ(row.m_result, Set(descriptor, row.m_record, row.m_field, row.m_value));
        // A successful row must show an empty state even right after a failed one on the same
        // descriptor, as with the IPD named and unnamed rows, so a call has to clear the earlier
        // diagnostics.
        EXPECT_EQ(std::u16string(row.m_state), State(descriptor));
    }
    // The record 0 write of the APD changed nothing.
    EXPECT_EQ(0, Get<int16_t>(m_apd, 0, SQL_DESC_COUNT));
}

// SQLGetDescField: what each kind answers, and the value's width.
TEST_F(DescriptorTest, GetFieldRulesPerKind)
{
    struct Row
    {
        const char* m_name;
        Kind m_kind;
        int16_t m_record;
        int16_t m_field;
        SQLRETURN m_result;
        const char16_t* m_state;
        // Bytes reported for the value. Failing rows and SQL_NO_DATA rows expect 0, which is what
        // the variable held before the call.
        SQLINTEGER m_length;
    };
    // These two writes give the ARD and the IPD one record each. That makes record 1 readable,
    // while ARD record 2 and IPD record 5 lie beyond COUNT and answer SQL_NO_DATA.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 1, SQL_DESC_CONCISE_TYPE, SQL_C_CHAR));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_VARCHAR));
    // Record 0 splits the kinds: the ARD answers for it, the APD and IPD refuse it with 07009. A
    // negative record is refused even for a header field, where the record number has no other
    // use. The IRD has no result here, so its count gives HY007 although its alloc type can be
    // read.
    const Row rows[] = {
        {"negative record of a header field", ARD, -1, SQL_DESC_COUNT, SQL_ERROR, u"07009", 0},
        {"ARD count", ARD, 0, SQL_DESC_COUNT, SQL_SUCCESS, u"", 2},
        {"ARD alloc type", ARD, 0, SQL_DESC_ALLOC_TYPE, SQL_SUCCESS, u"", 2},
        {"ARD array size", ARD, 0, SQL_DESC_ARRAY_SIZE, SQL_SUCCESS, u"", 8},
        {"ARD bind type", ARD, 0, SQL_DESC_BIND_TYPE, SQL_SUCCESS, u"", 4},
        {"ARD octet length", ARD, 1, SQL_DESC_OCTET_LENGTH, SQL_SUCCESS, u"", 8},
        {"ARD radix", ARD, 1, SQL_DESC_NUM_PREC_RADIX, SQL_SUCCESS, u"", 4},
        {"ARD data pointer", ARD, 1, SQL_DESC_DATA_PTR, SQL_SUCCESS, u"", 8},
        {"ARD unbound record inside", ARD, 0, SQL_DESC_TYPE, SQL_SUCCESS, u"", 2},
        {"ARD record beyond", ARD, 2, SQL_DESC_TYPE, SQL_NO_DATA, u"", 0},
        {"ARD name", ARD, 1, SQL_DESC_NAME, SQL_ERROR, u"HY091", 0},
        {"ARD rows processed", ARD, 0, SQL_DESC_ROWS_PROCESSED_PTR, SQL_ERROR, u"HY091", 0},
        {"APD bookmark", APD, 0, SQL_DESC_TYPE, SQL_ERROR, u"07009", 0},
        {"IPD count", IPD, 0, SQL_DESC_COUNT, SQL_SUCCESS, u"", 2},
        {"IPD array size", IPD, 0, SQL_DESC_ARRAY_SIZE, SQL_ERROR, u"HY091", 0},
        {"IPD nullable", IPD, 1, SQL_DESC_NULLABLE, SQL_SUCCESS, u"", 2},
        {"IPD case sensitive", IPD, 1, SQL_DESC_CASE_SENSITIVE, SQL_SUCCESS, u"", 4},
        {"IPD length", IPD, 1, SQL_DESC_LENGTH, SQL_SUCCESS, u"", 8},
        {"IPD driver attribute", IPD, 1, DESC_FIELD_DRIVER_ATTRIBUTE, SQL_SUCCESS, u"", 2},
        {"IPD indicator", IPD, 1, SQL_DESC_INDICATOR_PTR, SQL_ERROR, u"HY091", 0},
        {"IPD bookmark", IPD, 0, SQL_DESC_TYPE, SQL_ERROR, u"07009", 0},
        {"IPD record beyond", IPD, 5, SQL_DESC_TYPE, SQL_NO_DATA, u"", 0},
        {"IRD array size", IRD, 0, SQL_DESC_ARRAY_SIZE, SQL_ERROR, u"HY091", 0},
        {"IRD alloc type before prepare", IRD, 0, SQL_DESC_ALLOC_TYPE, SQL_SUCCESS, u"", 2},
        {"IRD count before prepare", IRD, 0, SQL_DESC_COUNT, SQL_ERROR, u"HY007", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_name);
        Descriptor* descriptors[] = {&m_ird, &m_ipd, &m_ard, &m_apd};
        Descriptor& descriptor = *descriptors[row.m_kind];
        // Twice as large as the widest field in the table, so no row can fail for lack of room.
        unsigned char value[16] = {};
        SQLINTEGER length = 0;
        EXPECT_EQ(row.m_result,
                  descriptor.SQLGetDescFieldW(row.m_record, row.m_field, value, sizeof(value), &length));
        EXPECT_EQ(std::u16string(row.m_state), State(descriptor));
        EXPECT_EQ(row.m_length, length);
    }
}

TEST_F(DescriptorTest, BindTypeIsThirtyTwoBitsInBothDirections)
{
    // The value arrives in a pointer whose high half is not zero.
    const uintptr_t value = (uintptr_t{0xABCD} << 32) | 16;
    // The argument is 0x0000ABCD00000010. Only the low 32 bits belong to the field, so 16 must be
    // stored and the high half ignored.
    ASSERT_EQ(SQL_SUCCESS,
              m_ard.SQLSetDescFieldW(0, SQL_DESC_BIND_TYPE, reinterpret_cast<SQLPOINTER>(value), 0));
    unsigned char buffer[8];
    // The 0xEE fill makes untouched bytes recognisable: after a 4-byte write, buffer[4] must still
    // hold it.
    std::memset(buffer, 0xEE, sizeof(buffer));
    SQLINTEGER length = 0;
    ASSERT_EQ(SQL_SUCCESS, m_ard.SQLGetDescFieldW(0, SQL_DESC_BIND_TYPE, buffer, sizeof(buffer), &length));
    uint32_t bindType = 0;
    std::memcpy(&bindType, buffer, sizeof(bindType));
    EXPECT_EQ(16u, bindType);
    EXPECT_EQ(4, length);
    EXPECT_EQ(0xEE, buffer[4]); // nothing beyond the SQLINTEGER is written
    // Looks at the stored header as well, which rules out a wide value that is cut only when it is
    // read.
    EXPECT_EQ(16u, m_ard.GetHeader().m_bindType);
}

TEST_F(DescriptorTest, HeaderFieldsRoundTrip)
{
    SQLUSMALLINT statuses[4] = {};
    SQLLEN offset = 0;
    ASSERT_EQ(SQL_SUCCESS, m_apd.SQLSetDescFieldW(0, SQL_DESC_ARRAY_STATUS_PTR, statuses, 0));
    ASSERT_EQ(SQL_SUCCESS, m_apd.SQLSetDescFieldW(0, SQL_DESC_BIND_OFFSET_PTR, &offset, 0));
    ASSERT_EQ(SQL_SUCCESS, Set(m_apd, 0, SQL_DESC_ARRAY_SIZE, 4));
    // The getter returns the stored address itself, not what it points to.
    EXPECT_EQ(statuses, Get<void*>(m_apd, 0, SQL_DESC_ARRAY_STATUS_PTR));
    EXPECT_EQ(&offset, Get<void*>(m_apd, 0, SQL_DESC_BIND_OFFSET_PTR));
    EXPECT_EQ(4u, Get<uint64_t>(m_apd, 0, SQL_DESC_ARRAY_SIZE));
    // The fixture's descriptors belong to a statement, hence AUTO; a descriptor that the
    // application allocates reports SQL_DESC_ALLOC_USER.
    EXPECT_EQ(SQL_DESC_ALLOC_AUTO, Get<int16_t>(m_apd, 0, SQL_DESC_ALLOC_TYPE));

    // The internal header access the statement attributes use.
    uint64_t size = 7;
    // Takes the address of the value, unlike SQLSetDescFieldW, where an integer travels in the
    // pointer argument itself.
    m_ard.SetHeaderFieldInternal(SQL_DESC_ARRAY_SIZE, &size);
    uint64_t read = 0;
    int32_t length = 0;
    m_ard.GetHeaderFieldInternal(SQL_DESC_ARRAY_SIZE, &read, &length);
    EXPECT_EQ(7u, read);
    EXPECT_EQ(8, length);
    // A record field is refused by both header functions, but with different exception types:
    // ErrorException when setting, ODBCInternalException when getting.
    EXPECT_THROW(m_ard.SetHeaderFieldInternal(SQL_DESC_TYPE, &size), Support::ErrorException);
    EXPECT_THROW(m_ard.GetHeaderFieldInternal(SQL_DESC_TYPE, &read, nullptr), ODBCInternalException);
    EXPECT_THROW(m_ard.GetHeaderFieldInternal(SQL_DESC_COUNT, nullptr, nullptr), ODBCInternalException);
    char16_t name[8];
    // The internal record getter refuses the name; the text is read through the ODBC functions, as
    // GetAndSetRecord does.
    EXPECT_THROW(m_ipd.GetRecordFieldInternal(1, SQL_DESC_NAME, name), ODBCInternalException);
}

// COUNT follows the highest bound record: it grows with a write beyond it,
// shrinks when the highest record is unbound, and cuts what lies above.
TEST_F(DescriptorTest, CountGrowsAndShrinksWithTheRecords)
{
    char buffer[8];
    // Binding record 3 of an empty ARD raises COUNT to 3 at once, without records 1 and 2 having
    // been written.
    ASSERT_EQ(SQL_SUCCESS, m_ard.SQLSetDescFieldW(3, SQL_DESC_DATA_PTR, buffer, 0));
    EXPECT_EQ(3, Get<int16_t>(m_ard, 0, SQL_DESC_COUNT));
    EXPECT_TRUE(m_ard.HasRecord(3));
    // Record 2 lies within COUNT but is not bound, so HasRecord says no. It must not be read as a
    // range check against COUNT.
    EXPECT_FALSE(m_ard.HasRecord(2));
    // A write below the highest record leaves COUNT as it is.
    ASSERT_EQ(SQL_SUCCESS, m_ard.SQLSetDescFieldW(1, SQL_DESC_DATA_PTR, buffer, 0));
    EXPECT_EQ(3, Get<int16_t>(m_ard, 0, SQL_DESC_COUNT));
    // Taking the flag also clears it, so the second call returns false until a binding changes
    // again. A caller that drops the result loses the notice.
    EXPECT_TRUE(m_ard.TakeBindingsChanged());
    EXPECT_FALSE(m_ard.TakeBindingsChanged());

    // Unbinding the highest of records 1 and 3 leaves COUNT at 1.
    m_ard.DropRecord(3);
    // COUNT drops from 3 straight to 1, because record 2 in between was never bound.
    EXPECT_EQ(1, Get<int16_t>(m_ard, 0, SQL_DESC_COUNT));
    EXPECT_TRUE(m_ard.TakeBindingsChanged());
    EXPECT_EQ(SQL_NO_DATA, m_ard.SQLGetDescFieldW(3, SQL_DESC_TYPE, buffer, sizeof(buffer), nullptr));
    m_ard.DropRecord(7); // nothing there: ignored
    EXPECT_EQ(1, Get<int16_t>(m_ard, 0, SQL_DESC_COUNT));

    // Raising COUNT adds unbound records; lowering it drops the records above.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 0, SQL_DESC_COUNT, 4));
    // The new record can be read and starts as SQL_C_DEFAULT, yet it does not count as bound.
    EXPECT_EQ(SQL_C_DEFAULT, Get<int16_t>(m_ard, 4, SQL_DESC_TYPE));
    EXPECT_FALSE(m_ard.HasRecord(4));
    // COUNT 0 removes the numbered records, including the bound record 1, which then reads as
    // SQL_NO_DATA.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 0, SQL_DESC_COUNT, 0));
    EXPECT_FALSE(m_ard.HasRecord(1));
    EXPECT_TRUE(m_ard.HasRecord(0)); // the bookmark record stays
    EXPECT_EQ(SQL_NO_DATA, m_ard.SQLGetDescFieldW(1, SQL_DESC_TYPE, buffer, sizeof(buffer), nullptr));

    // The same on the IPD.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 2, SQL_DESC_CONCISE_TYPE, SQL_INTEGER));
    // Setting a type is enough to create an IPD record. Record 1 was never written, so dropping
    // record 2 takes COUNT from 2 to 0, not to 1.
    EXPECT_EQ(2, Get<int16_t>(m_ipd, 0, SQL_DESC_COUNT));
    m_ipd.DropRecord(2);
    EXPECT_EQ(0, Get<int16_t>(m_ipd, 0, SQL_DESC_COUNT));
}

// The concise type, the verbose type and the subcode move together.
TEST_F(DescriptorTest, ConciseVerboseAndIntervalTypesAreCoupled)
{
    struct Write
    {
        int16_t m_field;
        intptr_t m_value;
        // Refused writes are part of the sequence, to show that they do not spoil the ones that
        // follow.
        SQLRETURN m_result;
    };
    struct Row
    {
        const char* m_name;
        Kind m_kind;
        // Applied in order to record 1; the three values below are what the record must report
        // after the last of them.
        std::vector<Write> m_writes;
        int16_t m_concise;
        int16_t m_type;
        int16_t m_code;
    };
    // In ODBC the concise code combines the other two: SQL_DATETIME is 9 and the timestamp subcode
    // 3, giving 93; an interval is 100 plus its subcode, so minute to second, 13, gives 113. The
    // verbose type alone cannot name a concise type, so SQL_DATETIME or SQL_INTERVAL is refused
    // until the subcode is there. In the last row the type starts as a date, 91, and the new
    // subcode with SQL_DATETIME turns it into 93.
    const Row rows[] = {
        {"ARD datetime needs its code first",
         ARD,
         {{SQL_DESC_TYPE, SQL_DATETIME, SQL_ERROR},
          {SQL_DESC_DATETIME_INTERVAL_CODE, SQL_CODE_TIMESTAMP, SQL_SUCCESS},
          {SQL_DESC_TYPE, SQL_DATETIME, SQL_SUCCESS}},
         SQL_C_TYPE_TIMESTAMP,
         SQL_DATETIME,
         SQL_CODE_TIMESTAMP},
        {"IPD datetime needs its code first",
         IPD,
         {{SQL_DESC_TYPE, SQL_DATETIME, SQL_ERROR},
          {SQL_DESC_DATETIME_INTERVAL_CODE, SQL_CODE_TIMESTAMP, SQL_SUCCESS},
          {SQL_DESC_TYPE, SQL_DATETIME, SQL_SUCCESS}},
         SQL_TYPE_TIMESTAMP,
         SQL_DATETIME,
         SQL_CODE_TIMESTAMP},
        {"ARD interval concise",
         ARD,
         {{SQL_DESC_CONCISE_TYPE, SQL_C_INTERVAL_YEAR, SQL_SUCCESS}},
         SQL_C_INTERVAL_YEAR,
         SQL_INTERVAL,
         SQL_CODE_YEAR},
        {"IPD interval concise",
         IPD,
         {{SQL_DESC_CONCISE_TYPE, SQL_INTERVAL_YEAR, SQL_SUCCESS}},
         SQL_INTERVAL_YEAR,
         SQL_INTERVAL,
         SQL_CODE_YEAR},
        {"ARD interval needs its code",
         ARD,
         {{SQL_DESC_TYPE, SQL_INTERVAL, SQL_ERROR},
          {SQL_DESC_DATETIME_INTERVAL_CODE, SQL_CODE_MINUTE_TO_SECOND, SQL_SUCCESS},
          {SQL_DESC_TYPE, SQL_INTERVAL, SQL_SUCCESS}},
         SQL_C_INTERVAL_MINUTE_TO_SECOND,
         SQL_INTERVAL,
         SQL_CODE_MINUTE_TO_SECOND},
        {"ARD plain verbose type",
         ARD,
         {{SQL_DESC_TYPE, SQL_C_SLONG, SQL_SUCCESS}},
         SQL_C_SLONG,
         SQL_C_SLONG,
         0},
        // The type written through SQL_DESC_TYPE is the description's type too.
        {"IPD plain verbose type",
         IPD,
         {{SQL_DESC_TYPE, SQL_VARCHAR, SQL_SUCCESS}},
         SQL_VARCHAR,
         SQL_VARCHAR,
         0},
        {"IPD date then timestamp by code",
         IPD,
         {{SQL_DESC_CONCISE_TYPE, SQL_TYPE_DATE, SQL_SUCCESS},
          {SQL_DESC_DATETIME_INTERVAL_CODE, SQL_CODE_TIMESTAMP, SQL_SUCCESS},
          {SQL_DESC_TYPE, SQL_DATETIME, SQL_SUCCESS}},
         SQL_TYPE_TIMESTAMP,
         SQL_DATETIME,
         SQL_CODE_TIMESTAMP},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_name);
        // The two descriptors have different classes, so one side is cast to the base to give the
        // expression a common type. A row of any kind other than IPD would run on the ARD.
        Descriptor& descriptor = (IPD == row.m_kind) ? static_cast<Descriptor&>(m_ipd) : m_ard;
        // Drops record 1, so a row does not inherit the previous row's subcode. With a timestamp
        // subcode left over, the first SQL_DATETIME write would no longer fail as the table
        // expects.
        ASSERT_EQ(SQL_SUCCESS, Set(descriptor, 0, SQL_DESC_COUNT, 0));
        for (const Write& write : row.m_writes)
        {
            EXPECT_EQ(write.m_result, Set(descriptor, 1, write.m_field, write.m_value));
            if (SQL_ERROR == write.m_result)
            {
                // A verbose type without a matching subcode is reported as inconsistent descriptor
                // information.
                EXPECT_EQ(u"HY021", State(descriptor));
            }
        }
        // Reads the three fields back together, since a write to one of them may have changed the
        // others.
        EXPECT_EQ(row.m_concise, Get<int16_t>(descriptor, 1, SQL_DESC_CONCISE_TYPE));
        EXPECT_EQ(row.m_type, Get<int16_t>(descriptor, 1, SQL_DESC_TYPE));
        EXPECT_EQ(row.m_code, Get<int16_t>(descriptor, 1, SQL_DESC_DATETIME_INTERVAL_CODE));
    }
}

TEST_F(DescriptorTest, SizeFieldsShareTheirStoredValue)
{
    // Application records: LENGTH also sets PRECISION, but not on intervals,
    // where PRECISION and SCALE go together and LENGTH stays.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 1, SQL_DESC_CONCISE_TYPE, SQL_C_CHAR));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 1, SQL_DESC_LENGTH, 50));
    // LENGTH 50 was the only size written, so the 50 read here comes from the coupling.
    EXPECT_EQ(50, Get<int16_t>(m_ard, 1, SQL_DESC_PRECISION));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 2, SQL_DESC_CONCISE_TYPE, SQL_C_INTERVAL_DAY_TO_SECOND));
    // Remembered before the precision is set, so the comparison below does not depend on the
    // type's default length.
    const uint64_t length = Get<uint64_t>(m_ard, 2, SQL_DESC_LENGTH);
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 2, SQL_DESC_PRECISION, 3));
    EXPECT_EQ(3, Get<int16_t>(m_ard, 2, SQL_DESC_SCALE));
    EXPECT_EQ(length, Get<uint64_t>(m_ard, 2, SQL_DESC_LENGTH));

    // IPD: an approximate numeric keeps its precision.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_DOUBLE));
    // On SQL_DOUBLE the write of 5 succeeds but changes nothing. Success alone therefore does not
    // mean the value was taken.
    const int16_t precision = Get<int16_t>(m_ipd, 1, SQL_DESC_PRECISION);
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 1, SQL_DESC_PRECISION, 5));
    EXPECT_EQ(precision, Get<int16_t>(m_ipd, 1, SQL_DESC_PRECISION));

    // IPD: the same concise type again keeps the sizes set in between.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 2, SQL_DESC_CONCISE_TYPE, SQL_DECIMAL));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 2, SQL_DESC_PRECISION, 12));
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 2, SQL_DESC_SCALE, 4));
    // Writing the type it already has must not reset the IPD record: precision 12 and scale 4
    // survive. The ARD does the opposite below.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 2, SQL_DESC_CONCISE_TYPE, SQL_DECIMAL));
    EXPECT_EQ(12, Get<int16_t>(m_ipd, 2, SQL_DESC_PRECISION));
    EXPECT_EQ(4, Get<int16_t>(m_ipd, 2, SQL_DESC_SCALE));
    // An interval leading precision beyond what the type allows.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 3, SQL_DESC_CONCISE_TYPE, SQL_INTERVAL_SECOND));
    EXPECT_EQ(SQL_ERROR, Set(m_ipd, 3, SQL_DESC_PRECISION, 10));

    // Application record: the same concise type again returns to the type's
    // defaults and unbinds.
    char buffer[4];
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 3, SQL_DESC_CONCISE_TYPE, SQL_C_NUMERIC));
    // The default is read from the record instead of being written into the test, and 30 is then
    // set so that a return to the default can be seen.
    const int16_t defaultPrecision = Get<int16_t>(m_ard, 3, SQL_DESC_PRECISION);
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 3, SQL_DESC_PRECISION, 30));
    // The binding has to follow the type, because writing a concise type to an application record
    // clears its data pointer.
    ASSERT_EQ(SQL_SUCCESS, m_ard.SQLSetDescFieldW(3, SQL_DESC_DATA_PTR, buffer, 0));
    // The repeated type takes the precision from 30 back to the default and the data pointer back
    // to null.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 3, SQL_DESC_CONCISE_TYPE, SQL_C_NUMERIC));
    EXPECT_EQ(defaultPrecision, Get<int16_t>(m_ard, 3, SQL_DESC_PRECISION));
    EXPECT_EQ(nullptr, Get<void*>(m_ard, 3, SQL_DESC_DATA_PTR));
}

TEST_F(DescriptorTest, ApplicationOnlyChecks)
{
    // The radix is read-only to the application; internally only 0, 2, 10.
    for (int32_t radix : {0, 2, 10, 8, 16})
    {
        SCOPED_TRACE(radix);
        // SQL_DESC_NUM_PREC_RADIX uses 2 for types counted in bits, 10 for decimal digits and 0
        // where no radix applies; 8 and 16 must be refused.
        const bool isValid = (0 == radix) || (2 == radix) || (10 == radix);
        if (isValid)
        {
            // SetFieldValue takes the value by address and reports a refusal by throwing. Through
            // SQLSetDescFieldW the same field gives HY091 for every value, as the ARD radix row
            // above shows with a valid 10.
            m_ard.SetFieldValue(1, SQL_DESC_NUM_PREC_RADIX, &radix, SQL_IS_INTEGER);
            EXPECT_EQ(radix, Get<int32_t>(m_ard, 1, SQL_DESC_NUM_PREC_RADIX));
        }
        else
        {
            EXPECT_THROW(m_ard.SetFieldValue(1, SQL_DESC_NUM_PREC_RADIX, &radix, SQL_IS_INTEGER),
                         Support::ErrorException);
        }
    }
    // A null data pointer still runs the consistency check.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 1, SQL_DESC_CONCISE_TYPE, SQL_C_TYPE_DATE));
    // Clearing the subcode succeeds by itself and leaves a datetime type without one. The conflict
    // is found only by the next write of the data pointer, even though that pointer is null.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ard, 1, SQL_DESC_DATETIME_INTERVAL_CODE, 0));
    EXPECT_EQ(SQL_ERROR, m_ard.SQLSetDescFieldW(1, SQL_DESC_DATA_PTR, nullptr, 0));
    EXPECT_EQ(u"HY021", State(m_ard));
    // Encodings above the last id are refused.
    EXPECT_EQ(SQL_SUCCESS, Set(m_ard, 2, DESC_FIELD_ENCODING, 116));
    // 116 is the highest id accepted, so 117 is the first one refused.
    EXPECT_EQ(SQL_ERROR, Set(m_ard, 2, DESC_FIELD_ENCODING, 117));
    EXPECT_EQ(u"HY000", State(m_ard));
    // Lengths beyond the 64-bit signed range are refused, not wrapped.
    EXPECT_EQ(SQL_ERROR, Set(m_ard, 2, SQL_DESC_LENGTH, -1));
    // As an unsigned 64-bit value, -1 would be 18446744073709551615, far above the signed maximum,
    // so it is refused with HY024.
    EXPECT_EQ(u"HY024", State(m_ard));
}

TEST_F(DescriptorTest, GetAndSetRecord)
{
    char data[32];
    SQLLEN octetLength = 0;
    SQLLEN indicator = 0;
    // One call sets type, subcode, sizes and all three pointers. The octet length and indicator go
    // to separate variables, so the checks below would notice if the two were swapped.
    ASSERT_EQ(SQL_SUCCESS, m_ard.SQLSetDescRec(2, SQL_DATETIME, SQL_CODE_TIMESTAMP, 16, 3, 0, data,
                                               &octetLength, &indicator));
    SQLSMALLINT type = 0;
    SQLSMALLINT subType = 0;
    SQLLEN length = 0;
    // The outputs start at values that a correct answer would not give, so a later match proves a
    // write, and 77 left in nullable proves that none took place.
    SQLSMALLINT precision = -1;
    SQLSMALLINT scale = -1;
    SQLSMALLINT nullable = 77;
    ASSERT_EQ(SQL_SUCCESS, m_ard.SQLGetDescRecW(2, nullptr, 0, nullptr, &type, &subType, &length, &precision,
                                                &scale, &nullable));
    EXPECT_EQ(SQL_DATETIME, type);
    // The call gave the verbose type and subcode separately, and they come back the same way, not
    // as the concise type.
    EXPECT_EQ(SQL_CODE_TIMESTAMP, subType);
    EXPECT_EQ(16, length);
    EXPECT_EQ(3, precision);
    EXPECT_EQ(77, nullable); // application records have none
    EXPECT_EQ(static_cast<void*>(data), Get<void*>(m_ard, 2, SQL_DESC_DATA_PTR));
    EXPECT_EQ(&indicator, Get<SQLLEN*>(m_ard, 2, SQL_DESC_INDICATOR_PTR));
    EXPECT_EQ(&octetLength, Get<SQLLEN*>(m_ard, 2, SQL_DESC_OCTET_LENGTH_PTR));
    // Binding through the record call raises the same flag as binding through SQL_DESC_DATA_PTR.
    EXPECT_TRUE(m_ard.TakeBindingsChanged());

    struct Row
    {
        const char* m_name;
        Kind m_kind;
        int16_t m_record;
        int16_t m_type;
        int16_t m_subType;
        SQLRETURN m_result;
        const char16_t* m_state;
    };
    // The refused subcodes are the first past the valid ones: datetime codes end at 3 and interval
    // codes at 13. The accepted interval row is the one that the check after the loop relies on.
    const Row rows[] = {
        {"bad datetime subcode", ARD, 1, SQL_DATETIME, 4, SQL_ERROR, u"HY021"},
        {"bad interval subcode", IPD, 1, SQL_INTERVAL, 14, SQL_ERROR, u"HY021"},
        {"interval", IPD, 1, SQL_INTERVAL, SQL_CODE_DAY, SQL_SUCCESS, u""},
        {"APD bookmark", APD, 0, SQL_C_CHAR, 0, SQL_ERROR, u"07009"},
        {"IPD bookmark", IPD, 0, SQL_CHAR, 0, SQL_ERROR, u"07009"},
        {"IRD", IRD, 1, SQL_CHAR, 0, SQL_ERROR, u"HY016"},
        {"negative record", APD, -2, SQL_C_CHAR, 0, SQL_ERROR, u"07009"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_name);
        Descriptor* descriptors[] = {&m_ird, &m_ipd, &m_ard, &m_apd};
        Descriptor& descriptor = *descriptors[row.m_kind];
        EXPECT_EQ(row.m_result, descriptor.SQLSetDescRec(row.m_record, row.m_type, row.m_subType, 0, 0, 0,
                                                         nullptr, nullptr, nullptr));
        EXPECT_EQ(std::u16string(row.m_state), State(descriptor));
    }
    // Subcode 3 for a day gives 100 + 3 = 103, SQL_INTERVAL_DAY. The refused row before it and the
    // refused bookmark row after it have left no trace on record 1.
    EXPECT_EQ(SQL_INTERVAL_DAY, Get<int16_t>(m_ipd, 1, SQL_DESC_CONCISE_TYPE));

    // The IPD's record answers its name and nullability.
    const char16_t name[] = u"p1";
    // The cast is needed because the ODBC signature takes a non-const pointer for reading and
    // writing alike.
    ASSERT_EQ(SQL_SUCCESS, m_ipd.SQLSetDescFieldW(1, SQL_DESC_NAME, const_cast<char16_t*>(name), SQL_NTS));
    // Room for one character and the terminator, so the name p1 is cut to p.
    SQLWCHAR nameOut[2] = {};
    SQLSMALLINT nameLength = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_ipd.SQLGetDescRecW(1, nameOut, 2, &nameLength, &type, nullptr, nullptr,
                                                          nullptr, nullptr, &nullable));
    EXPECT_EQ(u"01004", State(m_ipd));
    // Reports the full length in characters, not the one character that was copied, so a caller
    // can size a second attempt.
    EXPECT_EQ(2, nameLength);
    EXPECT_EQ(u'p', nameOut[0]);
    EXPECT_EQ(SQL_NULLABLE, nullable);
    // A name of a given byte length, not terminated; a negative length.
    const char16_t longer[] = u"abcdef";
    // The length is in bytes: 6 bytes are three UTF-16 units, so only abc is taken although the
    // text goes on.
    ASSERT_EQ(SQL_SUCCESS, m_ipd.SQLSetDescFieldW(1, SQL_DESC_NAME, const_cast<char16_t*>(longer), 6));
    SQLWCHAR read[8] = {};
    ASSERT_EQ(SQL_SUCCESS, m_ipd.SQLGetDescFieldW(1, SQL_DESC_NAME, read, sizeof(read), nullptr));
    EXPECT_EQ(u"abc", std::u16string(reinterpret_cast<char16_t*>(read)));
    // SQL_NTS is -3 and the one negative length with a meaning here, so -7 is refused with HY090.
    EXPECT_EQ(SQL_ERROR, m_ipd.SQLSetDescFieldW(1, SQL_DESC_NAME, const_cast<char16_t*>(longer), -7));
    EXPECT_EQ(u"HY090", State(m_ipd));
    EXPECT_EQ(SQL_NO_DATA, m_ipd.SQLGetDescRecW(9, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr,
                                                nullptr, nullptr));
}

TEST_F(DescriptorTest, ParametersMustBeBoundInSequence)
{
    char buffer[4];
    // With no parameters to check there can be no gap, even on an empty descriptor.
    EXPECT_NO_THROW(m_apd.CheckRecordsSequential(0));
    ASSERT_EQ(SQL_SUCCESS, m_apd.SQLSetDescFieldW(2, SQL_DESC_DATA_PTR, buffer, 0));
    try
    {
        // Record 2 is bound but record 1 is not, so the check must fail. A try block is used
        // instead of EXPECT_THROW because the diagnostic state inside the exception matters too.
        m_apd.CheckRecordsSequential(2);
        FAIL() << "parameter 1 is not bound";
    }
    catch (const Support::ErrorException& exception)
    {
        EXPECT_EQ(Support::DIAG_07002, exception.GetDiagState());
    }
    ASSERT_EQ(SQL_SUCCESS, m_apd.SQLSetDescFieldW(1, SQL_DESC_DATA_PTR, buffer, 0));
    // Binding order does not matter: record 1 was filled after record 2 and the sequence is now
    // complete.
    EXPECT_NO_THROW(m_apd.CheckRecordsSequential(2));
    // Two records are bound, so asking for three fails at the missing last one, not only at a gap
    // in the middle.
    EXPECT_THROW(m_apd.CheckRecordsSequential(3), Support::ErrorException);
    // For the IPD a record that has been given a type counts as present; it needs no data pointer.
    ASSERT_EQ(SQL_SUCCESS, Set(m_ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_INTEGER));
    EXPECT_THROW(m_ipd.CheckRecordsSequential(2), Support::ErrorException);
    EXPECT_NO_THROW(m_ipd.CheckRecordsSequential(1));
}

// The scan for data-at-execution parameters walks rows, then parameters,
// skipping ignored rows and NULL values, in both binding orientations.
TEST_F(DescriptorTest, DataAtExecutionScan)
{
    // Column-wise: two parameters, three rows.
    int32_t first[3] = {};
    char second[3][8] = {};
    // One entry per row for parameter 1: plain data of 4 bytes, data at execution, and NULL.
    SQLLEN firstLengths[3] = {4, SQL_DATA_AT_EXEC, SQL_NULL_DATA};
    // SQL_LEN_DATA_AT_EXEC(n) is -n - 100, so the rows hold -105, SQL_DATA_AT_EXEC (-2) and -100.
    // A length of 0 still has to be recognised as data at execution.
    SQLLEN secondLengths[3] = {SQL_LEN_DATA_AT_EXEC(5), SQL_DATA_AT_EXEC, SQL_LEN_DATA_AT_EXEC(0)};
    // Row 2 is ignored although both of its parameters ask for data at execution, so the scan has
    // to look at this array before the lengths.
    SQLUSMALLINT operations[3] = {SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED};
    // Parameter 1 uses one array for octet length and indicator, while parameter 2 below has no
    // indicator, so the scan has to work in both cases.
    ASSERT_EQ(SQL_SUCCESS,
              m_apd.SQLSetDescRec(1, SQL_C_SLONG, 0, 4, 0, 0, first, firstLengths, firstLengths));
    ASSERT_EQ(SQL_SUCCESS, m_apd.SQLSetDescRec(2, SQL_C_CHAR, 0, 8, 0, 0, second, secondLengths, nullptr));
    ASSERT_EQ(SQL_SUCCESS, Set(m_apd, 0, SQL_DESC_ARRAY_SIZE, 3));
    ASSERT_EQ(SQL_SUCCESS, m_apd.SQLSetDescFieldW(0, SQL_DESC_ARRAY_STATUS_PTR, operations, 0));

    std::vector<std::pair<int64_t, uint16_t>> found;
    DataAtExecPosition position;
    // Only the first call restarts; the later ones carry on after the last position found, until
    // false ends the loop.
    for (bool restart = true; m_apd.FindNextDataAtExecParameter(restart, position); restart = false)
    {
        found.emplace_back(position.m_row, position.m_record);
        AppDescRecord& record = *m_apd.GetRecord(static_cast<int16_t>(position.m_record));
        // Column-wise, the length array moves by one SQLLEN per row: for row 3 that is 2 * 8 = 16
        // bytes with a 64-bit SQLLEN.
        EXPECT_EQ((position.m_row - 1) * static_cast<int64_t>(sizeof(SQLLEN)),
                  record.GetCurrentElementOffset());
        // The data moves by the size of one element instead: 4 for the integer, 8 for the text.
        // Finding a position therefore also has to set the record's data offset for that row.
        EXPECT_EQ((position.m_row - 1) * (1 == position.m_record ? 4 : 8),
                  record.GetDataWrapper().DataOffset);
    }
    // Row 2 is ignored; parameter 1 of row 3 is NULL.
    const std::vector<std::pair<int64_t, uint16_t>> expected = {{1, 2}, {3, 2}};
    // In row 1 parameter 1 has plain data and parameter 2 is found. Row 2 is skipped as a whole.
    // In row 3 the NULL is passed over and parameter 2 is found again.
    EXPECT_EQ(expected, found);

    // Row-wise: the stride and the bind offset move both buffers.
    struct RowBuffer
    {
        int32_t m_value;
        SQLLEN m_length;
    };
    // Three elements for an array size of 2: the offset of one element makes rows[1] the first row
    // and rows[2] the second.
    RowBuffer rows[3] = {{0, 4}, {0, 4}, {0, SQL_DATA_AT_EXEC}};
    SQLLEN bindOffset = static_cast<SQLLEN>(sizeof(RowBuffer));
    // Removes parameter 2, whose separate column arrays do not fit the row-wise layout set up
    // next.
    ASSERT_EQ(SQL_SUCCESS, Set(m_apd, 0, SQL_DESC_COUNT, 1));
    ASSERT_EQ(SQL_SUCCESS,
              m_apd.SQLSetDescRec(1, SQL_C_SLONG, 0, 4, 0, 0, &rows[0].m_value, &rows[0].m_length, nullptr));
    // A bind type other than 0 selects row-wise binding and gives the stride in bytes from one row
    // to the next.
    ASSERT_EQ(SQL_SUCCESS, Set(m_apd, 0, SQL_DESC_BIND_TYPE, sizeof(RowBuffer)));
    // The earlier operations array would mark row 2 as ignored and hide the very hit this part
    // expects.
    ASSERT_EQ(SQL_SUCCESS, m_apd.SQLSetDescFieldW(0, SQL_DESC_ARRAY_STATUS_PTR, nullptr, 0));
    ASSERT_EQ(SQL_SUCCESS, Set(m_apd, 0, SQL_DESC_ARRAY_SIZE, 2));
    ASSERT_EQ(SQL_SUCCESS, m_apd.SQLSetDescFieldW(0, SQL_DESC_BIND_OFFSET_PTR, &bindOffset, 0));
    // Has to come after the offset pointer is set and before the scan, which works with the offset
    // taken here.
    m_apd.CaptureBindOffsetValue();
    ASSERT_TRUE(m_apd.FindNextDataAtExecParameter(true, position));
    EXPECT_EQ(2, position.m_row); // rows[2] seen through the offset
    // One element for the bind offset and one for row 2. With 4 padding bytes the struct takes 16
    // bytes, so the sum is 32.
    EXPECT_EQ(static_cast<int64_t>(2 * sizeof(RowBuffer)), m_apd.GetRecord(1)->GetCurrentElementOffset());
    // Row 2 is the last one, so continuing finds nothing more.
    EXPECT_FALSE(m_apd.FindNextDataAtExecParameter(false, position));
}

TEST_F(DescriptorTest, OnlyExplicitDescriptorsKeepDeleteListeners)
{
    EXPECT_FALSE(m_ard.IsExplicit());
    // Implicit descriptors refuse to add or remove listeners by throwing, so code that shares
    // descriptors has to ask IsExplicit first.
    EXPECT_THROW(m_ard.AddDeleteListener(nullptr), ODBCInternalException);
    EXPECT_THROW(m_ird.RemoveDeleteListener(nullptr), ODBCInternalException);
}

TEST_F(DescriptorTest, FieldNamesForLogLines)
{
    EXPECT_STREQ("SQL_DESC_COUNT", DescriptorFieldInfo::GetName(SQL_DESC_COUNT));
    EXPECT_STREQ("SQL_COLUMN_LENGTH", DescriptorFieldInfo::GetName(SQL_COLUMN_LENGTH));
    EXPECT_STREQ("SQL_DESC_MINIMUM_SCALE", DescriptorFieldInfo::GetName(SQL_DESC_MINIMUM_SCALE));
    EXPECT_STREQ("SQL_DESC_DATA_SOURCE_TYPE", DescriptorFieldInfo::GetName(SQL_DESC_DATA_SOURCE_TYPE));
    // The driver's own encoding field has no name in the table and gets the same text as 7, so a
    // caller always has a string to print.
    EXPECT_STREQ("Unknown FieldIdentifier", DescriptorFieldInfo::GetName(DESC_FIELD_ENCODING));
    EXPECT_STREQ("Unknown FieldIdentifier", DescriptorFieldInfo::GetName(7));

    // The field and its number follow the entry of the two field functions.
    auto& log = *static_cast<DSI::Test::TestLogger*>(Conn().GetLog());
    // Clears what earlier calls have logged, so the counts below cover the next two calls alone.
    log.Clear();
    int16_t count = 0;
    m_ard.SQLGetDescFieldW(0, SQL_DESC_COUNT, &count, sizeof(count), nullptr);
    // The return code is ignored because only the log line matters here.
    Set(m_ard, 1, DESC_FIELD_ENCODING, 0);
    EXPECT_EQ(1u, log.Count("Descriptor::SQLGetDescFieldW: FieldIdentifier: SQL_DESC_COUNT (1001)"));
    // The number in brackets is what identifies a field without a name, here 16386.
    EXPECT_EQ(1u,
              log.Count("Descriptor::SQLSetDescFieldW: FieldIdentifier: Unknown FieldIdentifier (16386)"));
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
