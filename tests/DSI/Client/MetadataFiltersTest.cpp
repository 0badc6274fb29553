/*
 * Tests the filters that decide which rows of a metadata result are kept, and the column lists
 * that describe such a result. A filter is built from a caller's argument and lends out a holder
 * through GetFilterData; the row value is written there and Matches then judges it, so the calls
 * must come in that order. A NULL argument switches a text filter off, and even NULL rows pass.
 * Further tests send each filter to its visitor method and its log line, and check how column
 * numbers map onto definitions, custom columns and replacements.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../DSITestSupport.h"
#include "DSI/Client/ColumnsMetadataAdapter.h"
#include "DSI/Client/DSIMetadataColumns.h"
#include "DSI/Client/IDMetadataFilter.h"
#include "DSI/Client/MetadataRestrictionGenerator.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/PVMetadataFilter.h"
#include "DSI/Client/SmallIntMetadataFilter.h"
#include "DSI/Client/VLMetadataFilter.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"

using namespace Orvel::DSI;
using namespace Orvel::DSI::Test;
using namespace Orvel::Support;

namespace {

constexpr int32_t TAG_NAME = 2;
// Stands for a tag other than TAG_SCOPE, for which a small integer is compared exactly.
constexpr int32_t TAG_DATA_TYPE = 25;

// Feeds one row value to a filter as the metadata result does: GetFilterData,
// the source writes (or only marks the holder NULL), then Matches.
bool Judge(IMetadataFilter& filter, const char* utf8Row)
{
    SqlData* data = filter.GetFilterData();
    if (nullptr == utf8Row)
    {
        // Sets the mark alone. The buffer may still hold the previous row's bytes, so Matches has
        // to consult the mark before it compares.
        data->SetNull(true);
    }
    else
    {
        DSITypeUtilities::OutputWStringData(orvel_wstring::FromUtf8(utf8Row), data, 0, -1);
    }
    return filter.Matches();
}

struct RowCase
{
    const char* m_row; // nullptr: NULL
    bool m_passes;
};

// Picks the first non-NULL row that should pass and judges it again before every row in the list.
// For the pattern a_c% that row is "abc", so "ABC", "ac" and NULL are each judged straight after a
// match. The label tells which filter a failure belongs to.
void ExpectRows(IMetadataFilter& filter, const std::vector<RowCase>& rows, const char* label)
{
    // Each row follows a passing non-NULL row, so a NULL row that passed on
    // the bytes the previous row left in the holder would show.
    const char* passing = "";
    for (const RowCase& row : rows)
    {
        if (row.m_passes && (nullptr != row.m_row))
        {
            passing = row.m_row;
            break;
        }
    }
    for (const RowCase& row : rows)
    {
        // The verdict is ignored; the call is made only to leave matching bytes in the holder.
        Judge(filter, passing);
        EXPECT_EQ(row.m_passes, Judge(filter, row.m_row))
            << label << ": row " << (row.m_row ? row.m_row : "NULL");
    }
}

TEST(VLMetadataFilterTest, KeepsListedTypesInAnyLetterCase)
{
    struct ListCase
    {
        const char16_t* m_list; // nullptr: NULL
        const char16_t* m_quote;
        std::vector<RowCase> m_rows;
    };
    // A NULL list and "%" let everything pass. Otherwise the list is split at commas, blanks
    // around an entry are cut and quotes are removed. An empty entry counts: "TABLE," yields TABLE
    // and "", so an empty type passes, and a list of blanks yields just "". In the last case only
    // the text between the single quotes is used, and x and y are dropped. Entries must match as a
    // whole, so "TAB" does not match TABLE.
    const ListCase cases[] = {
        {nullptr, u"\"", {{"TABLE", true}, {"", true}, {nullptr, true}}},
        {u"%", u"\"", {{"VIEW", true}, {nullptr, true}}},
        {u"  'TABLE' , 'VIEW'  ",
         u"\"",
         {{"table", true}, {"View", true}, {"SYSTEM TABLE", false}, {"", false}, {nullptr, false}}},
        {u"table,view", u"\"", {{"TABLE", true}, {"VIEW", true}, {"TAB", false}}},
        {u"TABLE,", u"\"", {{"TABLE", true}, {"", true}, {"VIEW", false}}},
        {u"   ", u"\"", {{"", true}, {"TABLE", false}}},
        {u"\"View\"", u"\"", {{"VIEW", true}, {"view", true}}},
        {u"x'SYSTEM TABLE'y", u"", {{"system table", true}}},
    };
    for (const ListCase& row : cases)
    {
        VLMetadataFilter filter(orvel_wstring(row.m_list), orvel_wstring(row.m_quote));
        ExpectRows(filter, row.m_rows,
                   row.m_list ? orvel_wstring(row.m_list).ToUtf8String().c_str() : "NULL");
    }
    // Looks at the stored value: the quotes are gone and the letters are upper case, which is how
    // rows come to match in either case.
    VLMetadataFilter quoted(orvel_wstring(u"\"View\""), orvel_wstring(u"\""));
    ASSERT_EQ(1u, quoted.GetValues().size());
    EXPECT_EQ("VIEW", quoted.GetValues()[0]);
    // The constructor is given no tag; this filter is tied to the table type column.
    EXPECT_EQ(TAG_TABLE_TYPE, quoted.GetColumnTag());
}

TEST(IDMetadataFilterTest, ComparesIdentifiersWithoutCase)
{
    // The quotes are removed but the identifier keeps its letter case and inner blank. The
    // comparison ignores case even for a quoted name, while a trailing blank in the row still
    // makes it differ.
    IDMetadataFilter quoted(orvel_wstring(u"\"My Table\""), orvel_wstring(u"\""), TAG_NAME);
    EXPECT_EQ(orvel_wstring(u"My Table"), quoted.GetIdentifier());
    ExpectRows(quoted, {{"MY TABLE", true}, {"my table", true}, {"MY TABLE ", false}, {nullptr, false}},
               "quoted");

    // The trailing tab and blank are cut from the argument, so it compares as "orders".
    IDMetadataFilter trimmed(orvel_wstring(u"orders\t "), orvel_wstring(u"\""), TAG_NAME);
    ExpectRows(trimmed, {{"ORDERS", true}, {"Orders", true}, {"order", false}}, "trimmed");

    IDMetadataFilter none(orvel_wstring(), orvel_wstring(u"\""), TAG_NAME);
    ExpectRows(none, {{"anything", true}, {nullptr, true}}, "NULL identifier");
}

TEST(PVMetadataFilterTest, MatchesPatternsCaseSensitively)
{
    // The underscore needs exactly one character, so "ac" fails. The percent sign takes a run of
    // characters or none, so "abc" passes as well as "axcdef".
    PVMetadataFilter pattern(orvel_wstring(u"a_c%"), orvel_wstring(u"\\"), TAG_NAME);
    ExpectRows(pattern, {{"abc", true}, {"axcdef", true}, {"ABC", false}, {"ac", false}, {nullptr, false}},
               "a_c%");
    // The escape character is a single backslash once the literal is read. It makes the underscore
    // literal, so "myxtable" no longer matches.
    PVMetadataFilter escaped(orvel_wstring(u"my\\_table"), orvel_wstring(u"\\"), TAG_NAME);
    ExpectRows(escaped, {{"my_table", true}, {"myxtable", false}}, "escaped");
    PVMetadataFilter none(orvel_wstring(), orvel_wstring(u"\\"), TAG_NAME);
    ExpectRows(none, {{"x", true}, {nullptr, true}}, "NULL pattern");

    struct PatternCase
    {
        const char16_t* m_pattern;
        const char16_t* m_escape;
        bool m_hasPatternCharacters;
    };
    // The escape character itself counts as a pattern character: or\ders is a pattern when the
    // backslash is the escape, and plain text when the escape is empty.
    const PatternCase patterns[] = {
        {u"orders", nullptr, false}, {u"orders", u"\\", false}, {u"or\\ders", u"\\", true},
        {u"ord%", nullptr, true},    {u"o_d", nullptr, true},   {nullptr, u"\\", false},
        {u"or\\ders", u"", false},
    };
    for (const PatternCase& row : patterns)
    {
        PVMetadataFilter filter(orvel_wstring(row.m_pattern), orvel_wstring(row.m_escape), TAG_NAME);
        EXPECT_EQ(row.m_hasPatternCharacters, filter.HasPatternCharacters())
            << (row.m_pattern ? orvel_wstring(row.m_pattern).ToUtf8String() : "NULL");
        // The pattern must come back as it was given, with its escape characters, or as NULL.
        orvel_wstring value;
        filter.GetPatternValue(value);
        EXPECT_EQ(orvel_wstring(row.m_pattern), value);
    }
}

TEST(OAMetadataFilterTest, ComparesBytesExactly)
{
    OAMetadataFilter value(orvel_wstring(u"Orders"), TAG_NAME);
    ExpectRows(value,
               {{"Orders", true}, {"ORDERS", false}, {"Orders ", false}, {"", false}, {nullptr, false}},
               "Orders");
    // An empty argument is a real value that matches only empty rows, whereas the NULL argument
    // below switches the filter off.
    OAMetadataFilter empty(orvel_wstring(u""), TAG_NAME);
    ExpectRows(empty, {{"", true}, {"x", false}, {nullptr, false}}, "empty");
    OAMetadataFilter none(orvel_wstring(), TAG_NAME);
    ExpectRows(none, {{"x", true}, {nullptr, true}}, "NULL");
}

// Follows the same sequence as Judge, but copies the value into the holder as raw 16-bit data, so
// the holder's buffer must have room for two bytes. A null pointer stands for a NULL row.
bool JudgeSmallInt(SmallIntMetadataFilter& filter, const int16_t* row)
{
    SqlData* data = filter.GetFilterData();
    if (nullptr == row)
    {
        data->SetNull(true);
    }
    else
    {
        std::memcpy(data->GetBuffer(), row, sizeof(*row));
    }
    return filter.Matches();
}

TEST(SmallIntMetadataFilterTest, ScopeIsAMinimumAndOtherTagsAreExact)
{
    const int16_t values[] = {0, 1, 2, -7};
    // The scope value 1 is a lower bound: 1 and 2 pass, 0 and -7 do not. The type filter passes -7
    // alone. The arrays of expected verdicts run parallel to the row values.
    SmallIntMetadataFilter scope(TAG_SCOPE, 1);
    SmallIntMetadataFilter type(TAG_DATA_TYPE, -7);
    const bool scopeExpected[] = {false, true, true, false};
    const bool typeExpected[] = {false, false, false, true};
    for (size_t index = 0; index < 4; ++index)
    {
        EXPECT_EQ(scopeExpected[index], JudgeSmallInt(scope, &values[index])) << values[index];
        EXPECT_EQ(typeExpected[index], JudgeSmallInt(type, &values[index])) << values[index];
    }
    // A NULL row after a matching one: the scope passes it, the type does not.
    JudgeSmallInt(type, &values[3]);
    EXPECT_FALSE(JudgeSmallInt(type, nullptr));
    // The last row this filter judged was -7, which it rejected, so the pass comes from the NULL
    // mark and not from bytes left behind.
    EXPECT_TRUE(JudgeSmallInt(scope, nullptr));
}

// Each override adds its own mark to one string, which therefore shows both which handler was
// reached and in what order.
class RecordingGenerator : public MetadataRestrictionGenerator
{
public:
    void VisitIDFilter(IDMetadataFilter*) override { m_visits += "ID "; }
    void VisitOAFilter(OAMetadataFilter*) override { m_visits += "OA "; }
    void VisitPVFilter(PVMetadataFilter*) override { m_visits += "PV "; }
    void VisitSmallIntFilter(SmallIntMetadataFilter*) override { m_visits += "SI "; }
    void VisitVLFilter(VLMetadataFilter*) override { m_visits += "VL "; }
    std::string m_visits;
};

TEST(MetadataFilterTest, AcceptReachesTheHandlerOfItsKindAndLogFilterWritesItsArgument)
{
    VLMetadataFilter vl(orvel_wstring(u"TABLE,VIEW"), orvel_wstring(u"\""));
    IDMetadataFilter id(orvel_wstring(u"t"), orvel_wstring(u"\""), TAG_NAME);
    // The NULL argument also covers the logging of a missing pattern, which is written as the word
    // NULL.
    PVMetadataFilter pv(orvel_wstring(), orvel_wstring(u"\\"), TAG_NAME);
    OAMetadataFilter oa(orvel_wstring(u"x"), TAG_NAME);
    SmallIntMetadataFilter si(TAG_SCOPE, -2);
    // This order fixes both the expected visits and the order of the log lines, two for each
    // filter.
    IMetadataFilter* filters[] = {&vl, &id, &pv, &oa, &si};
    RecordingGenerator generator;
    RecordingLogger logger(6);
    for (IMetadataFilter* filter : filters)
    {
        filter->Accept(generator);
        filter->LogFilter(&logger);
    }
    EXPECT_EQ("VL ID PV OA SI ", generator.m_visits);
    // The list filter writes a comma and a blank after every value, the last one included.
    const std::vector<std::string> expected = {
        "ENTRY VLMetadataFilter::LogFilter",
        "VLMetadataFilter::LogFilter: Filter strings are (in UTF-8): TABLE, VIEW, ",
        "ENTRY IDMetadataFilter::LogFilter",
        "IDMetadataFilter::LogFilter: Filter string (in UTF-8) is t",
        "ENTRY PVMetadataFilter::LogFilter",
        "PVMetadataFilter::LogFilter: Filter string (in UTF-8) is NULL",
        "ENTRY OAMetadataFilter::LogFilter",
        "OAMetadataFilter::LogFilter: Filter string (in platform encoding) is x",
        "ENTRY SmallIntMetadataFilter::LogFilter",
        "SmallIntMetadataFilter::LogFilter: Filter value is -2",
    };
    EXPECT_EQ(expected, logger.m_lines);
}

// Keeps no hold on the record or on the type metadata, which Detach releases from its smart
// pointer; both are left to the new column. The caller must in turn hand the column to an owner.
DSIMetadataColumn* MakeMetadataColumn(const char16_t* name, int32_t tag)
{
    DSIColumnMetadata* record = new DSIColumnMetadata();
    record->m_name = orvel_wstring(name);
    return new DSIMetadataColumn(
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_TYPE_WVARCHAR, false, 0).Detach(),
        record, tag, METADATA_COLUMN_FROM_SOURCE);
}

TEST(DSIMetadataColumnsTest, NumbersDefinitionsThenCustomColumns)
{
    // The two vectors own the columns, and the list is given only their addresses. They are
    // declared first so that they outlive it.
    AutoVector<DSIMetadataColumn> definitions;
    AutoVector<DSIMetadataColumn> custom;
    for (int32_t index = 0; index < 3; ++index)
    {
        definitions.push_back(MakeMetadataColumn(u"D", index));
    }
    custom.push_back(MakeMetadataColumn(u"C0", 90));
    custom.push_back(MakeMetadataColumn(u"C1", 91));
    DSIMetadataColumns columns(&definitions, &custom);
    EXPECT_EQ(5, columns.GetColumnCount());
    // Three definitions take the numbers 0 to 2 and the custom columns follow, so number 4 is
    // custom column 4 - 3 = 1.
    EXPECT_EQ(custom[1], columns.GetColumn(4));
    EXPECT_EQ(definitions[2], columns.GetColumn(2));
    try
    {
        columns.GetColumn(5);
        ADD_FAILURE() << "column 5 exists";
    }
    catch (const DSIException& exception)
    {
        EXPECT_EQ(orvel_wstring(u"InvalidColumnNum"), exception.GetMessageKey());
        EXPECT_EQ(orvel_wstring(u"5"), exception.GetMessageParameters()[0]);
    }

    // The adapter lies over the list: a replaced number returns the replacement, and other numbers
    // still reach the columns beneath, as number 4 does.
    ColumnsMetadataAdapter adapter(&columns);
    DSIMetadataColumn* replacement = MakeMetadataColumn(u"R", 6);
    adapter.SetColumn(3, replacement);
    adapter.SetColumn(3, replacement); // the same column again is kept, not deleted
    EXPECT_EQ(replacement, adapter.GetColumn(3));
    EXPECT_EQ(custom[1], adapter.GetColumn(4));
    EXPECT_EQ(5, adapter.GetColumnCount());
    // From here on the pointer in replacement is dangling and must not be used again.
    adapter.SetColumn(3, MakeMetadataColumn(u"R2", 6)); // deletes the first replacement

    RecordingLogger logger(6);
    adapter.LogColumns(&logger);
    // One entry line from the adapter and three lines from the replaced column make 4. Logging all
    // five columns would give 1 + 5 * 3 = 16.
    ASSERT_EQ(4u, logger.m_lines.size());
    EXPECT_EQ("ENTRY ColumnsMetadataAdapter::LogColumns", logger.m_lines[0]);
    EXPECT_EQ("DSIColumn::LogColumn: \tName: R2", logger.m_lines[2]);
}

} // namespace
