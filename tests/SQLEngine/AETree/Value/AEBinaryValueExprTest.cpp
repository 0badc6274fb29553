/*
 * Checks the types that add, subtract, multiply and divide nodes work out from their operands,
 * along with operand conversion, equality, cloning and recomputation. Each test obtains a coercion
 * handler, makes a table whose column types it adjusts through Column(), builds arithmetic nodes
 * over those columns and reads the resulting metadata. A node has its result type as soon as it is
 * constructed, so column types and their flags have to be set before the node that uses them.
 * Besides precision and scale, two flags matter: one marks values that carry their own scale, the
 * other values that carry their own precision.
 */
#include <gtest/gtest.h>

#include <string>

#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

class AEBinaryValueExprTest : public AEContextFixture
{
protected:
    // The nodes keep this pointer as it is given: a clone reports the very same handler as its
    // source.
    ICoercionHandler* Handler() { return MakeContext()->GetCustomBehaviorProvider()->GetCoercionHandler(); }

    // Column i of the table, with the given precision and scale.
    static SharedPtr<AEValueExpr> Column(TestTable* table, uint16_t i, int16_t precision = -1, int16_t scale = 0)
    {
        // Changes the table's own column type, which the column node reads as well. Flags that a
        // test sets on the table after calling this therefore still reach the node. A negative
        // precision skips the change.
        if (precision >= 0)
        {
            Support::SqlTypeMetadata* type = table->m_columns[i]->GetMetadata();
            type->SetPrecision(precision);
            type->SetScale(scale);
        }
        return SharedPtr<AEValueExpr>(new AEColumn(table, i));
    }
};

TEST_F(AEBinaryValueExprTest, ExactNumericPrecisionAndScale)
{
    ICoercionHandler* handler = Handler();
    AutoPtr<TestTable> table = MakeTable({{u"a", SQL_DECIMAL, 0, 1}, {u"b", SQL_DECIMAL, 0, 1}});
    struct Case
    {
        int32_t operation;
        int16_t p1, s1, p2, s2;
        int16_t precision, scale;
    };
    // The rows work out as follows. Division of (10,2) by (5,3): scale 2+5+1 = 8, precision
    // 10-2+3+8 = 19. Multiplication of two (38,10): scale 10+10 = 20, precision 38+38+1 = 77,
    // limited to 72. Addition and subtraction of (4,1) and (6,3): scale is the larger, 3, and
    // precision is 3 whole digits plus 3 plus one for the carry, 7.
    const Case cases[] = {
        {AESqlTypesLookupTable::DIVIDE, 10, 2, 5, 3, 19, 8},
        {AESqlTypesLookupTable::MULTIPLY, 38, 10, 38, 10, 72, 20},
        {AESqlTypesLookupTable::BINARY_PLUS, 4, 1, 6, 3, 7, 3},
        {AESqlTypesLookupTable::BINARY_MINUS, 4, 1, 6, 3, 7, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.operation);
        SharedPtr<AEValueExpr> a = Column(table.Get(), 0, c.p1, c.s1);
        SharedPtr<AEValueExpr> b = Column(table.Get(), 1, c.p2, c.s2);
        AutoPtr<AEBinaryValueExpr> node;
        // Subtraction is the default branch, so a row with a further operation needs its own case
        // or it would be tested as a subtraction.
        switch (c.operation)
        {
            case AESqlTypesLookupTable::DIVIDE: node.Reset(new AEDivide(handler, a, b)); break;
            case AESqlTypesLookupTable::MULTIPLY: node.Reset(new AEMultiply(handler, a, b)); break;
            case AESqlTypesLookupTable::BINARY_PLUS: node.Reset(new AEAdd(handler, a, b)); break;
            default: node.Reset(new AESubtract(handler, a, b)); break;
        }
        // Asks for the family and not one type, so either DECIMAL or NUMERIC satisfies the check.
        EXPECT_TRUE(Support::SqlDataTypeUtilities::GetInstance()->IsExactNumeric(node->GetMetadata()->GetSqlType()));
        EXPECT_EQ(c.precision, node->GetMetadata()->m_precision);
        EXPECT_EQ(c.scale, node->GetMetadata()->m_scale);
        EXPECT_TRUE(node->ShouldConvertOperands());
        EXPECT_TRUE(node->IsBinaryValueExpr());
        EXPECT_EQ(node.Get(), node->GetChild(0)->GetParent());
    }
}

// A sum, difference or product whose declared operands need more fraction
// digits than a result scale keeps (37) keeps its values' own digits; one
// that fits keeps its declared precision and scale.
TEST_F(AEBinaryValueExprTest, ResultsPastTheLargestScaleCarryTheirOwnScale)
{
    ICoercionHandler* handler = Handler();
    AutoPtr<TestTable> table = MakeTable({{u"a", SQL_DECIMAL, 0, 1}, {u"b", SQL_DECIMAL, 0, 1}});
    // A sum needs the larger of the two scales and a product needs both added. With 20 and 20 the
    // sum needs 20 digits and fits, while the product needs 40 and does not. Scale 37 is the last
    // that fits; 38 on either side is too much for both.
    const struct
    {
        int16_t m_leftScale;
        int16_t m_rightScale;
        bool m_sumIsOwn;
        bool m_productIsOwn;
    } cases[] = {{37, 0, false, false}, {38, 0, true, true}, {20, 20, false, true}, {0, 38, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.m_leftScale) + " and " + std::to_string(c.m_rightScale));
        SharedPtr<AEValueExpr> a = Column(table.Get(), 0, 38, c.m_leftScale);
        SharedPtr<AEValueExpr> b = Column(table.Get(), 1, 38, c.m_rightScale);
        EXPECT_EQ(c.m_sumIsOwn, AEAdd(handler, a, b).GetMetadata()->m_isScaleOfValue);
        // The operands are swapped here, so an oversized scale is tried on the left and on the
        // right of a node.
        EXPECT_EQ(c.m_sumIsOwn, AESubtract(handler, b, a).GetMetadata()->m_isScaleOfValue);
        EXPECT_EQ(c.m_productIsOwn, AEMultiply(handler, a, b).GetMetadata()->m_isScaleOfValue);
    }
}

// A quotient over a sum, difference or product of varints (whole numbers
// past DECIMAL(38)) is typed as one over the varint: an integer quotient of
// its own scale with room for every whole digit of the exact range.
TEST_F(AEBinaryValueExprTest, QuotientsOverVarintExpressionsAreTypedAsOverTheVarint)
{
    ICoercionHandler* handler = Handler();
    AutoPtr<TestTable> table =
        MakeTable({{u"v", SQL_NUMERIC, 0, 1}, {u"n", SQL_INTEGER, 0, 1}, {u"d", SQL_DECIMAL, 0, 1}});
    SharedPtr<AEValueExpr> v = Column(table.Get(), 0, 38, 0);
    // This flag is what turns the NUMERIC(38,0) column into a varint. It has to be set before the
    // nodes below are built, since they derive their types on construction.
    table->m_columns[0]->GetMetadata()->m_isPrecisionOfValue = true;
    SharedPtr<AEValueExpr> n = Column(table.Get(), 1);
    // The plain varint comes first as the reference; the sum, difference and product must then
    // lead to the same quotient type as it does.
    const SharedPtr<AEValueExpr> operands[] = {v, SharedPtr<AEValueExpr>(new AEAdd(handler, v, n)),
                                               SharedPtr<AEValueExpr>(new AESubtract(handler, v, v)),
                                               SharedPtr<AEValueExpr>(new AEMultiply(handler, v, n))};
    for (const SharedPtr<AEValueExpr>& dividend : operands)
    {
        SCOPED_TRACE(dividend->GetMetadata()->m_precision);
        AEDivide division(handler, dividend, n);
        const Support::SqlTypeMetadata* quotient = division.GetMetadata();
        EXPECT_EQ(72, quotient->m_precision);
        EXPECT_EQ(18, quotient->m_scale);
        EXPECT_TRUE(quotient->m_isScaleOfValue);
    }
    // A whole DECIMAL(38) keeps the quotient rule of decimals.
    SharedPtr<AEValueExpr> d = Column(table.Get(), 2, 38, 0);
    // Precision and scale are the same 38 and 0 as for "v", but the flag is not set. The choice of
    // rule thus depends on the flag and not on the digits.
    EXPECT_FALSE(AEDivide(handler, d, n).GetMetadata()->m_isScaleOfValue);
}

// An operand whose values carry their own scale makes a result whose values
// do too.
TEST_F(AEBinaryValueExprTest, ValuesCarryingTheirScaleMakeResultsThatDo)
{
    ICoercionHandler* handler = Handler();
    AutoPtr<TestTable> table = MakeTable({{u"a", SQL_DECIMAL, 0, 1}, {u"b", SQL_DECIMAL, 0, 1}});
    for (bool isScaleOfValue : {false, true})
    {
        SharedPtr<AEValueExpr> a = Column(table.Get(), 0, 38, 10);
        // Set after the column node exists but before any arithmetic node does. The other operand,
        // b, stays unflagged, so one flagged side must be enough.
        table->m_columns[0]->GetMetadata()->m_isScaleOfValue = isScaleOfValue;
        SharedPtr<AEValueExpr> b = Column(table.Get(), 1, 10, 2);
        EXPECT_EQ(isScaleOfValue, AEAdd(handler, a, b).GetMetadata()->m_isScaleOfValue);
        EXPECT_EQ(isScaleOfValue, AESubtract(handler, b, a).GetMetadata()->m_isScaleOfValue);
        EXPECT_EQ(isScaleOfValue, AEMultiply(handler, a, b).GetMetadata()->m_isScaleOfValue);
        EXPECT_EQ(isScaleOfValue, AEDivide(handler, b, a).GetMetadata()->m_isScaleOfValue);
        // Their exact sums may show every digit of the exact range.
        EXPECT_EQ(isScaleOfValue ? 72 : 39, AEAdd(handler, a, b).GetMetadata()->m_precision);
    }
}

TEST_F(AEBinaryValueExprTest, NumericLiteralsTakeTheOtherSidesType)
{
    ICoercionHandler* handler = Handler();
    AutoPtr<TestTable> table = MakeTable({{u"d", SQL_DECIMAL, 0, 1}});
    SharedPtr<AEValueExpr> one = Number(u"1");
    // The literal is the left operand and takes the type of the column on its right. The change is
    // made in the literal node itself, so it can be read through the pointer kept here.
    AEAdd add(handler, one, Column(table.Get(), 0, 10, 2));
    EXPECT_EQ(SQL_DECIMAL, one->GetAsLiteral()->GetSqlType());

    // Two literals: only the left one is retyped.
    SharedPtr<AEValueExpr> left = Number(u"1");
    SharedPtr<AEValueExpr> right(new AELiteral(PS_LT_DECIMAL, orvel_wstring(u"2.5"), false, false));
    // Read before the addition is built, to tell afterwards that the right literal kept its type
    // and the left one took it over.
    const int16_t rightType = right->GetAsLiteral()->GetSqlType();
    AEAdd literals(handler, left, right);
    EXPECT_EQ(rightType, left->GetAsLiteral()->GetSqlType());
    EXPECT_EQ(rightType, right->GetAsLiteral()->GetSqlType());
}

TEST_F(AEBinaryValueExprTest, DatesAndScaledIntervalsKeepTheirOperandTypes)
{
    ICoercionHandler* handler = Handler();
    AutoPtr<TestTable> table = MakeTable({{u"ts", SQL_TYPE_TIMESTAMP, 0, 1},
                                          {u"iv", SQL_INTERVAL_DAY_TO_SECOND, 0, 1},
                                          {u"i", SQL_INTEGER, 0, 1},
                                          {u"d", SQL_DECIMAL, 0, 1}});
    SharedPtr<AEValueExpr> ts = Column(table.Get(), 0);
    // Precision 3 is the interval's fractional seconds precision, which the scaled result has to
    // keep.
    SharedPtr<AEValueExpr> iv = Column(table.Get(), 1, 3);
    SharedPtr<AEValueExpr> i = Column(table.Get(), 2);
    SharedPtr<AEValueExpr> d = Column(table.Get(), 3, 10, 2);
    // Converting both sides to one common type would make no sense for a timestamp and an
    // interval, so the node asks for the operands to be left as they are. The same holds for an
    // interval multiplied or divided by a number.
    EXPECT_FALSE(AEAdd(handler, ts, iv).ShouldConvertOperands());
    AEMultiply scaled(handler, iv, i);
    EXPECT_FALSE(scaled.ShouldConvertOperands());
    EXPECT_TRUE(Support::SqlDataTypeUtilities::GetInstance()->IsInterval(scaled.GetMetadata()->GetSqlType()));
    // Scaling can enlarge the leading field, so its precision is 9 in the result, while the
    // seconds precision stays the operand's 3.
    EXPECT_EQ(9, scaled.GetMetadata()->m_lengthOrIntervalPrecision);
    EXPECT_EQ(3, scaled.GetMetadata()->m_precision);
    EXPECT_EQ(0, scaled.GetMetadata()->m_scale);
    EXPECT_FALSE(AEDivide(handler, iv, i).ShouldConvertOperands());
    // The contrast: an integer and a decimal do have a common type, and their operands are
    // converted.
    EXPECT_TRUE(AEAdd(handler, i, d).ShouldConvertOperands());
}

TEST_F(AEBinaryValueExprTest, LongConcatenationsBecomeLongText)
{
    ICoercionHandler* handler = Handler();
    struct Case
    {
        int16_t type;
        uint64_t a, b;
        int16_t expected;
    };
    // The longest result that stays an ordinary VARCHAR is 4096 characters: 2048 + 2048 stays,
    // 2048 + 2049 = 4097 becomes long. The wide row crosses at the same point, 4000 + 97 = 4097,
    // and becomes the wide long type.
    const Case cases[] = {
        {SQL_VARCHAR, 2048, 2049, SQL_LONGVARCHAR},
        {SQL_VARCHAR, 2048, 2048, SQL_VARCHAR},
        {SQL_WVARCHAR, 4000, 97, SQL_WLONGVARCHAR},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.a + c.b);
        // Types and lengths differ from row to row, so each row gets a table of its own.
        AutoPtr<TestTable> table = MakeTable({{u"a", c.type, c.a, 1}, {u"b", c.type, c.b, 1}});
        AEAdd add(handler, Column(table.Get(), 0), Column(table.Get(), 1));
        EXPECT_EQ(c.expected, add.GetMetadata()->GetSqlType());
    }
}

TEST_F(AEBinaryValueExprTest, EqualityAndRecomputation)
{
    ICoercionHandler* handler = Handler();
    AutoPtr<TestTable> table = MakeTable({{u"a", SQL_INTEGER, 0, 1}, {u"b", SQL_INTEGER, 0, 1}});
    SharedPtr<AEValueExpr> a = Column(table.Get(), 0);
    SharedPtr<AEValueExpr> b = Column(table.Get(), 1);
    AEAdd ab(handler, a, b);
    AEAdd ba(handler, b, a);
    AEMultiply timesAb(handler, a, b);
    AEMultiply timesBa(handler, b, a);
    AESubtract minusAb(handler, a, b);
    AESubtract minusBa(handler, b, a);
    // Addition and multiplication are equal with their operands swapped; subtraction is not. The
    // operator counts too, so a + b differs from a * b over the same operands.
    EXPECT_TRUE(ab.IsEqual(&ba));
    EXPECT_TRUE(timesAb.IsEqual(&timesBa));
    EXPECT_FALSE(minusAb.IsEqual(&minusBa));
    EXPECT_FALSE(ab.IsEqual(&timesAb));
    AEAdd add(handler, a, b);
    AutoPtr<AENode> copy(add.Clone());
    AEBinaryValueExpr* clone = copy->GetAsValueExpr()->GetAsBinaryValueExpr();
    EXPECT_EQ(handler, clone->GetCoercionHandler());
    // The handler is shared with the clone, but the result type and the operands are separate
    // objects, so changing one tree leaves the other as it was.
    EXPECT_NE(add.GetMetadata(), clone->GetMetadata());
    EXPECT_NE(add.GetChild(0), clone->GetChild(0));

    // A longer operand of the same type does not change the result.
    a->GetMetadata()->SetLengthOrIntervalPrecision(20);
    // The return value tells whether the result type changed. The new length reaches the node
    // through the column's shared type, yet the recomputed result is the same as before, hence
    // false.
    EXPECT_FALSE(add.UpdateMetadata(nullptr));
    // A null operand is refused on construction, before any type is derived from it.
    EXPECT_THROW(AEAdd(handler, a, SharedPtr<AEValueExpr>()), SEInvalidArgumentException);
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
