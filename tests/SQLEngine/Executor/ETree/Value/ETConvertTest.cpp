/*
 * Exercises the conversion node and the caching node, both placed over a test operand that counts
 * how often it is read. The conversion tests change the operand's bytes to play successive rows,
 * and compare the text read, the retrieval count and the posted warnings. A column operand has to
 * be read again for a new row, while a literal's conversion is kept unless it is too long. The
 * caching tests ask for byte ranges and check when the stored copy is enough and when the operand
 * must be read again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/ETree/Value/ETArithmeticExprFactory.h"
#include "SQLEngine/Executor/ETree/Value/ETCachedValueExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETConvert.h"
#include "Support/IWarningListener.h"
#include "tests/SQLEngine/Executor/ETree/Value/ETValueTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

// Keeps the key of each posted warning in order, so that a test can count warnings or show that
// there were none; the other details are dropped.
class CountingWarnings : public Support::IWarningListener
{
public:
    void PostWarning(Support::DiagState, int32_t, const Support::orvel_wstring& key, int64_t,
                     int32_t) override
    {
        m_keys.push_back(key.ToUtf8String());
    }
    std::vector<std::string> m_keys;
};

// The node under test owns its operand, and m_operand is a plain pointer to it for changing the
// row and reading the counter. It can be used only while that node lives. The warnings collect
// over a whole test unless the test clears them.
class ConvertTest : public testing::Test
{
protected:
    // A conversion of a value of sourceType (a literal when asked) and the
    // value node under it.
    SharedPtr<ETValueExpr> Convert(const char* sourceType, const char* text, bool literal = false)
    {
        // Each call replaces m_sourceType and m_operand, so after a second call the counter seen
        // through m_operand is that of the newer node.
        m_sourceType = MakeType(sourceType);
        m_operand = new TypedTestValue(*m_sourceType, text);
        // The node type is what tells the conversion whether the operand is constant: a literal
        // may be converted once, a column reference has to be read for each row.
        m_operand->m_nodeType = literal ? ET_NT_LITERAL : ET_NT_COLUMN_REF;
        return SharedPtr<ETValueExpr>(
            new ETConvert(m_sourceType.Get(), SharedPtr<ETValueExpr>(m_operand), &m_warnings));
    }

    // Offset and maxSize count bytes of the target type, not characters, and a maxSize of -1 sets
    // no limit. Each call builds a new request with its own holder, so a value seen twice was
    // delivered twice and is not a leftover.
    std::string Read(ETValueExpr& node, const char* targetType, int64_t offset = 0, int64_t maxSize = -1,
                     bool* moreData = nullptr)
    {
        // The type is kept in the fixture because the request is built on a plain pointer to it.
        m_targetType = MakeType(targetType);
        ETDataRequest request(m_targetType.Get(), false);
        request.SetOffset(offset);
        request.SetMaxSize(maxSize);
        const bool more = node.RetrieveData(request);
        if (nullptr != moreData)
        {
            *moreData = more;
        }
        return ValueText(*request.GetData());
    }

    AutoPtr<SqlTypeMetadata> m_sourceType;
    AutoPtr<SqlTypeMetadata> m_targetType;
    TypedTestValue* m_operand = nullptr;
    CountingWarnings m_warnings;
};

// One node goes through a good row, a failing row, another good row and a NULL. The failure must
// leave nothing behind that spoils the following row.
TEST_F(ConvertTest, ConvertsColumnsRowByRowAndRecoversAfterAFailedRow)
{
    SharedPtr<ETValueExpr> node = Convert("VARCHAR", "12");
    EXPECT_EQ(ET_NT_CONVERT, node->GetNodeType());
    EXPECT_EQ(Support::orvel_wstring(u"ETConvert"), node->GetLogString());
    EXPECT_EQ("12", Read(*node, "INTEGER"));
    // Changing the bytes under the same node plays the move to the next row.
    m_operand->m_bytes = {'x'};
    EXPECT_THROW(Read(*node, "INTEGER"), Support::ErrorException);
    m_operand->m_bytes = {'3', '4'};
    EXPECT_EQ("34", Read(*node, "INTEGER"));
    m_operand->m_isNull = true;
    EXPECT_EQ("NULL", Read(*node, "INTEGER"));
    // Four reads cost four retrievals: the failed row and the NULL count too, and nothing is
    // reused between rows.
    EXPECT_EQ(4, m_operand->m_retrievals);
    EXPECT_TRUE(m_warnings.m_keys.empty());
}

// Turning 1.25 into 1 loses the fraction, which is worth a warning. The three reads share one
// conversion, yet the warning is posted three times, so the cache has to remember the warning
// along with the value.
TEST_F(ConvertTest, ConvertsALiteralOnceAndPostsItsWarningAtEveryRetrieval)
{
    SharedPtr<ETValueExpr> node = Convert("NUMERIC(5,2)", "1.25", true);
    EXPECT_EQ("1", Read(*node, "INTEGER"));
    EXPECT_EQ("1", Read(*node, "INTEGER"));
    EXPECT_EQ("1", Read(*node, "INTEGER"));
    EXPECT_EQ(1, m_operand->m_retrievals);
    EXPECT_EQ(3u, m_warnings.m_keys.size());
}

// The failure itself is remembered: both reads throw, but the operand is read only for the first.
TEST_F(ConvertTest, ALiteralThatCannotBeConvertedFailsAtEveryRetrieval)
{
    SharedPtr<ETValueExpr> node = Convert("VARCHAR", "abc", true);
    EXPECT_THROW(Read(*node, "INTEGER"), Support::ErrorException);
    EXPECT_THROW(Read(*node, "INTEGER"), Support::ErrorException);
    EXPECT_EQ(1, m_operand->m_retrievals);
}

// A literal too long to be kept converted is read again at the next
// retrieval once served whole, in one piece or in several.
TEST_F(ConvertTest, ALongLiteralIsConvertedAgainOnceServedWhole)
{
    // 3 << 20 is 3145728 characters, more than the node keeps after serving a literal whole.
    const std::string text(3 << 20, 'x');
    SharedPtr<ETValueExpr> node = Convert("VARCHAR", text.c_str(), true);
    EXPECT_EQ(text, Read(*node, "VARCHAR"));
    EXPECT_EQ(text, Read(*node, "VARCHAR"));
    EXPECT_EQ(2, m_operand->m_retrievals);
    bool more = false;
    // The first piece takes 2 MiB and the second asks for as much again but finds only the last 1
    // MiB. Both come from one conversion, so the count rises by one, from 2 to 3.
    std::string pieces = Read(*node, "VARCHAR", 0, 2 << 20, &more);
    EXPECT_TRUE(more);
    pieces += Read(*node, "VARCHAR", 2 << 20, 2 << 20, &more);
    EXPECT_FALSE(more);
    EXPECT_EQ(text, pieces);
    EXPECT_EQ(3, m_operand->m_retrievals);
    // The last piece ended the use of the kept text, so this read converts again and brings the
    // count to 4.
    EXPECT_EQ(text, Read(*node, "VARCHAR"));
    EXPECT_EQ(4, m_operand->m_retrievals);
}

// The operand is a minus applied to a literal, not a literal itself. It is constant all the same,
// so two reads must reach the 5 only once.
TEST_F(ConvertTest, CachesANegatedLiteral)
{
    AutoPtr<SqlTypeMetadata> integer = MakeType("INTEGER");
    TypedTestValue* five = new TypedTestValue(*integer, "5");
    five->m_nodeType = ET_NT_LITERAL;
    SharedPtr<ETValueExpr> negated(ETArithmeticExprFactory::MakeNewUnaryArithmeticExpr(
        integer.Get(), SharedPtr<ETValueExpr>(five), nullptr));
    SharedPtr<ETValueExpr> node(new ETConvert(integer.Get(), negated, &m_warnings));
    EXPECT_EQ("-5", Read(*node, "DOUBLE"));
    EXPECT_EQ("-5", Read(*node, "DOUBLE"));
    EXPECT_EQ(1, five->m_retrievals);
}

// As WVARCHAR the eight letters take 16 bytes, two for each. A limit of 4 therefore yields two
// letters, and the offsets 4 and 8 point at c and e. Three pieces cost one retrieval because the
// row is converted whole at the first.
TEST_F(ConvertTest, ServesPiecesFromTheValueConvertedWholeOncePerRow)
{
    SharedPtr<ETValueExpr> node = Convert("VARCHAR", "abcdefgh");
    bool more = false;
    EXPECT_EQ("ab", Read(*node, "WVARCHAR", 0, 4, &more));
    EXPECT_TRUE(more);
    EXPECT_EQ("cd", Read(*node, "WVARCHAR", 4, 4, &more));
    EXPECT_TRUE(more);
    EXPECT_EQ("efgh", Read(*node, "WVARCHAR", 8, -1, &more));
    EXPECT_FALSE(more);
    EXPECT_EQ(1, m_operand->m_retrievals);
    // The next row starts again at offset 0.
    m_operand->m_bytes = {'x', 'y'};
    // The read at offset 0 is what makes the node fetch the operand again. The limit of 100 bytes
    // is well above the 4 bytes of xy, so nothing is left over.
    EXPECT_EQ("xy", Read(*node, "WVARCHAR", 0, 100, &more));
    EXPECT_FALSE(more);
    EXPECT_EQ(2, m_operand->m_retrievals);
    // A literal's pieces come from its cache.
    SharedPtr<ETValueExpr> literal = Convert("VARCHAR", "abcd", true);
    EXPECT_EQ("ab", Read(*literal, "WVARCHAR", 0, 4, &more));
    EXPECT_EQ("cd", Read(*literal, "WVARCHAR", 4, 4, &more));
    EXPECT_FALSE(more);
    // m_operand is now the literal's operand, so this count starts from zero and does not include
    // the two retrievals above.
    EXPECT_EQ(1, m_operand->m_retrievals);
}

// A cast cuts text to its length in characters without a warning (the cut
// is what it asks for), CHAR padded with blanks; a number's text that does
// not fit is refused.
TEST_F(ConvertTest, ACastCutsTextWithoutAWarning)
{
    // The length counts characters. As CHAR(4), ab gains two blanks, whereas 12345 as VARCHAR(3)
    // would lose digits and become another number, so it is refused.
    const struct
    {
        const char* m_source;
        const char* m_value;
        const char* m_target;
        uint64_t m_length;
        const char* m_expected; // nullptr: refused
    } cases[] = {
        {"VARCHAR", "abcdef", "VARCHAR", 3, "abc"}, {"VARCHAR", "abcdef", "VARCHAR", 1, "a"},
        {"VARCHAR", "abcdef", "CHAR", 3, "abc"},    {"VARCHAR", "trail ", "CHAR", 4, "trai"},
        {"VARCHAR", "ab", "CHAR", 4, "ab  "},       {"WVARCHAR", "abcdef", "VARCHAR", 2, "ab"},
        {"INTEGER", "12345", "VARCHAR", 3, nullptr}, {"INTEGER", "42", "CHAR", 4, "42  "},
    };
    // Each case runs for a column and for a literal, since a literal's result goes through the
    // cache and must come out the same.
    for (const bool literal : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.m_source) + " '" + c.m_value + "' as " + c.m_target + "(" +
                         std::to_string(c.m_length) + ")" + (literal ? " literal" : ""));
            // The listener is shared by all cases, so keys from an earlier case would otherwise be
            // blamed on this one.
            m_warnings.m_keys.clear();
            AutoPtr<SqlTypeMetadata> castType = MakeType(c.m_target);
            castType->SetLengthOrIntervalPrecision(c.m_length);
            m_sourceType = MakeType(c.m_source);
            m_operand = new TypedTestValue(*m_sourceType, c.m_value);
            m_operand->m_nodeType = literal ? ET_NT_LITERAL : ET_NT_COLUMN_REF;
            // The cast type is passed as the fourth argument, which the other conversions here
            // leave out. The request below uses the same metadata, so the holder has exactly the
            // length of the cast.
            ETConvert node(m_sourceType.Get(), SharedPtr<ETValueExpr>(m_operand), &m_warnings,
                           castType.Get());
            ETDataRequest request(castType.Get(), false);
            request.SetMaxSize(-1);
            if (nullptr == c.m_expected)
            {
                EXPECT_THROW(node.RetrieveData(request), Support::ErrorException);
                continue;
            }
            // False means that no data is left: the part cut off by the cast is gone and is not
            // offered as a further piece.
            EXPECT_FALSE(node.RetrieveData(request));
            EXPECT_EQ(c.m_expected, ValueText(*request.GetData()));
            EXPECT_EQ(std::vector<std::string>(), m_warnings.m_keys);
        }
}

// A cast to an exact type counts the digits against its precision, unless its
// values have a precision of their own (a varint read from bound text).
TEST_F(ConvertTest, ACastToANumberOfItsOwnPrecisionKeepsEveryDigit)
{
    // 45 digits are seven more than the precision of 38 allows, so only the flag on the type
    // decides between refusal and success.
    const std::string digits45(45, '7');
    for (const bool isPrecisionOfValue : {false, true})
    {
        SCOPED_TRACE(isPrecisionOfValue);
        AutoPtr<SqlTypeMetadata> castType = MakeType("NUMERIC(38,0)");
        // With the flag set, the declared 38 no longer limits the value and all 45 digits must
        // come back.
        castType->m_isPrecisionOfValue = isPrecisionOfValue;
        m_sourceType = MakeType("VARCHAR");
        m_operand = new TypedTestValue(*m_sourceType, digits45.c_str());
        ETConvert node(m_sourceType.Get(), SharedPtr<ETValueExpr>(m_operand), &m_warnings, castType.Get());
        ETDataRequest request(castType.Get(), false);
        if (!isPrecisionOfValue)
        {
            EXPECT_THROW(node.RetrieveData(request), Support::ErrorException);
            continue;
        }
        EXPECT_FALSE(node.RetrieveData(request));
        EXPECT_EQ(digits45, ValueText(*request.GetData()));
    }
}

// Text that the operand writes cut to the length of the holder it is given,
// as a collection's text is written.
class HolderBoundText : public TypedTestValue
{
public:
    using TypedTestValue::TypedTestValue;

    // Notes which holder was passed in, shortens the bytes to that holder's length and lets the
    // base class write them. With a holder of length 3, abcdef would be written as abc, so a
    // wrongly shared holder shows up as lost text.
    bool RetrieveData(ETDataRequest& request) override
    {
        m_holder = request.GetData();
        const uint64_t limit = static_cast<uint64_t>(m_holder->GetMetadata()->m_lengthOrIntervalPrecision);
        const std::vector<unsigned char> whole = m_bytes;
        m_bytes.resize(std::min<uint64_t>(whole.size(), limit));
        const bool more = TypedTestValue::RetrieveData(request);
        // The cut is undone so that it applies to this retrieval alone; a later one with a longer
        // holder must start from the whole text.
        m_bytes = whole;
        return more;
    }

    // Used only to compare addresses, to learn whether the operand wrote straight into the
    // caller's holder.
    const Support::SqlData* m_holder = nullptr;
};

// Text asked for whole in a holder of its own type that differs only by the
// custom type code is written by the operand into that holder; into any other
// type it is converted as before: whole, whatever the target's length, and
// without a warning.
TEST_F(ConvertTest, PassesTextUnchangedOnlyIntoAHolderOfItsOwnType)
{
    // The source is VARCHAR(6), so just the first case matches it in type and length. The target
    // of length 3 still has to receive all six letters, which works only if the operand was not
    // handed that holder.
    const struct
    {
        const char* m_target;
        uint64_t m_length;
        bool m_passes;
    } cases[] = {
        {"VARCHAR", 6, true},  {"VARCHAR", 3, false}, {"VARCHAR", 100, false},
        {"CHAR", 6, false},    {"WVARCHAR", 6, false}, {"LONGVARCHAR", 6, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_target) + "(" + std::to_string(c.m_length) + ")");
        AutoPtr<SqlTypeMetadata> source = MakeType("VARCHAR");
        source->SetLengthOrIntervalPrecision(6);
        source->SetCustomTypeCode(2);
        HolderBoundText* operand = new HolderBoundText(*source, "abcdef");
        ETConvert node(source.Get(), SharedPtr<ETValueExpr>(operand), &m_warnings);
        AutoPtr<SqlTypeMetadata> target = MakeType(c.m_target);
        target->SetLengthOrIntervalPrecision(c.m_length);
        ETDataRequest request(target.Get(), false);
        request.SetMaxSize(-1);
        // One request serves a full value, a shorter one and a NULL in turn, so neither old text
        // nor an old null state may survive in the holder.
        for (const char* row : {"abcdef", "xy", static_cast<const char*>(nullptr)})
        {
            operand->m_isNull = (nullptr == row);
            operand->m_bytes.clear();
            // For the NULL row the loop does not run at all, and the operand is left without
            // bytes.
            for (const char* p = row; (nullptr != p) && (0 != *p); ++p)
            {
                operand->m_bytes.push_back(static_cast<unsigned char>(*p));
            }
            EXPECT_FALSE(node.RetrieveData(request));
            EXPECT_EQ((nullptr == row) ? "NULL" : row, ValueText(*request.GetData()));
            // Equal addresses mean the text was passed on directly, different ones that the
            // operand wrote into another holder and the conversion filled the caller's.
            EXPECT_EQ(c.m_passes, operand->m_holder == request.GetData());
        }
    }
    EXPECT_EQ(std::vector<std::string>(), m_warnings.m_keys);
}

// Building the node for DATE succeeds because the target is known only from the request. The
// missing converter is reported when a value is read, and again at the next read.
TEST_F(ConvertTest, APairWithoutAConverterFailsAtEachRetrieval)
{
    SharedPtr<ETValueExpr> node = Convert("DATE", "2000-01-01");
    EXPECT_THROW(Read(*node, "GUID"), Support::ErrorException);
    EXPECT_THROW(Read(*node, "GUID"), Support::ErrorException);
}

// ---- ETCachedValueExpr -----------------------------------------------------

class CachedValueTest : public testing::Test
{
protected:
    // The text repeats the alphabet over 150 bytes, so a byte gives away its offset: at 40 it is
    // letter 40 % 26 = 14, counted from a, which is o.
    void SetUp() override
    {
        m_type = MakeType("VARCHAR");
        std::string text(150, 'a');
        for (size_t i = 0; i < text.size(); ++i)
        {
            text[i] = static_cast<char>('a' + i % 26);
        }
        m_operand = new TypedTestValue(*m_type, text.c_str());
        // The cache owns the operand from here on, and m_operand stays as a plain pointer for the
        // counter and the null switch.
        m_cache = SharedPtr<ETCachedValueExpr>(new ETCachedValueExpr(SharedPtr<ETValueExpr>(m_operand)));
    }

    std::string Read(int64_t offset, int64_t maxSize, bool* moreData = nullptr)
    {
        ETDataRequest request(m_type.Get(), false);
        request.SetOffset(offset);
        request.SetMaxSize(maxSize);
        const bool more = m_cache->RetrieveData(request);
        if (nullptr != moreData)
        {
            *moreData = more;
        }
        return ValueText(*request.GetData());
    }

    AutoPtr<SqlTypeMetadata> m_type;
    TypedTestValue* m_operand = nullptr;
    SharedPtr<ETCachedValueExpr> m_cache;
};

// Repeating a read leaves the count at 1. Reset and Invalidate each drop the stored copy, so the
// read after either costs one more retrieval.
TEST_F(CachedValueTest, EvaluatesOnceUntilInvalidated)
{
    const std::string whole = Read(0, -1);
    EXPECT_EQ(whole, Read(0, -1));
    EXPECT_EQ(1, m_operand->m_retrievals);
    m_cache->Reset();
    EXPECT_EQ(whole, Read(0, -1));
    EXPECT_EQ(2, m_operand->m_retrievals);
    m_cache->Invalidate();
    Read(0, -1);
    EXPECT_EQ(3, m_operand->m_retrievals);
}

// The first read stores bytes 0 to 99 of 150. The piece from 40 with 60 bytes ends exactly at 100
// and is served from the copy, still reporting more data because the operand had more.
TEST_F(CachedValueTest, ServesAPieceOnlyWhenTheCopyHoldsIt)
{
    bool more = false;
    EXPECT_EQ(100u, Read(0, 100, &more).size());
    EXPECT_TRUE(more);
    const std::string piece = Read(40, 60, &more);
    EXPECT_EQ(60u, piece.size());
    EXPECT_EQ('a' + 40 % 26, piece[0]);
    EXPECT_TRUE(more);
    EXPECT_EQ(1, m_operand->m_retrievals);
    // 40 + 61 is 101, one byte beyond the copy, so the operand has to be read again.
    Read(40, 61);
    EXPECT_EQ(2, m_operand->m_retrievals);
    // Without a limit the piece runs to byte 150, which the earlier limited reads did not cover;
    // that costs a third retrieval and leaves nothing over.
    Read(40, -1, &more);
    EXPECT_FALSE(more);
    EXPECT_EQ(3, m_operand->m_retrievals);
}

// The null state is part of what is cached, so the second read gives NULL without a retrieval. The
// variable more starts as true so that the check on it proves a read has set it.
TEST_F(CachedValueTest, ServesACachedNullAsNull)
{
    m_operand->m_isNull = true;
    bool more = true;
    EXPECT_EQ("NULL", Read(0, -1, &more));
    EXPECT_EQ("NULL", Read(0, -1, &more));
    EXPECT_FALSE(more);
    EXPECT_EQ(1, m_operand->m_retrievals);
}

// Remembers the last node it was led to, which shows where an Accept call ends up.
class RecordingVisitor : public ETNodeVisitor
{
public:
    void DefaultVisit(ETNode* node) override { m_visited = node; }
    ETNode* m_visited = nullptr;
};

// Accept passes the visitor on to the operand, so a visitor does not notice the cache. The wrapper
// still shows through GetChild and GetNodeType, and it has exactly one child.
TEST_F(CachedValueTest, VisitorsMeetTheOperand)
{
    RecordingVisitor visitor;
    m_cache->Accept(&visitor);
    EXPECT_EQ(m_operand, visitor.m_visited);
    EXPECT_EQ(m_operand, m_cache->GetChild(0));
    EXPECT_THROW(m_cache->GetChild(1), SEInvalidArgumentException);
    EXPECT_EQ(ET_NT_CACHED_VALUE_EXPR, m_cache->GetNodeType());
    m_cache->Open();
    EXPECT_TRUE(m_cache->IsOpen());
    EXPECT_THROW(m_cache->GetAsParameter(), SEInvalidOperationException);
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
