/*
 * Prepares real SQL statements and checks how ETIndexUtils turns their join conditions into index
 * seeks. The central step splits a condition into probe expressions, read from the outer side, and
 * key expressions, read from the side to be sought, and picks a seek kind that says where in the
 * index the join starts. Other tests cover which type conversions a key may need, how the
 * relations below a node are collected, and how the sought side is wrapped in an ETIndexedResult
 * and its columns redirected to it. A condition without a usable key must leave the operand
 * unwrapped.
 */
#include "SQLEngine/Executor/ETree/Relational/ETIndexUtils.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedResult.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ITemporaryIndex.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"
#include "tests/SQLEngine/Executor/ETree/ETTestNodes.h"
#include "tests/SQLEngine/Executor/ETree/Relational/JoinTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

// Lets one expected number cover both the answer and the seek kind. It must differ from the seek
// kinds of ITemporaryIndex, or a refused join could pass for an indexed one.
const uint32_t NOT_INDEXED = 99;

// The join of "SELECT * FROM <from>" with the written right side sought
// (the left one for a right outer join).
class ETIndexUtilsTest : public AEBuilderTestFixture
{
protected:
    // Returns the first join found in the prepared statement, or null when there is none. With
    // several joins in the text, the others are reached only through it.
    AEJoin* PrepareJoin(const std::string& from)
    {
        // Widens the text character by character, which is right for ASCII only; the FROM clauses
        // in these tests keep to that.
        const std::u16string sql = u"SELECT * FROM " + std::u16string(from.begin(), from.end());
        std::vector<AENode*> joins = FindNodes(PrepareStatement(sql.c_str()), AE_NT_JOIN);
        return joins.empty() ? nullptr : joins[0]->GetAsRelationalExpr()->GetAsJoin();
    }

    // The seek kind, or NOT_INDEXED; the pairs as "probe=key" texts.
    uint32_t Analyze(const std::string& from, std::string& pairs)
    {
        AEJoin* join = PrepareJoin(from);
        if (nullptr == join)
        {
            ADD_FAILURE() << "no join in " << from;
            return NOT_INDEXED;
        }
        // A right outer join keeps the rows of its right side, so that side probes and the left
        // one is sought. For "t RIGHT JOIN u ON t.a < u.a" the probe is u.a and the key is t.a,
        // which makes the condition key < probe.
        const bool isReversed = (AE_RIGHT_OUTER_JOIN == join->GetJoinType());
        AERelationalExpr* left = join->GetChild(0)->GetAsRelationalExpr();
        AERelationalExpr* right = join->GetChild(1)->GetAsRelationalExpr();
        std::vector<AEValueExpr*> probes;
        std::vector<AEValueExpr*> keys;
        uint32_t kind = NOT_INDEXED;
        const bool isIndexed = ETIndexUtils::AnalyzeJoinCondition(isReversed ? right : left, isReversed ? left : right,
                                                                  join->GetJoinCond(), probes, keys, kind);
        // The two lists are parallel: entry i of one is compared with entry i of the other. The
        // loop below relies on their equal length, and this is checked for refused conditions too.
        EXPECT_EQ(probes.size(), keys.size());
        pairs.clear();
        for (size_t i = 0; i < probes.size(); ++i)
        {
            pairs += (i == 0 ? "" : " ") + Name(probes[i]) + "=" + Name(keys[i]);
        }
        // The kind is passed on only when the analysis succeeded, so whatever it left in kind
        // after a refusal cannot reach a test.
        return isIndexed ? kind : NOT_INDEXED;
    }

    // Gives a column its log text and any other expression the word "expr". A pair then
    // contributes a single '=', which the table test counts to get the number of pairs.
    static std::string Name(AEValueExpr* expr)
    {
        return (AE_NT_COLUMN == expr->GetNodeType()) ? expr->GetLogString().ToUtf8String() : "expr";
    }
};

} // namespace

// Checks the kind and the number of key pairs for one condition after another. The kind is a
// starting point in ascending key order, and the join condition decides where the rows end. With a
// probe of 5, probe < key starts just above 5, while probe > key starts at the first key that is
// not NULL and reads upward until the condition rejects a row.
TEST_F(ETIndexUtilsTest, ConditionsAndTheirSeekKinds)
{
    struct Case
    {
        const char* m_from;
        uint32_t m_kind;
        // Counts the conjuncts used as keys, not those written. "t.a = u.a AND t.c > u.a" has two
        // conjuncts but gives 1, as the range stays with the condition.
        size_t m_pairs;
    };
    const Case cases[] = {
        {"t INNER JOIN u ON t.a = u.a", ITemporaryIndex::SEEK_EQUAL, 1},
        {"t LEFT JOIN u ON u.a = t.a AND t.c = u.a", ITemporaryIndex::SEEK_EQUAL, 2},
        {"t JOIN u ON (t.a, t.c) = (u.a, u.a)", ITemporaryIndex::SEEK_EQUAL, 2},
        {"t JOIN u ON t.a + 1 = u.a * 2", ITemporaryIndex::SEEK_EQUAL, 1},
        {"t JOIN u ON t.a < u.a", ITemporaryIndex::SEEK_GREATER, 1},
        {"t JOIN u ON u.a > t.a", ITemporaryIndex::SEEK_GREATER, 1},
        {"t JOIN u ON t.a <= u.a", ITemporaryIndex::SEEK_GREATER_OR_EQUAL, 1},
        {"t JOIN u ON t.a >= u.a", ITemporaryIndex::SEEK_FIRST_NOT_NULL, 1},
        {"t JOIN u ON t.a > u.a", ITemporaryIndex::SEEK_FIRST_NOT_NULL, 1},
        // An upward range after equal columns.
        {"t JOIN u ON t.a = u.a AND t.c < u.a", ITemporaryIndex::SEEK_GREATER, 2},
        // The right outer join seeks its left side: t.a < u.a is key < probe.
        {"t RIGHT JOIN u ON t.a < u.a", ITemporaryIndex::SEEK_FIRST_NOT_NULL, 1},
        {"t RIGHT JOIN u ON t.a >= u.a", ITemporaryIndex::SEEK_GREATER_OR_EQUAL, 1},
        // A downward range after equal columns: the join seeks the equal
        // columns and tests the range on their rows, outer joins as well.
        {"t JOIN u ON t.a = u.a AND t.c > u.a", ITemporaryIndex::SEEK_EQUAL, 1},
        {"t JOIN u ON t.a = u.a AND u.a <= t.c", ITemporaryIndex::SEEK_EQUAL, 1},
        {"t LEFT JOIN u ON t.a = u.a AND t.c > u.a", ITemporaryIndex::SEEK_EQUAL, 1},
        {"t RIGHT JOIN u ON t.a = u.a AND t.a < u.a", ITemporaryIndex::SEEK_EQUAL, 1},
        // Conjuncts no key answers are left to the condition beside the
        // keys the others give.
        {"t JOIN u ON t.a = u.a AND t.c <> u.a", ITemporaryIndex::SEEK_EQUAL, 1},
        {"t JOIN u ON t.a = u.a AND t.c + u.a > 0", ITemporaryIndex::SEEK_EQUAL, 1},
        {"t JOIN u ON t.a = u.a AND (t.c = 1 OR u.a = 2)", ITemporaryIndex::SEEK_EQUAL, 1},
        {"t JOIN u ON NOT (t.c = u.a) AND u.a = t.a", ITemporaryIndex::SEEK_EQUAL, 1},
        {"t LEFT JOIN u ON t.a = u.a AND t.b <> u.d", ITemporaryIndex::SEEK_EQUAL, 1},
        {"t JOIN u ON t.a = u.a AND u.d LIKE 'x%'", ITemporaryIndex::SEEK_EQUAL, 1},
        {"t JOIN u ON t.a = u.a AND u.d IS NULL", ITemporaryIndex::SEEK_EQUAL, 1},
        {"t JOIN u ON t.a = 1 AND t.a = u.a", ITemporaryIndex::SEEK_EQUAL, 1},
        {"t JOIN u ON (t.a, t.c) = (u.a, t.c) AND t.a = u.a", ITemporaryIndex::SEEK_EQUAL, 1},
        // A range ends its rows at the first the condition rejects: beside
        // other conjuncts only the equal columns are sought.
        {"t JOIN u ON t.a = u.a AND t.c < u.a AND t.c <> u.a", ITemporaryIndex::SEEK_EQUAL, 1},
        {"t JOIN u ON t.a = u.a AND t.c > u.a AND t.c < u.a", ITemporaryIndex::SEEK_EQUAL, 1},
        // A BIGINT against a DOUBLE compares exactly; the index holds the
        // integer as a double, so the seek is equal only: the condition
        // tested on the rows found drops those that only round equal.
        {"t JOIN u ON t.c = CAST(u.a AS BIGINT)", ITemporaryIndex::SEEK_EQUAL, 1},
        {"t LEFT JOIN u ON CAST(t.a AS BIGINT) = CAST(u.a AS DOUBLE)", ITemporaryIndex::SEEK_EQUAL, 1},
        {"t JOIN u ON t.c < CAST(u.a AS BIGINT)", NOT_INDEXED, 0},
        // Not indexed: no conjunct gives a key.
        {"t JOIN u ON t.a <> u.a AND t.c + u.a > 0", NOT_INDEXED, 0},
        {"t JOIN u ON t.a < u.a AND t.c > u.a", NOT_INDEXED, 0},
        {"t LEFT JOIN u ON t.a < u.a AND t.b <> u.d", NOT_INDEXED, 0},
        {"t JOIN u ON t.a = u.a OR t.a = 1", NOT_INDEXED, 0},
        {"t JOIN u ON NOT (t.a = u.a)", NOT_INDEXED, 0},
        {"t JOIN u ON t.a <> u.a", NOT_INDEXED, 0},
        {"t JOIN u ON t.a = 1", NOT_INDEXED, 0},
        {"t JOIN u ON t.a + u.a = 3", NOT_INDEXED, 0},
        {"t JOIN u ON u.a = u.a", NOT_INDEXED, 0},
        {"t JOIN u ON t.a IN (u.a, 2)", NOT_INDEXED, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_from);
        std::string pairs;
        EXPECT_EQ(c.m_kind, Analyze(c.m_from, pairs));
        // Separate from the kind, because SEEK_EQUAL appears both with one pair and with two: the
        // kind alone would not show that a second equality was dropped.
        EXPECT_EQ(c.m_pairs, pairs.empty() ? 0u : static_cast<size_t>(std::count(pairs.begin(), pairs.end(), '=')));
    }
}

// The condition is written against the expected order on purpose: the range comes first, and the
// equality names the key side first. The analysis must swap the sides of the equality and move it
// to the front, since equal columns have to lead the key for a range on the next column to be one
// run of rows.
TEST_F(ETIndexUtilsTest, ProbeAndKeyExpressionsPairUpWithEqualitiesFirst)
{
    AEJoin* join = PrepareJoin("t JOIN u ON t.c < u.a AND u.a = t.a");
    ASSERT_NE(nullptr, join);
    std::vector<AEValueExpr*> probes;
    std::vector<AEValueExpr*> keys;
    uint32_t kind = 0;
    AERelationalExpr* t = join->GetChild(0)->GetAsRelationalExpr();
    AERelationalExpr* u = join->GetChild(1)->GetAsRelationalExpr();
    ASSERT_TRUE(ETIndexUtils::AnalyzeJoinCondition(t, u, join->GetJoinCond(), probes, keys, kind));
    ASSERT_EQ(2u, probes.size());
    // Probes read t, keys read u; the equality comes first.
    EXPECT_EQ(0, probes[0]->GetAsColumn()->GetColumnNum());
    // The range t.c < u.a comes second, so its probe is column 2 of t, while the equality before
    // it reads column 0.
    EXPECT_EQ(2, probes[1]->GetAsColumn()->GetColumnNum());
    EXPECT_EQ(t, static_cast<AERelationalExpr*>(probes[0]->GetAsColumn()->GetNamedRelationalExpr()));
    EXPECT_EQ(u, static_cast<AERelationalExpr*>(keys[0]->GetAsColumn()->GetNamedRelationalExpr()));
    EXPECT_EQ(u, static_cast<AERelationalExpr*>(keys[1]->GetAsColumn()->GetNamedRelationalExpr()));

    // A side without relations of its own is refused; lists come back empty.
    ASSERT_FALSE(ETIndexUtils::AnalyzeJoinCondition(t, nullptr, join->GetJoinCond(), probes, keys, kind));
    EXPECT_TRUE(probes.empty());
    EXPECT_TRUE(keys.empty());
}

// Looks at type pairs only, without any values: a conversion counts as safe when no value of the
// source type can fail in it. INTEGER to BIGINT passes, and BIGINT to INTEGER does not, because a
// large value would not fit.
TEST_F(ETIndexUtilsTest, OnlyConversionsThatCannotFailAreIndexed)
{
    // (source type, its custom type code, target type, target precision and
    // scale, whether every value converts): a data store's custom code (here
    // Cassandra's "varchar" and "bigint") changes nothing.
    const struct
    {
        int16_t m_source;
        int16_t m_sourceCode;
        int16_t m_target;
        int16_t m_precision;
        int16_t m_scale;
        // For DECIMAL the digits left of the point decide, which is precision minus scale. A
        // BIGINT can need 19 digits, so (38, 19) with 19 is enough and (10, 0) is not. An INTEGER
        // can need 10, so (10, 0) passes but (12, 3) leaves only 9 and fails.
        bool m_isSafe;
    } cases[] = {
        {SQL_INTEGER, 0, SQL_INTEGER, 0, 0, true},     {SQL_INTEGER, 0, SQL_BIGINT, 0, 0, true},
        {SQL_BIGINT, 4, SQL_BIGINT, 0, 0, true},       {SQL_BIGINT, 0, SQL_INTEGER, 0, 0, false},
        {SQL_SMALLINT, 0, SQL_DOUBLE, 0, 0, true},     {SQL_BIGINT, 0, SQL_REAL, 0, 0, true},
        {SQL_INTEGER, 0, SQL_DECIMAL, 10, 0, true},    {SQL_BIGINT, 0, SQL_DECIMAL, 10, 0, false},
        {SQL_BIGINT, 0, SQL_DECIMAL, 38, 19, true},    {SQL_INTEGER, 0, SQL_DECIMAL, 12, 3, false},
        {SQL_DECIMAL, 0, SQL_DOUBLE, 0, 0, false},     {SQL_DOUBLE, 0, SQL_REAL, 0, 0, false},
        {SQL_REAL, 0, SQL_DOUBLE, 0, 0, true},         {SQL_DOUBLE, 0, SQL_DECIMAL, 38, 10, false},
        {SQL_VARCHAR, 2, SQL_VARCHAR, 0, 0, true},     {SQL_VARCHAR, 0, SQL_WVARCHAR, 0, 0, true},
        {SQL_WVARCHAR, 0, SQL_VARCHAR, 0, 0, false},   {SQL_WVARCHAR, 0, SQL_WLONGVARCHAR, 0, 0, true},
        {SQL_VARCHAR, 0, SQL_INTEGER, 0, 0, false},    {SQL_INTEGER, 0, SQL_VARCHAR, 0, 0, false},
        {SQL_TYPE_DATE, 0, SQL_TYPE_DATE, 0, 0, true}, {SQL_TYPE_DATE, 0, SQL_TYPE_TIMESTAMP, 0, 0, false},
    };
    Support::SqlTypeMetadataFactory* factory = Support::SqlTypeMetadataFactory::GetInstance();
    for (const auto& c : cases)
    {
        // The types are printed as their numeric codes. Without this trace a failure in the loop
        // would not tell which pair it was.
        SCOPED_TRACE(std::to_string(c.m_source) + " to " + std::to_string(c.m_target) + "(" +
                     std::to_string(c.m_precision) + ", " + std::to_string(c.m_scale) + ")");
        Support::AutoPtr<Support::SqlTypeMetadata> source =
            factory->MakeNewSqlTypeMetadata(c.m_source, false, 0);
        source->SetCustomTypeCode(c.m_sourceCode);
        Support::AutoPtr<Support::SqlTypeMetadata> target =
            factory->MakeNewSqlTypeMetadata(c.m_target, false, 0);
        // A precision of 0 in the table means that the target keeps what the factory gave it, and
        // its scale is then not applied either.
        if (0 != c.m_precision)
        {
            target->SetPrecision(c.m_precision);
            target->SetScale(c.m_scale);
        }
        EXPECT_EQ(c.m_isSafe, ETIndexUtils::ConvertsWithoutFailure(*source, *target));
    }
}

// The joins nest to the left, so the top join holds the join of t and u beside w. That makes two
// joins and three tables, 5 relations, with a parent listed before its children and the left child
// first.
TEST_F(ETIndexUtilsTest, CollectRelationsListsTablesAndJoins)
{
    std::vector<AENode*> joins =
        FindNodes(PrepareStatement(u"SELECT * FROM t JOIN u ON t.a = u.a JOIN w ON w.x = u.a"), AE_NT_JOIN);
    // The first join found has to be the top one: starting from the inner join would list only 3
    // relations.
    ASSERT_EQ(2u, joins.size());
    std::vector<AERelationalExpr*> relations;
    ETIndexUtils::CollectRelations(joins[0]->GetAsRelationalExpr(), relations);
    ASSERT_EQ(5u, relations.size());
    EXPECT_EQ(AE_NT_JOIN, relations[0]->GetNodeType());
    EXPECT_EQ(AE_NT_JOIN, relations[1]->GetNodeType());
    EXPECT_EQ(AE_NT_TABLE, relations[2]->GetNodeType());
}

// Follows the sought side through the wrapping: first a condition with a key, then the handing
// over of the keys, and last a condition without a key, for which the same output variables are
// used again.
TEST_F(ETIndexUtilsTest, MakeIndexedResultWrapsTheSoughtSideOnlyWhenIndexed)
{
    AEJoin* join = PrepareJoin("t LEFT JOIN u ON t.a = u.a");
    ASSERT_NE(nullptr, join);
    AERelationalExpr* t = join->GetChild(0)->GetAsRelationalExpr();
    AERelationalExpr* u = join->GetChild(1)->GetAsRelationalExpr();
    std::vector<AEValueExpr*> probes;
    std::vector<AEValueExpr*> keys;
    uint32_t kind = 0;
    bool indexed = false;
    // Ownership passes to MakeIndexedResult. The raw pointer is kept only to recognise the operand
    // below the wrapper.
    ETRelationalExpr* operand = new JoinTest::IntRows({{1, 1}}, 2);
    Support::AutoPtr<ETRelationalExpr> result =
        ETIndexUtils::MakeIndexedResult(join, join->GetJoinCond(), Support::AutoPtr<ETRelationalExpr>(operand), t, u,
                                        nullptr, probes, keys, kind, indexed);
    ASSERT_TRUE(indexed);
    EXPECT_EQ(ET_NT_INDEXED_RESULT, result->GetNodeType());
    EXPECT_EQ(operand, result->GetChild(0));
    // The relation u now answers with the wrapper as its execution node, so whatever is built on u
    // later reads from the indexed rows and not from the operand.
    EXPECT_EQ(result.Get(), u->GetExecutionNode());
    EXPECT_EQ(ITemporaryIndex::SEEK_EQUAL, kind);
    for (AEColumn* column : u->GetColumnReferences())
    {
        // Columns of u that were referenced already must follow too. One left on the operand would
        // read the operand's current row instead of the row the seek found.
        EXPECT_EQ(result.Get(), column->GetResolutionContext());
    }

    // The keys need execution nodes.
    EXPECT_THROW(ETIndexUtils::SetIndexedResultKeys(static_cast<ETIndexedResult*>(result.Get()), keys),
                 SEInvalidOperationException);
    Support::SharedPtr<ETreeTest::TestValue> value(new ETreeTest::TestValue());
    // The key is given only a raw pointer here, while value holds the node alive. Keys without an
    // execution node are refused, as the call above shows, so this has to come before the lists
    // are filled.
    keys[0]->SetExecutionNode(value.Get());
    std::vector<ETValueExpr*> values;
    std::vector<Support::SqlTypeMetadata*> types;
    std::vector<const DSI::DSIColumnMetadata*> columnMetadata;
    ETIndexUtils::GetValueExprsAndMetadata(keys, values, types, columnMetadata);
    ASSERT_EQ(1u, values.size());
    EXPECT_EQ(value.Get(), values[0]);
    // The comparison's type, here INTEGER against INTEGER.
    EXPECT_EQ(join->GetJoinCond()->GetMetadata(), types[0]);
    // Takes the pointer back out of the tree, so the key does not go on pointing to a node that is
    // released with this test.
    keys[0]->SetExecutionNode(nullptr);

    AEJoin* unindexed = PrepareJoin("t JOIN u ON t.a <> u.a");
    ETRelationalExpr* plain = new JoinTest::IntRows({}, 2);
    // With <> there is nothing to seek, so the operand comes back as it was passed. The flag was
    // true from the first call and has to be set to false, not just left alone.
    result = ETIndexUtils::MakeIndexedResult(unindexed, unindexed->GetJoinCond(),
                                             Support::AutoPtr<ETRelationalExpr>(plain),
                                             unindexed->GetChild(0)->GetAsRelationalExpr(),
                                             unindexed->GetChild(1)->GetAsRelationalExpr(), nullptr, probes, keys,
                                             kind, indexed);
    EXPECT_FALSE(indexed);
    EXPECT_EQ(plain, result.Get());
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
