/*
 * Exercises the default collation through its LIKE matcher, its comparator with equality keys, and
 * the shared collation object. Tables of UTF-8 text are converted to the encoding under test and
 * passed on as raw bytes with lengths in bytes. Hand-built UTF-16 input covers what such tables
 * cannot express: wildcard bytes inside characters, odd offsets and partial units. One test looks
 * at the segments a pattern is compiled into, and the last ones check the identity and lifetime of
 * the object that GetDefaultCollation shares.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "DSI/DSIDefaultCollation.h"
#include "DSI/DSIDefaultComparator.h"
#include "DSI/DSIDefaultLikeMatcher.h"
#include "Support/EncodingType.h"
#include "Support/orvel_wstring.h"

using namespace Orvel::DSI;
using namespace Orvel::Support;

namespace {

// The returned string is a byte container: UTF-16 and UTF-32 text holds zero bytes, so callers
// must pass size() and never treat it as a C string.
std::string Encode(const std::string& utf8, EncodingType encoding)
{
    return orvel_wstring::FromUtf8(utf8).ToString(encoding);
}

// One row of the match table. For example, "%a_" against "xaax" first finds the a at index 1, the
// underscore takes the next a, and an x is left over. The percent then moves on to the a at index
// 2, the underscore takes the x, and the value is used up, so the row matches.
struct LikeCase
{
    const char* m_pattern;
    // Null differs from a given escape in what a backslash means: with "\\" as escape, "a\\%b"
    // wants a literal percent, while without one the backslash matches itself and the percent
    // stays a wildcard.
    const char* m_escape; // nullptr: none
    const char* m_value;
    bool m_matches;
};

// Patterns and values in UTF-8 text; each row runs in every Unicode encoding.
const LikeCase LIKE_CASES[] = {
    // The empty pattern: the empty value and blanks only.
    {"", nullptr, "", true},
    {"", nullptr, "   ", true},
    {"", nullptr, "a", false},
    {"", nullptr, "\t", false},
    // "%" and "_".
    {"%", nullptr, "", true},
    {"%", nullptr, "anything at all", true},
    {"_", nullptr, "x", true},
    {"_", nullptr, "x  ", true},
    {"_", nullptr, "", false},
    {"_", nullptr, "xy", false},
    // Literal prefix and suffix, trailing blanks (not tabs) ignored in the tail.
    {"ab%", nullptr, "ab", true},
    {"ab%", nullptr, "abcdef", true},
    {"ab%", nullptr, "ab   ", true},
    {"ab%", nullptr, "a", false},
    {"ab%", nullptr, "Ab", false},
    {"%ab", nullptr, "xxab", true},
    {"%ab", nullptr, "xxab  ", true},
    {"%ab", nullptr, "xxab\t", false},
    {"%ab", nullptr, "abx", false},
    {"ab", nullptr, "ab  ", true},
    {"ab", nullptr, "ab\t", false},
    {"ab  ", nullptr, "ab", false}, // a literal longer than the value never fits
    {"ab  ", nullptr, "ab\t\t", true},
    // Underscore runs.
    {"a_b", nullptr, "ab", false},
    {"a_b", nullptr, "axb", true},
    {"a__", nullptr, "abc", true},
    {"a__", nullptr, "ab", false},
    {"a__", nullptr, "abcd", false},
    // The percent is tried again further on.
    {"%a_", nullptr, "xaax", true},
    {"%a_", nullptr, "abaz", true},
    {"%a_", nullptr, "abc", false},
    {"%a_x%b_", nullptr, "qaybxz", false},
    {"%a_x%b_", nullptr, "qabxz", false}, // the only b lies inside "a_x"
    {"%a_x%b_", nullptr, "qabxbz", true},
    {"%a_x%b_", nullptr, "qayxzbk", true},
    {"%ab%cd", nullptr, "abxabyycd", true},
    {"%ab%cd%", nullptr, "xcdab", false},
    {"a%b%c", nullptr, "abbbc", true},
    {"a%b%c", nullptr, "acbc", true},
    {"a%b%c", nullptr, "acb", false},
    // Adjacent wildcards in any order.
    {"%_", nullptr, "", false},
    {"%_", nullptr, "z", true},
    {"_%_", nullptr, "z", false},
    {"_%_", nullptr, "zz", true},
    {"%%", nullptr, "", true},
    {"x_%y", nullptr, "xay", true},
    {"x%_y", nullptr, "xy", false},
    // Escapes.
    {"a\\%b", "\\", "a%b", true},
    {"a\\%b", "\\", "axb", false},
    {"a\\_b", "\\", "a_b", true},
    {"a\\_b", "\\", "axb", false},
    {"a\\\\%", "\\", "a\\", true},
    {"a\\\\%", "\\", "a\\xyz", true},
    {"a\\\\%", "\\", "axyz", false},
    {"a\\b", "\\", "a\\b", true},
    {"a\\", "\\", "a\\", true},
    {"%\\%", "\\", "100%", true},
    {"%\\%", "\\", "100", false},
    // Without an escape the backslash is an ordinary character.
    {"a\\%", nullptr, "a\\anything", true},
    // Non-ASCII literals.
    {"é%ü", nullptr, "éxyzü", true},
    {"é%ü", nullptr, "exyzu", false},
    {"%€_", nullptr, "12€x", true},
    // "_" is one character however many code units it takes: "é" is two in
    // UTF-8, "日" three, U+1D11E four in UTF-8 and two in UTF-16.
    {"_", nullptr, "é", true},
    {"__", nullptr, "é", false},
    {"h_llo%", nullptr, "héllo wörld €", true},
    {"%w_rld%", nullptr, "héllo wörld €", true},
    {"h__llo%", nullptr, "héllo wörld €", false},
    {"%_ _", nullptr, "héllo wörld €", true},
    {"日_語", nullptr, "日本語", true},
    {"___", nullptr, "日本語", true},
    {"x_y", nullptr, "x\U0001D11Ey", true},
    {"x__y", nullptr, "x\U0001D11Ey", false},
    {"%_y", nullptr, "x\U0001D11Ey", true},
    {"_%_", nullptr, "\U0001D11E", false},
    {"%\U0001D11E_", nullptr, "\U0001D11E\U0001D11E日", true},
    // An escape of several code units.
    {"é_%", "é", "_x", true},
    {"é_%", "é", "éx", false},
    {"hééllo", "é", "héllo", true},
    {"%é_c", "é", "a%b_c", true},
    {"a\U0001D11E%b", "\U0001D11E", "a%b", true},
    {"a\U0001D11E%b", "\U0001D11E", "axb", false},
    {"_\U0001D11E_", "\U0001D11E", "日_", true},
};

// Parameterised by encoding, so one table proves that matching works on characters and does not
// depend on how many bytes they take.
class LikeMatchTest : public ::testing::TestWithParam<EncodingType>
{};

TEST_P(LikeMatchTest, MatchesTheTableInEveryUnicodeEncoding)
{
    const EncodingType encoding = GetParam();
    SharedPtr<ICollation> collation = GetDefaultCollation();
    for (const LikeCase& row : LIKE_CASES)
    {
        const std::string pattern = Encode(row.m_pattern, encoding);
        // A row without escape passes a null pointer and length 0 below. The string itself must
        // outlive the CreateLikeMatcher call, hence the local variable.
        const std::string escape = (nullptr == row.m_escape) ? std::string() : Encode(row.m_escape, encoding);
        const std::string value = Encode(row.m_value, encoding);
        // Pattern and escape have to be in the same encoding as the value, since the matcher is
        // told one encoding for the three.
        AutoPtr<ILikeMatcher> matcher =
            collation->CreateLikeMatcher(pattern.data(), static_cast<int32_t>(pattern.size()),
                                         (nullptr == row.m_escape) ? nullptr : escape.data(),
                                         static_cast<int32_t>(escape.size()), encoding);
        EXPECT_EQ(row.m_matches, matcher->Match(value.data(), static_cast<int32_t>(value.size())))
            << "encoding " << encoding << ", pattern '" << row.m_pattern << "', escape '"
            << (row.m_escape ? row.m_escape : "") << "', value '" << row.m_value << "'";
    }
}

// The table holds characters Latin-1 lacks, such as 日, so just Unicode encodings are listed. The
// prefix makes the suite name Encodings/LikeMatchTest, which keeps it apart from the plain
// LikeMatchTest tests below.
INSTANTIATE_TEST_SUITE_P(Encodings, LikeMatchTest,
                         ::testing::Values(ENC_UTF8, ENC_UTF16_LE, ENC_UTF16_BE, ENC_UTF32_LE, ENC_UTF32_BE));

TEST(LikeMatchTest, WildcardBytesInsideUtf16CharactersAreLiterals)
{
    // U+2525 and U+5F5F are made of the bytes of "%" and "_" in UTF-16.
    const std::u16string pattern = u"a\u2525\u5F5F";
    SharedPtr<ICollation> collation = GetDefaultCollation();
    // Lengths count bytes, hence two per char16_t. The data is in the machine's own byte order but
    // declared as little-endian, so these hand-built UTF-16 tests presume a little-endian host.
    AutoPtr<ILikeMatcher> matcher = collation->CreateLikeMatcher(
        pattern.data(), static_cast<int32_t>(pattern.size() * 2), nullptr, 0, ENC_UTF16_LE);
    const std::u16string same = u"a\u2525\u5F5F";
    // This value would match if the bytes 0x25 and 0x5F were taken for wildcards: an a followed by
    // at least one character.
    const std::u16string other = u"axyz";
    EXPECT_TRUE(matcher->Match(same.data(), static_cast<int32_t>(same.size() * 2)));
    EXPECT_FALSE(matcher->Match(other.data(), static_cast<int32_t>(other.size() * 2)));
    // A single segment shows that the whole pattern was compiled as one literal. The cast holds as
    // long as the default collation creates a DSIDefaultLikeMatcher.
    ASSERT_EQ(1u, static_cast<DSIDefaultLikeMatcher*>(matcher.Get())->GetSegments().size());
}

TEST(LikeMatchTest, LiteralAfterPercentIsFoundOnlyAtUnitBoundaries)
{
    // The value's bytes hold "AB" (0x41 0x42) at an odd offset only: 0x??41 0x42??.
    const unsigned char value[] = {0x00, 0x41, 0x42, 0x00, 0x20, 0x00};
    const std::u16string pattern = u"%AB";
    SharedPtr<ICollation> collation = GetDefaultCollation();
    AutoPtr<ILikeMatcher> matcher = collation->CreateLikeMatcher(
        pattern.data(), static_cast<int32_t>(pattern.size() * 2), nullptr, 0, ENC_UTF16_LE);
    // Read as little-endian units the value is 0x4100, 0x0042, 0x0020. None of them is 0x0041, so
    // there is no A for the literal to start at.
    EXPECT_FALSE(matcher->Match(value, sizeof(value)));
    // Here the percent takes the x, AB starts at a unit boundary, and the trailing blank is
    // ignored.
    const std::u16string aligned = u"xAB ";
    EXPECT_TRUE(matcher->Match(aligned.data(), static_cast<int32_t>(aligned.size() * 2)));
}

TEST(LikeMatchTest, PartialUnitsAndBadLengthsNeverReadPastTheValue)
{
    const std::u16string pattern = u"a_";
    SharedPtr<ICollation> collation = GetDefaultCollation();
    AutoPtr<ILikeMatcher> matcher = collation->CreateLikeMatcher(
        pattern.data(), static_cast<int32_t>(pattern.size() * 2), nullptr, 0, ENC_UTF16_LE);
    // Three units, six bytes. The length argument alone decides how much counts: 4 bytes are "ab"
    // and match, 3 bytes leave half a unit for the underscore, and 5 bytes leave half a blank
    // after the match.
    const std::u16string value = u"ab ";
    EXPECT_TRUE(matcher->Match(value.data(), 4));
    EXPECT_FALSE(matcher->Match(value.data(), 3)); // half a unit is no character
    EXPECT_FALSE(matcher->Match(value.data(), 5)); // a partial trailing unit is not a blank
    // A negative length and a null value are answered with no match; they must not raise an
    // exception.
    EXPECT_FALSE(matcher->Match(value.data(), -4));
    EXPECT_FALSE(matcher->Match(nullptr, 4));
}

TEST(LikeMatchTest, SegmentsFollowTheCompiledForm)
{
    // Expected segments in the order offset, kind, length, count, back link. A percent segment
    // carries the literal that follows it, so "%a" is one segment, and -1 stands for no offset or
    // no back link.
    struct SegmentCase
    {
        const char* m_pattern;
        std::vector<LikeSegment> m_segments; // literal offsets as in the pattern text
    };
    // In "%a_b%" the underscore and the b point back to segment 0, the percent to retry when they
    // fail; the closing percent has an empty literal and no link. In "_%_" both underscores are
    // gathered into one count of 2 before the percent, which means the same: at least two
    // characters.
    const SegmentCase cases[] = {
        {"ab_%c",
         {{0, LikeSegment::KIND_LITERAL, 2, 0, -1},
          {-1, LikeSegment::KIND_UNDERSCORE, 0, 1, -1},
          {4, LikeSegment::KIND_PERCENT, 1, 0, -1}}},
        {"%a_b%",
         {{1, LikeSegment::KIND_PERCENT, 1, 0, -1},
          {-1, LikeSegment::KIND_UNDERSCORE, 0, 1, 0},
          {3, LikeSegment::KIND_LITERAL, 1, 0, 0},
          {-1, LikeSegment::KIND_PERCENT, 0, 0, -1}}},
        {"_%_", {{-1, LikeSegment::KIND_UNDERSCORE, 0, 2, -1}, {-1, LikeSegment::KIND_PERCENT, 0, 0, -1}}},
        {"", {{0, LikeSegment::KIND_LITERAL, 0, 0, -1}}},
    };
    for (const SegmentCase& row : cases)
    {
        // Built directly, without the collation, to reach GetSegments. The patterns are ASCII, so
        // in UTF-8 their byte and character counts agree.
        DSIDefaultLikeMatcher matcher(row.m_pattern, static_cast<int32_t>(std::strlen(row.m_pattern)),
                                      nullptr, 0, ENC_UTF8);
        const std::vector<LikeSegment>& segments = matcher.GetSegments();
        // Must stop the test on a mismatch, because the loop indexes the expected list with the
        // actual size.
        ASSERT_EQ(row.m_segments.size(), segments.size()) << row.m_pattern;
        for (size_t index = 0; index < segments.size(); ++index)
        {
            // Kind, length, count and back link are compared. The offset is left out, so a wrong
            // offset in the table above would go unnoticed.
            EXPECT_EQ(row.m_segments[index].m_kind, segments[index].m_kind) << row.m_pattern << " " << index;
            EXPECT_EQ(row.m_segments[index].m_length, segments[index].m_length)
                << row.m_pattern << " " << index;
            EXPECT_EQ(row.m_segments[index].m_count, segments[index].m_count)
                << row.m_pattern << " " << index;
            EXPECT_EQ(row.m_segments[index].m_backLink, segments[index].m_backLink)
                << row.m_pattern << " " << index;
        }
    }
}

struct CompareCase
{
    const char* m_left;
    const char* m_right;
    // Expected order as -1, 0 or 1.
    int32_t m_sign;
};

// Blanks and tabs are dropped at the end only: "abc\t " equals "abc", yet the inner blank in "a c"
// counts and sorts it before "ab", 0x20 being less than 0x62. Case counts too, since "ABC" starts
// with 0x41 and "abc" with 0x61. The texts stay within Latin-1 because that encoding is among
// those tested, and the equality key test reuses them.
const CompareCase COMPARE_CASES[] = {
    {"abc", "abc", 0},  {"abc", "abc   ", 0}, {"abc\t ", "abc", 0}, {"", "   ", 0},
    {"ab", "abc", -1},  {"abc", "ab", 1},     {"abd", "abc", 1},    {"b", "abc", 1},
    {"ABC", "abc", -1}, {"a c", "ab", -1},    {"é", "z", 1},        {"", "a", -1},
};

// Reduces a Compare result to its sign, since its size carries no promise: 7 gives 1 - 0 = 1, and
// -3 gives 0 - 1 = -1.
int32_t Sign(int32_t value)
{
    return (value > 0) - (value < 0);
}

TEST(DefaultComparatorTest, OrdersEncodedBytesIgnoringTrailingBlanksAndTabs)
{
    SharedPtr<ICollation> collation = GetDefaultCollation();
    for (const EncodingType encoding : {ENC_UTF8, ENC_UTF16_LE, ENC_UTF32_LE, ENC_LATIN1})
    {
        // One comparator serves all rows, so a comparison must leave nothing behind that affects
        // the next.
        AutoPtr<ICollationComparator> comparator = collation->CreateComparator(encoding);
        for (const CompareCase& row : COMPARE_CASES)
        {
            const std::string left = Encode(row.m_left, encoding);
            const std::string right = Encode(row.m_right, encoding);
            const int32_t expected = row.m_sign;
            const int32_t actual =
                Sign(comparator->Compare(left.data(), static_cast<int32_t>(left.size()), right.data(),
                                         static_cast<int32_t>(right.size())));
            EXPECT_EQ(expected, actual)
                << "encoding " << encoding << " '" << row.m_left << "' vs '" << row.m_right << "'";
        }
    }
}

// Byte order of little-endian UTF-16 and UTF-32 would put U+0100 before
// U+00FF, and UTF-16 code-unit order would put a supplementary character
// (a surrogate pair) before U+FFFD.
TEST(DefaultComparatorTest, OrdersUtf16AndUtf32ByCodePoint)
{
    // U+1F600 is the pair 0xD83D 0xDE00 in UTF-16. Its first unit is less than 0xE000 and 0xFFFD,
    // though the character itself comes after both. The last row adds that a value which is the
    // beginning of another sorts before it.
    const CompareCase cases[] = {
        {"\u00FF", "\u0100", -1},    {"a\u0100", "a\u00FF", 1},        {"\uFFFD", "\U0001F600", -1},
        {"\U0001F600", "\uE000", 1}, {"\U0001F600 ", "\U0001F600", 0}, {"\u0100", "\u0100\u00FF", -1},
    };
    SharedPtr<ICollation> collation = GetDefaultCollation();
    // UTF-8 is the yardstick here, as its plain byte order is already code point order. The other
    // four must give the same signs.
    for (const EncodingType encoding : {ENC_UTF8, ENC_UTF16_LE, ENC_UTF16_BE, ENC_UTF32_LE, ENC_UTF32_BE})
    {
        AutoPtr<ICollationComparator> comparator = collation->CreateComparator(encoding);
        for (const CompareCase& row : cases)
        {
            const std::string left = Encode(row.m_left, encoding);
            const std::string right = Encode(row.m_right, encoding);
            EXPECT_EQ(row.m_sign, Sign(comparator->Compare(left.data(), static_cast<int32_t>(left.size()),
                                                           right.data(), static_cast<int32_t>(right.size()))))
                << "encoding " << encoding << " '" << row.m_left << "' vs '" << row.m_right << "'";
        }
    }
}

// Two values have the same equality key exactly when they compare equal, in
// every encoding, with trailing blanks counting or not, also for a partial
// last code unit.
TEST(DefaultComparatorTest, EqualityKeysAreEqualExactlyForEqualValues)
{
    std::vector<std::string> texts;
    for (const CompareCase& row : COMPARE_CASES)
    {
        texts.push_back(row.m_left);
        texts.push_back(row.m_right);
    }
    // Adds leading against trailing blanks, a character outside the basic plane with and without
    // padding, and a mixed tail of blanks and tabs.
    for (const char* text : {"abc ", "abc\t", " abc", "\U0001F600", "\U0001F600 ", "\u0100 \t "})
    {
        texts.push_back(text);
    }
    for (const EncodingType encoding : {ENC_UTF8, ENC_LATIN1, ENC_UTF16_LE, ENC_UTF16_BE, ENC_UTF32_LE})
    {
        for (const bool isPadSignificant : {false, true})
        {
            // Constructed directly because CreateComparator takes just the encoding, while this
            // test also varies whether padding counts. For "abc" and "abc " the two settings give
            // opposite answers, and the keys have to follow.
            DSIDefaultComparator comparator(encoding, isPadSignificant);
            std::vector<std::string> values;
            for (const std::string& text : texts)
            {
                // 0xF0 is the first byte of U+1F600 in UTF-8, a character Latin-1 cannot hold.
                if ((ENC_LATIN1 == encoding) && (std::string::npos != text.find("\xF0")))
                {
                    continue;
                }
                values.push_back(Encode(text, encoding));
                // A partial last unit, of each of two bytes.
                values.push_back(values.back() + 'x');
                // After the push above, back() is the value ending in x, so the whole value is
                // found one place before it. In the one-byte encodings x and y are simply further
                // characters.
                values.push_back(values[values.size() - 2] + 'y');
            }
            // Pairs every value with every other in both orders and with itself, so a key that
            // depends on the side would show.
            for (const std::string& left : values)
            {
                // The key is appended to whatever the vector holds, so each one has to start
                // empty. That is why rightKey is declared inside the inner loop.
                std::vector<unsigned char> leftKey;
                comparator.AppendEqualityKey(left.data(), static_cast<int32_t>(left.size()), leftKey);
                for (const std::string& right : values)
                {
                    std::vector<unsigned char> rightKey;
                    comparator.AppendEqualityKey(right.data(), static_cast<int32_t>(right.size()), rightKey);
                    // Compare decides what is equal and the keys are held against it, so no
                    // expected results need listing. Keys that are too coarse fail as well as keys
                    // that are too fine.
                    const bool isEqual = (0 == comparator.Compare(left.data(), static_cast<int32_t>(left.size()),
                                                                  right.data(), static_cast<int32_t>(right.size())));
                    EXPECT_EQ(isEqual, leftKey == rightKey)
                        << "encoding " << encoding << " pad " << isPadSignificant << " '" << left << "' vs '"
                        << right << "'";
                }
            }
        }
    }
}

TEST(DefaultCollationTest, EqualsOnlyCollationsWithItsId)
{
    // Behaves like the default collation except for its id, which differs in the last digit, C8
    // against C7. Equality must therefore rest on the id and not on the class behaving the same.
    class OtherCollation : public DSIDefaultCollation
    {
    public:
        // 36 is the length of the id text: 32 hexadecimal digits and 4 hyphens.
        OtherCollation() : m_id("2AD49772-9E07-4671-8B5E-957A00EA36C8", 36, true) {}
        const TDWGuid& GetCollationId() const override { return m_id; }

    private:
        TDWGuid m_id;
    };
    SharedPtr<ICollation> collation = GetDefaultCollation();
    SharedPtr<ICollation> again = GetDefaultCollation();
    // Both calls must hand out one shared object, not two equal ones.
    EXPECT_EQ(collation.Get(), again.Get());
    EXPECT_TRUE(collation->Equals(*collation));
    EXPECT_EQ("2AD49772-9E07-4671-8B5E-957A00EA36C7", collation->GetCollationId().ToString());
    // Lives on the stack and is lent to Equals by reference. It must not be put into a SharedPtr,
    // which would try to delete it.
    OtherCollation other;
    EXPECT_FALSE(collation->Equals(other));
}

TEST(DefaultCollationTest, ConcurrentReferencesKeepTheCollationAlive)
{
    // Holds a reference across the whole run, so the count must never reach zero while the threads
    // take and drop theirs.
    SharedPtr<ICollation> held = GetDefaultCollation();
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
    {
        threads.emplace_back([] {
            // Four threads with 500 rounds make 2000 acquisitions. Each reference ends with its
            // round, so increments and decrements overlap between threads, and a lost update would
            // free the object early.
            for (int round = 0; round < 500; ++round)
            {
                SharedPtr<ICollation> collation = GetDefaultCollation();
                AutoPtr<ILikeMatcher> matcher = collation->CreateLikeMatcher("a%", 2, nullptr, 0, ENC_UTF8);
                EXPECT_TRUE(matcher->Match("abc", 3));
            }
        });
    }
    for (std::thread& thread : threads)
    {
        // The final check on the held reference makes sense only once no thread can still change
        // the count.
        thread.join();
    }
    EXPECT_TRUE(held->Equals(*held));
}

} // namespace
