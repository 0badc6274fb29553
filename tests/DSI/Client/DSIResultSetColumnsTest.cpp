/*
 * Tests the column metadata record, the result column built on it, and the list that holds such
 * columns. MakeColumn builds the columns, which then go either to a list that owns them, to a list
 * that only borrows them, or to an AutoPtr in the test. CatchBadColumn turns an expected lookup
 * failure into a value, so that its message key and parameters can be compared. Column numbers
 * start at zero throughout.
 */
#include <gtest/gtest.h>

#include "../DSITestSupport.h"
#include "DSI/Client/DSIResultColumn.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/DSIDefaultCollation.h"
#include "DSI/DSIException.h"
#include "Support/InvalidArgumentException.h"

using namespace Orvel::DSI;
using namespace Orvel::DSI::Test;
using namespace Orvel::Support;

namespace {

// Returns a raw pointer that the caller has to place with an owner: an owning list or an AutoPtr.
// The length of 40 is what GetColumnSize is expected to report later.
IColumn* MakeColumn(const orvel_wstring& name, int16_t sqlType = SQL_TYPE_WVARCHAR)
{
    AutoPtr<DSIColumnMetadata> columnMetadata(new DSIColumnMetadata());
    columnMetadata->m_name = name;
    columnMetadata->m_columnLength = 40;
    return new DSIResultColumn(
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0),
        std::move(columnMetadata));
}

// Returns the caught exception as an ErrorException, which still carries the key, parameters and
// component. If the call does not throw, a non-fatal failure is recorded and the key "none" is
// returned, so the caller's comparisons run on and fail as well. Exceptions of other types pass
// through.
template <typename Call> ErrorException CatchBadColumn(Call call)
{
    try
    {
        call();
    }
    catch (const BadColumnException& exception)
    {
        return exception;
    }
    ADD_FAILURE() << "no BadColumnException";
    return ErrorException(orvel_wstring(u"none"));
}

TEST(DSIColumnMetadataTest, StartsWithTheDefaults)
{
    DSIColumnMetadata metadata;
    EXPECT_EQ(2, metadata.m_nullable);
    EXPECT_EQ(3, metadata.m_searchable);
    EXPECT_EQ(0, metadata.m_updatable);
    EXPECT_EQ(2, metadata.m_collatingCoercibility);
    EXPECT_TRUE(metadata.m_unnamed);
    EXPECT_TRUE(metadata.m_reservedFlag);
    EXPECT_FALSE(metadata.m_autoUnique);
    EXPECT_FALSE(metadata.m_caseSensitive);
    // NULL and empty are different states here: the label starts as NULL, while the names start as
    // empty strings that are not NULL.
    EXPECT_TRUE(metadata.m_label.IsNull());
    EXPECT_FALSE(metadata.m_name.IsNull());
    EXPECT_TRUE(metadata.m_name.IsEmpty());
    EXPECT_TRUE(metadata.m_catalogName.IsEmpty() && !metadata.m_catalogName.IsNull());
    // Compares addresses, not contents: a new record, and a copy of it below, must share the one
    // default collation object.
    EXPECT_EQ(GetDefaultCollation().Get(), metadata.GetCollation().Get());

    DSIColumnMetadata copy(metadata);
    EXPECT_EQ(metadata.GetCollation().Get(), copy.GetCollation().Get());
}

TEST(DSIResultSetColumnsTest, LooksColumnsUpByNumberAndExactName)
{
    DSIResultSetColumns columns;
    columns.AddColumn(MakeColumn(orvel_wstring(u"ID")));
    columns.AddColumn(MakeColumn(orvel_wstring(u"NAME")));
    ASSERT_EQ(2, columns.GetColumnCount());

    orvel_wstring name;
    columns.GetColumn(1)->GetName(name);
    EXPECT_EQ(orvel_wstring(u"NAME"), name);
    EXPECT_EQ(1, columns.FindColumnIndex(orvel_wstring(u"NAME")));
    EXPECT_EQ(columns.GetColumn(0), columns.FindColumn(std::string("ID")));

    // Two columns have the numbers 0 and 1, so 2 is the first number refused. It comes back as
    // text in the message parameter.
    const ErrorException badNumber = CatchBadColumn([&] { columns.GetColumn(2); });
    EXPECT_EQ(orvel_wstring(u"InvalidColumnNum"), badNumber.GetMessageKey());
    ASSERT_EQ(1u, badNumber.GetMessageParameters().size());
    EXPECT_EQ(orvel_wstring(u"2"), badNumber.GetMessageParameters()[0]);
    EXPECT_EQ(COMPONENT_ID_DSI, badNumber.GetComponentId());

    // Differs from "NAME" in letter case alone, which is enough for the lookup to fail.
    const ErrorException badName = CatchBadColumn([&] { columns.FindColumn(orvel_wstring(u"Name")); });
    EXPECT_EQ(orvel_wstring(u"InvalidColumnName"), badName.GetMessageKey());
    EXPECT_EQ(orvel_wstring(u"Name"), badName.GetMessageParameters()[0]);
    CatchBadColumn([&] { columns.FindColumnIndex(orvel_wstring()); });
}

TEST(DSIResultSetColumnsTest, ListOverForeignColumnsDoesNotDeleteThem)
{
    AutoPtr<IColumn> column(MakeColumn(orvel_wstring(u"A")));
    {
        // Passing false makes the list a borrower. The inner block ends its life while the AutoPtr
        // still owns the column; a list that deleted it would leave GetName below reading freed
        // memory.
        DSIResultSetColumns borrowed(false);
        borrowed.AddColumn(column.Get());
        EXPECT_EQ(column.Get(), borrowed.GetColumn(0));
    }
    orvel_wstring name;
    column->GetName(name); // still alive
    EXPECT_EQ(orvel_wstring(u"A"), name);
}

// ODBC counts result columns in a SQLSMALLINT: a result with more is
// refused, never reported with its count cut to 16 bits. An owned column
// that is refused is deleted.
TEST(DSIResultSetColumnsTest, MoreColumnsThanODBCCanCountAreRefused)
{
    AutoPtr<IColumn> column(MakeColumn(orvel_wstring(u"A")));
    DSIResultSetColumns borrowed(false);
    // 32767 is the largest signed 16-bit value. One column can fill the list because a borrowing
    // list accepts the same pointer repeatedly.
    for (int32_t i = 0; i < 32767; ++i)
    {
        borrowed.AddColumn(column.Get());
    }
    EXPECT_EQ(32767u, borrowed.GetColumnCount());
    try
    {
        borrowed.AddColumn(column.Get());
        ADD_FAILURE() << "the 32768th column was taken";
    }
    catch (const ErrorException& exception)
    {
        EXPECT_EQ(orvel_wstring(u"TooManyResultColumns"), exception.GetMessageKey());
        EXPECT_EQ(DIAG_HY000, exception.GetDiagState());
    }
    EXPECT_EQ(32767u, borrowed.GetColumnCount());

    DSIResultSetColumns owning;
    for (int32_t i = 0; i < 32767; ++i)
    {
        // An owning list needs a new object for each entry, since it deletes every one of them; a
        // repeated pointer would be deleted twice.
        owning.AddColumn(MakeColumn(orvel_wstring(u"B")));
    }
    EXPECT_THROW(owning.AddColumn(MakeColumn(orvel_wstring(u"C"))), ErrorException);
}

TEST(DSIColumnTest, ReportsItsRecordAndLogsNameAndType)
{
    AutoPtr<IColumn> column(MakeColumn(orvel_wstring(u"CITY"), SQL_TYPE_VARCHAR));
    // Set to 1 because the default is 2: IsNullable can then return 1 only by reading this record.
    column->GetColumnMetadata()->m_nullable = 1;
    EXPECT_EQ(40u, column->GetColumnSize());
    EXPECT_EQ(1, column->IsNullable());
    EXPECT_EQ(3, column->GetSearchable());
    EXPECT_TRUE(column->IsUnnamed());
    EXPECT_EQ(GetDefaultCollation().Get(), column->GetCollation().Get());

    // Level 6 records the entry line and both detail lines, while the logger with level 4 below
    // must stay empty.
    RecordingLogger tracing(6);
    column->LogColumn(&tracing);
    ASSERT_EQ(3u, tracing.m_lines.size());
    EXPECT_EQ("ENTRY DSIColumn::LogColumn", tracing.m_lines[0]);
    EXPECT_EQ("DSIColumn::LogColumn: \tName: CITY", tracing.m_lines[1]);
    EXPECT_EQ("DSIColumn::LogColumn: \tType: VARCHAR", tracing.m_lines[2]);

    RecordingLogger quiet(4);
    column->LogColumn(&quiet);
    EXPECT_TRUE(quiet.m_lines.empty());
}

TEST(DSIColumnTest, RefusesARecordWithoutCollation)
{
    AutoPtr<SqlTypeMetadata> type =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(4, false, 0);
    // The record is on the stack and the type belongs to an AutoPtr, so a constructor that deleted
    // either one before throwing would cause a second destruction at the end of the test.
    DSIColumnMetadata record;
    record.SetCollation(SharedPtr<ICollation>());
    EXPECT_THROW(DSIColumn(type.Get(), &record), InvalidArgumentException);
    // The raw form left both parts to the caller: they are still usable.
    EXPECT_TRUE(record.GetCollation().IsNull());
    EXPECT_EQ(4, type->GetSqlType());
}

} // namespace
