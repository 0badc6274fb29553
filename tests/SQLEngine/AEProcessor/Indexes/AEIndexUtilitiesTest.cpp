/*
 * Builds filter conditions over two tables by hand, lets AEIndexUtilities pick out those that an
 * index on t could serve, and compares the result with a short text. The builder helpers return
 * bare nodes; Extract takes them over, runs the extraction and passes each predicate to Describe,
 * which ties it back to its conjunct by address. Columns and predicates refer to the fixture's two
 * table nodes, so SetUp must have run before a builder is called. The later tests skip that path
 * and call the utilities and the predicate constructors directly, for type compatibility, operator
 * flipping, escape removal and refused arguments.
 */
#include "SQLEngine/AEProcessor/Indexes/AEIndexUtilities.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SQLEngine/AEProcessor/Indexes/AEEqualityPredicate.h"
#include "SQLEngine/AEProcessor/Indexes/AEInIndexablePredicate.h"
#include "SQLEngine/AEProcessor/Indexes/AEPrefixPredicate.h"
#include "SQLEngine/AEProcessor/Indexes/AERangePredicate.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AutoPtr;
using Support::AutoVector;
using Support::orvel_wstring;
using Support::SharedPtr;

// A default-made Value is null, which is how Like is told that there is no ESCAPE.
typedef SharedPtr<AEValueExpr> Value;

// Conjuncts over the rig's tables t (a INTEGER, b VARCHAR(20), c DOUBLE)
// and u (a INTEGER, d VARCHAR(10)), made by hand; the predicates found for t
// are described one a line:
//   eq COLUMN VALUE #SOURCE
//   range COLUMN (LOW, HIGH] #SOURCES ("-" for an open side)
//   null | notnull COLUMN #SOURCE
//   in COLUMN [VALUES] #SOURCE
//   prefix COLUMN TEXT exact | partial #SOURCE
// where a column is its number in t and a source is its conjunct's position.
class AEIndexUtilitiesTest : public AEBuilderTestFixture
{
protected:
    void SetUp() override
    {
        AEBuilderTestFixture::SetUp();
        // Context() hands out what is created here, and the comparison, IN and LIKE builders pass
        // it on, so this has to come before a test body builds its first condition.
        m_engine->CreateContext();
        m_t.Reset(
            new AETable(m_engine->OpenTable(orvel_wstring(u"ks"), orvel_wstring(), orvel_wstring(u"t"), 0)));
        m_u.Reset(
            new AETable(m_engine->OpenTable(orvel_wstring(u"ks"), orvel_wstring(), orvel_wstring(u"u"), 0)));
    }

    DSIExtDataEngineContext* Context() { return m_engine->GetContext(); }

    // The column number counts from zero: T(0) is a, T(1) is b and T(2) is c. The node is given
    // the table by plain pointer, so it belongs to exactly this m_t; a column of u with the same
    // number is not mistaken for it.
    Value T(uint16_t column) { return Value(new AEColumn(m_t.Get(), column)); }
    Value U(uint16_t column) { return Value(new AEColumn(m_u.Get(), column)); }
    // The number is given as text, and ValueText later gives the same text back, so Num(u"5")
    // shows up as 5 in an expected line.
    static Value Num(const char16_t* text)
    {
        return Value(new AELiteral(PS_LT_USINT, orvel_wstring(text), false, true));
    }
    static Value Str(const char16_t* text)
    {
        return Value(new AELiteral(PS_LT_CHARSTR, orvel_wstring(text), true, false));
    }

    // Nodes go in as written, repeats included. The IN tests rely on this, since they expect the
    // values back in the same order.
    static AutoPtr<AEValueList> List(std::vector<Value> values)
    {
        AutoPtr<AEValueList> list(new AEValueList());
        for (Value& value : values)
        {
            list->AddNode(value);
        }
        return list;
    }

    // Each side becomes a list of one value. The caller must take over the returned node, by
    // Extract, an AutoPtr or Not. Building can already fail: comparing the character column b with
    // a number throws here, before an extraction starts.
    AEBooleanExpr* Compare(SEComparisonType op, Value left, Value right)
    {
        return new AEComparison(Context(), op, List({left}), List({right}));
    }
    AEBooleanExpr* In(Value value, std::vector<Value> values)
    {
        // The constructor wants its right side as an AENode, so the list is detached from its
        // typed pointer and wrapped again; ownership moves along and the list is not freed twice.
        return new AEInPredicate(Context(), List({value}), AutoPtr<AENode>(List(std::move(values)).Detach()));
    }
    AEBooleanExpr* Like(Value value, const char16_t* pattern, Value escape = Value())
    {
        return new AELikePredicate(Context(), value, Str(pattern), escape);
    }
    // One value makes a plain test such as a IS NULL; several make a row value, for which no
    // predicate is expected.
    static AEBooleanExpr* IsNull(std::vector<Value> values)
    {
        return new AENullPredicate(List(std::move(values)));
    }
    // Takes over the operand, so a caller passes a fresh node and keeps no claim to it.
    static AEBooleanExpr* Not(AEBooleanExpr* operand) { return new AENot(AutoPtr<AEBooleanExpr>(operand)); }

    static std::string ValueText(AEValueExpr* value)
    {
        // Literals are shown by their bare value to keep expectations short. Other nodes fall back
        // to their log string, which is why a column of u appears as AEColumn: "ks"."u"."a".
        if (AE_NT_LITERAL == value->GetNodeType())
        {
            return value->GetAsLiteral()->GetLiteralValue().ToUtf8String();
        }
        return value->GetLogString().ToUtf8String();
    }

    // The predicates for t of the conjuncts (taken over), or the error.
    std::string Extract(std::vector<AEBooleanExpr*> conjuncts)
    {
        // Takes the conjuncts over before the extraction runs, so they are freed even if it
        // throws. Declared before the predicates, it is destroyed after them, and the sources they
        // point to outlive them.
        AutoVector<AEBooleanExpr> owned;
        for (AEBooleanExpr* conjunct : conjuncts)
        {
            owned.push_back(conjunct);
        }
        AutoVector<AEIndexablePredicate> predicates;
        std::string text;
        try
        {
            AEIndexUtilities::ExtractIndexablePredicates(m_t.Get(), conjuncts, predicates);
        }
        catch (const Support::ErrorException& error)
        {
            // The error becomes the first line instead of ending the test, so the text can show
            // both the failure and what was found before it. For a = 5 followed by a null conjunct
            // this gives the InvalidArgument line and then "eq 0 5 #0".
            text = ErrorText(error) + "\n";
        }
        // Runs after an error too, since predicates added before the throw are still in the list.
        for (AEIndexablePredicate* predicate : predicates)
        {
            EXPECT_EQ(m_t.Get(), predicate->GetTable());
            text += Describe(predicate, conjuncts) + "\n";
        }
        return text;
    }

    static std::string Describe(AEIndexablePredicate* predicate, const std::vector<AEBooleanExpr*>& conjuncts)
    {
        const std::string column = std::to_string(predicate->GetColumn());
        std::string text;
        // There is no default case: a kind not listed would leave only its sources in the text,
        // and the comparison with the expected line would show it.
        switch (predicate->GetKind())
        {
        case AE_INDEX_EQUALITY:
            text = "eq " + column + " " + ValueText(predicate->GetAsEqualityPredicate()->GetValue());
            break;
        case AE_INDEX_RANGE:
        {
            // A null bound means that side is open; it is not an error.
            const AERangeBound* lower = predicate->GetAsRangePredicate()->GetLowerBound();
            const AERangeBound* upper = predicate->GetAsRangePredicate()->GetUpperBound();
            // Square brackets mark an inclusive bound and round ones an exclusive bound or an open
            // side. So a > 1 with a <= 5 reads "(1, 5]", and a <= 10 alone reads "(-, 10]".
            text =
                "range " + column + " " +
                ((nullptr == lower) ? "(-" : (lower->m_isInclusive ? "[" : "(") + ValueText(lower->m_value)) +
                ", " +
                ((nullptr == upper) ? "-)" : ValueText(upper->m_value) + (upper->m_isInclusive ? "]" : ")"));
            break;
        }
        case AE_INDEX_IS_NULL:
            text = "null " + column;
            break;
        case AE_INDEX_IS_NOT_NULL:
            text = "notnull " + column;
            break;
        case AE_INDEX_IN:
        {
            // Values are listed as the predicate holds them, neither sorted nor made unique, so a
            // change in either shows up in the tests.
            text = "in " + column + " [";
            const std::vector<AEValueExpr*> values = predicate->GetAsInPredicate()->GetValues();
            for (size_t i = 0; i < values.size(); ++i)
            {
                text += (0 == i ? "" : ",") + ValueText(values[i]);
            }
            text += "]";
            break;
        }
        case AE_INDEX_PREFIX:
            // The prefix is printed with its escapes already removed. "exact" means that the
            // prefix says all the pattern does, as for abc%; "partial" means that rows found by it
            // must still be checked, as for abc%d, where abcx has the prefix but does not match.
            text = "prefix " + column + " " + predicate->GetAsPrefixPredicate()->GetPrefix().ToUtf8String() +
                   (predicate->IsPartial() ? " partial" : " exact");
            break;
        }
        for (AEBooleanExpr* source : predicate->GetSources())
        {
            // Sources are looked up by address, so a source has to be the very conjunct passed in,
            // not a node inside it. One that is not in the list would print the number of
            // conjuncts, for example #2 when there are two.
            const auto found = std::find(conjuncts.begin(), conjuncts.end(), source);
            text += " #" + std::to_string(found - conjuncts.begin());
        }
        return text;
    }

    // Kept by the fixture for the whole test, because columns and predicates are given these
    // tables by plain pointer and Extract compares a predicate's table with m_t by address.
    AutoPtr<AETable> m_t;
    AutoPtr<AETable> m_u;
};

TEST_F(AEIndexUtilitiesTest, Comparisons)
{
    const SEComparisonType EQ = SE_COMP_EQ;
    const SEComparisonType GT = SE_COMP_GT;
    const SEComparisonType GE = SE_COMP_GE;
    const SEComparisonType LT = SE_COMP_LT;
    const SEComparisonType LE = SE_COMP_LE;
    // Either side may be the column; a column of another table is a value.
    EXPECT_EQ("eq 0 5 #0\n", Extract({Compare(EQ, T(0), Num(u"5"))}));
    // Swapping the sides of an equality leaves the operator as it is. The ordering operators have
    // to be flipped instead, and FlipComparisonOp refuses SE_COMP_EQ.
    EXPECT_EQ("eq 0 5 #0\n", Extract({Compare(EQ, Num(u"5"), T(0))}));
    // A column of u does not vary with the row of t, so it can serve as the value to look up.
    EXPECT_EQ("eq 0 AEColumn: \"ks\".\"u\".\"a\" #0\n", Extract({Compare(EQ, T(0), U(0))}));
    // Two columns of the table, <>, an expression over the column, OR of
    // two columns or of a range: none.
    EXPECT_EQ("",
              Extract({Compare(EQ, T(0), T(2)), Compare(SE_COMP_NE, T(0), Num(u"5")),
                       Compare(EQ,
                               Value(new AEAdd(Context()->GetCustomBehaviorProvider()->GetCoercionHandler(),
                                               T(0), Num(u"1"))),
                               Num(u"5")),
                       new AEOr(AutoPtr<AEBooleanExpr>(Compare(EQ, T(0), Num(u"5"))),
                                AutoPtr<AEBooleanExpr>(Compare(EQ, T(2), Num(u"6")))),
                       new AEOr(AutoPtr<AEBooleanExpr>(Compare(EQ, T(0), Num(u"5"))),
                                AutoPtr<AEBooleanExpr>(Compare(GT, T(0), Num(u"6"))))}));
    // An OR of the column's equalities is one IN, its values in written order.
    EXPECT_EQ("in 0 [6,5,7] #0\n",
              Extract({new AEOr(AutoPtr<AEBooleanExpr>(new AEOr(AutoPtr<AEBooleanExpr>(Compare(EQ, T(0), Num(u"6"))),
                                                                AutoPtr<AEBooleanExpr>(Compare(EQ, Num(u"5"), T(0))))),
                                AutoPtr<AEBooleanExpr>(Compare(EQ, T(0), Num(u"7"))))}));
    // Bounds pair into ranges, lower bound first whatever the order.
    EXPECT_EQ("range 0 (1, 5) #0 #1\n",
              Extract({Compare(GT, T(0), Num(u"1")), Compare(LT, T(0), Num(u"5"))}));
    // The upper bound is written first, yet the range still starts with the lower one. The sources
    // follow the bounds and not the written order, hence #1 before #0.
    EXPECT_EQ("range 0 [1, 5] #1 #0\n",
              Extract({Compare(LE, T(0), Num(u"5")), Compare(GE, T(0), Num(u"1"))}));
    // 10 >= c is c <= 10.
    EXPECT_EQ("range 0 (-, 10] #0\n", Extract({Compare(GE, Num(u"10"), T(0))}));
    // The first bound of a side waits; a later one on that side is left out.
    EXPECT_EQ("range 0 (1, -) #0\n", Extract({Compare(GT, T(0), Num(u"1")), Compare(GT, T(0), Num(u"3"))}));
    // A completed pair frees both sides. Conjuncts #0 and #1 close (1, 5), so #2 finds no lower
    // bound waiting and opens a second range, which #3 closes as (2, 4). In the case before, a > 1
    // was still waiting when a > 3 came, so the latter was dropped.
    EXPECT_EQ("range 0 (1, 5) #0 #1\nrange 0 (2, 4) #2 #3\n",
              Extract({Compare(GT, T(0), Num(u"1")), Compare(LT, T(0), Num(u"5")),
                       Compare(GT, T(0), Num(u"2")), Compare(LT, T(0), Num(u"4"))}));
    // Completed predicates first, then lower ranges by column, then upper.
    EXPECT_EQ(
        "eq 0 1 #1\nrange 2 (4, -) #0\nrange 0 (-, 9) #2\n",
        Extract({Compare(GT, T(2), Num(u"4")), Compare(EQ, T(0), Num(u"1")), Compare(GT, Num(u"9"), T(0))}));
}

TEST_F(AEIndexUtilitiesTest, InLikeAndNullTests)
{
    // The repeated 2 stays; removing duplicates is not part of the extraction.
    EXPECT_EQ("in 0 [1,2,2] #0\n", Extract({In(T(0), {Num(u"1"), Num(u"2"), Num(u"2")})}));
    // A value of the table itself in the list: none.
    EXPECT_EQ("", Extract({In(T(0), {Num(u"1"), Num(u"2"), T(2)})}));
    // The source of the notnull line is the NOT itself. Were it the IS NULL inside, the lookup by
    // address would fail and print #2.
    EXPECT_EQ("null 0 #0\nnotnull 2 #1\n", Extract({IsNull({T(0)}), Not(IsNull({T(2)}))}));
    // A row value IS NULL tests every element; NOT over anything else.
    EXPECT_EQ("", Extract({IsNull({T(0), T(2)}), Not(Compare(SE_COMP_EQ, T(0), Num(u"1"))), IsNull({U(0)})}));

    // The prefix runs up to the first wildcard that is not escaped. If nothing but "%" follows, it
    // is exact: abc%% gives abc exact, while ab_c% stops at "_" and gives ab partial. An empty
    // prefix gives no predicate, except that "%" alone matches all strings but NULL and so becomes
    // a NOT NULL test. Patterns without "%", such as a_c, give none even though they begin with a
    // fixed character.
    const struct
    {
        const char16_t* m_pattern;
        // Null stands for no ESCAPE. The escape must be one character, not one char16_t: U+1F600
        // takes two units and is accepted, while "ab" is also two units and is refused. The
        // wildcards themselves are refused as well.
        const char16_t* m_escape;
        // An empty text means that no predicate was found and no error was raised.
        const char* m_expected;
    } likes[] = {
        {u"abc%", nullptr, "prefix 1 abc exact #0\n"},
        {u"abc%%", nullptr, "prefix 1 abc exact #0\n"},
        {u"abc%d", nullptr, "prefix 1 abc partial #0\n"},
        {u"ab_c%", nullptr, "prefix 1 ab partial #0\n"},
        {u"%", nullptr, "notnull 1 #0\n"},
        {u"%abc", nullptr, ""},
        {u"_%", nullptr, ""},
        {u"abc", nullptr, ""},
        {u"a_c", nullptr, ""},
        {u"a!%b%", u"!", "prefix 1 a%b exact #0\n"},
        {u"!%%", u"!", "prefix 1 % exact #0\n"},
        {u"a!_b%", u"!", "prefix 1 a_b exact #0\n"},
        {u"a!!%", u"!", "prefix 1 a! exact #0\n"},
        // An escape before another character stays an ordinary character.
        {u"a!b%", u"!", "prefix 1 a!b exact #0\n"},
        {u"\U0001F600%", nullptr, "prefix 1 \xF0\x9F\x98\x80 exact #0\n"},
        {u"a\U0001F600%%", u"\U0001F600", "prefix 1 a% exact #0\n"},
        {u"a%", u"%", "error: InvalidEscapeChar [%]\n"},
        {u"a%", u"_", "error: InvalidEscapeChar [_]\n"},
        {u"a%", u"ab", "error: InvalidEscapeChar [ab]\n"},
        // Without a "%" the escape is not examined.
        {u"abc", u"ab", ""},
    };
    // The cases share one assertion, so the pattern is added to the failure message to tell them
    // apart.
    for (const auto& like : likes)
    {
        EXPECT_EQ(like.m_expected, Extract({Like(T(1), like.m_pattern,
                                                 nullptr == like.m_escape ? Value() : Str(like.m_escape))}))
            << orvel_wstring(like.m_pattern).ToUtf8String();
    }
    // An escape or pattern given as a parameter, a pattern over another
    // table's column: none, and no error.
    EXPECT_EQ("", Extract({Like(T(1), u"a%", Value(new AEParameter(1, false, Context()))),
                           new AELikePredicate(Context(), T(1), Value(new AEParameter(2, false, Context())),
                                               Value()),
                           Like(U(1), u"a%")}));
}

TEST_F(AEIndexUtilitiesTest, SeekCompatibility)
{
    Support::SqlTypeMetadataFactory* factory = Support::SqlTypeMetadataFactory::GetInstance();
    // The value's type comes first and the column's second, and the order matters: a date value
    // suits a timestamp column but not the reverse. The two metadata objects are temporaries that
    // live until the call has returned, so passing their plain pointers is enough.
    const auto compatible = [factory](int16_t value, int16_t column) {
        return AEIndexUtilities::IsSeekCompatible(
            factory->MakeNewSqlTypeMetadata(value, false, false).Get(),
            factory->MakeNewSqlTypeMetadata(column, false, false).Get());
    };
    EXPECT_TRUE(compatible(SQL_VARCHAR, SQL_INTEGER));
    EXPECT_TRUE(compatible(SQL_WCHAR, SQL_VARCHAR));
    // Many strings stand for one number, such as '5' and '05' for 5, so a number cannot be turned
    // into a single key of a character column.
    EXPECT_FALSE(compatible(SQL_INTEGER, SQL_VARCHAR));
    EXPECT_FALSE(compatible(SQL_INTEGER, SQL_WLONGVARCHAR));
    // A timestamp such as noon on some day has no equal among dates, and cutting off its time
    // would look up a different value. A date, in contrast, is a timestamp at midnight.
    EXPECT_FALSE(compatible(SQL_TYPE_TIMESTAMP, SQL_TYPE_DATE));
    // SQL_TIMESTAMP is the older ODBC code for a timestamp; it has to be treated like
    // SQL_TYPE_TIMESTAMP.
    EXPECT_FALSE(compatible(SQL_TIMESTAMP, SQL_TYPE_TIME));
    EXPECT_TRUE(compatible(SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP));
    // For intervals the column must be able to hold the value's smallest field. Years fit a
    // year-to-month column, but 14 months are no whole number of years.
    EXPECT_TRUE(compatible(SQL_INTERVAL_YEAR, SQL_INTERVAL_YEAR_TO_MONTH));
    EXPECT_FALSE(compatible(SQL_INTERVAL_MONTH, SQL_INTERVAL_YEAR));
    // A day is 1440 minutes, so it converts exactly to the finer column. Days and months do not
    // convert at all, because months differ in length, and 5 hours are no whole number of days.
    EXPECT_TRUE(compatible(SQL_INTERVAL_DAY, SQL_INTERVAL_MINUTE_TO_SECOND));
    EXPECT_FALSE(compatible(SQL_INTERVAL_DAY, SQL_INTERVAL_MONTH));
    EXPECT_FALSE(compatible(SQL_INTERVAL_HOUR, SQL_INTERVAL_DAY));
    EXPECT_TRUE(compatible(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_SECOND));
    EXPECT_FALSE(compatible(SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_HOUR_TO_MINUTE));
    EXPECT_FALSE(compatible(SQL_INTERVAL_SECOND, SQL_INTEGER));
    AutoPtr<Support::SqlTypeMetadata> custom = factory->MakeNewSqlTypeMetadata(SQL_INTEGER, false, false);
    // Both sides have the same SQL type, so the custom type code on the column is the only thing
    // that can cause the refusal.
    custom->SetCustomTypeCode(7);
    EXPECT_FALSE(AEIndexUtilities::IsSeekCompatible(
        factory->MakeNewSqlTypeMetadata(SQL_INTEGER, false, false).Get(), custom.Get()));
    // A number is not compared with the character column b at all.
    EXPECT_THROW(Compare(SE_COMP_EQ, T(1), Num(u"5")), SESqlErrorException);
}

TEST_F(AEIndexUtilitiesTest, OperatorsAndEscapeRemoval)
{
    EXPECT_EQ(SE_COMP_LT, AEIndexUtilities::FlipComparisonOp(SE_COMP_GT));
    EXPECT_EQ(SE_COMP_GE, AEIndexUtilities::FlipComparisonOp(SE_COMP_LE));
    // Equality has no direction to flip and is refused rather than returned unchanged, so a caller
    // has to deal with it first.
    EXPECT_THROW(AEIndexUtilities::FlipComparisonOp(SE_COMP_EQ), SEInvalidArgumentException);
    // The function is not told the escape character; only the listed positions make it drop
    // something. With an empty list the "!" therefore stays.
    EXPECT_EQ(orvel_wstring(u"a!b"), AEIndexUtilities::RemoveEscapeCharacters(orvel_wstring(u"a!b"), {}));
    // In a!%b the "%" is at index 2, counted from zero; the "!" before it goes and the "%" stays
    // as ordinary text.
    EXPECT_EQ(orvel_wstring(u"a%b"), AEIndexUtilities::RemoveEscapeCharacters(orvel_wstring(u"a!%b"), {2}));
    // Number 0 exists in t too, so this shows that the column's table is checked and not just its
    // number.
    EXPECT_EQ(AEIndexUtilities::NO_COLUMN, AEIndexUtilities::GetColumnIndex(m_t.Get(), U(0).Get()));
    EXPECT_EQ(2, AEIndexUtilities::GetColumnIndex(m_t.Get(), T(2).Get()));
    EXPECT_EQ(AEIndexUtilities::NO_COLUMN, AEIndexUtilities::GetColumnIndex(m_t.Get(), Num(u"1").Get()));
    // A null conjunct; what came before it stays with the caller.
    EXPECT_EQ("error: InvalidArgument\neq 0 5 #0\n",
              Extract({Compare(SE_COMP_EQ, T(0), Num(u"5")), nullptr}));
}

TEST_F(AEIndexUtilitiesTest, PredicateConstructorsAndViews)
{
    // Owns the comparison that the bounds and predicates below name as their source, so it is
    // declared first and goes last.
    AutoPtr<AEBooleanExpr> comparison(Compare(SE_COMP_GT, T(0), Num(u"1")));
    AEComparison* source = comparison->GetAsComparison();
    AERangeBound bound;
    bound.m_source = source;
    bound.m_value = Num(u"1").Get();
    // Only an upper bound: one source.
    AERangePredicate upperOnly(m_t.Get(), 0, nullptr, &bound);
    // A missing bound adds no null entry to the sources, so they can be walked without a check.
    EXPECT_EQ(1u, upperOnly.GetSources().size());
    EXPECT_EQ(nullptr, upperOnly.GetLowerBound());
    EXPECT_FALSE(upperOnly.IsPartial());
    // Asking for the wrong view throws instead of answering null, so callers look at GetKind
    // first, as Describe does.
    EXPECT_THROW(upperOnly.GetAsEqualityPredicate(), SEInvalidOperationException);
    // A range open on both sides would restrict nothing.
    EXPECT_THROW(AERangePredicate(m_t.Get(), 0, nullptr, nullptr), SEInvalidArgumentException);
    AERangeBound noValue;
    // Only the source is set, so the refusal comes from the missing value.
    noValue.m_source = source;
    EXPECT_THROW(AERangePredicate(m_t.Get(), 0, &noValue, nullptr), SEInvalidArgumentException);
    // Column outside the table, null table, null source or value.
    EXPECT_THROW(AERangePredicate(m_t.Get(), 3, &bound, nullptr), SEInvalidArgumentException);
    EXPECT_THROW(AERangePredicate(nullptr, 0, &bound, nullptr), SEInvalidArgumentException);
    EXPECT_THROW(AEIndexablePredicate(AE_INDEX_IS_NULL, nullptr, m_t.Get(), 0), SEInvalidArgumentException);
    EXPECT_THROW(AEEqualityPredicate(source, m_t.Get(), 0, nullptr), SEInvalidArgumentException);
    EXPECT_THROW(AEPrefixPredicate(nullptr, m_t.Get(), 1, orvel_wstring(u"a"), true),
                 SEInvalidArgumentException);
    // A real LIKE over b is used so that the empty prefix is the only thing wrong with the
    // arguments.
    AutoPtr<AEBooleanExpr> like(Like(T(1), u"a%"));
    EXPECT_THROW(AEPrefixPredicate(like->GetAsLikePredicate(), m_t.Get(), 1, orvel_wstring(u""), true),
                 SEInvalidArgumentException);
    // A NULL test answers no view.
    AEIndexablePredicate isNull(AE_INDEX_IS_NULL, source, m_t.Get(), 0);
    // The source here is the comparison a > 1, which the constructor accepted: it does not require
    // the source to be a NULL test.
    EXPECT_THROW(isNull.GetAsRangePredicate(), SEInvalidOperationException);
    EXPECT_THROW(isNull.GetAsInPredicate(), SEInvalidOperationException);
    EXPECT_THROW(isNull.GetAsPrefixPredicate(), SEInvalidOperationException);
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
