/*
 * Checks how a seek condition is built, filled and read, by letting a small in-memory index filter
 * five fixed rows with it. A condition holds a fixed number of leading key segments and,
 * optionally, one condition on the key column right after them. The constructor consults the index
 * about what it supports, so each test fills in the index's settings before it builds a condition.
 * Segments can point into the caller's memory, so the order in which values are set, changed and
 * sought is part of what is tested.
 */
#include "SQLEngine/DSIExt/DSIExtSeekCondition.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtColumnInSetCondition.h"
#include "SQLEngine/DSIExt/DSIExtColumnPrefixCondition.h"
#include "SQLEngine/DSIExt/DSIExtColumnRangeCondition.h"
#include "SQLEngine/DSIExt/DSIExtIndex.h"
#include "SQLEngine/DSIExt/DSIExtSimpleColumnCondition.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/SQLEngine/DSIExt/SeekOnlyIndex.h"

namespace Orvel {
namespace SQLEngine {
namespace {

using Support::AutoPtr;
using Support::orvel_wstring;

// The segment points at the argument itself, so the integer must outlive each use of the segment.
// A temporary would last just to the end of the full expression.
DSIExtKeySegment Int(const int32_t& value)
{
    return DSIExtKeySegment{&value, sizeof(value)};
}

// Borrows the string's buffer together with its length. Assigning to the string can move the
// buffer or change its size, after which the segment has to be made again.
DSIExtKeySegment Text(const std::string& value)
{
    return DSIExtKeySegment{value.data(), static_cast<uint32_t>(value.size())};
}

// An index on (a INTEGER, b VARCHAR, c INTEGER) over rows in memory. Seek
// evaluates the condition it receives and keeps the numbers of the rows
// that match, so a test sees what the condition means to a data store.
class TestIndex : public Test::SeekOnlyIndex
{
public:
    struct Row
    {
        int32_t m_a;
        std::string m_b;
        // When set, m_c is ignored and the row has no key for column 2.
        bool m_isCNull;
        int32_t m_c;
    };

    TestIndex() : m_columns(true)
    {
        // The order fixes the key positions used throughout: 0 is a, 1 is b and 2 is c, as Key
        // also assumes.
        for (int16_t sqlType : {SQL_INTEGER, SQL_VARCHAR, SQL_INTEGER})
        {
            AutoPtr<Support::SqlTypeMetadata> type =
                Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, false);
            m_columns.AddColumn(new DSI::DSIColumn(
                std::move(type), AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata())));
        }
        // The tests refer to these rows by position, 0 to 4, so reordering or inserting rows
        // changes the expected results. "apple" appears under both values of a, which shows
        // whether the segment on a takes part in a match.
        m_rows = {{1, "apple", false, 10},
                  {1, "apricot", false, 20},
                  {1, "banana", true, 0},
                  {2, "apple", false, 30},
                  {2, "cherry", false, 40}};
    }

    DSI::IColumns* GetKeyColumns() override { return &m_columns; }
    bool IsPartialKeySeekSupported() override { return m_isPartialSupported; }
    // Answers from m_supported, where the position is the zero-based key column that the condition
    // falls on.
    bool IsColumnConditionSupported(DSIExtColumnConditionType type, uint16_t position) override
    {
        return 0 != m_supported.count({type, position});
    }
    void Seek(const DSIExtSeekCondition* condition) override
    {
        // Each seek replaces the previous result, so a test that joins several seeks must copy
        // m_matches in between.
        m_matches.clear();
        for (size_t i = 0; i < m_rows.size(); ++i)
        {
            // A null condition puts no limit on the scan and matches every row.
            if ((nullptr == condition) || Matches(m_rows[i], *condition))
            {
                m_matches.push_back(i);
            }
        }
    }

    bool m_isPartialSupported = true;
    // Pairs of condition kind and key column. It starts empty, which refuses every kind at every
    // column until a test fills it.
    std::set<std::pair<DSIExtColumnConditionType, uint16_t>> m_supported;
    std::vector<size_t> m_matches;

private:
    // The key value of the row's column: bytes, or none for NULL.
    static bool Key(const Row& row, size_t column, std::string& bytes)
    {
        if (1 == column)
        {
            bytes = row.m_b;
            return true;
        }
        const int32_t value = (0 == column) ? row.m_a : row.m_c;
        bytes.assign(reinterpret_cast<const char*>(&value), sizeof(value));
        return (0 == column) || !row.m_isCNull;
    }

    // Integers compare as numbers, text as bytes.
    static int Compare(size_t column, const std::string& key, const DSIExtKeySegment& bound)
    {
        if (1 == column)
        {
            return key.compare(std::string(static_cast<const char*>(bound.m_data), bound.m_length));
        }
        // Copying into locals avoids reading an integer from a possibly unaligned address. It
        // reads four bytes whatever m_length says, so a bound on an integer column must be
        // non-null and of full width.
        int32_t left = 0;
        int32_t right = 0;
        std::memcpy(&left, key.data(), sizeof(left));
        std::memcpy(&right, bound.m_data, sizeof(right));
        return (left < right) ? -1 : ((left > right) ? 1 : 0);
    }

    // The segments must match column by column from the first. The last condition, if there is
    // one, then applies to the column whose position equals the segment count: with two segments
    // that is c.
    static bool Matches(const Row& row, const DSIExtSeekCondition& condition)
    {
        std::string key;
        const std::vector<DSIExtKeySegment>& segments = condition.GetSegments();
        for (size_t i = 0; i < segments.size(); ++i)
        {
            const bool hasKey = Key(row, i, key);
            // A segment with null data asks for NULL, so it rejects a row that has a key there.
            // Any other segment rejects a row whose key is NULL or different.
            if ((nullptr == segments[i].m_data) ? hasKey : (!hasKey || (0 != Compare(i, key, segments[i]))))
            {
                return false;
            }
        }
        if (!condition.HasLastColumnCondition())
        {
            return true;
        }
        const size_t column = segments.size();
        // NULL fails each kind of last condition here, before the switch. That is also what makes
        // the not-null kind work, as it then falls to the default branch and matches.
        if (!Key(row, column, key))
        {
            return false;
        }
        DSIExtColumnCondition* last = condition.GetLastColumnCondition();
        switch (last->GetConditionType())
        {
        case DSIEXT_COLUMN_RANGE:
        {
            const DSIExtColumnRangeCondition* range = last->GetAsColumnRange();
            // An open end counts as if the key were already strictly inside it: 1 for the lower
            // side, -1 for the upper. With a lower bound of 10, a key of 10 gives 0 and passes
            // just when that bound is inclusive.
            const int lower = (DSIEXT_BOUND_NONE == range->GetLowerBoundType())
                                  ? 1
                                  : Compare(column, key, range->GetLowerBound());
            const int upper = (DSIEXT_BOUND_NONE == range->GetUpperBoundType())
                                  ? -1
                                  : Compare(column, key, range->GetUpperBound());
            return ((lower > 0) ||
                    ((0 == lower) && (DSIEXT_BOUND_INCLUSIVE == range->GetLowerBoundType()))) &&
                   ((upper < 0) || ((0 == upper) && (DSIEXT_BOUND_INCLUSIVE == range->GetUpperBoundType())));
        }
        case DSIEXT_COLUMN_IN_SET:
            for (const DSIExtKeySegment& value : last->GetAsColumnInSet()->GetValues())
            {
                if (0 == Compare(column, key, value))
                {
                    return true;
                }
            }
            return false;
        case DSIEXT_COLUMN_PREFIX:
            // Position 0 means the key starts with the prefix; a match further in, or none, gives
            // another value. The prefix is turned into UTF-8 to compare with the bytes stored in
            // the row.
            return 0 == key.find(last->GetAsColumnPrefix()->GetPrefix().ToString(Support::ENC_UTF8));
        default:
            return true;
        }
    }

    DSI::DSIResultSetColumns m_columns;
    std::vector<Row> m_rows;
};

// The pointer comes from the index's own column list, so the index should be declared before the
// conditions that receive it.
Support::SqlTypeMetadata* ColumnType(TestIndex& index, uint16_t column)
{
    return index.GetKeyColumns()->GetColumn(column)->GetMetadata();
}

// Builds a new condition per call, because a seek condition takes over the one it is given.
AutoPtr<DSIExtColumnCondition> NotNull()
{
    return AutoPtr<DSIExtColumnCondition>(new DSIExtSimpleColumnCondition(DSIEXT_COLUMN_NOT_NULL));
}

TEST(DSIExtSeekConditionTest, TheIndexDecidesWhichConditionsItTakes)
{
    TestIndex index;
    // Column 1 is left out on purpose, so the same condition is accepted after zero or two
    // segments and refused after one.
    index.m_supported = {{DSIEXT_COLUMN_NOT_NULL, 2}, {DSIEXT_COLUMN_NOT_NULL, 0}};
    EXPECT_NO_THROW(DSIExtSeekCondition(&index, 0, NotNull()));
    EXPECT_NO_THROW(DSIExtSeekCondition(&index, 2, NotNull()));
    // Three segments fill the whole key, so no last condition is needed.
    EXPECT_NO_THROW(DSIExtSeekCondition(&index, 3, AutoPtr<DSIExtColumnCondition>()));
    // Nothing sought, more than the key columns, a kind refused there.
    EXPECT_THROW(DSIExtSeekCondition(&index, 0, AutoPtr<DSIExtColumnCondition>()),
                 SEInvalidArgumentException);
    // With three segments the last condition would fall on a fourth key column, which the index
    // does not have.
    EXPECT_THROW(DSIExtSeekCondition(&index, 3, NotNull()), SEInvalidArgumentException);
    EXPECT_THROW(DSIExtSeekCondition(&index, 4, AutoPtr<DSIExtColumnCondition>()),
                 SEInvalidArgumentException);
    EXPECT_THROW(DSIExtSeekCondition(&index, 1, NotNull()), SEInvalidArgumentException);
    // Without partial keys, every key column needs a segment or the last
    // condition.
    index.m_isPartialSupported = false;
    // The same call passed above, so the partial key setting alone accounts for the refusal: it
    // covers one column of three. Two segments plus a last condition cover all three.
    EXPECT_THROW(DSIExtSeekCondition(&index, 0, NotNull()), SEInvalidArgumentException);
    EXPECT_THROW(DSIExtSeekCondition(&index, 2, AutoPtr<DSIExtColumnCondition>()), SEInvalidArgumentException);
    EXPECT_NO_THROW(DSIExtSeekCondition(&index, 2, NotNull()));
    EXPECT_NO_THROW(DSIExtSeekCondition(&index, 3, AutoPtr<DSIExtColumnCondition>()));
}

TEST(DSIExtSeekConditionTest, SegmentsCopyFixedValuesAndReferToTextValues)
{
    TestIndex index;
    DSIExtSeekCondition condition(&index, 2, AutoPtr<DSIExtColumnCondition>());
    int32_t a = 1;
    std::string b = "apple";
    condition.SetSegment(0, Int(a));
    condition.SetSegment(1, Text(b));
    index.Seek(&condition);
    EXPECT_EQ(std::vector<size_t>({0}), index.m_matches);
    EXPECT_NE(static_cast<const void*>(&a), condition.GetSegments()[0].m_data);
    EXPECT_EQ(static_cast<const void*>(b.data()), condition.GetSegments()[1].m_data);
    // The integer was copied; the text is read where it stands.
    a = 2;
    // The key becomes "axple", which no row holds, without another call to SetSegment.
    b[1] = 'x';
    index.Seek(&condition);
    EXPECT_TRUE(index.m_matches.empty());
    // The new text is longer, six bytes instead of five, so the segment must be set again. Row 2
    // then matches because the copied a is still 1; no row pairs 2 with "banana".
    b = "banana";
    condition.SetSegment(1, Text(b));
    index.Seek(&condition);
    EXPECT_EQ(std::vector<size_t>({2}), index.m_matches);
    // Null data stands for NULL whatever length comes with it, and the stored length is reset to
    // 0.
    condition.SetSegment(1, DSIExtKeySegment{nullptr, 9});
    EXPECT_EQ(nullptr, condition.GetSegments()[1].m_data);
    EXPECT_EQ(0u, condition.GetSegments()[1].m_length);
    // A plain try block is used because the test also reads the error's parameters; the first one
    // names the method that refused. The count is 2, so positions 0 and 1 are valid.
    try
    {
        condition.SetSegment(2, Int(a));
        ADD_FAILURE() << "set a segment past the count";
    }
    catch (const SEInvalidOperationException& error)
    {
        EXPECT_EQ(orvel_wstring(u"SetSegment"), error.GetMessageParameters().at(0));
    }
    // A seek value of another width than the key column's is refused.
    const int16_t narrow = 1;
    // Two bytes are offered for a four-byte integer key.
    EXPECT_THROW(condition.SetSegment(0, DSIExtKeySegment{&narrow, sizeof(narrow)}),
                 SEInvalidArgumentException);
}

TEST(DSIExtSeekConditionTest, TheLastConditionIsTakenAndPutBack)
{
    TestIndex index;
    index.m_supported = {{DSIEXT_COLUMN_NOT_NULL, 2}, {DSIEXT_COLUMN_RANGE, 2}};
    DSIExtSeekCondition condition(&index, 2, NotNull());
    // The place is already filled, so the held condition must be taken out before another can be
    // set. A null pointer is reported as a bad argument instead, even while the place is filled.
    EXPECT_THROW(condition.SetLastColumnCondition(NotNull()), SEInvalidOperationException);
    EXPECT_THROW(condition.SetLastColumnCondition(AutoPtr<DSIExtColumnCondition>()),
                 SEInvalidArgumentException);
    // Taking passes ownership to the caller and leaves the place empty, so reading or taking again
    // throws until a new condition is set.
    AutoPtr<DSIExtColumnCondition> notNull = condition.TakeLastColumnCondition();
    EXPECT_EQ(DSIEXT_COLUMN_NOT_NULL, notNull->GetConditionType());
    EXPECT_THROW(condition.GetLastColumnCondition(), SEInvalidOperationException);
    EXPECT_THROW(condition.TakeLastColumnCondition(), SEInvalidOperationException);
    condition.SetLastColumnCondition(AutoPtr<DSIExtColumnCondition>(new DSIExtColumnRangeCondition(
        ColumnType(index, 2), DSIEXT_BOUND_EXCLUSIVE, DSIEXT_BOUND_INCLUSIVE)));
    EXPECT_EQ(DSIEXT_COLUMN_RANGE, condition.GetLastColumnCondition()->GetConditionType());
}

TEST(DSIExtSeekConditionTest, RangesHaveTheirInclusivenessAndOpenEnds)
{
    TestIndex index;
    index.m_supported = {{DSIEXT_COLUMN_RANGE, 2}, {DSIEXT_COLUMN_RANGE, 1}};
    const int32_t one = 1;
    const int32_t ten = 10;
    const int32_t thirty = 30;
    // One pair of bound types with the rows expected for bounds 10 and 30. With both exclusive,
    // just 20 lies between them, which is row 1.
    struct Case
    {
        BoundType m_lower;
        BoundType m_upper;
        std::vector<size_t> m_rows;
    };
    // c over all rows, NULL c never matching: 10, 20, NULL, 30, 40.
    const Case cases[] = {
        {DSIEXT_BOUND_INCLUSIVE, DSIEXT_BOUND_INCLUSIVE, {0, 1, 3}},
        {DSIEXT_BOUND_EXCLUSIVE, DSIEXT_BOUND_EXCLUSIVE, {1}},
        {DSIEXT_BOUND_EXCLUSIVE, DSIEXT_BOUND_NONE, {1, 3, 4}},
        {DSIEXT_BOUND_NONE, DSIEXT_BOUND_EXCLUSIVE, {0, 1}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.m_lower) + " " + std::to_string(test.m_upper));
        AutoPtr<DSIExtColumnRangeCondition> range(
            new DSIExtColumnRangeCondition(ColumnType(index, 2), test.m_lower, test.m_upper));
        if (DSIEXT_BOUND_NONE != test.m_lower)
        {
            range->SetMinimumSegment(Int(ten));
        }
        else
        {
            // An open end accepts no value, and its bound keeps null data.
            EXPECT_THROW(range->SetMinimumSegment(Int(ten)), SEInvalidOperationException);
            EXPECT_EQ(nullptr, range->GetLowerBound().m_data);
        }
        if (DSIEXT_BOUND_NONE != test.m_upper)
        {
            range->SetMaximumSegment(Int(thirty));
        }
        else
        {
            EXPECT_THROW(range->SetMaximumSegment(Int(thirty)), SEInvalidOperationException);
        }
        // One seek per (a, b) key, the range on c.
        DSIExtSeekCondition condition(&index, 2, AutoPtr<DSIExtColumnCondition>(range.Detach()));
        std::vector<size_t> matches;
        // The keys follow the order of the rows, so the joined matches come out in ascending order
        // and can be compared directly. Each text segment points into this list, which lives until
        // the loop ends.
        for (const auto& key : std::vector<std::pair<int32_t, std::string>>{
                 {1, "apple"}, {1, "apricot"}, {1, "banana"}, {2, "apple"}, {2, "cherry"}})
        {
            condition.SetSegment(0, Int(key.first));
            condition.SetSegment(1, Text(key.second));
            index.Seek(&condition);
            matches.insert(matches.end(), index.m_matches.begin(), index.m_matches.end());
        }
        EXPECT_EQ(test.m_rows, matches);
    }
    // A range open at both ends would limit nothing, so it is refused.
    EXPECT_THROW(DSIExtColumnRangeCondition(ColumnType(index, 2), DSIEXT_BOUND_NONE, DSIEXT_BOUND_NONE),
                 SEInvalidArgumentException);
    // Text ranges refer to the caller's bytes; a clone holds its own.
    std::string low = "apple";
    std::string high = "b";
    DSIExtColumnRangeCondition text(ColumnType(index, 1), DSIEXT_BOUND_INCLUSIVE, DSIEXT_BOUND_EXCLUSIVE);
    text.SetMinimumSegment(Text(low));
    text.SetMaximumSegment(Text(high));
    // The clone is made before low changes, so it keeps "apple" while the original range reads
    // "xpple".
    AutoPtr<DSIExtColumnCondition> clone = text.Clone();
    low[0] = 'x';
    EXPECT_EQ("xpple", std::string(static_cast<const char*>(text.GetLowerBound().m_data), 5));
    const DSIExtKeySegment cloned = clone->GetAsColumnRange()->GetLowerBound();
    EXPECT_EQ("apple", std::string(static_cast<const char*>(cloned.m_data), cloned.m_length));
    DSIExtSeekCondition onB(&index, 1, std::move(clone));
    // Under a = 1 the range from "apple" up to, but not including, "b" takes rows 0 and 1.
    // "banana" sorts after "b" because it is longer with the same start, and row 3 drops out
    // because its a is 2.
    onB.SetSegment(0, Int(one));
    index.Seek(&onB);
    EXPECT_EQ(std::vector<size_t>({0, 1}), index.m_matches);
}

TEST(DSIExtSeekConditionTest, InSetsKeepTheirBuffersAndCloneTheirValues)
{
    TestIndex index;
    index.m_supported = {{DSIEXT_COLUMN_IN_SET, 1}};
    AutoPtr<DSIExtColumnInSetCondition> owned(new DSIExtColumnInSetCondition(ColumnType(index, 1)));
    // Keeps a plain pointer so the values can be changed after the condition has taken ownership.
    // It stays valid as long as the condition holds the set.
    DSIExtColumnInSetCondition* inSet = owned.Get();
    DSIExtSeekCondition condition(&index, 1, AutoPtr<DSIExtColumnCondition>(owned.Detach()));
    const int32_t one = 1;
    condition.SetSegment(0, Int(one));
    std::string first = "apple";
    std::string second = "banana";
    std::string third = "kiwi";
    // "kiwi" is in no row and simply matches nothing, and the "apple" of row 3 is excluded by a =
    // 1.
    inSet->SetSegments({Text(first), Text(second), Text(third)}, false);
    index.Seek(&condition);
    EXPECT_EQ(std::vector<size_t>({0, 2}), index.m_matches);
    // A new list replaces the old one entirely, so a shorter list leaves no earlier value behind.
    inSet->SetSegments({Text(second), Text(third)}, false);
    EXPECT_EQ(2u, inSet->GetValues().size());
    // Attached to the caller's bytes until asked to copy.
    EXPECT_EQ(static_cast<const void*>(second.data()), inSet->GetValues()[0].m_data);
    inSet->SetSegments({Text(second), Text(third)}, true);
    EXPECT_NE(static_cast<const void*>(second.data()), inSet->GetValues()[0].m_data);

    AutoPtr<DSIExtColumnCondition> clone = inSet->Clone();
    // Changes the source after cloning: the clone must still hold its two values, not the single
    // new one.
    inSet->SetSegments({Text(first)}, false);
    first[0] = 'A';
    const std::vector<DSIExtKeySegment>& cloned = clone->GetAsColumnInSet()->GetValues();
    ASSERT_EQ(2u, cloned.size());
    EXPECT_EQ("banana", std::string(static_cast<const char*>(cloned[0].m_data), cloned[0].m_length));

    // An empty list is refused, and so is one with a NULL value, even next to a valid one.
    EXPECT_THROW(inSet->SetSegments({}, false), SEInvalidArgumentException);
    EXPECT_THROW(inSet->SetSegments({Text(first), DSIExtKeySegment{nullptr, 0}}, false),
                 SEInvalidArgumentException);
    DSIExtColumnInSetCondition empty(ColumnType(index, 1));
    // No values were ever set on this one, so there is nothing to clone and Clone throws.
    EXPECT_THROW(empty.Clone(), SEInvalidArgumentException);
}

TEST(DSIExtSeekConditionTest, PrefixesAndKindsAreChecked)
{
    TestIndex index;
    index.m_supported = {{DSIEXT_COLUMN_PREFIX, 1}};
    DSIExtSeekCondition condition(
        &index, 1, AutoPtr<DSIExtColumnCondition>(new DSIExtColumnPrefixCondition(orvel_wstring(u"ap"))));
    const int32_t one = 1;
    condition.SetSegment(0, Int(one));
    index.Seek(&condition);
    EXPECT_EQ(std::vector<size_t>({0, 1}), index.m_matches);
    // Seeking with null afterwards returns all five rows, replacing the two found by the prefix.
    index.Seek(nullptr);
    EXPECT_EQ(5u, index.m_matches.size());

    // The braces matter here: with parentheses, the statement inside the macro would be read as a
    // declaration and no object would be built.
    EXPECT_THROW(DSIExtColumnPrefixCondition{orvel_wstring()}, SEInvalidArgumentException);
    EXPECT_THROW(DSIExtColumnPrefixCondition{orvel_wstring(u"")}, SEInvalidArgumentException);
    EXPECT_THROW(DSIExtSimpleColumnCondition{DSIEXT_COLUMN_UNSUPPORTED}, SEInvalidArgumentException);
    EXPECT_THROW(DSIExtSimpleColumnCondition{static_cast<DSIExtColumnConditionType>(3)},
                 SEInvalidArgumentException);
    DSIExtColumnCondition* prefix = condition.GetLastColumnCondition();
    // The typed accessor returns the same object, not a copy, so the caller gains no ownership.
    EXPECT_EQ(prefix, prefix->GetAsColumnPrefix());
    EXPECT_EQ(orvel_wstring(u"ap"), prefix->Clone()->GetAsColumnPrefix()->GetPrefix());
    // The kind is checked at run time, and asking for the wrong one throws an error whose first
    // parameter is the name of the accessor called.
    try
    {
        prefix->GetAsColumnRange();
        ADD_FAILURE() << "a prefix answered as a range";
    }
    catch (const SEInvalidOperationException& error)
    {
        EXPECT_EQ(orvel_wstring(u"GetAsColumnRange"), error.GetMessageParameters().at(0));
    }
    EXPECT_THROW(prefix->GetAsColumnInSet(), SEInvalidOperationException);
    EXPECT_THROW(NotNull()->GetAsColumnPrefix(), SEInvalidOperationException);
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
