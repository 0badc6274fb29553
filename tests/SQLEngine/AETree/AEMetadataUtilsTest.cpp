/*
 * Pins down how two operand types, and the column attributes that go with them, combine into one
 * result for arithmetic, comparisons and unions. Type and Column build operands in a single
 * expression, and TestCollation supplies collations that have nothing but an identity. The tests
 * hand these to the AEMetadataUtils functions and check fields of the result, or which exception
 * and message key a refused pair raises. Operand order matters in many calls, since a literal flag
 * belongs to the operand in the same position.
 */
#include <gtest/gtest.h>

#include <sqlext.h>

#include "DSI/ICollation.h"
#include "DSI/ICollationComparator.h"
#include "DSI/ILikeMatcher.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {
namespace {

using Support::AutoPtr;
using Support::SqlTypeMetadata;
using namespace AEMetadataUtils;

// Negative length and precision mean "leave what the factory set", so that 0 can be asked for
// explicitly. Scale has no such marker: it is set on each type, to 0 by default.
AutoPtr<SqlTypeMetadata> Type(int16_t sqlType, int64_t length = -1, int16_t precision = -1, int16_t scale = 0,
                              bool isUnsigned = false)
{
    AutoPtr<SqlTypeMetadata> type =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, 0);
    if (length >= 0)
    {
        type->SetLengthOrIntervalPrecision(static_cast<uint64_t>(length));
    }
    if (precision >= 0)
    {
        type->SetPrecision(precision);
    }
    type->SetScale(scale);
    return type;
}

TEST(AEMetadataUtilsTest, PrecisionScaleAndLengthRules)
{
    // The arguments are both precisions, then both scales. A union needs the larger count of whole
    // digits, max(10 - 2, 12 - 5) = 8, plus the larger scale, 5, which makes 13.
    EXPECT_EQ(13, CalculatePrecision(OP_UNION, 10, 12, 2, 5));
    EXPECT_EQ(5, CalculateScale(OP_UNION, 10, 12, 2, 5));
    // Whole digits plus scale would be 38 + 37 = 75, while 72 is expected and the scale keeps its
    // 37. The result is thus not cut to 38 here, unlike the comparison of decimals in the next
    // test.
    EXPECT_EQ(72, CalculatePrecision(OP_UNION, 38, 38, 0, 37));
    EXPECT_EQ(37, CalculateScale(OP_UNION, 38, 38, 0, 37));
    // The quotient's scale is 2 + 5 + 1 = 8, and its whole digits are 10 - 2 + 1 = 9, together 17.
    EXPECT_EQ(17, CalculatePrecision(OP_DIVIDE, 10, 5, 2, 1));
    EXPECT_EQ(8, CalculateScale(OP_DIVIDE, 10, 5, 2, 1));
    // A product may need the digits of both factors and one more, 10 + 5 + 1 = 16; the scales add
    // up to 3.
    EXPECT_EQ(16, CalculatePrecision(OP_MULTIPLY, 10, 5, 2, 1));
    EXPECT_EQ(3, CalculateScale(OP_MULTIPLY, 10, 5, 2, 1));
    // An operation without a rule is an argument error, not a silent default.
    EXPECT_THROW(CalculatePrecision(4, 1, 1, 0, 0), SEInvalidArgumentException);
    // Adding character values joins them, so the lengths add up to 30. A union holds one value or
    // the other, so the longer, 20, is enough, and subtraction has no meaning for text.
    EXPECT_EQ(30u, CalculateLength(SQL_VARCHAR, true, 10, 20, OP_ADD));
    EXPECT_EQ(20u, CalculateLength(SQL_VARCHAR, true, 10, 20, OP_UNION));
    EXPECT_THROW(CalculateLength(SQL_VARCHAR, true, 10, 20, OP_SUBTRACT), SEInvalidArgumentException);
    // Both operand lengths are 0, so the result comes from the type and the flag alone.
    EXPECT_EQ(20u, CalculateLength(SQL_BIGINT, true, 0, 0, OP_UNION));
    EXPECT_EQ(19u, CalculateLength(SQL_BIGINT, false, 0, 0, OP_UNION));
    EXPECT_EQ(GetIntervalLeadingField(SQL_INTERVAL_DAY_TO_SECOND), SQL_INTERVAL_DAY);
    EXPECT_EQ(GetIntervalLeadingField(SQL_INTERVAL_MINUTE_TO_SECOND), SQL_INTERVAL_MINUTE);
    // A type that is no interval gives 0 and does not throw.
    EXPECT_EQ(0, GetIntervalLeadingField(SQL_INTEGER));
}

TEST(AEMetadataUtilsTest, ComparisonMetadata)
{
    // A character literal takes the other side's type; with an integer,
    // an exact type that also holds a fraction ('2.5' is not 2).
    AutoPtr<SqlTypeMetadata> integer = Type(SQL_INTEGER);
    AutoPtr<SqlTypeMetadata> text = Type(SQL_CHAR, 1);
    // The third argument tells whether the first operand is a literal, the fourth whether the
    // second is. Here the text is the literal and gives way to the double.
    EXPECT_EQ(SQL_DOUBLE,
              GetComparisonMetadata(Type(SQL_DOUBLE).Get(), text.Get(), false, true)->GetSqlType());
    for (bool isLiteral : {true, false})
    {
        AutoPtr<SqlTypeMetadata> number = GetComparisonMetadata(text.Get(), integer.Get(), isLiteral, false);
        EXPECT_EQ(SQL_NUMERIC, number->GetSqlType());
        // 38 digits with 19 after the point leave 19 before it, more than the ten an SQL_INTEGER
        // can have. The type is the same whether or not the text is a literal.
        EXPECT_EQ(38, number->m_precision);
        EXPECT_EQ(19, number->m_scale);
    }
    // Two non-literals go through the table.
    EXPECT_THROW(GetComparisonMetadata(integer.Get(), Type(SQL_GUID).Get(), false, false),
                 SESqlErrorException);
    // The same pair as above passes once the integer is a literal, so taking the other side's type
    // is not confined to character literals.
    EXPECT_EQ(SQL_GUID,
              GetComparisonMetadata(integer.Get(), Type(SQL_GUID).Get(), true, false)->GetSqlType());

    // The wider whole part is max(30 - 10, 38 - 2) = 36 digits, and with a scale of 10 that would
    // take 46. The precision stops at 38 while the scale stays 10, which leaves 28 whole digits.
    // The operands are temporaries that die with this statement, so the result has to be an object
    // of its own.
    AutoPtr<SqlTypeMetadata> result = GetComparisonMetadata(Type(SQL_DECIMAL, -1, 30, 10).Get(),
                                                            Type(SQL_DECIMAL, -1, 38, 2).Get(), false, false);
    EXPECT_EQ(38, result->m_precision);
    EXPECT_EQ(10, result->m_scale);

    // The result is unsigned only if both sides are; one signed side makes it signed.
    EXPECT_TRUE(GetComparisonMetadata(Type(SQL_INTEGER, -1, -1, 0, true).Get(),
                                      Type(SQL_INTEGER, -1, -1, 0, true).Get(), false, false)
                    ->m_isUnsigned);
    EXPECT_FALSE(
        GetComparisonMetadata(Type(SQL_INTEGER, -1, -1, 0, true).Get(), Type(SQL_INTEGER).Get(), false, false)
            ->m_isUnsigned);

    // Both intervals lead with days, so the larger leading precision, 5, is enough.
    EXPECT_EQ(5, GetComparisonMetadata(Type(SQL_INTERVAL_DAY_TO_HOUR, 5).Get(),
                                       Type(SQL_INTERVAL_DAY_TO_SECOND, 3).Get(), false, false)
                     ->m_lengthOrIntervalPrecision);
    // Days against hours: the leading fields differ, and neither 5 nor 3 is taken but 9, since a
    // count of days grows when written in hours.
    EXPECT_EQ(9, GetComparisonMetadata(Type(SQL_INTERVAL_DAY_TO_HOUR, 5).Get(),
                                       Type(SQL_INTERVAL_HOUR, 3).Get(), false, false)
                     ->m_lengthOrIntervalPrecision);
    // Text compared with a time or timestamp is read with every fraction
    // digit a time holds, whatever its length; two times at the finer one.
    for (int16_t timeType : {SQL_TYPE_TIME, SQL_TYPE_TIMESTAMP})
    {
        for (bool isLiteral : {true, false})
        {
            AutoPtr<SqlTypeMetadata> compared = GetComparisonMetadata(
                Type(SQL_WVARCHAR, 36).Get(), Type(timeType, -1, 3).Get(), isLiteral, false);
            EXPECT_EQ(timeType, compared->GetSqlType());
            EXPECT_EQ(9, compared->m_precision);
        }
        EXPECT_EQ(6, GetComparisonMetadata(Type(timeType, -1, 3).Get(), Type(timeType, -1, 6).Get(), false,
                                           false)
                         ->m_precision);
    }
    try
    {
        // The character side is a literal, yet it does not take the binary type: this pair is
        // refused before that rule can help. The try block is there because the message key is
        // checked as well as the type of the exception.
        GetComparisonMetadata(Type(SQL_VARBINARY, 4).Get(), Type(SQL_CHAR, 4).Get(), false, true);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(Support::orvel_wstring(u"CompareBinaryTypesNotSupported"), error.GetMessageKey());
    }
}

TEST(AEMetadataUtilsTest, UnionMetadata)
{
    AutoPtr<SqlTypeMetadata> result =
        GetUnionMetadata(Type(SQL_VARCHAR, 200).Get(), Type(SQL_VARCHAR, 100).Get());
    EXPECT_EQ(SQL_VARCHAR, result->GetSqlType());
    EXPECT_EQ(200, result->m_lengthOrIntervalPrecision);
    // Same types as before, but the longer operand is now 300, and the result moves from
    // SQL_VARCHAR to SQL_LONGVARCHAR so that the length is not cut.
    result = GetUnionMetadata(Type(SQL_VARCHAR, 300).Get(), Type(SQL_VARCHAR, 100).Get());
    EXPECT_EQ(SQL_LONGVARCHAR, result->GetSqlType());
    EXPECT_EQ(300, result->m_lengthOrIntervalPrecision);
    result = GetUnionMetadata(Type(SQL_TYPE_TIMESTAMP, -1, 3).Get(), Type(SQL_TYPE_TIMESTAMP, -1, 1).Get());
    // The length equals the octet length; it is not the number of characters a timestamp prints
    // as, which would be 23 with three fraction digits.
    EXPECT_EQ(16, result->m_lengthOrIntervalPrecision);
    EXPECT_EQ(16, result->m_octetLength);
    // Whole digits max(8, 7) = 8 plus scale 5 give 13, as in the arithmetic test.
    result = GetUnionMetadata(Type(SQL_DECIMAL, -1, 10, 2).Get(), Type(SQL_DECIMAL, -1, 12, 5).Get());
    EXPECT_EQ(13, result->m_precision);
    EXPECT_EQ(5, result->m_scale);
    EXPECT_EQ(19, result->m_lengthOrIntervalPrecision);
    result = GetUnionMetadata(Type(SQL_NUMERIC, -1, 10, 2).Get(), Type(SQL_NUMERIC, -1, 12, 5).Get());
    // The same digits as the SQL_DECIMAL case, yet a length of 10 instead of 19, so the length
    // must not be read as the precision.
    EXPECT_EQ(10, result->m_lengthOrIntervalPrecision);
    // A union drops the unsigned mark even when both operands have it, where a comparison keeps
    // it.
    EXPECT_FALSE(
        GetUnionMetadata(Type(SQL_INTEGER, -1, -1, 0, true).Get(), Type(SQL_INTEGER, -1, -1, 0, true).Get())
            ->m_isUnsigned);
}

// A union, CASE or COALESCE result over a value with its own scale keeps
// every digit of each operand: it carries its own scale too. Over an integer
// of its own length (a varint, NUMERIC(38)) an exact result keeps its whole
// digits likewise.
TEST(AEMetadataUtilsTest, UnionWithValuesOfTheirOwnScaleKeepsTheirDigits)
{
    AutoPtr<SqlTypeMetadata> own = Type(SQL_DECIMAL, -1, 38, 10);
    own->m_isScaleOfValue = true;
    AutoPtr<SqlTypeMetadata> varint = Type(SQL_NUMERIC, -1, 38, 0);
    varint->m_isPrecisionOfValue = true;
    // Each row pairs a marked type with a plain one. The marks survive in exact results only: with
    // SQL_DOUBLE both are gone. The varint with DECIMAL(5, 2) becomes SQL_DECIMAL but keeps the
    // precision mark, so the type and the mark are decided separately.
    const struct
    {
        // Borrowed from own or varint, which are declared before the table and outlive it; m_other
        // is owned by its row.
        const SqlTypeMetadata* m_kept;
        AutoPtr<SqlTypeMetadata> m_other;
        int16_t m_sqlType;
        bool m_isScaleOfValue;
        bool m_isPrecisionOfValue;
    } cases[] = {
        {own.Get(), Type(SQL_DECIMAL, -1, 38, 1), SQL_DECIMAL, true, false},
        {own.Get(), Type(SQL_SMALLINT), SQL_DECIMAL, true, false},
        {own.Get(), Type(SQL_BIGINT), SQL_DECIMAL, true, false},
        {own.Get(), Type(SQL_DOUBLE), SQL_DOUBLE, false, false},
        {varint.Get(), Type(SQL_INTEGER), SQL_NUMERIC, false, true},
        {varint.Get(), Type(SQL_DECIMAL, -1, 5, 2), SQL_DECIMAL, false, true},
        {varint.Get(), Type(SQL_DOUBLE), SQL_DOUBLE, false, false},
    };
    for (const auto& c : cases)
    {
        // The rule must not depend on the order of the operands, so each row runs both ways round.
        for (const bool keptFirst : {true, false})
        {
            AutoPtr<SqlTypeMetadata> result = keptFirst ? GetUnionMetadata(c.m_kept, c.m_other.Get())
                                                        : GetUnionMetadata(c.m_other.Get(), c.m_kept);
            // "first" and "second" in the trace give the position of m_other, not of the marked
            // type.
            SCOPED_TRACE(std::to_string(c.m_kept->GetSqlType()) + " with " +
                         std::to_string(c.m_other->GetSqlType()) + (keptFirst ? " second" : " first"));
            EXPECT_EQ(c.m_sqlType, result->GetSqlType());
            EXPECT_EQ(c.m_isScaleOfValue, result->m_isScaleOfValue);
            EXPECT_EQ(c.m_isPrecisionOfValue, result->m_isPrecisionOfValue);
        }
    }
    // Two of one type stay that type (their values pass unconverted).
    AutoPtr<SqlTypeMetadata> same = GetUnionMetadata(own.Get(), own.Get());
    EXPECT_TRUE(same->m_isScaleOfValue);
    EXPECT_EQ(38, same->m_precision);
    EXPECT_EQ(10, same->m_scale);
    // Without one, a union stays at its declared precision and scale.
    EXPECT_FALSE(GetUnionMetadata(Type(SQL_DECIMAL, -1, 38, 1).Get(), Type(SQL_SMALLINT).Get())->m_isScaleOfValue);
}

// A collation that is only an identity. Merging needs to know whether two collations are equal and
// which one won, so the comparator and the matcher are null and must not be used.
class TestCollation : public DSI::ICollation
{
public:
    explicit TestCollation(uint32_t id) { m_id.Data1 = id; }
    bool Equals(const DSI::ICollation& other) const override
    {
        // Compares the one field the constructor sets, so two objects with the same number are the
        // same collation.
        return m_id.Data1 == other.GetCollationId().Data1;
    }
    const Support::TDWGuid& GetCollationId() const override { return m_id; }
    Support::AutoPtr<DSI::ICollationComparator> CreateComparator(int32_t) override
    {
        return Support::AutoPtr<DSI::ICollationComparator>();
    }
    Support::AutoPtr<DSI::ILikeMatcher> CreateLikeMatcher(const void*, int32_t, const void*, int32_t,
                                                          int32_t) override
    {
        return Support::AutoPtr<DSI::ILikeMatcher>();
    }

private:
    Support::TDWGuid m_id;
};

// Later tests use coercibility 1 for an explicit collation, 2 for an implicit one and 3 for none.
// The defaults for nullable and searchable leave tests of collations free to name only the first
// two arguments.
DSI::DSIColumnMetadata Column(int32_t coercibility, uint32_t collationId, int32_t nullable = 0,
                              int32_t searchable = 3)
{
    DSI::DSIColumnMetadata column(Support::SharedPtr<DSI::ICollation>(new TestCollation(collationId)));
    column.m_collatingCoercibility = coercibility;
    column.m_nullable = nullable;
    column.m_searchable = searchable;
    return column;
}

TEST(AEMetadataUtilsTest, MergedAttributesAndCollations)
{
    DSI::DSIColumnMetadata a = Column(0, 1, 0, 3);
    DSI::DSIColumnMetadata b = Column(2, 2, 1, 1);
    DSI::DSIColumnMetadata result;
    // Each attribute has its own rule: nullable takes the larger value, max(0, 1) = 1, and
    // searchable the smaller, min(3, 1) = 1. The collation comes together with its coercibility
    // from b.
    MergeColumnMetadata(OP_UNION, &a, &b, &result);
    EXPECT_EQ(1, result.m_nullable);
    EXPECT_EQ(1, result.m_searchable);
    EXPECT_EQ(2, result.m_collatingCoercibility);
    EXPECT_EQ(2u, result.GetCollation()->GetCollationId().Data1);

    DSI::DSIColumnMetadata unknown = Column(0, 1, 2, 0);
    // Unknown nullability, 2, outweighs 0, and searchable falls to 0. The result object is used
    // again, so the merge must overwrite what the earlier call left in it.
    MergeColumnMetadata(OP_UNION, &a, &unknown, &result);
    EXPECT_EQ(2, result.m_nullable);
    EXPECT_EQ(0, result.m_searchable);

    // Two different implicit collations: none for a union, an error for a comparison.
    DSI::DSIColumnMetadata implicitA = Column(2, 1);
    DSI::DSIColumnMetadata implicitB = Column(2, 2);
    MergeCollation(OP_UNION, &implicitA, &implicitB, &result);
    EXPECT_EQ(3, result.m_collatingCoercibility);
    EXPECT_THROW(MergeCollation(OP_COMPARISON, &implicitA, &implicitB, &result), SESqlErrorException);
    // Two different explicit collations fail for any operation.
    DSI::DSIColumnMetadata explicitA = Column(1, 1);
    DSI::DSIColumnMetadata explicitB = Column(1, 2);
    EXPECT_THROW(MergeCollation(OP_UNION, &explicitA, &explicitB, &result), SESqlErrorException);
    // Explicit wins over none.
    DSI::DSIColumnMetadata none = Column(3, 5);
    // The explicit side is the second operand here, so winning does not depend on coming first.
    MergeCollation(OP_COMPARISON, &none, &explicitB, &result);
    EXPECT_EQ(1, result.m_collatingCoercibility);
    EXPECT_EQ(2u, result.GetCollation()->GetCollationId().Data1);
}

// Compared values that share no collation: a character value and a value of
// another kind are not comparable (42000 naming both types); two character
// values keep the collation error.
TEST(AEMetadataUtilsTest, ComparedTextAndNumberNameTheirTypes)
{
    // Both columns have coercibility 2 but different collations, so each row fails to merge. Only
    // the types passed beside them decide which error is raised.
    DSI::DSIColumnMetadata text = Column(2, 1);
    DSI::DSIColumnMetadata number = Column(2, 2);
    DSI::DSIColumnMetadata result;
    const struct
    {
        int16_t m_left;
        int16_t m_right;
        const char* m_key;
        // The expected message parameters joined with "|", in operand order; the collation error
        // carries none.
        const char* m_names;
    } rows[] = {
        {SQL_VARCHAR, SQL_INTEGER, "IncompatibleBinaryOperandTypes", "SQL_VARCHAR|SQL_INTEGER"},
        {SQL_DOUBLE, SQL_WVARCHAR, "IncompatibleBinaryOperandTypes", "SQL_DOUBLE|SQL_WVARCHAR"},
        {SQL_VARCHAR, SQL_WCHAR, "IncompatibleCollations", ""},
    };
    for (const auto& row : rows)
    {
        try
        {
            MergeComparedColumnMetadata(Type(row.m_left).Get(), &text, Type(row.m_right).Get(), &number,
                                        &result);
            // ADD_FAILURE records the failure and goes on, so the remaining rows still run; FAIL
            // would leave the test.
            ADD_FAILURE() << row.m_names;
        }
        catch (const SESqlErrorException& error)
        {
            std::string names;
            for (const Support::orvel_wstring& parameter : error.GetMessageParameters())
            {
                names += (names.empty() ? "" : "|") + parameter.ToUtf8String();
            }
            EXPECT_EQ(row.m_key, error.GetMessageKey().ToUtf8String());
            EXPECT_EQ(row.m_names, names);
        }
    }
    // A shared collation compares.
    DSI::DSIColumnMetadata same = Column(2, 1);
    MergeComparedColumnMetadata(Type(SQL_VARCHAR).Get(), &text, Type(SQL_INTEGER).Get(), &same, &result);
    EXPECT_EQ(2, result.m_collatingCoercibility);
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
