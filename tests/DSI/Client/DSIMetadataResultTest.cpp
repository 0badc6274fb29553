/*
 * Checks how a metadata result moves over a source's rows and serves them by column position. Move
 * asks the source for rows and skips those a filter rejects, then RetrieveData maps a position to
 * a column and takes the value from the source, or returns NULL without asking it. A source may
 * also take over the filters and add columns of its own. Reads need a successful Move first, and
 * CloseCursor puts the rows back to the start; the table types source is tested directly under the
 * same rules.
 */
#include "DSI/Client/DSIMetadataResult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DSI/Client/DSIMetadataColumnFactory.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/TableTypesMetadataSource.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "tests/DSI/DSITestStatement.h"
#include "tests/DSI/DSITestSupport.h"
#include "tests/DSI/TestDataStore/TestMetadataSource.h"

namespace Orvel {
namespace DSI {
namespace Test {

using Support::AutoPtr;
using Support::AutoVector;
using Support::orvel_wstring;

namespace {

std::string KeyOf(const Support::ErrorException& exception)
{
    return exception.GetMessageKey().ToUtf8String();
}

} // namespace

class DSIMetadataResultTest : public DSITestStatement
{
protected:
    // A result over the test source, with the table's ODBC columns and
    // optionally an OA filter on the table name.
    AutoPtr<DSIMetadataResult> Make(int32_t tableId, std::vector<TestMetadataRow> rows,
                                    const char16_t* tableName, bool applyFilters = true)
    {
        AutoVector<DSIMetadataColumn> columns;
        DSIMetadataColumnFactory::MakeColumns(m_statement.Get(), tableId, false, columns);
        AutoVector<IMetadataFilter> filters;
        if (nullptr != tableName)
        {
            filters.push_back(new OAMetadataFilter(orvel_wstring(tableName), TAG_TABLE_NAME));
        }
        // The result takes ownership, and this pointer is kept so that tests can read the source's
        // counter. It is valid only while the result from the latest Make call lives, since
        // another call replaces it.
        m_source = new TestMetadataSource({}, std::move(rows));
        return AutoPtr<DSIMetadataResult>(new DSIMetadataResult(tableId, AutoPtr<DSIMetadataSource>(m_source),
                                                                columns, filters, nullptr, applyFilters));
    }

    TestMetadataSource* m_source = nullptr; // owned by the result
};

// The filter keeps rows 2 and 4 of a, b, NULL, b. The first Move passes over "a", the second over
// the NULL, which does not match the name, and the third reaches the end.
TEST_F(DSIMetadataResultTest, MovesOverTheRowsThatPassEveryFilter)
{
    const std::vector<TestMetadataRow> rows = {
        {{TAG_TABLE_NAME, TestMetadataValue::Text(u"a")}},
        {{TAG_TABLE_NAME, TestMetadataValue::Text(u"b")}},
        {{TAG_TABLE_NAME, TestMetadataValue::Null()}},
        {{TAG_TABLE_NAME, TestMetadataValue::Text(u"b")}},
    };
    Holder name(SQL_TYPE_WVARCHAR);
    AutoPtr<DSIMetadataResult> result = Make(METADATA_TABLES, rows, u"b");
    int32_t count = 0;
    while (result->Move(DIRECTION_NEXT, 0))
    {
        // Column 2 of the tables listing is TABLE_NAME. Offset 0 with size -1 asks for the whole
        // value, and false says that nothing is left to fetch.
        EXPECT_FALSE(result->RetrieveData(2, name.m_data.Get(), 0, -1));
        EXPECT_EQ(orvel_wstring(u"b"), orvel_wstring::FromCharData(*name.m_data));
        ++count;
    }
    EXPECT_EQ(2, count);
    EXPECT_FALSE(result->Move(DIRECTION_NEXT, 0));
    // Reading off a row fails instead of reading past the rows.
    EXPECT_THROW(result->RetrieveData(2, name.m_data.Get(), 0, -1), DSIException);

    EXPECT_FALSE(Make(METADATA_TABLES, rows, u"z")->Move(DIRECTION_NEXT, 0));
    EXPECT_TRUE(Make(METADATA_TABLES, rows, nullptr)->Move(DIRECTION_NEXT, 0));
    // Without applying filters the first row comes whatever the filter says.
    EXPECT_TRUE(Make(METADATA_TABLES, rows, u"z", false)->Move(DIRECTION_NEXT, 0));

    // CloseCursor starts the rows again.
    result->CloseCursor();
    EXPECT_TRUE(result->Move(DIRECTION_NEXT, 0));
}

TEST_F(DSIMetadataResultTest, ServesColumnsByKindAndRefusesWhatItCannotDo)
{
    // The catalogs-only table: TABLE_CAT from the source, four always-NULL columns.
    AutoPtr<DSIMetadataResult> result =
        Make(METADATA_CATALOGS_ONLY, {{{TAG_CATALOG_NAME, TestMetadataValue::Text(u"ks")}}}, nullptr);
    ASSERT_TRUE(result->Move(DIRECTION_NEXT, 0));
    Holder text(SQL_TYPE_WVARCHAR, Support::ENC_UTF16_LE);
    // The count is taken before the read of an always-NULL column; if it is unchanged afterwards,
    // the NULL came from the result itself and not from the source.
    const size_t reads = m_source->GetReadCount();
    EXPECT_FALSE(result->RetrieveData(1, text.m_data.Get(), 0, -1));
    EXPECT_TRUE(text.m_data->IsNull());
    EXPECT_EQ(reads, m_source->GetReadCount());
    EXPECT_FALSE(result->RetrieveData(0, text.m_data.Get(), 0, -1));
    EXPECT_EQ(orvel_wstring(u"ks"), orvel_wstring::FromCharData(*text.m_data));
    // A piece at a time: 2 bytes of UTF-16 per call.
    EXPECT_TRUE(result->RetrieveData(0, text.m_data.Get(), 0, 2));
    // "ks" takes 4 bytes. The call at offset 0 delivers 2 and returns true because 2 remain; this
    // one delivers the rest and returns false.
    EXPECT_FALSE(result->RetrieveData(0, text.m_data.Get(), 2, 2));

    try
    {
        result->RetrieveData(5, text.m_data.Get(), 0, -1);
        ADD_FAILURE();
    }
    catch (const BadColumnException& exception)
    {
        EXPECT_EQ("InvalidColumnNum", KeyOf(exception));
        EXPECT_EQ(orvel_wstring(u"5"), exception.GetMessageParameters().at(0));
    }
    std::vector<IBlockColumnConverter*> converters;
    EXPECT_THROW(result->BulkFetch(1, converters), DSIException);
    EXPECT_THROW(result->MarkCell(0), DSIException);
    EXPECT_THROW(result->SetCursorType(1), DSIException);
    result->SetCursorType(0);
    EXPECT_EQ(1, result->GetResultType());
    EXPECT_FALSE(result->HasRowCount());
    EXPECT_EQ(-1, result->GetRowCount());
    EXPECT_EQ(5, result->GetSelectColumns()->GetColumnCount());

    // The flags are kept per column number and may go beyond the five columns: 40 starts as not
    // needed, and setting it leaves 39 alone.
    EXPECT_FALSE(result->IsDataNeeded(40));
    result->SetDataNeeded(40, true);
    EXPECT_TRUE(result->IsDataNeeded(40));
    EXPECT_FALSE(result->IsDataNeeded(39));
}

TEST_F(DSIMetadataResultTest, NullAscOrDescAndMissingSource)
{
    AutoPtr<DSIMetadataResult> result =
        Make(METADATA_STATISTICS, {{{TAG_ASC_OR_DESC, TestMetadataValue::Text(u"A")}}}, nullptr);
    result->SetNullAscOrDesc(true);
    ASSERT_TRUE(result->Move(DIRECTION_NEXT, 0));
    Holder sortOrder(-8);
    const size_t reads = m_source->GetReadCount();
    // Position 9 is ASC_OR_DESC in the statistics table. The row does hold "A", but
    // SetNullAscOrDesc makes the result return NULL, and the unchanged read count shows that the
    // source was not asked.
    EXPECT_FALSE(result->RetrieveData(9, sortOrder.m_data.Get(), 0, -1));
    EXPECT_TRUE(sortOrder.m_data->IsNull());
    EXPECT_EQ(reads, m_source->GetReadCount());

    AutoVector<DSIMetadataColumn> columns;
    // A null entry is enough, because the constructor refuses the missing source before it takes
    // over the columns.
    columns.push_back(nullptr);
    AutoVector<IMetadataFilter> filters;
    try
    {
        DSIMetadataResult none(METADATA_TABLES, AutoPtr<DSIMetadataSource>(), columns, filters, nullptr,
                               true);
        ADD_FAILURE();
    }
    catch (const DSIException& exception)
    {
        EXPECT_EQ("MetadataSourceNotFound", KeyOf(exception));
    }
    EXPECT_EQ(1u, columns.size()); // left with the caller
}

namespace {

// A source that applies the filters itself and adds one column of its own.
class FilteringSource : public TestMetadataSource
{
public:
    using TestMetadataSource::TestMetadataSource;

    // Swapping with the empty m_taken leaves the caller's vector empty, so the result has no
    // filter left to apply and the duty to filter moves to the source.
    void TakeFilters(AutoVector<IMetadataFilter>& filters) override { m_taken.swap(filters); }
    void GetCustomColumns(AutoVector<DSIMetadataColumn>& columns) override
    {
        // Detach hands the column over to the vector, since the temporary holder would otherwise
        // delete it at the end of the statement.
        columns.push_back(
            DSIMetadataColumnFactory::MakeColumn(m_statement, METADATA_TABLES, TAG_REMARKS, 300, false)
                .Detach());
    }
    bool GetCustomMetadata(DSIMetadataColumnTag tag, Support::SqlData* data, int64_t offset,
                           int64_t maxSize) override
    {
        // The added column reads the current row by tag like a standard one, so its value is the
        // row's TAG_REMARKS entry.
        return GetMetadata(tag, data, offset, maxSize);
    }

    IStatement* m_statement = nullptr;
    AutoVector<IMetadataFilter> m_taken;
};

} // namespace

TEST_F(DSIMetadataResultTest, ASourceMayTakeTheFiltersAndAddColumns)
{
    AutoVector<DSIMetadataColumn> columns;
    DSIMetadataColumnFactory::MakeColumns(m_statement.Get(), METADATA_CATALOGS_ONLY, false, columns);
    AutoVector<IMetadataFilter> filters;
    filters.push_back(new OAMetadataFilter(orvel_wstring(u"nothing"), TAG_CATALOG_NAME));
    FilteringSource* source =
        new FilteringSource(DSIMetadataRestrictions{},
                            std::vector<TestMetadataRow>{{{TAG_CATALOG_NAME, TestMetadataValue::Text(u"ks")},
                                                          {TAG_REMARKS, TestMetadataValue::Text(u"r")}}});
    // Needed before the result is built, because GetCustomColumns makes its column with this
    // statement.
    source->m_statement = m_statement.Get();
    DSIMetadataResult result(METADATA_CATALOGS_ONLY, AutoPtr<DSIMetadataSource>(source), columns, filters,
                             nullptr, true);
    EXPECT_EQ(1u, source->m_taken.size());
    EXPECT_TRUE(filters.empty());
    EXPECT_EQ(6, result.GetSelectColumns()->GetColumnCount());
    // The filter would refuse the row; the source that took it does not apply it.
    ASSERT_TRUE(result.Move(DIRECTION_NEXT, 0));
    Holder text(SQL_TYPE_WVARCHAR, Support::ENC_UTF16_LE);
    // Added columns follow the table's own: positions 0 to 4 are the catalogs-only set and 5 is
    // the source's, which makes 6 the first one refused.
    EXPECT_FALSE(result.RetrieveData(5, text.m_data.Get(), 0, -1));
    EXPECT_EQ(orvel_wstring(u"r"), orvel_wstring::FromCharData(*text.m_data));
    EXPECT_THROW(result.RetrieveData(6, text.m_data.Get(), 0, -1), BadColumnException);
}

TEST(TableTypesMetadataSourceTest, ListsItsThreeRowsAndNoMore)
{
    TableTypesMetadataSource source({});
    Holder type(SQL_TYPE_WVARCHAR, Support::ENC_UTF16_LE);
    EXPECT_THROW(source.GetMetadata(TAG_TABLE_TYPE, type.m_data.Get(), 0, -1), DSIException);
    std::vector<std::string> types;
    // The second round shows that CloseCursor returns the source to the point before its first
    // row, and that being off the end is no lasting state.
    for (int32_t round = 0; round < 2; ++round)
    {
        types.clear();
        while (source.Move(DIRECTION_NEXT, 0))
        {
            source.GetMetadata(TAG_TABLE_TYPE, type.m_data.Get(), 0, -1);
            types.push_back(orvel_wstring::FromCharData(*type.m_data).ToUtf8String());
        }
        EXPECT_EQ((std::vector<std::string>{"TABLE", "SYSTEM TABLE", "VIEW"}), types);
        EXPECT_FALSE(source.Move(DIRECTION_NEXT, 0));
        EXPECT_THROW(source.GetMetadata(TAG_TABLE_TYPE, type.m_data.Get(), 0, -1), DSIException);
        source.CloseCursor();
    }

    ASSERT_TRUE(source.Move(DIRECTION_NEXT, 0));
    ASSERT_TRUE(source.Move(DIRECTION_NEXT, 0));
    // "SYSTEM TABLE" in UTF-16, 12 bytes at a time.
    EXPECT_TRUE(source.GetMetadata(TAG_TABLE_TYPE, type.m_data.Get(), 0, 12));
    // 12 bytes are 6 UTF-16 units of the 24-byte value; the second piece starts at byte offset 12
    // and so begins with the blank.
    EXPECT_EQ(orvel_wstring(u"SYSTEM"), orvel_wstring::FromCharData(*type.m_data));
    EXPECT_FALSE(source.GetMetadata(TAG_TABLE_TYPE, type.m_data.Get(), 12, 12));
    EXPECT_EQ(orvel_wstring(u" TABLE"), orvel_wstring::FromCharData(*type.m_data));

    try
    {
        source.GetMetadata(TAG_TABLE_NAME, type.m_data.Get(), 0, -1);
        ADD_FAILURE();
    }
    catch (const BadColumnException& exception)
    {
        EXPECT_EQ("InvalidColumnNum", KeyOf(exception));
        // The parameter is the tag, TAG_TABLE_NAME being 2, as the source is asked by tag and not
        // by column position.
        EXPECT_EQ(orvel_wstring(u"2"), exception.GetMessageParameters().at(0));
    }
    try
    {
        // This direction is refused before the position changes, so the source still stands on its
        // second row.
        source.Move(1, 0);
        ADD_FAILURE();
    }
    catch (const DSIException& exception)
    {
        EXPECT_EQ("ResultSetTraverseDirNotSupported", KeyOf(exception));
        EXPECT_EQ(orvel_wstring(u"1"), exception.GetMessageParameters().at(0));
    }
    // Neither failure moved the source.
    source.GetMetadata(TAG_TABLE_TYPE, type.m_data.Get(), 0, -1);
    EXPECT_EQ(orvel_wstring(u"SYSTEM TABLE"), orvel_wstring::FromCharData(*type.m_data));
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
