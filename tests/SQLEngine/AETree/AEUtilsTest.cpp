/*
 * Calls the static helpers of AEUtils directly, with no fixture and no state shared between tests.
 * They cover the rules the tree nodes need when they are typed and named: which SQL types go
 * together, which of two types wins, how parser node types map to operators, how names and quotes
 * are handled, and how type metadata is copied. Input outside a helper's domain is expected to
 * throw rather than to give a default.
 */
#include <gtest/gtest.h>

#include <sqlext.h>

#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Parser/PSNonTerminalType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {
namespace {

using Support::orvel_wstring;

TEST(AEUtilsTest, TypeCompatibilityFollowsTheTargetRows)
{
    // The target comes first, as in the call under test.
    struct Case
    {
        int16_t m_target;
        int16_t m_source;
        bool m_compatible;
    };
    // Neighbouring rows mark the borders of a rule. A time takes a timestamp, which contains a
    // time, but not a date. A year interval takes months but not days, because the two interval
    // families do not convert into each other. SQL_BIT takes long binary data where SQL_INTEGER
    // does not.
    const Case cases[] = {
        {SQL_INTEGER, SQL_VARCHAR, true},
        {SQL_INTEGER, SQL_LONGVARBINARY, false},
        {SQL_BIT, SQL_LONGVARBINARY, true},
        {SQL_TYPE_DATE, SQL_INTEGER, false},
        {SQL_LONGVARCHAR, SQL_BINARY, false},
        {SQL_NUMERIC, SQL_BIT, true},
        {SQL_NUMERIC, SQL_BINARY, false},
        {SQL_INTEGER, SQL_INTERVAL_DAY, true},
        {SQL_VARCHAR, SQL_LONGVARBINARY, true},
        {SQL_TYPE_TIME, SQL_TYPE_TIMESTAMP, true},
        {SQL_TYPE_TIME, SQL_TYPE_DATE, false},
        {SQL_TIMESTAMP, SQL_TYPE_DATE, true},
        {SQL_INTERVAL_YEAR, SQL_INTERVAL_MONTH, true},
        {SQL_INTERVAL_YEAR, SQL_INTERVAL_DAY, false},
        {SQL_INTERVAL_DAY, SQL_DOUBLE, false},
        {SQL_GUID, SQL_VARBINARY, true},
        {SQL_GUID, SQL_INTEGER, false},
        {SQL_VARBINARY, SQL_LONGVARBINARY, true},
    };
    for (const Case& c : cases)
    {
        // All rows fail on this same line, so the message has to name the pair.
        EXPECT_EQ(c.m_compatible, AEUtils::AreTypesCompatible(c.m_target, c.m_source))
            << c.m_target << " " << c.m_source;
    }
    // Equal types are compatible even if the code is no known SQL type. Next to SQL_INTEGER the
    // same 1234 is looked up and throws.
    EXPECT_TRUE(AEUtils::AreTypesCompatible(1234, 1234));
    try
    {
        AEUtils::AreTypesCompatible(SQL_INTEGER, 1234);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"InvalidSqlDataType"), error.GetMessageKey());
    }
}

TEST(AEUtilsTest, DominantTypeAndUnsignedResult)
{
    EXPECT_EQ(SQL_DOUBLE, AEUtils::GetDominantType(SQL_INTEGER, SQL_DOUBLE));
    EXPECT_EQ(SQL_DATE, AEUtils::GetDominantType(SQL_VARCHAR, SQL_DATE));
    // Between character and binary the first argument wins, so here the order of the arguments
    // matters.
    EXPECT_EQ(SQL_CHAR, AEUtils::GetDominantType(SQL_CHAR, SQL_BINARY));
    EXPECT_EQ(SQL_BINARY, AEUtils::GetDominantType(SQL_BINARY, SQL_CHAR));
    // A double counts as unsigned even when both flags are false. For SQL_INTEGER one unsigned
    // side is not enough; both have to be.
    EXPECT_TRUE(AEUtils::IsResultUnsigned(SQL_DOUBLE, false, false));
    EXPECT_FALSE(AEUtils::IsResultUnsigned(SQL_INTEGER, true, false));
    EXPECT_TRUE(AEUtils::IsResultUnsigned(SQL_INTEGER, true, true));
}

TEST(AEUtilsTest, OperatorAndQuantifierMappings)
{
    EXPECT_EQ(SE_COMP_EQ, AEUtils::GetComparisonOperator(PS_NT_EQUALS_OP));
    EXPECT_EQ(SE_COMP_NE, AEUtils::GetComparisonOperator(PS_NT_NOT_EQUALS_OP));
    EXPECT_EQ(SE_COMP_LE, AEUtils::GetComparisonOperator(PS_NT_LESS_THAN_OR_EQUALS_OP));
    // LIKE is a parser node type too, but has no comparison operator to map to.
    EXPECT_THROW(AEUtils::GetComparisonOperator(PS_NT_LIKE), SEInvalidArgumentException);
    EXPECT_EQ(0, AEUtils::GetQuantifier(0));
    // The value is mapped, not passed through: 3 becomes 1, and 10 has no mapping.
    EXPECT_EQ(1, AEUtils::GetQuantifier(3));
    EXPECT_THROW(AEUtils::GetQuantifier(10), SEInvalidArgumentException);
}

TEST(AEUtilsTest, QualifiedNamesAndQuotes)
{
    // Empty parts in front are dropped, but one that follows a filled part keeps its dot, so the
    // name still shows which part is absent. The last part is required.
    EXPECT_EQ(orvel_wstring(u"c..t.x"), AEUtils::FormatQualifiedName({u"c", u"", u"t", u"x"}));
    EXPECT_EQ(orvel_wstring(u"x"), AEUtils::FormatQualifiedName({u"", u"", u"", u"x"}));
    EXPECT_EQ(orvel_wstring(u"s.t.x"), AEUtils::FormatQualifiedName({u"", u"s", u"t", u"x"}));
    EXPECT_EQ(orvel_wstring(u"c.s..x"), AEUtils::FormatQualifiedName({u"c", u"s", u"", u"x"}));
    EXPECT_THROW(AEUtils::FormatQualifiedName({u"c", u"s", u"t", u""}), SEInvalidArgumentException);
    const orvel_wstring quote(u"'");
    EXPECT_EQ(orvel_wstring(u"abc"), AEUtils::RemoveQuotes(orvel_wstring(u"'abc'"), quote));
    EXPECT_EQ(orvel_wstring(u""), AEUtils::RemoveQuotes(orvel_wstring(u"'"), quote));
    // Quotes come off only as a pair; an opening one alone stays.
    EXPECT_EQ(orvel_wstring(u"'abc"), AEUtils::RemoveQuotes(orvel_wstring(u"'abc"), quote));
    // Only the outer pair goes. Doubled quotes inside are not reduced to one.
    EXPECT_EQ(orvel_wstring(u"a''b"), AEUtils::RemoveQuotes(orvel_wstring(u"'a''b'"), quote));
    // The text does not begin with this two-character quote, so nothing is removed.
    EXPECT_EQ(orvel_wstring(u"'abc'"), AEUtils::RemoveQuotes(orvel_wstring(u"'abc'"), orvel_wstring(u"''")));
}

// A clone keeps the signedness: the bytes of an unsigned value (a parameter
// bound as SQL_C_ULONG) read as a signed one would lose their upper half.
TEST(AEUtilsTest, CloneOfMetadataKeepsItsSignedness)
{
    // Both values are needed: a clone that fixed the flag one way would still pass for one of
    // them.
    for (const bool isUnsigned : {true, false})
    {
        Support::AutoPtr<Support::SqlTypeMetadata> source =
            Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_INTEGER, isUnsigned, 0);
        Support::AutoPtr<Support::SqlTypeMetadata> copy = AEUtils::CloneSqlTypeMetadata(source.Get());
        EXPECT_EQ(SQL_INTEGER, copy->GetSqlType());
        EXPECT_EQ(isUnsigned, copy->m_isUnsigned);
        EXPECT_EQ(source->m_lengthOrIntervalPrecision, copy->m_lengthOrIntervalPrecision);
        EXPECT_EQ(source->m_precision, copy->m_precision);
    }
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
