/*
 * Supplies the two things a statement needs from its data engine: an executor for a query text and
 * a source of rows for a catalog table. Catalog rows live in m_tables by table id, filled by the
 * constructor when the canned catalog is on, or by the test. MakeNewMetadataTable looks them up
 * there and gives them to a new TestMetadataSource.
 */
#include "tests/DSI/TestDataStore/TestDataEngine.h"

#include <atomic>

#include "DSI/Client/DSIMetadataColumnTag.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/DSIException.h"
#include "tests/DSI/TestDataStore/CannedQueryExecutor.h"
#include "tests/DSI/TestDataStore/TestQueryExecutor.h"

namespace Orvel {
namespace DSI {
namespace Test {

namespace {

// Shared by all engines but read only in the constructor, so a change does not touch engines that
// already exist.
std::atomic<bool> s_isCatalogCanned(false);

TestMetadataRow TableRow(const char16_t* table)
{
    return {{TAG_CATALOG_NAME, TestMetadataValue::Text(u"test")},
            {TAG_TABLE_NAME, TestMetadataValue::Text(table)},
            {TAG_TABLE_TYPE, TestMetadataValue::Text(u"TABLE")}};
}

// The type is the ODBC type code and must agree with typeName: 4 goes with INTEGER, 8 with DOUBLE,
// -9 with WVARCHAR. Ordinals count from 1.
TestMetadataRow ColumnRow(const char16_t* table, const char16_t* column, int64_t type, const char16_t* typeName,
                          int64_t ordinal)
{
    return {{TAG_CATALOG_NAME, TestMetadataValue::Text(u"test")},
            {TAG_TABLE_NAME, TestMetadataValue::Text(table)},
            {TAG_COLUMN_NAME, TestMetadataValue::Text(column)},
            {TAG_DATA_TYPE, TestMetadataValue::Integer(type)},
            {TAG_TYPE_NAME, TestMetadataValue::Text(typeName)},
            {TAG_ORDINAL_POSITION, TestMetadataValue::Integer(ordinal)}};
}

} // namespace

void TestDataEngine::SetCannedCatalog(bool isCanned)
{
    s_isCatalogCanned = isCanned;
}

TestDataEngine::TestDataEngine(IStatement* statement) : DSIDataEngine(statement)
{
    if (s_isCatalogCanned)
    {
        m_tables[METADATA_TABLES] = {TableRow(u"bench"), TableRow(u"canned")};
        m_tables[METADATA_COLUMNS] = {ColumnRow(u"canned", u"id", 4, u"INTEGER", 1),
                                      ColumnRow(u"canned", u"ratio", 8, u"DOUBLE", 2),
                                      ColumnRow(u"canned", u"label", -9, u"WVARCHAR", 3)};
    }
}

Support::AutoPtr<IQueryExecutor> TestDataEngine::Prepare(Support::orvel_wstring sqlText)
{
    std::unique_ptr<CannedQueryExecutor> canned = CannedQueryExecutor::Make(sqlText);
    if (nullptr != canned)
    {
        // release() hands the executor over to the AutoPtr, leaving a single owner.
        return Support::AutoPtr<IQueryExecutor>(canned.release());
    }
    return Support::AutoPtr<IQueryExecutor>(new TestQueryExecutor(sqlText));
}

Support::AutoPtr<DSIMetadataSource>
TestDataEngine::MakeNewMetadataTable(int32_t tableId, const DSIMetadataRestrictions& restrictions,
                                     const Support::orvel_wstring&, const Support::orvel_wstring&, bool)
{
    // Recorded before anything can fail, so a test can check the restrictions even after the
    // exception. The failure key stays set and fails each later call as well.
    m_lastRestrictions = restrictions;
    if (!m_failureKey.IsNull())
    {
        throw DSIException(m_failureKey);
    }
    const auto found = m_tables.find(tableId);
    // Only a table id with no entry gives null; an entry set to an empty vector still gives a
    // source, one with no rows.
    if (m_tables.end() == found)
    {
        return Support::AutoPtr<DSIMetadataSource>();
    }
    // The source gets its own copy of the rows, so a later SetRows does not disturb a result being
    // read.
    return Support::AutoPtr<DSIMetadataSource>(new TestMetadataSource(restrictions, found->second));
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
