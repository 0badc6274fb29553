/*
 * Checks how operand values become index seek conditions. A data source evaluates one operand,
 * turns it into key bytes and reports how the conversion went; a generator combines its sources
 * into equality segments plus an optional condition on the last column, and answers NewCondition,
 * SameCondition or NoMatch. Sources keep their result until invalidated, which lets a generator
 * answer SameCondition without evaluating again. Order matters: UpdateData comes before GetData,
 * and GenerateSeekCondition before GetGeneratedSeekCondition, which throws after NoMatch.
 */
#include "SQLEngine/Executor/ETSeekConditionGenerator.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtIndex.h"
#include "tests/ODBC/RecordingWarningListener.h"
#include "tests/SQLEngine/DSIExt/SeekOnlyIndex.h"
#include "tests/SQLEngine/Executor/ETree/ETTestNodes.h"
#include "tests/SQLEngine/Executor/ETree/Value/ETValueTestSupport.h"
#include "tests/SQLEngine/Executor/TemporaryTable/TemporaryTableTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

using ETreeTest::TestValue;

// An index over key columns of the given types that accepts every shape.
class FakeIndex : public SeekOnlyIndex
{
public:
    explicit FakeIndex(const std::vector<ColumnType>& types) : m_columns(MakeColumns(types)) {}

    DSI::IColumns* GetKeyColumns() override { return m_columns.get(); }
    bool IsPartialKeySeekSupported() override { return true; }
    bool IsColumnConditionSupported(DSIExtColumnConditionType, uint16_t) override { return true; }
    void Seek(const DSIExtSeekCondition*) override {}

    // Tests pass this as the target type of a converted operand, so the key comes out in the index
    // column's own type.
    Support::SqlTypeMetadata* Type(uint16_t column) { return m_columns->GetColumn(column)->GetMetadata(); }

private:
    std::unique_ptr<DSI::DSIResultSetColumns> m_columns;
};

// Copies the bytes out, so the key data needs no int32_t alignment. The segment must hold at least
// four bytes and must not be a NULL key, whose data pointer is null.
int32_t IntOf(const DSIExtKeySegment& segment)
{
    int32_t value = 0;
    std::memcpy(&value, segment.m_data, sizeof(value));
    return value;
}

// Owns the metadata and the warning listener that the sources take by pointer, and keeps a share
// in the operands. It has to outlive the sources made from it, so the tests declare it first.
struct Fixture
{
    Fixture() : m_integer(ETreeTest::MakeType("INTEGER")), m_double(MakeColumn(SQL_DOUBLE)) {}

    // A value of an INTEGER operand (NULL for a null pointer).
    std::unique_ptr<ETSeekConditionDataSource> Integer(const int32_t* value)
    {
        Support::SharedPtr<TestValue> operand(value ? new TestValue(TestValue::BytesOf(*value)) : new TestValue());
        // Keeps the operand within reach after its source has moved into a generator, so a test
        // can read how often it was retrieved.
        m_values.push_back(operand);
        return std::unique_ptr<ETSeekConditionDataSource>(
            new ETConversionlessSeekConditionDataSource(operand, m_integer.Get(), false));
    }
    // A DOUBLE operand converted to the column type.
    std::unique_ptr<ETSeekConditionDataSource> Double(double value, const Support::SqlTypeMetadata* columnType)
    {
        Support::SharedPtr<TestValue> operand(new TestValue(TestValue::BytesOf(value)));
        m_values.push_back(operand);
        return std::unique_ptr<ETSeekConditionDataSource>(
            new ETConvertingSeekConditionDataSource(operand, m_double.get(), columnType, &m_listener, false));
    }

    Support::AutoPtr<Support::SqlTypeMetadata> m_integer;
    std::unique_ptr<DSI::IColumn> m_double;
    ODBC::Test::RecordingWarningListener m_listener;
    std::vector<Support::SharedPtr<TestValue>> m_values;
};

template <typename... Sources> ETSeekConditionDataSources List(Sources&&... sources)
{
    ETSeekConditionDataSources list;
    // A braced list is evaluated from left to right, so the sources keep their order. The leading
    // 0 keeps the array from being empty when no source is given.
    int expand[] = {0, (list.push_back(std::forward<Sources>(sources)), 0)...};
    (void)expand;
    return list;
}

} // namespace

TEST(ETSeekConditionGeneratorTest, InListSortsDropsNullsAndDuplicatesAndTellsWhatChanged)
{
    Fixture fixture;
    FakeIndex index({{SQL_INTEGER, 0}, {SQL_INTEGER, 0}});
    const int32_t three = 3;
    const int32_t one = 1;
    const int32_t seven = 7;
    std::unique_ptr<ETSeekConditionDataSource> prefix = fixture.Integer(&seven);
    // The generator takes over the source, so this plain pointer is kept to invalidate it later;
    // it stays valid while the generator lives.
    ETSeekConditionDataSource* prefixSource = prefix.get();
    ETInSCG generator(&index, List(std::move(prefix)),
                      List(fixture.Integer(&three), fixture.Integer(nullptr), fixture.Integer(&one),
                           fixture.Integer(&three)),
                      nullptr);
    EXPECT_EQ(ET_NT_SEEK_CONDITION_GENERATOR, generator.GetNodeType());
    // One prefix and four list operands: the NULL and the repeated 3 are dropped from the
    // condition, not from the children.
    EXPECT_EQ(5u, generator.GetChildCount());
    ASSERT_EQ(SeekGeneration::NewCondition, generator.GenerateSeekCondition());
    const DSIExtSeekCondition& condition = generator.GetGeneratedSeekCondition();
    EXPECT_EQ(7, IntOf(condition.GetSegments()[0]));
    const std::vector<DSIExtKeySegment>& values = condition.GetLastColumnCondition()->GetAsColumnInSet()->GetValues();
    ASSERT_EQ(2u, values.size());
    EXPECT_EQ(1, IntOf(values[0]));
    EXPECT_EQ(3, IntOf(values[1]));

    // Nothing invalidated: the same condition, evaluated no further.
    const int retrievals = fixture.m_values[1]->m_retrievals;
    EXPECT_EQ(SeekGeneration::SameCondition, generator.GenerateSeekCondition());
    // Entry 0 is the prefix, made first. C++ does not fix the order in which function arguments
    // are evaluated, so entry 1 is some operand of the list, and the check holds for whichever it
    // is.
    EXPECT_EQ(retrievals, fixture.m_values[1]->m_retrievals);
    // A new prefix value makes it a new condition.
    prefixSource->SetInvalidated(true);
    // The operand still gives 7: invalidating the source is enough to get a new condition, even
    // with an equal value.
    EXPECT_EQ(SeekGeneration::NewCondition, generator.GenerateSeekCondition());

    // Only NULLs: no match, and no condition to read.
    ETInSCG nulls(&index, ETSeekConditionDataSources(), List(fixture.Integer(nullptr), fixture.Integer(nullptr)),
                  nullptr);
    EXPECT_EQ(SeekGeneration::NoMatch, nulls.GenerateSeekCondition());
    EXPECT_THROW(nulls.GetGeneratedSeekCondition(), SEInvalidOperationException);
    // An empty list is refused at construction, while a list of NULLs is valid and just matches
    // nothing.
    EXPECT_THROW(ETInSCG(&index, ETSeekConditionDataSources(), ETSeekConditionDataSources(), nullptr),
                 SEInvalidArgumentException);
}

TEST(ETSeekConditionGeneratorTest, RangeBoundsOutsideTheColumnOrRoundedStayExact)
{
    Fixture fixture;
    FakeIndex smallint({{SQL_SMALLINT, 0}});
    FakeIndex integer({{SQL_INTEGER, 0}});
    // Bounds are given as DOUBLE operands and expected as the integer keys left after conversion.
    // In a NoMatch row the fields after the outcome are not read.
    struct Case
    {
        const char* m_name;
        FakeIndex* m_index;
        BoundType m_lowerType;
        double m_lower;
        BoundType m_upperType;
        double m_upper;
        SeekGeneration m_outcome;
        // The installed condition: 'N' not null, 'R' range; then the bounds.
        char m_condition;
        BoundType m_lowerResult;
        int32_t m_lowerValue;
        BoundType m_upperResult;
        int32_t m_upperValue;
    };
    const BoundType I = DSIEXT_BOUND_INCLUSIVE;
    const BoundType X = DSIEXT_BOUND_EXCLUSIVE;
    const BoundType O = DSIEXT_BOUND_NONE;
    // An INTEGER key cannot hold 2.5, which becomes 2, so the bound type makes up for the lost
    // fraction. As a lower bound 2 is too low and must be exclusive, for > and >= alike; as an
    // upper bound it is inclusive. -2.5 becomes -2, which lies above it, so the choice flips:
    // exclusive as an upper bound, inclusive as a lower one. SMALLINT runs from -32768 to 32767: a
    // lower bound of -100000 excludes no key and drops away, while > 100000 matches none.
    const Case cases[] = {
        {"smallint between -100000 and 100000", &smallint, I, -100000, I, 100000,
         SeekGeneration::NewCondition, 'N', O, 0, O, 0},
        {"smallint > 100000", &smallint, X, 100000, O, 0, SeekGeneration::NoMatch, '-', O, 0, O, 0},
        {"smallint < -100000", &smallint, O, 0, X, -100000, SeekGeneration::NoMatch, '-', O, 0, O, 0},
        {"integer > 2.5", &integer, X, 2.5, O, 0, SeekGeneration::NewCondition, 'R', X, 2, O, 0},
        {"integer >= 2.5", &integer, I, 2.5, O, 0, SeekGeneration::NewCondition, 'R', X, 2, O, 0},
        {"integer <= 2.5", &integer, O, 0, I, 2.5, SeekGeneration::NewCondition, 'R', O, 0, I, 2},
        {"integer < 2.5", &integer, O, 0, X, 2.5, SeekGeneration::NewCondition, 'R', O, 0, I, 2},
        {"integer <= -2.5", &integer, O, 0, I, -2.5, SeekGeneration::NewCondition, 'R', O, 0, X, -2},
        {"integer >= -2.5", &integer, I, -2.5, O, 0, SeekGeneration::NewCondition, 'R', I, -2, O, 0},
        {"integer between 1 and 4", &integer, I, 1, X, 4, SeekGeneration::NewCondition, 'R', I, 1, X, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        const Support::SqlTypeMetadata* type = c.m_index->Type(0);
        ETRangeSCG generator(c.m_index, ETSeekConditionDataSources(), c.m_lowerType,
                             (O == c.m_lowerType) ? nullptr : fixture.Double(c.m_lower, type), c.m_upperType,
                             (O == c.m_upperType) ? nullptr : fixture.Double(c.m_upper, type));
        ASSERT_EQ(c.m_outcome, generator.GenerateSeekCondition());
        if (SeekGeneration::NoMatch == c.m_outcome)
        {
            continue;
        }
        DSIExtColumnCondition* last = generator.GetGeneratedSeekCondition().GetLastColumnCondition();
        if ('N' == c.m_condition)
        {
            // Both bounds dropped away, but a NULL still fails the comparison, so a not-null
            // condition has to remain.
            EXPECT_EQ(DSIEXT_COLUMN_NOT_NULL, last->GetConditionType());
            continue;
        }
        const DSIExtColumnRangeCondition* range = last->GetAsColumnRange();
        EXPECT_EQ(c.m_lowerResult, range->GetLowerBoundType());
        EXPECT_EQ(c.m_upperResult, range->GetUpperBoundType());
        // The 0 beside an absent bound only fills the table, so it is not compared.
        if (O != c.m_lowerResult)
        {
            EXPECT_EQ(c.m_lowerValue, IntOf(range->GetLowerBound()));
        }
        if (O != c.m_upperResult)
        {
            EXPECT_EQ(c.m_upperValue, IntOf(range->GetUpperBound()));
        }
        // Unchanged sources give the same condition, installed again.
        EXPECT_EQ(SeekGeneration::SameCondition, generator.GenerateSeekCondition());
        // Compares addresses: the same condition object is reused, not an equal copy.
        EXPECT_EQ(last, generator.GetGeneratedSeekCondition().GetLastColumnCondition());
    }
    EXPECT_THROW(ETRangeSCG(&integer, ETSeekConditionDataSources(), I, nullptr, O, nullptr),
                 SEInvalidArgumentException);
    EXPECT_THROW(ETRangeSCG(&integer, ETSeekConditionDataSources(), O, nullptr, O, nullptr),
                 SEInvalidArgumentException);
}

TEST(ETSeekConditionGeneratorTest, EqualityPrefixesNullsRoundingAndIsNull)
{
    Fixture fixture;
    FakeIndex index({{SQL_INTEGER, 0}, {SQL_INTEGER, 0}});
    // A NULL equality value matches nothing.
    ETSeekConditionGenerator nullPrefix(&index, List(fixture.Integer(nullptr)),
                                        Support::AutoPtr<DSIExtColumnCondition>());
    EXPECT_EQ(SeekGeneration::NoMatch, nullPrefix.GenerateSeekCondition());
    // c = 2.5 on an INTEGER column is no key of the column.
    ETSeekConditionGenerator rounded(&index, List(fixture.Double(2.5, index.Type(0))),
                                     Support::AutoPtr<DSIExtColumnCondition>());
    // Seeking the rounded key 2 would find rows that do not equal 2.5. A range can repair the
    // rounding through its bound type; an equality cannot, so it matches nothing.
    EXPECT_EQ(SeekGeneration::NoMatch, rounded.GenerateSeekCondition());
    // IS NULL on the first column: its segment stays NULL.
    const int32_t five = 5;
    ETSeekConditionDataSources prefix;
    // A null source stands for IS NULL on that column. It is not counted as a child, and its
    // segment keeps a null data pointer.
    prefix.push_back(nullptr);
    prefix.push_back(fixture.Integer(&five));
    ETSeekConditionGenerator isNull(&index, std::move(prefix), Support::AutoPtr<DSIExtColumnCondition>());
    EXPECT_EQ(1u, isNull.GetChildCount());
    ASSERT_EQ(SeekGeneration::NewCondition, isNull.GenerateSeekCondition());
    EXPECT_EQ(nullptr, isNull.GetGeneratedSeekCondition().GetSegments()[0].m_data);
    EXPECT_EQ(5, IntOf(isNull.GetGeneratedSeekCondition().GetSegments()[1]));
    // Without prefix sources the fixed condition is the same from the start.
    ETSeekConditionGenerator notNull(&index, ETSeekConditionDataSources(),
                                     Support::AutoPtr<DSIExtColumnCondition>(
                                         new DSIExtSimpleColumnCondition(DSIEXT_COLUMN_NOT_NULL)));
    // A caller must not rely on NewCondition for the first call: with no sources to evaluate,
    // nothing could have changed.
    EXPECT_EQ(SeekGeneration::SameCondition, notNull.GenerateSeekCondition());
    EXPECT_THROW(notNull.GetChild(0), SEInvalidArgumentException);
}

// A character key is every character of the value, a NUL at its end too: a
// text 'a' followed by NUL is no key of 'a'.
TEST(ETSeekConditionGeneratorTest, CharacterKeysKeepEveryCharacterAndNullCanBeEmpty)
{
    Support::AutoPtr<Support::SqlTypeMetadata> varchar = ETreeTest::MakeType("VARCHAR");
    struct Case
    {
        std::string m_bytes;
        size_t m_keyLength;
    };
    // The lengths are passed to std::string because a plain literal would end at its first NUL and
    // lose the characters under test.
    const Case cases[] = {{std::string("ab"), 2}, {std::string("ab\0", 3), 3}, {std::string("ab\0\0", 4), 4}};
    for (const Case& c : cases)
    {
        Support::SharedPtr<TestValue> operand(new TestValue(c.m_bytes));
        ETConversionlessSeekConditionDataSource source(operand, varchar.Get(), false);
        int32_t status = -1;
        // True means the operand was evaluated in this call; the second call below returns false
        // because the result is still current.
        EXPECT_TRUE(source.UpdateData(status));
        EXPECT_EQ(ET_CONVERSION_EXACT, status);
        EXPECT_EQ(c.m_keyLength, source.GetData().m_length);
        EXPECT_FALSE(source.UpdateData(status));
    }
    // With NULL read as the empty text a NULL gives an empty key that is
    // no SQL NULL; without, a NULL key.
    Support::SharedPtr<TestValue> null(new TestValue());
    ETConversionlessSeekConditionDataSource empty(null, varchar.Get(), true);
    int32_t status = -1;
    empty.UpdateData(status);
    // A null pointer would mean SQL NULL, so the empty key needs a real pointer along with its
    // length 0.
    EXPECT_NE(nullptr, empty.GetData().m_data);
    EXPECT_EQ(0u, empty.GetData().m_length);
    Support::AutoPtr<Support::SqlTypeMetadata> integer = ETreeTest::MakeType("INTEGER");
    ETConversionlessSeekConditionDataSource notText(null, integer.Get(), true);
    notText.UpdateData(status);
    // Reading NULL as empty text has no effect on an INTEGER operand: its key stays NULL.
    EXPECT_EQ(nullptr, notText.GetData().m_data);

    Support::AutoPtr<Support::SqlTypeMetadata> attached = ETreeTest::MakeType("VARCHAR");
    attached->m_usesAttachedBuffer = 1;
    EXPECT_THROW(ETConversionlessSeekConditionDataSource(null, attached.Get(), false), SEInvalidOperationException);
    EXPECT_THROW(ETConversionlessSeekConditionDataSource(null, nullptr, false), SEInvalidArgumentException);
}

TEST(ETSeekConditionGeneratorTest, OutOfRangeKeysCannotBeRead)
{
    Fixture fixture;
    FakeIndex smallint({{SQL_SMALLINT, 0}});
    std::unique_ptr<ETSeekConditionDataSource> source = fixture.Double(1e6, smallint.Type(0));
    int32_t status = -1;
    // 1e6 is above the SMALLINT maximum of 32767. The update still returns true and the problem
    // shows in the status, so a caller has to check that before GetData.
    EXPECT_TRUE(source->UpdateData(status));
    EXPECT_EQ(ET_CONVERSION_ABOVE_RANGE, status);
    EXPECT_THROW(source->GetData(), SEInvalidOperationException);
    // The status stays until the source is invalidated.
    EXPECT_FALSE(source->UpdateData(status));
    EXPECT_EQ(ET_CONVERSION_ABOVE_RANGE, status);
    std::unique_ptr<ETSeekConditionDataSource> below = fixture.Double(-1e6, smallint.Type(0));
    below->UpdateData(status);
    // The two directions are told apart because a range needs them: a lower bound below the
    // column's range drops away, an upper bound there matches nothing.
    EXPECT_EQ(ET_CONVERSION_BELOW_RANGE, status);
}

// A double no key of the column's type can hold is no key: beyond a REAL's
// range it is above or below it, and NaN equals no integer (a bound of it
// fails as the conversion does).
TEST(ETSeekConditionGeneratorTest, DoublesBeyondTheKeyTypeFindNothing)
{
    Fixture fixture;
    FakeIndex real({{SQL_REAL, 0}});
    FakeIndex integer({{SQL_INTEGER, 0}});
    struct Case
    {
        double m_value;
        const Support::SqlTypeMetadata* m_type;
        int32_t m_status;
    };
    // REAL is a 32-bit float with a largest finite value near 3.4e38, so 1e300 is too big for it.
    // Infinity counts as above range as well, even though a float could store it. NaN is neither
    // above nor below an integer, so it gets a status of its own.
    const Case cases[] = {
        {1e300, real.Type(0), ET_CONVERSION_ABOVE_RANGE},
        {-1e300, real.Type(0), ET_CONVERSION_BELOW_RANGE},
        {HUGE_VAL, real.Type(0), ET_CONVERSION_ABOVE_RANGE},
        {std::nan(""), integer.Type(0), ET_CONVERSION_UNHELD},
        {1e300, integer.Type(0), ET_CONVERSION_ABOVE_RANGE},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<ETSeekConditionDataSource> source = fixture.Double(c.m_value, c.m_type);
        int32_t status = -1;
        EXPECT_TRUE(source->UpdateData(status)) << c.m_value;
        EXPECT_EQ(c.m_status, status) << c.m_value;
    }
    FakeIndex index({{SQL_INTEGER, 0}});
    ETSeekConditionGenerator equal(&index, List(fixture.Double(std::nan(""), index.Type(0))),
                                   Support::AutoPtr<DSIExtColumnCondition>());
    // An equality turns a value that no key can hold into NoMatch, so NaN raises no error here.
    EXPECT_EQ(SeekGeneration::NoMatch, equal.GenerateSeekCondition());
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
