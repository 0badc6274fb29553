/*
 * Runs catalog function arguments through the filter factory and the restriction generator and
 * checks both outcomes as short texts. For each table row the arguments become Variants,
 * MakeFilters turns them into column filters, and the generator takes the same arguments with
 * those filters and fills a map keyed by column tag. The filters must therefore be made before the
 * restrictions, from the same table id and argument list. A second test covers unknown table ids,
 * a type number that is not numeric, and null filters.
 */
#include "DSI/Client/MetadataRestrictionGenerator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DSI/Client/DSIMetadataFilterFactory.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/IDMetadataFilter.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/PVMetadataFilter.h"
#include "DSI/Client/SmallIntMetadataFilter.h"
#include "DSI/Client/VLMetadataFilter.h"
#include "DSI/DSIException.h"

namespace Orvel {
namespace DSI {
namespace Test {

using Support::AutoVector;
using Support::orvel_wstring;
using Support::Variant;

namespace {

// "KIND:tag" per filter, blank-separated.
std::string DescribeFilters(AutoVector<IMetadataFilter>& filters)
{
    std::string text;
    for (IMetadataFilter* filter : filters)
    {
        // The first cast that succeeds names the kind, and a class outside this list shows as "?".
        // The tag is read from the filter afterwards, so the list must hold no null pointers here.
        const char* kind = dynamic_cast<IDMetadataFilter*>(filter)         ? "ID"
                           : dynamic_cast<PVMetadataFilter*>(filter)       ? "PV"
                           : dynamic_cast<OAMetadataFilter*>(filter)       ? "OA"
                           : dynamic_cast<VLMetadataFilter*>(filter)       ? "VL"
                           : dynamic_cast<SmallIntMetadataFilter*>(filter) ? "SI"
                                                                           : "?";
        text += (text.empty() ? "" : " ") + std::string(kind) + ":" + std::to_string(filter->GetColumnTag());
    }
    return text;
}

// "tag=value" per restriction in tag order, "tag=<NULL>" for NULL text.
std::string DescribeRestrictions(const DSIMetadataRestrictions& restrictions)
{
    std::string text;
    for (const auto& entry : restrictions)
    {
        // NULL has to be spelled out because an empty text is a value of its own: tag 0 prints as
        // "0=" for an empty name and as "0=<NULL>" for NULL.
        text += (text.empty() ? "" : " ") + std::to_string(entry.first) + "=" +
                (entry.second.IsNull() ? std::string("<NULL>") : entry.second.ToUtf8String());
    }
    return text;
}

// In the tables rows a NULL argument leaves its tag out of the restrictions, while the
// schemas-only row expects a NULL catalog to be kept as "0=<NULL>".
const char16_t* const NUL = nullptr;

} // namespace

TEST(MetadataRestrictionGeneratorTest, CatalogArgumentsBecomeFiltersAndRestrictions)
{
    // The rows are filled by position, and three bools stand side by side, so swapping or
    // inserting a member silently changes the meaning of each row.
    struct Case
    {
        const char* m_label;
        int32_t m_tableId;
        // The position in the list selects the column, and the mapping depends on the table: the
        // third argument is tag 2 for tables but tag 31 for primary and foreign keys.
        std::vector<const char16_t*> m_arguments; // nullptr: NULL
        // When true, names are taken as identifiers: the filters become ID, outer quotes are
        // dropped ("My Tab" loses them) and trailing blanks are cut, as "orders \t" becomes
        // "orders".
        bool m_metadataId;
        // For the tables result this decides how the catalog is matched: OA:0 when false, PV:0
        // when true.
        bool m_odbc3;
        // When true, patterns and the table type list yield no restriction, so "c%", "s", "t_"
        // leaves just "1=s". When false they are passed on as written, including 3='VIEW'.
        bool m_applyFilters;
        const char* m_filters;
        const char* m_restrictions;
    };
    // Some rows hold less obvious rules. "A\_B" counts as a pattern although its wildcard is
    // escaped, so it gives no restriction. Restrictions may also exist without a filter: special
    // columns yields 67=1 and 68=1, and statistics 69=0 and 70=1, with no filter for those tags.
    // In type info, "0" asks for all types and gives neither filter nor restriction, while "-9"
    // gives both for tag 15.
    const Case cases[] = {
        {"tables, identifiers",
         METADATA_TABLES,
         {u"c", u"s", u"\"My Tab\"", u"TABLE"},
         true,
         true,
         true,
         "ID:0 ID:1 ID:2 VL:3",
         "0=c 1=s 2=My Tab"},
        {"tables, identifiers, trailing blanks",
         METADATA_TABLES,
         {NUL, NUL, u"orders \t", NUL},
         true,
         true,
         true,
         "ID:0 ID:1 ID:2 VL:3",
         "2=orders"},
        {"tables under ODBC 2",
         METADATA_TABLES,
         {u"c", u"s", u"t", NUL},
         false,
         false,
         true,
         "OA:0 PV:1 PV:2 VL:3",
         "0=c 1=s 2=t"},
        {"tables under ODBC 3",
         METADATA_TABLES,
         {u"c%", u"s", u"t_", NUL},
         false,
         true,
         true,
         "PV:0 PV:1 PV:2 VL:3",
         "1=s"},
        {"patterns pass when the driver does not filter",
         METADATA_TABLES,
         {u"c%", u"%", u"t_", u"'VIEW'"},
         false,
         true,
         false,
         "PV:0 PV:1 PV:2 VL:3",
         "0=c% 1=% 2=t_ 3='VIEW'"},
        {"an escaped wildcard is a pattern",
         METADATA_TABLES,
         {NUL, u"A\\_B", u"AB", NUL},
         false,
         true,
         true,
         "PV:0 PV:1 PV:2 VL:3",
         "2=AB"},
        {"empty names are plain names",
         METADATA_TABLES,
         {u"", u"", u"", u""},
         false,
         true,
         true,
         "PV:0 PV:1 PV:2 VL:3",
         "0= 1= 2="},
        {"catalogs only", METADATA_CATALOGS_ONLY, {u"%", u"", u"", NUL}, false, true, true, "PV:0", ""},
        {"schemas only, no current catalog",
         METADATA_SCHEMAS_ONLY,
         {NUL, u"%", u"", NUL},
         false,
         true,
         true,
         "",
         "0=<NULL>"},
        {"schemas only, current catalog",
         METADATA_SCHEMAS_ONLY,
         {u"ks", u"%", u"", NUL},
         true,
         true,
         true,
         "",
         "0=ks"},
        {"table types only", METADATA_TABLE_TYPES_ONLY, {u"", u"", u"", u"%"}, false, true, true, "", ""},
        {"table privileges",
         METADATA_TABLE_PRIVILEGES,
         {u"c", u"s%", u"t"},
         false,
         true,
         true,
         "OA:0 PV:1 PV:2",
         "0=c 2=t"},
        {"columns",
         METADATA_COLUMNS,
         {NUL, u"SALES", u"%", NUL},
         false,
         true,
         true,
         "OA:0 PV:1 PV:2 PV:10",
         "1=SALES"},
        {"columns, identifiers",
         METADATA_COLUMNS,
         {u"c", u"s", u"t", u"col"},
         true,
         true,
         true,
         "ID:0 ID:1 ID:2 ID:10",
         "0=c 1=s 2=t 10=col"},
        {"column privileges",
         METADATA_COLUMN_PRIVILEGES,
         {u"c", u"s", u"t", u"x%"},
         false,
         true,
         true,
         "OA:0 OA:1 OA:2 PV:10",
         "0=c 1=s 2=t"},
        {"foreign keys",
         METADATA_FOREIGN_KEYS,
         {NUL, NUL, u"P", NUL, u"fs", u"F"},
         false,
         true,
         true,
         "OA:29 OA:30 OA:31 OA:34 OA:35 OA:36",
         "31=P 35=fs 36=F"},
        {"primary keys",
         METADATA_PRIMARY_KEYS,
         {u"c", u"s", u"t"},
         true,
         true,
         true,
         "ID:29 ID:30 ID:31",
         "29=c 30=s 31=t"},
        {"special columns, scope 0",
         METADATA_SPECIAL_COLUMNS,
         {u"1", u"c", NUL, u"t", u"0", u"1"},
         false,
         true,
         true,
         "OA:0 OA:1 OA:2 SI:65",
         "0=c 2=t 65=0 67=1 68=1"},
        {"statistics",
         METADATA_STATISTICS,
         {NUL, NUL, u"t", u"0", u"1"},
         false,
         true,
         true,
         "OA:0 OA:1 OA:2",
         "2=t 69=0 70=1"},
        {"procedures",
         METADATA_PROCEDURES,
         {u"c", u"s", u"p%"},
         false,
         true,
         true,
         "OA:0 PV:1 PV:5",
         "0=c 1=s"},
        {"procedure columns",
         METADATA_PROCEDURE_COLUMNS,
         {u"c", u"s", u"p", u"x"},
         true,
         true,
         true,
         "ID:0 ID:1 ID:5 ID:10",
         "0=c 1=s 5=p 10=x"},
        {"all types", METADATA_TYPE_INFO, {u"0"}, false, true, true, "", ""},
        {"one type", METADATA_TYPE_INFO, {u"-9"}, false, true, true, "SI:15", "15=-9"},
        {"catalog schemas",
         METADATA_CATALOG_SCHEMAS_ONLY,
         {u"c", u"s%"},
         false,
         true,
         true,
         "PV:0 PV:1",
         "0=c"},
    };
    for (const Case& row : cases)
    {
        std::vector<Variant> arguments;
        for (const char16_t* argument : row.m_arguments)
        {
            arguments.emplace_back(argument);
        }
        // Filters and restrictions are created anew for each row, so an expected text describes
        // that row alone.
        AutoVector<IMetadataFilter> filters;
        // The backslash is the escape text and the double quote the identifier quote, which the
        // escaped wildcard row and the "My Tab" row depend on.
        DSIMetadataFilterFactory::MakeFilters(arguments, row.m_tableId, orvel_wstring(u"\\"),
                                              orvel_wstring(u"\""), row.m_metadataId, row.m_odbc3, filters);
        EXPECT_EQ(row.m_filters, DescribeFilters(filters)) << row.m_label;
        DSIMetadataRestrictions restrictions;
        // The generator writes through this pointer, so the map must outlive it.
        MetadataRestrictionGenerator generator(&restrictions, row.m_applyFilters);
        generator.GenerateRestrictions(row.m_tableId, arguments, filters);
        EXPECT_EQ(row.m_restrictions, DescribeRestrictions(restrictions)) << row.m_label;
    }
}

TEST(MetadataRestrictionGeneratorTest, BadTableIdsAndNumbersAndMissingFiltersFail)
{
    for (int32_t tableId : {15, -1})
    {
        AutoVector<IMetadataFilter> filters;
        try
        {
            DSIMetadataFilterFactory::MakeFilters({}, tableId, orvel_wstring(u"\\"), orvel_wstring(u"\""),
                                                  false, true, filters);
            // ADD_FAILURE does not leave the test, so the second id is still tried if the first
            // one wrongly passes.
            ADD_FAILURE() << tableId;
        }
        catch (const DSIException& exception)
        {
            EXPECT_EQ(orvel_wstring(u"InvalidMetadataTableID"), exception.GetMessageKey());
            EXPECT_EQ(orvel_wstring::FromUtf8(std::to_string(tableId)),
                      exception.GetMessageParameters().at(0));
        }
        // A failed call must leave the caller's list as empty as it was.
        EXPECT_TRUE(filters.empty());
    }
    AutoVector<IMetadataFilter> filters;
    // The type argument has to be a number. The exception class is left open here, so the test
    // demands only that something is thrown.
    EXPECT_ANY_THROW(DSIMetadataFilterFactory::MakeFilters({Variant(u"abc")}, METADATA_TYPE_INFO,
                                                           orvel_wstring(u"\\"), orvel_wstring(u"\""), false,
                                                           true, filters));

    DSIMetadataRestrictions restrictions;
    MetadataRestrictionGenerator generator(&restrictions, true);
    // A null entry in the filter list must be reported under its own message key instead of being
    // skipped or dereferenced.
    filters.push_back(nullptr);
    try
    {
        generator.GenerateRestrictions(METADATA_TABLES, {}, filters);
        ADD_FAILURE();
    }
    catch (const DSIException& exception)
    {
        EXPECT_EQ(orvel_wstring(u"InvalidFilterInMetadataRestrictionGenerator"), exception.GetMessageKey());
    }
    // The visitor method does its own null check, so calling it directly without
    // GenerateRestrictions fails in the same manner.
    EXPECT_THROW(generator.VisitPVFilter(nullptr), DSIException);
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
