/*
 * Checks SQL string functions by evaluating small expression nodes and comparing the outcome as
 * text or as raw bytes. Many functions are templates with a narrow form over std::string and a
 * wide form over orvel_wstring; shared tables run both where they agree, and separate rows pin
 * down where they differ. CallFn builds the arguments, evaluates the node and renders the value, a
 * NULL or an error key as one string. Tests that need a particular encoding, a partial read or
 * surrogate pairs build the node and its request by hand. SQLite serves as an independent
 * reference for plain ASCII behaviour.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/Value/ETStringFn.h"
#include "SQLEngine/Executor/ETree/Value/ETStringFnOperations.h"
#include "tests/SQLEngine/Executor/ETree/Value/ScalarFnTestSupport.h"
#include "tests/SQLEngine/SqliteOracle.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

using Call = std::string (*)(const std::string&, const std::vector<FnArgument>&);

// Gives the narrow form as a plain function pointer, so that rows for different functions and
// forms fit in one table. Functions that are not templates, such as ETConcatFn, are put into rows
// as &CallFn directly.
template <template <typename> class Fn> Call Narrow()
{
    return &CallFn<Fn<std::string>>;
}

template <template <typename> class Fn> Call Wide()
{
    return &CallFn<Fn<orvel_wstring>>;
}

// One evaluation: the function, its result type, its arguments, the
// expected outcome (ValueText, or "!" and the error key).
struct Row
{
    const char* m_label;
    Call m_call;
    const char* m_resultType;
    std::vector<FnArgument> m_arguments;
    const char* m_expected;
};

// A failed expectation does not stop the loop, so one run reports the label of each failing row.
void RunRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.m_expected, row.m_call(row.m_resultType, row.m_arguments)) << row.m_label;
    }
}

// Marks a SQL NULL argument, which is distinct from the empty text: LENGTH gives NULL for the
// first and 0 for the second.
constexpr const char* NUL = nullptr;
const char* const V = "VARCHAR";
const char* const W = "WVARCHAR";
const char* const I = "INTEGER";

// The same rows for the narrow form over VARCHAR and the wide form over
// WVARCHAR, where both forms agree.
template <template <typename> class Fn>
void RunBothForms(const char* label,
                  const std::vector<std::pair<std::vector<FnArgument>, const char*>>& cases,
                  const char* resultType = nullptr)
{
    for (const auto& entry : cases)
    {
        // The cases are written once with VARCHAR arguments. The wide copy gets WVARCHAR in their
        // place, while INTEGER arguments such as counts and positions keep their type in both
        // copies.
        std::vector<FnArgument> narrow = entry.first;
        std::vector<FnArgument> wide = entry.first;
        for (FnArgument& argument : wide)
        {
            if (V == argument.m_type)
            {
                argument.m_type = W;
            }
        }
        // Without an explicit result type the result follows the form, VARCHAR or WVARCHAR.
        // Functions whose result does not depend on the form pass one, such as INTEGER for LOCATE
        // and LENGTH.
        const char* narrowResult = (nullptr == resultType) ? V : resultType;
        const char* wideResult = (nullptr == resultType) ? W : resultType;
        EXPECT_EQ(entry.second, CallFn<Fn<std::string>>(narrowResult, narrow)) << label << " narrow";
        EXPECT_EQ(entry.second, CallFn<Fn<orvel_wstring>>(wideResult, wide)) << label << " wide";
    }
}

TEST(ETStringFnTest, CutsAndPositionsClampInBothForms)
{
    // A negative count acts as 0 and a count beyond the text gives the whole text; neither is an
    // error.
    RunBothForms<ETLeftFn>("LEFT", {{{{V, "abc"}, {I, "2"}}, "ab"},
                                    {{{V, "abc"}, {I, "-2"}}, ""},
                                    {{{V, "abc"}, {I, "10"}}, "abc"},
                                    {{{V, NUL}, {I, "1"}}, "NULL"},
                                    {{{V, "abc"}, {I, NUL}}, "NULL"}});
    // The smallest int is included because its negation does not fit an int; like -1 it must give
    // the empty text.
    RunBothForms<ETRightFn>("RIGHT", {{{{V, "abc"}, {I, "2"}}, "bc"},
                                      {{{V, "abc"}, {I, "-1"}}, ""},
                                      {{{V, "abc"}, {I, "-2147483648"}}, ""},
                                      {{{V, "abc"}, {I, "5"}}, "abc"},
                                      {{{V, NUL}, {I, "5"}}, "NULL"}});
    // Positions start at 1, so 3 in "abcdef" gives "cdef". A start below 1 gives the whole text,
    // and one past the end gives the empty text.
    RunBothForms<ETSubstring2Fn>("SUBSTRING2", {{{{V, "abcdef"}, {I, "3"}}, "cdef"},
                                                {{{V, "abc"}, {I, "4"}}, ""},
                                                {{{V, "abc"}, {I, "-2147483648"}}, "abc"},
                                                {{{V, "abc"}, {I, "2147483647"}}, ""},
                                                {{{V, "abc"}, {I, NUL}}, "NULL"}});
    // The start is clamped before the length is applied: start 0 with length 3 gives "abc", not
    // "ab". The rows with extreme numbers guard the sum of start and length. Two times 2147483647
    // exceeds an int, and -2147483648 plus 2147483647 is -1, which would end before the text
    // begins although the whole text is expected.
    RunBothForms<ETSubstring3Fn>("SUBSTRING3",
                                 {{{{V, "abcdef"}, {I, "0"}, {I, "3"}}, "abc"},
                                  {{{V, "abcdef"}, {I, "5"}, {I, "10"}}, "ef"},
                                  {{{V, "abc"}, {I, "2"}, {I, "-1"}}, ""},
                                  {{{V, "abcdef"}, {I, "2147483647"}, {I, "2147483647"}}, ""},
                                  {{{V, "abcdef"}, {I, "-2147483648"}, {I, "2147483647"}}, "abcdef"},
                                  {{{V, "abc"}, {I, NUL}, {I, "1"}}, "NULL"}});
    // Start 3 and count 2 cut "cd" out of "abcdef" and put "XY" there. A start below 1 acts as 1,
    // a start past the end appends, and a negative count removes nothing, so "X" goes in before
    // "b". An empty insertion just deletes, whereas a NULL one makes the whole result NULL.
    RunBothForms<ETInsertFn>("INSERT",
                             {{{{V, "abcdef"}, {I, "3"}, {I, "2"}, {V, "XY"}}, "abXYef"},
                              {{{V, "abc"}, {I, "0"}, {I, "1"}, {V, "X"}}, "Xbc"},
                              {{{V, "abc"}, {I, "10"}, {I, "5"}, {V, "X"}}, "abcX"},
                              {{{V, "abc"}, {I, "2"}, {I, "-1"}, {V, "X"}}, "aXbc"},
                              {{{V, "abc"}, {I, "2147483647"}, {I, "2147483647"}, {V, "X"}}, "abcX"},
                              {{{V, "abc"}, {I, "2"}, {I, "1"}, {V, ""}}, "ac"},
                              {{{V, "abc"}, {I, "2"}, {I, "1"}, {V, NUL}}, "NULL"}});
    // The text searched for comes first, the text searched in second. The result is a position
    // from 1, with 0 for not found, and case matters. An empty text in an empty text gives 0 in
    // both forms; in a longer text the forms differ, so that case is tested separately.
    RunBothForms<ETLocate2Fn>("LOCATE2",
                              {{{{V, "b"}, {V, "abcb"}}, "2"},
                               {{{V, "B"}, {V, "abcb"}}, "0"},
                               {{{V, "cb"}, {V, "abcb"}}, "3"},
                               {{{V, ""}, {V, ""}}, "0"},
                               {{{V, NUL}, {V, "abc"}}, "NULL"}},
                              I);
    // The third argument is where the search begins, but the result still counts from the start of
    // the text: from 3, the "b" at 2 is skipped and the one at 4 is reported as 4. A start below 1
    // acts as 1, and one past the end finds nothing.
    RunBothForms<ETLocate3Fn>("LOCATE3",
                              {{{{V, "b"}, {V, "abcb"}, {I, "3"}}, "4"},
                               {{{V, "b"}, {V, "abcb"}, {I, "-5"}}, "2"},
                               {{{V, "b"}, {V, "abcb"}, {I, "9"}}, "0"},
                               {{{V, "b"}, {V, "abcb"}, {I, "-2147483648"}}, "2"},
                               {{{V, "b"}, {V, "abcb"}, {I, NUL}}, "NULL"}},
                              I);
    // Trailing blanks are not counted, leading ones are: "ab" with two blanks after it gives 2, "
    // ab" gives 3, and a text of blanks alone gives 0.
    RunBothForms<ETLengthFn>("LENGTH",
                             {{{{V, "ab  "}}, "2"},
                              {{{V, "   "}}, "0"},
                              {{{V, ""}}, "0"},
                              {{{V, " ab"}}, "3"},
                              {{{V, NUL}}, "NULL"}},
                             I);
    // Matches are taken from the left and do not overlap: in "aaa" the first "aa" becomes "b" and
    // the last "a" stays, giving "ba". An empty search text leaves the text unchanged.
    RunBothForms<ETReplaceFn>("REPLACE", {{{{V, "abcabc"}, {V, "b"}, {V, ""}}, "acac"},
                                          {{{V, "abc"}, {V, ""}, {V, "x"}}, "abc"},
                                          {{{V, "aaa"}, {V, "aa"}, {V, "b"}}, "ba"},
                                          {{{V, "abc"}, {V, "abc"}, {V, "xyzw"}}, "xyzw"},
                                          {{{V, "abc"}, {V, NUL}, {V, "x"}}, "NULL"}});
}

TEST(ETStringFnTest, InsertReusesItsBufferRowAfterRow)
{
    FnArguments call(std::vector<FnArgument>{{V, "abcdef"}, {I, "3"}, {I, "2"}, {V, "XY"}});
    TypedTestValue* text = call.m_values[0];
    // One node serves three evaluations with its text argument changed in between, so a result
    // must not carry over anything from the one before.
    ETInsertFn<std::string> node(call.m_metadata, std::move(call.m_list));
    EXPECT_EQ("abXYef", EvaluateOnce(node, V));
    text->m_bytes.assign({'z'});
    // The new text is shorter than the last one. Start 3 now lies past its end, so "XY" is
    // appended to "z", and no letter of the earlier "abXYef" may remain.
    EXPECT_EQ("zXY", EvaluateOnce(node, V));
    // A NULL must also win over the text still held from the previous evaluation.
    text->m_isNull = true;
    EXPECT_EQ("NULL", EvaluateOnce(node, V));
}

TEST(ETStringFnTest, NarrowAndWideFormsDifferWhereTheirTextsDo)
{
    // The bytes of a wide argument are read here as Latin-1, so \xE9 becomes U+00E9 and its ASCII
    // is 233, equal to the narrow byte value. For an empty search text the narrow LOCATE3 returns
    // the start itself while that lies inside the text: 3 in "abc" gives 3, but 4 gives 0. ASCII
    // of an empty text is NULL, not 0.
    RunRows({
        // An empty search text: found at the start in bytes, never in UTF-16.
        {"LOCATE2 empty narrow", Narrow<ETLocate2Fn>(), I, {{V, ""}, {V, "abc"}}, "1"},
        {"LOCATE2 empty wide", Wide<ETLocate2Fn>(), I, {{W, ""}, {W, "abc"}}, "0"},
        {"LOCATE3 empty narrow", Narrow<ETLocate3Fn>(), I, {{V, ""}, {V, "abc"}, {I, "3"}}, "3"},
        {"LOCATE3 empty at end", Narrow<ETLocate3Fn>(), I, {{V, ""}, {V, "abc"}, {I, "4"}}, "0"},
        {"LOCATE3 empty wide", Wide<ETLocate3Fn>(), I, {{W, ""}, {W, "abc"}, {I, "3"}}, "0"},
        // A tab counts in narrow LENGTH, not in wide.
        {"LENGTH tab narrow", Narrow<ETLengthFn>(), I, {{V, "ab\t"}}, "3"},
        {"LENGTH tab wide", Wide<ETLengthFn>(), I, {{W, "ab\t"}}, "2"},
        // Narrow white space includes line feeds; wide only blanks and tabs.
        {"LTRIM lf narrow", Narrow<ETLTrimFn>(), V, {{V, "\n\t a "}}, "a "},
        {"LTRIM lf wide", Wide<ETLTrimFn>(), W, {{W, "\n\t a "}}, "\n\t a "},
        {"LTRIM tab wide", Wide<ETLTrimFn>(), W, {{W, "\t a "}}, "a "},
        {"RTRIM cr narrow", Narrow<ETRTrimFn>(), V, {{V, " a\r\n"}}, " a"},
        {"RTRIM cr wide", Wide<ETRTrimFn>(), W, {{W, " a\r\n"}}, " a\r\n"},
        {"RTRIM blanks only", Wide<ETRTrimFn>(), W, {{W, " \t "}}, ""},
        {"LTRIM NULL", Narrow<ETLTrimFn>(), V, {{V, NUL}}, "NULL"},
        // ASCII: a byte, or a code point with 63 above 255.
        {"ASCII empty", Narrow<ETAsciiFn>(), I, {{V, ""}}, "NULL"},
        {"ASCII A", Narrow<ETAsciiFn>(), I, {{V, "A"}}, "65"},
        {"ASCII byte", Narrow<ETAsciiFn>(), I, {{V, "\xE9t\xE9"}}, "233"},
        {"ASCII wide", Wide<ETAsciiFn>(), I, {{W, "\xE9t"}}, "233"},
        {"ASCII wide empty", Wide<ETAsciiFn>(), I, {{W, ""}}, "NULL"},
        {"ASCII NULL", Wide<ETAsciiFn>(), I, {{W, NUL}}, "NULL"},
    });
}

TEST(ETStringFnTest, SoundexCodesAsciiLettersOnly)
{
    // The first character is kept in upper case, then up to three digits follow, filled with
    // zeros. Neighbours with the same code count once: in "Pfister" the f merges with the P,
    // leaving s, t and r as 236. An h does not separate such neighbours, so s and c in "Ashcraft"
    // give one 2, while the vowel in "Tymczak" does, so k adds a second 2. A digit has no code but
    // may stand first, as in "1000". An empty text stays empty and is not filled up.
    RunBothForms<ETSoundExFn>("SOUNDEX",
                              {{{{V, ""}}, ""},
                               {{{V, "Robert"}}, "R163"},
                               {{{V, "rupert"}}, "R163"},
                               {{{V, "Pfister"}}, "P236"},
                               {{{V, "Lloyd"}}, "L300"},
                               {{{V, "Honeyman"}}, "H555"},
                               {{{V, "Ashcraft"}}, "A261"},
                               {{{V, "Tymczak"}}, "T522"},
                               {{{V, "123"}}, "1000"},
                               {{{V, "a1b"}}, "A100"},
                               {{{V, "Wh"}}, "W000"},
                               {{{V, NUL}}, "NULL"},
                               {{{V, "caf\xE9"}}, "!InvalidArgForSoundExFn"}},
                              "CHAR");
    // An upper-case non-ASCII letter is never produced from a lower-case one.
    EXPECT_EQ("!InvalidArgForSoundExFn",
              CallFn<ETSoundExFn<std::string>>("CHAR", {{V, "\xC3\xA9t\xC3\xA9"}}));
}

TEST(ETStringFnTest, CharAndSpaceWriteIntoTheResultEncoding)
{
    // Codes 0 to 255 are accepted; a value outside that range gives NULL and not an error.
    RunRows({
        {"CHAR 65", &CallFn<ETCharFn>, "CHAR", {{I, "65"}}, "A"},
        {"CHAR 0", &CallFn<ETCharFn>, "CHAR", {{I, "0"}}, "~"},
        {"CHAR 256", &CallFn<ETCharFn>, "CHAR", {{I, "256"}}, "NULL"},
        {"CHAR -1", &CallFn<ETCharFn>, "CHAR", {{I, "-1"}}, "NULL"},
        {"CHAR NULL", &CallFn<ETCharFn>, "CHAR", {{I, NUL}}, "NULL"},
        {"CHAR wide", &CallFn<ETCharFn>, "WCHAR", {{I, "233"}}, "\xE9"},
    });
    // 233 is U+00E9, two bytes in a UTF-8 result.
    AutoPtr<SqlTypeMetadata> type = MakeType("CHAR");
    // The function writes in the encoding of the type behind the request, so changing it here
    // changes how many bytes one character takes.
    type->m_encoding = Support::ENC_UTF8;
    FnArguments call(std::vector<FnArgument>{{I, "233"}});
    ETCharFn node(call.m_metadata, std::move(call.m_list));
    ETDataRequest request(type.Get(), false);
    // A maximum of -1 means no limit, so the whole value arrives in one call.
    request.SetMaxSize(-1);
    node.Open();
    node.RetrieveData(request);
    // The buffer is read with its length in bytes, not up to a terminating zero.
    EXPECT_EQ("\xC3\xA9", std::string(static_cast<const char*>(request.GetData()->GetBuffer()),
                                      request.GetData()->GetLength()));

    auto space = [](const char* count, Support::EncodingType encoding) {
        return Outcome([&]() {
            FnArguments call(std::vector<FnArgument>{{I, count}});
            // ETSpaceFn takes the encoding as a constructor argument besides the one in the result
            // type. Both are set from the same parameter here so that they agree.
            SharedPtr<ETValueExpr> node(new ETSpaceFn(call.m_metadata, std::move(call.m_list), encoding));
            AutoPtr<SqlTypeMetadata> type = MakeType("WCHAR");
            type->m_encoding = encoding;
            ETDataRequest request(type.Get(), false);
            request.SetMaxSize(-1);
            node->Open();
            node->RetrieveData(request);
            return request.GetData()->IsNull()
                       ? std::string("NULL")
                       : std::string(static_cast<const char*>(request.GetData()->GetBuffer()),
                                     request.GetData()->GetLength());
        });
    };
    EXPECT_EQ("   ", space("3", Support::ENC_UTF8));
    // A negative count gives an empty text here, where REPEAT gives NULL.
    EXPECT_EQ("", space("-3", Support::ENC_UTF8));
    // Counts above 255 are cut to 255 without an error.
    EXPECT_EQ(std::string(255, ' '), space("1000", Support::ENC_UTF8));
    EXPECT_EQ("NULL", space(NUL, Support::ENC_UTF8));
    // Two UTF-16 blanks are four bytes, each blank followed by a zero byte. The explicit length
    // keeps the zeros, at which a string built from the pointer alone would stop.
    EXPECT_EQ(std::string(" \0 \0", 4), space("2", Support::ENC_UTF16_LE));
}

// Evaluates a node into a request with an offset and a maximum: the piece
// written and "+" when the function reported more to come.
std::string ReadWindow(ETValueExpr& node, const char* resultType, int64_t offset, int64_t maxSize)
{
    AutoPtr<SqlTypeMetadata> type = MakeType(resultType);
    ETDataRequest request(type.Get(), false);
    // The offset skips the beginning of the value and the maximum limits what is written after it;
    // with -1 as the maximum the rest is read to its end.
    request.SetOffset(offset);
    request.SetMaxSize(maxSize);
    node.Open();
    const bool more = node.RetrieveData(request);
    return ValueText(*request.GetData()) + (more ? "+" : "");
}

TEST(ETStringFnTest, ConcatAndRepeatWriteOnlyTheRequestedWindow)
{
    // A count of 0 or an empty text gives an empty result, while a negative count gives NULL. A
    // result that would be too long is an error instead of a shortened text.
    RunRows({
        {"CONCAT", &CallFn<ETConcatFn>, V, {{V, "ab"}, {V, "cd"}}, "abcd"},
        {"CONCAT empty", &CallFn<ETConcatFn>, V, {{V, "ab"}, {V, ""}}, "ab"},
        {"CONCAT NULL", &CallFn<ETConcatFn>, V, {{V, NUL}, {V, "x"}}, "NULL"},
        {"REPEAT", &CallFn<ETRepeatFn>, V, {{V, "ab"}, {I, "3"}}, "ababab"},
        {"REPEAT 0", &CallFn<ETRepeatFn>, V, {{V, "ab"}, {I, "0"}}, ""},
        {"REPEAT empty", &CallFn<ETRepeatFn>, V, {{V, ""}, {I, "5"}}, ""},
        {"REPEAT negative", &CallFn<ETRepeatFn>, V, {{V, "ab"}, {I, "-1"}}, "NULL"},
        {"REPEAT NULL", &CallFn<ETRepeatFn>, V, {{V, "ab"}, {I, NUL}}, "NULL"},
        // 2^32 bytes and more would wrap a 32-bit length: refused.
        {"REPEAT beyond the cap",
         &CallFn<ETRepeatFn>,
         V,
         {{V, "ab"}, {I, "2147483647"}},
         "!ScalarFnRangeError"},
        {"REPEAT wide", &CallFn<ETRepeatFn>, W, {{W, "ab"}, {I, "2"}}, "abab"},
    });

    FnArguments concat({{V, "abc"}, {V, "def"}});
    ETConcatFn concatNode(concat.m_metadata, std::move(concat.m_list));
    // The window starts in the first argument and ends in the second: from offset 2 of "abcdef"
    // three characters are "cde", and the "f" left over makes the function report more.
    EXPECT_EQ("cde+", ReadWindow(concatNode, V, 2, 3));
    // Offset 3 falls exactly on the border between the arguments. There is room for ten but only
    // three remain, so the value is complete.
    EXPECT_EQ("def", ReadWindow(concatNode, V, 3, 10));
    EXPECT_EQ("", ReadWindow(concatNode, V, 6, 3));
    // No room, with the value still ahead: more to come.
    EXPECT_EQ("+", ReadWindow(concatNode, V, 2, 0));
    // Here there is no room either, but the offset is already at the end of the value, so nothing
    // more is reported.
    EXPECT_EQ("", ReadWindow(concatNode, V, 6, 0));

    FnArguments repeat({{V, "abc"}, {I, "3"}});
    ETRepeatFn repeatNode(repeat.m_metadata, std::move(repeat.m_list));
    // The full value is "abcabcabc". Offset 4 lies one character into the second copy, and four
    // characters reach into the third, leaving its last "c" still to come.
    EXPECT_EQ("bcab+", ReadWindow(repeatNode, V, 4, 4));
    // Only two characters remain after offset 7, fewer than the four that fit, so the read ends
    // the value.
    EXPECT_EQ("bc", ReadWindow(repeatNode, V, 7, 4));
    EXPECT_EQ("", ReadWindow(repeatNode, V, 9, -1));
    EXPECT_EQ("+", ReadWindow(repeatNode, V, 4, 0));
}

// A wide value given as UTF-16 code units.
std::string Utf16(const std::u16string& text)
{
    // Each code unit is two bytes. The length is given explicitly because the zero bytes of ASCII
    // letters would otherwise end the string.
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// A node of Fn over arguments given as bytes: UTF-16 code units for the
// wide texts, the value's bytes for INTEGER.
template <typename Fn> class WideCall
{
public:
    explicit WideCall(const std::vector<std::pair<const char*, std::string>>& arguments)
    {
        std::vector<SqlTypeMetadata*> metadata;
        AutoPtr<ETValueList> list(new ETValueList());
        for (const auto& argument : arguments)
        {
            // Detach hands the type over to m_types, and the metadata list refers to the same
            // object by a plain pointer.
            m_types.push_back(MakeType(argument.first).Detach());
            metadata.push_back(m_types.back());
            list->AddElement(SharedPtr<ETValueExpr>(new TestValue(argument.second)));
        }
        m_node.reset(new Fn(metadata, std::move(list)));
    }

    // The text result.
    std::u16string Text()
    {
        AutoPtr<SqlTypeMetadata> type = MakeType(W);
        ETDataRequest request(type.Get(), false);
        request.SetMaxSize(-1);
        m_node->Open();
        m_node->RetrieveData(request);
        const Support::SqlData& data = *request.GetData();
        // GetLength counts bytes, so half of it is the number of code units. The text is copied
        // out because the request and its data end with this method.
        return std::u16string(static_cast<const char16_t*>(data.GetBuffer()), data.GetLength() / 2);
    }

    // The INTEGER result as text.
    std::string Integer() { return EvaluateOnce(*m_node, I); }

private:
    // Declared before m_node so that it is destroyed after it: the node was built from pointers to
    // these types.
    Support::AutoVector<SqlTypeMetadata> m_types;
    std::unique_ptr<Fn> m_node;
};

template <typename Fn>
std::u16string CallWide(const std::vector<std::pair<const char*, std::string>>& arguments)
{
    // The temporary node lives until the end of this statement, and Text returns its own copy, so
    // nothing refers to the node afterwards.
    return WideCall<Fn>(arguments).Text();
}

std::string Int(int value)
{
    return TestValue::BytesOf(value);
}

TEST(ETStringFnTest, WideFormsCountASurrogatePairAsOneCharacter)
{
    using WideText = orvel_wstring;
    // Pairs at the start, inside and at the end, beside a BMP letter: six
    // characters, nine units.
    const std::string s = Utf16(u"\U0001F600a\u00E9\U0001F600b\U0001F600");
    const std::string x = Utf16(u"X");
    const struct
    {
        const char* m_label;
        std::u16string m_actual;
        std::u16string m_expected;
    } texts[] = {
        {"LEFT 1", CallWide<ETLeftFn<WideText>>({{W, s}, {I, Int(1)}}), u"\U0001F600"},
        {"LEFT 4", CallWide<ETLeftFn<WideText>>({{W, s}, {I, Int(4)}}), u"\U0001F600a\u00E9\U0001F600"},
        {"LEFT 6", CallWide<ETLeftFn<WideText>>({{W, s}, {I, Int(6)}}),
         u"\U0001F600a\u00E9\U0001F600b\U0001F600"},
        {"RIGHT 1", CallWide<ETRightFn<WideText>>({{W, s}, {I, Int(1)}}), u"\U0001F600"},
        {"RIGHT 3", CallWide<ETRightFn<WideText>>({{W, s}, {I, Int(3)}}), u"\U0001F600b\U0001F600"},
        {"RIGHT 9", CallWide<ETRightFn<WideText>>({{W, s}, {I, Int(9)}}),
         u"\U0001F600a\u00E9\U0001F600b\U0001F600"},
        {"SUBSTRING 2", CallWide<ETSubstring2Fn<WideText>>({{W, s}, {I, Int(2)}}),
         u"a\u00E9\U0001F600b\U0001F600"},
        {"SUBSTRING 6", CallWide<ETSubstring2Fn<WideText>>({{W, s}, {I, Int(6)}}), u"\U0001F600"},
        {"SUBSTRING 7", CallWide<ETSubstring2Fn<WideText>>({{W, s}, {I, Int(7)}}), u""},
        {"SUBSTRING 4, 1", CallWide<ETSubstring3Fn<WideText>>({{W, s}, {I, Int(4)}, {I, Int(1)}}),
         u"\U0001F600"},
        {"SUBSTRING 2, 3", CallWide<ETSubstring3Fn<WideText>>({{W, s}, {I, Int(2)}, {I, Int(3)}}),
         u"a\u00E9\U0001F600"},
        {"SUBSTRING 6, 9", CallWide<ETSubstring3Fn<WideText>>({{W, s}, {I, Int(6)}, {I, Int(9)}}),
         u"\U0001F600"},
        {"INSERT 2, 0", CallWide<ETInsertFn<WideText>>({{W, s}, {I, Int(2)}, {I, Int(0)}, {W, x}}),
         u"\U0001F600Xa\u00E9\U0001F600b\U0001F600"},
        {"INSERT 1, 1", CallWide<ETInsertFn<WideText>>({{W, s}, {I, Int(1)}, {I, Int(1)}, {W, x}}),
         u"Xa\u00E9\U0001F600b\U0001F600"},
        {"INSERT 4, 2", CallWide<ETInsertFn<WideText>>({{W, s}, {I, Int(4)}, {I, Int(2)}, {W, x}}),
         u"\U0001F600a\u00E9X\U0001F600"},
        {"INSERT 7, 1", CallWide<ETInsertFn<WideText>>({{W, s}, {I, Int(7)}, {I, Int(1)}, {W, x}}),
         u"\U0001F600a\u00E9\U0001F600b\U0001F600X"},
        {"UCASE", CallWide<ETUCaseFn<WideText>>({{W, s}}), u"\U0001F600A\u00C9\U0001F600B\U0001F600"},
    };
    for (const auto& t : texts)
    {
        EXPECT_EQ(t.m_expected, t.m_actual) << t.m_label;
    }

    const std::string pair = Utf16(u"\U0001F600");
    // Positions and lengths are characters too: "b" is found at 5 though it is the seventh unit.
    // In the blanks row the inner blank counts and the two trailing ones do not, giving 3. A
    // search for the pair from 2 passes over the first pair and finds the one at 4; from 5 it
    // finds the last at 6, and from 7 there is nothing left.
    const struct
    {
        const char* m_label;
        std::string m_actual;
        const char* m_expected;
    } integers[] = {
        {"LENGTH", WideCall<ETLengthFn<WideText>>({{W, s}}).Integer(), "6"},
        {"LENGTH blanks", WideCall<ETLengthFn<WideText>>({{W, Utf16(u"\U0001F600 \U0001F600  ")}}).Integer(),
         "3"},
        {"LOCATE a", WideCall<ETLocate2Fn<WideText>>({{W, Utf16(u"a")}, {W, s}}).Integer(), "2"},
        {"LOCATE b", WideCall<ETLocate2Fn<WideText>>({{W, Utf16(u"b")}, {W, s}}).Integer(), "5"},
        {"LOCATE pair", WideCall<ETLocate2Fn<WideText>>({{W, pair}, {W, s}}).Integer(), "1"},
        {"LOCATE pair from 2", WideCall<ETLocate3Fn<WideText>>({{W, pair}, {W, s}, {I, Int(2)}}).Integer(),
         "4"},
        {"LOCATE pair from 5", WideCall<ETLocate3Fn<WideText>>({{W, pair}, {W, s}, {I, Int(5)}}).Integer(),
         "6"},
        {"LOCATE pair from 7", WideCall<ETLocate3Fn<WideText>>({{W, pair}, {W, s}, {I, Int(7)}}).Integer(),
         "0"},
    };
    for (const auto& i : integers)
    {
        EXPECT_EQ(i.m_expected, i.m_actual) << i.m_label;
    }

    // ASCII of a character beyond Latin-1 is the question mark.
    EXPECT_EQ("63", WideCall<ETAsciiFn<WideText>>({{W, Utf16(u"\u20ACx")}}).Integer());
}

TEST(ETStringFnTest, CaseMappingIsUnicodeAndLocaleIndependent)
{
    // \xC9 and \xE9 are the upper and lower case of the same accented letter, so these rows fail
    // if only ASCII letters are mapped.
    RunRows({
        {"LCASE wide", Wide<ETLCaseFn>(), W, {{W, "\xC9T\xC9"}}, "\xE9t\xE9"},
        {"UCASE wide", Wide<ETUCaseFn>(), W, {{W, "i\xE9"}}, "I\xC9"},
        {"LCASE NULL", Narrow<ETLCaseFn>(), V, {{V, NUL}}, "NULL"},
    });
    // A narrow UTF-8 value maps its characters, not its bytes.
    AutoPtr<SqlTypeMetadata> narrow = MakeType(V);
    // Set before the type is copied below, so that the argument type and the result type both say
    // UTF-8.
    narrow->m_encoding = Support::ENC_UTF8;
    Support::AutoVector<SqlTypeMetadata> types;
    types.push_back(new SqlTypeMetadata(*narrow));
    std::vector<SqlTypeMetadata*> metadata{types.back()};
    AutoPtr<ETValueList> list(new ETValueList());
    // The accented capital is the bytes C3 89 and its lower case C3 A9. The bytes have to be
    // decoded to one character for the mapping to find it.
    list->AddElement(SharedPtr<ETValueExpr>(new TestValue("\xC3\x89t\xC3\x89")));
    ETLCaseFn<std::string> node(metadata, std::move(list));
    ETDataRequest request(narrow.Get(), false);
    request.SetMaxSize(-1);
    node.Open();
    node.RetrieveData(request);
    EXPECT_EQ("\xC3\xA9t\xC3\xA9", std::string(static_cast<const char*>(request.GetData()->GetBuffer()),
                                               request.GetData()->GetLength()));
}

TEST(ETStringFnTest, AgreesWithSqliteOnAsciiCaseReplaceAndBlankTrimming)
{
    SQLEngine::Test::SqliteOracle sqlite;
    // The texts stay within ASCII because SQLite's built-in upper and lower map ASCII letters
    // only. They contain no tabs or line feeds, since its ltrim and rtrim remove just spaces by
    // default, while the functions tested here remove more.
    const char* const texts[] = {"", "abc", "AbC dEf", "  padded  ", "MiXeD 123 !?", "aaa", "   "};
    for (const char* text : texts)
    {
        // The text goes into the SQL unescaped, so an entry with a single quote in it would break
        // the statement.
        const std::string quoted = std::string("'") + text + "'";
        const auto oracle = [&](const std::string& expression) {
            // The query yields one row with one column; at() throws if the row is missing instead
            // of reading past the end.
            return sqlite.Query("SELECT " + expression).at(0).at(0);
        };
        for (const char* type : {V, W})
        {
            // This compares pointers, which works because the loop runs over the constants V and W
            // themselves.
            const bool wide = (W == type);
            EXPECT_EQ(oracle("upper(" + quoted + ")"),
                      (wide ? Wide<ETUCaseFn>() : Narrow<ETUCaseFn>())(type, {{type, text}}))
                << text;
            EXPECT_EQ(oracle("lower(" + quoted + ")"),
                      (wide ? Wide<ETLCaseFn>() : Narrow<ETLCaseFn>())(type, {{type, text}}))
                << text;
            EXPECT_EQ(oracle("ltrim(" + quoted + ")"),
                      (wide ? Wide<ETLTrimFn>() : Narrow<ETLTrimFn>())(type, {{type, text}}))
                << text;
            EXPECT_EQ(oracle("rtrim(" + quoted + ")"),
                      (wide ? Wide<ETRTrimFn>() : Narrow<ETRTrimFn>())(type, {{type, text}}))
                << text;
            // The search text "aa" in "aaa" checks that both sides replace from the left without
            // overlap, giving "<>a". The blank is replaced in padded texts as well, and "xyz"
            // occurs in none of the texts and must leave them unchanged.
            for (const char* search : {"a", "aa", " ", "D", "xyz"})
            {
                EXPECT_EQ(oracle("replace(" + quoted + ", '" + search + "', '<>')"),
                          (wide ? Wide<ETReplaceFn>()
                                : Narrow<ETReplaceFn>())(type, {{type, text}, {type, search}, {type, "<>"}}))
                    << text << " " << search;
            }
        }
    }
}

TEST(ETStringFnTest, EveryInstanceLogsTheClassName)
{
    FnArguments narrow({{V, "a"}, {I, "1"}});
    FnArguments wide({{W, "a"}, {I, "1"}});
    // The logged name carries no trace of the template argument, so both forms give the same text.
    EXPECT_EQ(orvel_wstring(u"ETLeftFn"),
              ETLeftFn<std::string>(narrow.m_metadata, std::move(narrow.m_list)).GetLogString());
    EXPECT_EQ(orvel_wstring(u"ETLeftFn"),
              ETLeftFn<orvel_wstring>(wide.m_metadata, std::move(wide.m_list)).GetLogString());
}

TEST(ETStringFnTest, WideFormServesWideAndMultiByteNarrowTypes)
{
    AutoPtr<SqlTypeMetadata> type = MakeType(V);
    type->m_encoding = Support::ENC_UTF8;
    // The encoding decides for VARCHAR: UTF-8 can take several bytes for a character and needs the
    // wide form, while in Latin-1 a byte is a character and the narrow form is enough. WVARCHAR
    // uses the wide form.
    EXPECT_TRUE(ETStringFnOperations::UsesWideForm(*type));
    type->m_encoding = Support::ENC_LATIN1;
    EXPECT_FALSE(ETStringFnOperations::UsesWideForm(*type));
    EXPECT_TRUE(ETStringFnOperations::UsesWideForm(*MakeType(W)));

    // The wide form over UTF-8 text counts characters and writes UTF-8.
    const auto utf8 = [](const std::string& text, int count, bool length) {
        Support::AutoVector<SqlTypeMetadata> types;
        std::vector<SqlTypeMetadata*> metadata;
        AutoPtr<ETValueList> list(new ETValueList());
        types.push_back(MakeType(V).Detach());
        types.back()->m_encoding = Support::ENC_UTF8;
        metadata.push_back(types.back());
        list->AddElement(SharedPtr<ETValueExpr>(new TestValue(text)));
        types.push_back(MakeType(I).Detach());
        metadata.push_back(types.back());
        list->AddElement(SharedPtr<ETValueExpr>(new TestValue(TestValue::BytesOf(count))));
        AutoPtr<SqlTypeMetadata> result = MakeType(length ? I : V);
        // The result type has its own encoding, separate from that of the argument, and must also
        // say UTF-8 for LEFT to write UTF-8.
        result->m_encoding = Support::ENC_UTF8;
        ETDataRequest request(result.Get(), false);
        request.SetMaxSize(-1);
        if (length)
        {
            // Drops the INTEGER type of the count, so that the types match the new list holding
            // the text alone.
            metadata.pop_back();
            AutoPtr<ETValueList> one(new ETValueList());
            one->AddElement(SharedPtr<ETValueExpr>(new TestValue(text)));
            ETLengthFn<orvel_wstring> node(metadata, std::move(one));
            return EvaluateOnce(node, I);
        }
        ETLeftFn<orvel_wstring> node(metadata, std::move(list));
        node.Open();
        node.RetrieveData(request);
        return std::string(static_cast<const char*>(request.GetData()->GetBuffer()),
                           request.GetData()->GetLength());
    };
    // One character is two bytes here. A cut after one byte would leave the lone lead byte C3.
    EXPECT_EQ("\xC3\xA9", utf8("\xC3\xA9t\xC3\xA9", 1, false));
    EXPECT_EQ("\xC3\xA9t", utf8("\xC3\xA9t\xC3\xA9", 2, false));
    // The text is seven bytes: two accented letters of two bytes, a "t" and two trailing blanks.
    // Without the blanks that is three characters, where a count of bytes would give 5.
    EXPECT_EQ("3", utf8("\xC3\xA9t\xC3\xA9  ", 0, true));
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
