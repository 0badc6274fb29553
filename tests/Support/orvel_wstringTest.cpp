/*
 * Pins down the behaviour of orvel_wstring, a UTF-16 text value that can be NULL as well as empty.
 * The tests follow a text from construction (wide units, ANSI, UTF-8 or other encoded bytes)
 * through comparison, editing and searching to conversion back into bytes. Copies share one text
 * until one of them changes, so many cases check the neighbours of a changed text as well as the
 * text itself. Case mapping and folding are measured against ICU's locale-independent results. The
 * ANSI encoding, the platform converter and ICU's default locale are process-wide state, so a test
 * that changes one must not leave it changed for the tests that follow.
 */
#include "Support/orvel_wstring.h"

#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>
#include <unicode/locid.h>
#include <unicode/stringoptions.h>
#include <unicode/unistr.h>

#include "Support/ErrorException.h"
#include "Support/IcuStringConverter.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/Support/AnsiEncodingScope.h"

namespace Orvel {
namespace Support {
namespace {

// Default construction gives NULL, not empty text.
const orvel_wstring NULL_TEXT;

// Bytes in an encoding and the text they hold.
struct EncodedCase
{
    EncodingType m_encoding;
    // Built with an explicit length where the encoding contains zero bytes, since a plain literal
    // would be cut at the first of them.
    std::string m_bytes;
    std::u16string m_expected;
};
const orvel_wstring EMPTY_TEXT(u"");

TEST(orvel_wstringTest, NullAndEmptyAreDistinct)
{
    // The cast picks the const char* constructor; a bare nullptr could match several pointer
    // types.
    const orvel_wstring fromNullPointer(static_cast<const char*>(nullptr));
    const orvel_wstring fromEmptyString("");
    EXPECT_TRUE(fromNullPointer.IsNull());
    EXPECT_FALSE(fromEmptyString.IsNull());
    EXPECT_TRUE(fromNullPointer.IsEmpty());
    EXPECT_TRUE(fromEmptyString.IsEmpty());
    EXPECT_EQ(0, fromNullPointer.GetLength());
    EXPECT_EQ(0, fromEmptyString.GetLength());
    // Both have length zero and answer true to IsEmpty, so only IsNull or a comparison tells them
    // apart.
    EXPECT_NE(fromNullPointer, fromEmptyString);

    // Every construction form keeps a null pointer NULL and an empty text empty.
    EXPECT_TRUE(orvel_wstring(static_cast<const char16_t*>(nullptr)).IsNull());
    // A null pointer decides the result before the length is looked at: four units are announced
    // here, but none may be read.
    EXPECT_TRUE(orvel_wstring(static_cast<const char16_t*>(nullptr), 4).IsNull());
    EXPECT_TRUE(orvel_wstring(static_cast<const SQLWCHAR*>(nullptr)).IsNull());
    EXPECT_TRUE(orvel_wstring(static_cast<const char*>(nullptr), 3).IsNull());
    EXPECT_TRUE(orvel_wstring(nullptr, 3, ENC_UTF16_BE).IsNull());
    EXPECT_FALSE(orvel_wstring(std::string()).IsNull());
    EXPECT_FALSE(orvel_wstring(std::u16string()).IsNull());
    // The reverse case: a valid pointer with length zero is empty text, not NULL.
    EXPECT_FALSE(orvel_wstring("abc", 0).IsNull());
    EXPECT_FALSE(orvel_wstring::FromUtf8("").IsNull());

    // Copies and conversions out keep the distinction where they can.
    EXPECT_TRUE(orvel_wstring(fromNullPointer).IsNull());
    EXPECT_FALSE(orvel_wstring(fromEmptyString).IsNull());
    // Standard strings have no NULL, so the distinction is lost on the way out. A caller that
    // needs it has to ask IsNull before converting.
    EXPECT_EQ("", fromNullPointer.ToString(ENC_UTF8));
    EXPECT_EQ("", fromEmptyString.ToString(ENC_UTF16_LE));
    EXPECT_EQ(u"", fromNullPointer.ToStdWString());
}

TEST(orvel_wstringTest, EqualityAndOrder)
{
    const orvel_wstring a(u"a");
    const orvel_wstring b(u"b");
    // The expected order is NULL, then empty, then any other text. Equal operands are not less
    // than each other, which ordered containers rely on.
    const struct
    {
        const orvel_wstring& m_left;
        const orvel_wstring& m_right;
        bool m_equal;
        bool m_less;
    } cases[] = {
        {NULL_TEXT, NULL_TEXT, true, false},
        {NULL_TEXT, EMPTY_TEXT, false, true},
        {EMPTY_TEXT, NULL_TEXT, false, false},
        {EMPTY_TEXT, EMPTY_TEXT, true, false},
        {NULL_TEXT, a, false, true},
        {a, NULL_TEXT, false, false},
        {a, b, false, true},
        {b, a, false, false},
        {EMPTY_TEXT, a, false, true},
        {a, a, true, false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        EXPECT_EQ(cases[i].m_equal, cases[i].m_left == cases[i].m_right) << i;
        EXPECT_EQ(!cases[i].m_equal, cases[i].m_left != cases[i].m_right) << i;
        EXPECT_EQ(cases[i].m_less, cases[i].m_left < cases[i].m_right) << i;
        // Ignoring case must not blur NULL and empty: the caseless comparison has to give the same
        // answer as operator== on each of these rows.
        EXPECT_EQ(cases[i].m_equal, cases[i].m_left.IsEqual(cases[i].m_right, false)) << i;
    }
    // Full case folding turns the sharp s into "ss", so 6 units equal 7 here. Different lengths
    // alone therefore do not prove two texts unequal.
    EXPECT_TRUE(orvel_wstring(u"Straße").IsEqual(orvel_wstring(u"STRASSE"), false));
    EXPECT_FALSE(orvel_wstring(u"abc").IsEqual(orvel_wstring(u"ABC"), true));

    // Without case: ASCII against ASCII, and texts whose folding changes
    // their length or maps a non-ASCII letter onto an ASCII one.
    const struct
    {
        const char16_t* m_left;
        const char16_t* m_right;
        bool m_equal;
    } folded[] = {
        {u"Col_1", u"cOL_1", true},
        {u"col", u"cola", false},
        {u"cola", u"col", false},
        {u"col@", u"col`", false},
        {u"[z]", u"{z}", false},
        {u"ABC", u"ABD", false},
        {u"ss", u"\u00DF", true},
        {u"STRASSE", u"stra\u00DFe", true},
        {u"stra\u00DFe", u"strasse", true},
        {u"strasse", u"stra\u00DF", false},
        {u"k", u"\u212A", true},
        {u"xk", u"X\u212A", true},
        {u"a\u00E9", u"A\u00C9", true},
        {u"a\u00E9", u"A\u00C8", false},
    };
    // '@' (0x40) and '`' (0x60) differ only in bit 0x20, exactly as 'A' and 'a' do, and so do '['
    // and '{'. A shortcut that flips that bit has to be limited to letters, or these rows would
    // come out equal.
    for (const auto& row : folded)
    {
        EXPECT_EQ(row.m_equal, orvel_wstring(row.m_left).IsEqual(orvel_wstring(row.m_right), false))
            << orvel_wstring(row.m_left).ToUtf8String() << " / " << orvel_wstring(row.m_right).ToUtf8String();
    }
}

TEST(orvel_wstringTest, CompareN)
{
    // The count limits how much is compared: two units see "AB" against "ab" and are equal without
    // case, while the third brings in 'C' against 'd' and makes the result negative.
    EXPECT_EQ(0, orvel_wstring(u"ABC").CompareN(orvel_wstring(u"abd"), 2, false));
    EXPECT_GT(0, orvel_wstring(u"ABC").CompareN(orvel_wstring(u"abd"), 3, false));
    // NULL sorts before text here too, and two NULL texts are equal.
    EXPECT_EQ(-1, NULL_TEXT.CompareN(orvel_wstring(u"a"), 1, false));
    EXPECT_EQ(1, orvel_wstring(u"a").CompareN(NULL_TEXT, 1, false));
    EXPECT_EQ(0, NULL_TEXT.CompareN(NULL_TEXT, 1, false));
    // A negative count compares nothing and so gives 0. A count beyond both lengths, as in the
    // next line, is cut to what is there.
    EXPECT_EQ(0, orvel_wstring(u"ab").CompareN(orvel_wstring(u"abc"), -5, false));
    EXPECT_EQ(1, orvel_wstring(u"b").CompareN(orvel_wstring(u"a"), 100, true));
}

TEST(orvel_wstringTest, Concatenation)
{
    const orvel_wstring x(u"x");
    // NULL is neutral in a concatenation. The result is NULL only when both sides are; NULL plus
    // empty text is empty text.
    EXPECT_EQ(u"x", (NULL_TEXT + x).ToStdWString());
    EXPECT_EQ(u"x", (x + NULL_TEXT).ToStdWString());
    EXPECT_TRUE((NULL_TEXT + NULL_TEXT).IsNull());
    EXPECT_FALSE((NULL_TEXT + EMPTY_TEXT).IsNull());
    EXPECT_EQ(u"xy", (x + orvel_wstring(u"y")).ToStdWString());
    EXPECT_EQ(u"ax", ("a" + x).ToStdWString());
    EXPECT_EQ(u"ax", (std::string("a") + x).ToStdWString());
    EXPECT_EQ(u"ax", (u"a" + x).ToStdWString());

    // Appending NULL to NULL must not create empty text, while the first real text appended to a
    // NULL string becomes its content.
    orvel_wstring text;
    text += NULL_TEXT;
    EXPECT_TRUE(text.IsNull());
    text += x;
    EXPECT_EQ(u"x", text.ToStdWString());
    text += x;
    EXPECT_EQ(u"xx", text.ToStdWString());
}

TEST(orvel_wstringTest, AssignmentTransferSwapClear)
{
    orvel_wstring text(u"abc");
    text = NULL_TEXT;
    EXPECT_TRUE(text.IsNull());
    text = orvel_wstring(u"def");
    EXPECT_EQ(u"def", text.ToStdWString());
    text = static_cast<const char*>(nullptr);
    EXPECT_TRUE(text.IsNull());
    text = "ghi";
    EXPECT_EQ(u"ghi", text.ToStdWString());
    // A standard string cannot be NULL, so an empty one assigns empty text, unlike the null
    // pointers before and after it.
    text = std::string();
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(text.IsNull());
    text = static_cast<const char16_t*>(nullptr);
    EXPECT_TRUE(text.IsNull());

    orvel_wstring source(u"moved");
    // The address is taken before the move and compared afterwards: equal addresses prove that the
    // text itself was handed over and not copied, even for a text this short. The source is left
    // NULL, not empty.
    const char16_t* buffer = source.GetConstBuffer();
    orvel_wstring target(u"old");
    target = std::move(source);
    EXPECT_EQ(buffer, target.GetConstBuffer());
    EXPECT_TRUE(source.IsNull());

    orvel_wstring other;
    target.Swap(other);
    EXPECT_TRUE(target.IsNull());
    EXPECT_EQ(u"moved", other.ToStdWString());
    other.Clear();
    EXPECT_TRUE(other.IsNull());

    orvel_wstring self(u"self");
    // Self-assignment through a reference: an assignment that dropped its own text before taking
    // the source's would lose "self" here.
    const orvel_wstring& alias = self;
    self = alias;
    EXPECT_EQ(u"self", self.ToStdWString());
}

TEST(orvel_wstringTest, WideConstruction)
{
    // The units 0xD83D and 0xDE00 form one surrogate pair: 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. That makes 4 units but 3 code points.
    const SQLWCHAR odbc[] = {'a', 0x00E9, 0xD83D, 0xDE00, 0};
    const orvel_wstring fromOdbc(odbc);
    EXPECT_EQ(4, fromOdbc.GetLength());
    EXPECT_EQ(3, fromOdbc.CountCodePoints());
    EXPECT_EQ(0x1F600, fromOdbc.CodePointAt(2));
    // An index on the second half of a pair gives the whole code point, the same as an index on
    // the first half.
    EXPECT_EQ(0x1F600, fromOdbc.CodePointAt(3));
    EXPECT_EQ(char16_t(0xD83D), fromOdbc.CodeUnitAt(2));
    // Index 4 equals the length, so it is out of range and gives 0xFFFF rather than the
    // terminating zero.
    EXPECT_EQ(char16_t(0xFFFF), fromOdbc.CodeUnitAt(4));
    EXPECT_EQ(u"a\u00E9", orvel_wstring(odbc, 2).ToStdWString());
    EXPECT_EQ(u"ab", orvel_wstring(u"abc", 2).ToStdWString());
    EXPECT_EQ(u"abc", orvel_wstring(u"abc", orvel_wstring::NUL_TERMINATED).ToStdWString());
    // A standard string brings its own length, so a zero unit inside it is content and does not
    // end the text.
    EXPECT_EQ(std::u16string(u"a\0b", 3), orvel_wstring(std::u16string(u"a\0b", 3)).ToStdWString());
}

// Short texts are copied through a stack buffer and ASCII UTF-8 is widened
// without ICU; lengths around that bound, non-ASCII bytes at either end,
// unaligned units and an adopted text all keep their exact content.
TEST(orvel_wstringTest, TextsAroundTheShortTextBound)
{
    // 26, 27 and 28 straddle the bound; 1 and 60 lie well to either side of it.
    for (size_t length : {1u, 26u, 27u, 28u, 60u})
    {
        std::string ascii;
        std::u16string wide;
        for (size_t i = 0; i < length; ++i)
        {
            // The letters start again after 'z' (i = 26 gives 'a'), so the longer texts stay pure
            // ASCII.
            ascii += static_cast<char>('a' + i % 26);
            wide += static_cast<char16_t>('a' + i % 26);
        }
        EXPECT_EQ(wide, orvel_wstring::FromUtf8(ascii).ToStdWString()) << length;
        // The only non-ASCII character sits at the very end here and at the very start in the next
        // line. A check for pure ASCII that skipped either end would widen 0xC3 and 0xA9 as two
        // separate characters.
        EXPECT_EQ(wide + u"\u00E9", orvel_wstring::FromUtf8(ascii + "\xC3\xA9").ToStdWString()) << length;
        EXPECT_EQ(u"\u00E9" + wide, orvel_wstring::FromUtf8("\xC3\xA9" + ascii).ToStdWString()) << length;

        // Units one byte off their alignment.
        std::vector<char> bytes(wide.size() * 2 + 1);
        std::memcpy(bytes.data() + 1, wide.data(), wide.size() * 2);
        const orvel_wstring unaligned(reinterpret_cast<const SQLWCHAR*>(bytes.data() + 1),
                                      static_cast<int32_t>(wide.size()));
        EXPECT_EQ(wide, unaligned.ToStdWString()) << length;
        EXPECT_EQ(wide, orvel_wstring(wide).ToStdWString()) << length;

        orvel_wstring adopted(u"old");
        // AdoptText takes ownership of the object, so it is not deleted here. The earlier text
        // "old" is replaced by it.
        adopted.AdoptText(new icu::UnicodeString(wide.data(), static_cast<int32_t>(wide.size())));
        EXPECT_EQ(wide, adopted.ToStdWString()) << length;
        // The copy has to outlive the string it came from: clearing the adopter may drop only its
        // own hold on the text.
        orvel_wstring copy(adopted);
        adopted.Clear();
        EXPECT_EQ(wide, copy.ToStdWString()) << length;
    }
    orvel_wstring adopted(u"old");
    // Adopting a null pointer is allowed and leaves the string NULL, without the text it had
    // before.
    adopted.AdoptText(nullptr);
    EXPECT_TRUE(adopted.IsNull());
}

// Copies share one text until one of them changes: every change, whichever
// copy makes it, leaves the others as they were.
TEST(orvel_wstringTest, CopiesStayApartWhateverChangesOne)
{
    // The outer blanks, the mixed case and the two letters x give the trims, case mappings and
    // replacements below something to change.
    const orvel_wstring original(u" Mixed Text ");
    const struct
    {
        const char* m_name;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*m_change)(orvel_wstring&);
        const char16_t* m_expected;
    } changes[] = {
        {"append", [](orvel_wstring& text) { text += orvel_wstring(u"!"); }, u" Mixed Text !"},
        {"append self", [](orvel_wstring& text) { text += text; }, u" Mixed Text  Mixed Text "},
        {"trim left", [](orvel_wstring& text) { text.TrimLeft(); }, u"Mixed Text "},
        {"trim right", [](orvel_wstring& text) { text.TrimRight(); }, u" Mixed Text"},
        {"lower", [](orvel_wstring& text) { text.ToLower(); }, u" mixed text "},
        {"upper", [](orvel_wstring& text) { text.ToUpper(); }, u" MIXED TEXT "},
        {"replace", [](orvel_wstring& text) { text.ReplaceAll(orvel_wstring(u"x"), orvel_wstring(u"X")); },
         u" MiXed TeXt "},
        {"replace by itself", [](orvel_wstring& text) { text.ReplaceAll(text, orvel_wstring(u"-")); }, u"-"},
        {"regex",
         [](orvel_wstring& text) { text.RegexReplace(orvel_wstring(u"[a-z]+"), orvel_wstring(u"_"), 0); },
         u" M_ T_ "},
        {"buffer",
         [](orvel_wstring& text) {
             // Writes through the raw pointer cannot be noticed by the string, so GetBuffer must
             // already hand out a buffer that no other copy shares. ReleaseBuffer(1) then sets the
             // length to one unit, and the rest of the buffer is not part of the text.
             char16_t* buffer = text.GetBuffer(8);
             buffer[0] = u'#';
             text.ReleaseBuffer(1);
         },
         u"#"},
        {"assign", [](orvel_wstring& text) { text = u"other"; }, u"other"},
        {"clear", [](orvel_wstring& text) { text.Clear(); }, u""},
    };
    for (const auto& change : changes)
    {
        // Sharing is set up by copy construction and by copy assignment, so both ways are covered.
        // Only the string in the middle is changed; the one it was copied from, the one copied
        // from it and the original must all keep their text.
        orvel_wstring first(original);
        orvel_wstring second;
        second = first;
        orvel_wstring third(second);
        change.m_change(second);
        EXPECT_EQ(change.m_expected, second.ToStdWString()) << change.m_name;
        EXPECT_EQ(u" Mixed Text ", first.ToStdWString()) << change.m_name;
        EXPECT_EQ(u" Mixed Text ", third.ToStdWString()) << change.m_name;
        EXPECT_EQ(u" Mixed Text ", original.ToStdWString()) << change.m_name;
        // Takes up the shared text again after the change and then assigns the string to itself
        // while others still hold that text.
        second = first;
        const orvel_wstring& itself = second;
        second = itself;
        EXPECT_EQ(u" Mixed Text ", second.ToStdWString()) << change.m_name;
    }
}

// Copies of one text made, read, changed and dropped on several threads at
// once each see only their own changes.
TEST(orvel_wstringTest, SharedTextsAcrossThreads)
{
    const orvel_wstring shared(u"shared between threads");
    std::vector<std::thread> threads;
    // Each thread counts in its own element, and the vector is sized before the first thread
    // starts, so the counters need no lock.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
    {
        // The index is captured by value because the loop goes on changing t while the threads
        // run. The shared text is captured by reference, so the copies are really made from one
        // object at the same time.
        threads.emplace_back([&shared, &failures, t] {
            for (int i = 0; i < 2000; ++i)
            {
                orvel_wstring copy(shared);
                orvel_wstring other;
                other = copy;
                // On every third pass one copy changes while the other still holds the same text.
                // Passes 0, 3 and so on up to 1998 do this; the remaining passes only copy, read
                // and drop.
                if (0 == (i % 3))
                {
                    copy.ToUpper();
                    failures[t] += (u"SHARED BETWEEN THREADS" != copy.ToStdWString()) ? 1 : 0;
                }
                failures[t] += (u"shared between threads" != other.ToStdWString()) ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads)
    {
        // All threads have to end before the counters are read and before the objects they refer
        // to go out of scope.
        thread.join();
    }
    EXPECT_EQ(std::vector<int>(4, 0), failures);
    EXPECT_EQ(u"shared between threads", shared.ToStdWString());
}

TEST(orvel_wstringTest, NegativeLengthOtherThanNulTerminatedIsRefused)
{
    EXPECT_THROW(orvel_wstring(u"abc", -2), ErrorException);
    // Even -1, which many C interfaces take to mean zero-terminated, is refused. A caller that
    // wants the text measured has to pass NUL_TERMINATED.
    EXPECT_THROW(orvel_wstring("abc", -1), ErrorException);
    EXPECT_THROW(orvel_wstring("abc", -4, ENC_LATIN1), ErrorException);
}

// Sizes of standard strings are 64-bit: one beyond 31 bits is refused, never
// cut to its low bits (4 GiB + 5 would otherwise become 5).
TEST(orvel_wstringTest, SizesBeyondThirtyOneBitsAreRefused)
{
    const struct
    {
        uint64_t m_size;
        // Signed and 64 bits wide, so that it can hold both the largest accepted size and the -1
        // marker.
        int64_t m_expected; // -1: refused
    } cases[] = {
        {0, 0},
        {5, 5},
        {0x7FFFFFFFull, 0x7FFFFFFF},
        {0x80000000ull, -1},
        {0xFFFFFFFFull, -1},
        {0x100000000ull, -1},
        {0x100000005ull, -1},
        {~0ull, -1},
    };
    // CheckedLength is given bare numbers, so the limit is tested without allocating strings of
    // that size. 0x7FFFFFFF is the last size accepted and 0x80000000 the first one refused.
    for (const auto& c : cases)
    {
        if (c.m_expected < 0)
        {
            EXPECT_THROW(orvel_wstring::CheckedLength(static_cast<size_t>(c.m_size), "Test"), ErrorException)
                << c.m_size;
        }
        else
        {
            EXPECT_EQ(c.m_expected, orvel_wstring::CheckedLength(static_cast<size_t>(c.m_size), "Test"));
        }
    }
}

// The system's own ASCII never passes through the ANSI encoding.
TEST(orvel_wstringTest, AsciiTextWhateverTheAnsiEncoding)
{
    for (EncodingType encoding : Orvel::Support::Test::NON_ASCII_ANSI_ENCODINGS)
    {
        Orvel::Support::Test::AnsiEncodingScope ansi(encoding);
        EXPECT_EQ(u"Line 42", orvel_wstring::FromAscii("Line 42").ToStdWString());
        EXPECT_EQ(u"ab", orvel_wstring::FromAscii("abc", 2).ToStdWString());
        // A byte above 0x7F becomes U+FFFD, one for one. The 'b' is written as \x62 because a
        // plain b after \xE9 would be read as a further hex digit.
        EXPECT_EQ(u"a\uFFFDb", orvel_wstring::FromAscii("a\xE9\x62").ToStdWString());
        EXPECT_TRUE(orvel_wstring::FromAscii(nullptr).IsNull());
        EXPECT_FALSE(orvel_wstring::FromAscii("").IsNull());

        std::string ascii("old");
        EXPECT_TRUE(orvel_wstring(u"9042").ToAscii(ascii));
        EXPECT_EQ("9042", ascii);
        // U+0664 is a digit in Unicode but not in ASCII. ToAscii reports failure and empties the
        // target, so neither the old value nor the leading "90" is left for a caller that ignores
        // the result.
        EXPECT_FALSE(orvel_wstring(u"90\u0664").ToAscii(ascii));
        EXPECT_EQ("", ascii);
        // This form has no way to report failure, so it puts the substitute 0x1A in place of the
        // character.
        EXPECT_EQ("90\x1A", orvel_wstring(u"90\u0664").ToAsciiString());
    }
}

// A character value's text in the encoding of its type metadata.
TEST(orvel_wstringTest, FromCharData)
{
    // The data object refers to this metadata: the encoding set on it in the loop below takes
    // effect although the data object already exists. Being declared first, the metadata holder is
    // also destroyed last.
    AutoPtr<SqlTypeMetadata> metadata =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_VARCHAR, false, 1);
    AutoPtr<SqlData> data = SqlDataFactory::GetInstance()->MakeNewSqlData(metadata.Get());
    const EncodedCase cases[] = {
        {ENC_UTF8, "caf\xC3\xA9", u"caf\u00E9"},
        {ENC_LATIN1, "caf\xE9", u"caf\u00E9"},
        {ENC_UTF16_LE, std::string("c\0\xE9\0", 4), u"c\u00E9"},
        {ENC_UTF8, "", u""},
    };
    for (const EncodedCase& c : cases)
    {
        metadata->m_encoding = c.m_encoding;
        // The table is const, so the bytes are copied to get a writable buffer. That copy has to
        // stay alive until the text has been read from it. For the empty case the address is still
        // valid, which gives empty text and not NULL.
        std::string bytes = c.m_bytes;
        data->AttachBuffer(&bytes[0], static_cast<uint32_t>(bytes.size()));
        const orvel_wstring text = orvel_wstring::FromCharData(*data);
        EXPECT_FALSE(text.IsNull());
        EXPECT_EQ(c.m_expected, text.ToStdWString()) << c.m_encoding;
    }

    // The NULL mark takes precedence over whatever buffer is attached, so no bytes are decoded.
    data->SetNull(true);
    EXPECT_TRUE(orvel_wstring::FromCharData(*data).IsNull());
    data->SetNull(false);
    // A length that does not fit 31 bits is refused before a byte is read.
    char byte = 'x';
    // Only one byte stands behind the announced 2^31, so reading before checking would run past
    // it.
    data->AttachBuffer(&byte, 0x80000000u);
    EXPECT_THROW(orvel_wstring::FromCharData(*data), ErrorException);
}

TEST(orvel_wstringTest, EncodedConstruction)
{
    const EncodedCase cases[] = {
        {ENC_UTF8, "caf\xC3\xA9", u"caf\u00E9"},
        {ENC_UTF16_LE, std::string("a\0\xE9\0", 4), u"a\u00E9"},
        {ENC_UTF16_LE, std::string("a\0b", 3), u"a"}, // an odd last byte is not counted
        {ENC_UTF16_BE, std::string("\0a\0\xE9", 4), u"a\u00E9"},
        {ENC_UTF32_LE, std::string("\x00\xF6\x01\x00", 4), u"\U0001F600"},
        {ENC_UTF32_BE, std::string("\x00\x00\x00\x41", 4), u"A"},
        {ENC_LATIN1, "caf\xE9", u"caf\u00E9"},
        {41, "\xC1\x40\xC2", u"A B"},       // EBCDIC IBM037
        {24, "\x1B$B$\"\x1B(B", u"\u3042"}, // ISO-2022-JP
        {18, "\x82\xA0", u"\u3042"},        // Shift-JIS
    };
    for (const auto& c : cases)
    {
        // The byte length is passed explicitly because zero bytes are ordinary content in the wide
        // encodings: the UTF-16BE row even starts with one.
        const orvel_wstring text(c.m_bytes.data(), static_cast<int32_t>(c.m_bytes.size()), c.m_encoding);
        EXPECT_EQ(c.m_expected, text.ToStdWString()) << c.m_encoding;
    }
}

TEST(orvel_wstringTest, NulTerminatedEncodedTextStopsAtAnAlignedZeroUnit)
{
    // UTF-16LE "A" then U+0100 (bytes 00 01): the zero byte inside the unit
    // and the zero high byte of "A" do not end the text.
    const char utf16[] = {'A', 0, 0, 1, 0, 0};
    EXPECT_EQ(u"A\u0100", orvel_wstring(utf16, orvel_wstring::NUL_TERMINATED, ENC_UTF16_LE).ToStdWString());
    // The same trap with four bytes: offsets 1 to 4 are all zero, yet the first aligned zero unit
    // starts at offset 8.
    const char utf32[] = {'A', 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(u"A\u0100", orvel_wstring(utf32, orvel_wstring::NUL_TERMINATED, ENC_UTF32_LE).ToStdWString());
    EXPECT_EQ(u"ab", orvel_wstring("ab\0cd", orvel_wstring::NUL_TERMINATED, ENC_LATIN1).ToStdWString());
}

TEST(orvel_wstringTest, OutOfRangeEncodingIsRefused)
{
    // The encoding number is checked in both directions, when bytes are decoded and when text is
    // encoded, and a number below the range is refused like one above it.
    EXPECT_THROW(orvel_wstring("a", 1, 117), ErrorException);
    EXPECT_THROW(orvel_wstring(u"a").ToString(-1), ErrorException);
}

TEST(orvel_wstringTest, ToString)
{
    const orvel_wstring e(u"\u00E9");
    EXPECT_EQ(2u, e.ToString(ENC_UTF8).size());
    EXPECT_EQ("\xE9", e.ToString(ENC_LATIN1));
    // The byte order comes from the encoding alone; no byte order mark is put in front of the
    // output.
    EXPECT_EQ(std::string("\xE9\0", 2), e.ToString(ENC_UTF16_LE));
    EXPECT_EQ(std::string("\0\0\0\xE9", 4), e.ToString(ENC_UTF32_BE));
    // What the target cannot hold is substituted, not reported.
    EXPECT_EQ("\x1A", orvel_wstring(u"\u3042").ToString(ENC_US_ASCII));

    // A stateful encoding gets its closing shift: the text round-trips.
    const orvel_wstring japanese(u"a\u3042b\u3044");
    const std::string iso2022 = japanese.ToString(24);
    EXPECT_EQ(japanese, orvel_wstring(iso2022.data(), static_cast<int32_t>(iso2022.size()), 24));
    // ESC $ B switches to two-byte characters and ESC ( B back to ASCII. Without the second
    // sequence, text appended to these bytes would be read in the wrong mode.
    EXPECT_EQ("\x1B$B$\"\x1B(B", orvel_wstring(u"\u3042").ToString(24));
}

TEST(orvel_wstringTest, GetBufferFillsANullString)
{
    orvel_wstring text;
    // GetBuffer works on a NULL string too. The contents count only once ReleaseBuffer states how
    // many units were written: 3 of the 7 requested here, with no terminator needed.
    char16_t* buffer = text.GetBuffer(7);
    ASSERT_NE(nullptr, buffer);
    buffer[0] = u'x';
    buffer[1] = u'y';
    buffer[2] = u'z';
    text.ReleaseBuffer(3);
    EXPECT_EQ(u"xyz", text.ToStdWString());

    // The pointer is fetched anew for each round of writing. The old text had three units; after
    // ReleaseBuffer(1) only the first remains.
    buffer = text.GetBuffer(2);
    buffer[0] = u'q';
    text.ReleaseBuffer(1);
    EXPECT_EQ(u"q", text.ToStdWString());
}

TEST(orvel_wstringTest, SubstrIndexOfRepeat)
{
    const orvel_wstring abc(u"abc");
    EXPECT_EQ(u"bc", abc.Substr(1).ToStdWString());
    EXPECT_EQ(u"b", abc.Substr(1, 1).ToStdWString());
    // A start beyond the end gives empty text, and a count that is too large is cut to what is
    // left. Only a NULL string gives a NULL result.
    const orvel_wstring beyond = abc.Substr(10, 5);
    EXPECT_FALSE(beyond.IsNull());
    EXPECT_TRUE(beyond.IsEmpty());
    EXPECT_EQ(u"c", abc.Substr(2, 100).ToStdWString());
    EXPECT_TRUE(NULL_TEXT.Substr(0, 1).IsNull());
    EXPECT_TRUE(NULL_TEXT.Substr(0).IsNull());

    const orvel_wstring text(u"a.b.c");
    EXPECT_EQ(1, text.IndexOf(orvel_wstring(u".")));
    // The second argument is where the search starts, but the result still counts from the
    // beginning of the text: searching "a.b.c" from 2 gives 3.
    EXPECT_EQ(3, text.IndexOf(orvel_wstring(u"."), 2));
    EXPECT_EQ(-1, text.IndexOf(orvel_wstring(u"x")));
    // NULL is never found and nothing is found in it; both give -1, the same answer as for a
    // missing text.
    EXPECT_EQ(-1, text.IndexOf(NULL_TEXT));
    EXPECT_EQ(-1, NULL_TEXT.IndexOf(text));
    EXPECT_EQ(-1, text.IndexOf(orvel_wstring(u"."), 100));
    EXPECT_EQ(3, text.LastIndexOf(orvel_wstring(u".")));
    EXPECT_EQ(-1, text.LastIndexOf(NULL_TEXT));

    EXPECT_EQ(u"ababab", orvel_wstring(u"ab").Repeat(3).ToStdWString());
    // Zero repetitions give empty text, while NULL stays NULL however often it is repeated.
    const orvel_wstring none = orvel_wstring(u"ab").Repeat(0);
    EXPECT_FALSE(none.IsNull());
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(EMPTY_TEXT.Repeat(5).IsEmpty());
    EXPECT_FALSE(EMPTY_TEXT.Repeat(5).IsNull());
    EXPECT_TRUE(NULL_TEXT.Repeat(3).IsNull());
}

// A result of 2^30 code units or more is 2^31 bytes or more: its buffer is
// still sized by the code units it must hold. (Allocates about 2 GB.)
TEST(orvel_wstringTest, RepeatBeyondOneGigaUnitsFillsABufferOfItsOwnSize)
{
    // 32768 * 32768 is 2^30 units, or 2^31 bytes, which is one more than a signed 32-bit byte
    // count can hold.
    const std::u16string block(32768, u'x');
    const orvel_wstring result = orvel_wstring(block).Repeat(32768);
    ASSERT_EQ(1073741824, result.GetLength());
    EXPECT_EQ(u'x', result.CodeUnitAt(0));
    // The last unit shows that the filling reached the end of the buffer.
    EXPECT_EQ(u'x', result.CodeUnitAt(1073741823));
}

TEST(orvel_wstringTest, Trim)
{
    const struct
    {
        std::u16string m_text;
        std::u16string m_left;
        std::u16string m_right;
    } cases[] = {
        {u"ab \t ", u"ab \t ", u"ab"},
        {u" \t", u"", u""},
        {u"\t a b \t", u"a b \t", u"\t a b"},
        {u"\nab\n", u"\nab\n", u"\nab\n"}, // only blank and tab
        {u"", u"", u""},
    };
    for (const auto& c : cases)
    {
        // Each side is trimmed on its own copy, so a trim that also touched the other end would
        // show up.
        orvel_wstring left(c.m_text);
        left.TrimLeft();
        EXPECT_EQ(c.m_left, left.ToStdWString());
        // A text of blanks only is trimmed down to empty text and must not become NULL.
        EXPECT_FALSE(left.IsNull());
        orvel_wstring right(c.m_text);
        right.TrimRight();
        EXPECT_EQ(c.m_right, right.ToStdWString());
        EXPECT_FALSE(right.IsNull());
    }
    orvel_wstring null;
    null.TrimLeft();
    null.TrimRight();
    EXPECT_TRUE(null.IsNull());
}

TEST(orvel_wstringTest, GetNextToken)
{
    const struct
    {
        std::u16string m_text;
        std::u16string m_delimiter;
        std::vector<std::u16string> m_tokens;
        // Where the position stands after each call: just behind the delimiter that ended the
        // token, or -1 once the end of the text was reached. In "a,,b" the delimiters at 1 and 2
        // give 2 and 3, and then "b" gives -1.
        std::vector<int32_t> m_positions;
    } cases[] = {
        {u"a,,b", u",", {u"a", u"", u"b"}, {2, 3, -1}},
        {u"a,", u",", {u"a"}, {2}},
        {u"1.2.3", u".", {u"1", u"2", u"3"}, {2, 4, -1}},
        {u"a::b", u"::", {u"a", u"b"}, {3, -1}},
        {u"abc", u",", {u"abc"}, {-1}},
        {u"a\\,b,c", u",", {u"a,b", u"c"}, {5, -1}},
        {u"x\\y,a\\,b", u",", {u"x\\y", u"a,b"}, {4, -1}},
        {u"a\\,", u",", {u"a,"}, {-1}},
        {u"abc", u"", {u"abc"}, {-1}},
    };
    for (const auto& c : cases)
    {
        const orvel_wstring text(c.m_text);
        const orvel_wstring delimiter(c.m_delimiter);
        int32_t position = 0;
        for (size_t i = 0; i < c.m_tokens.size(); ++i)
        {
            // The position is both input and output, so the calls have to be made in order. A
            // backslash before the delimiter makes it part of the token and is itself dropped:
            // "a\,b,c" gives "a,b" and position 5. Any other backslash stays, as in "x\y".
            const orvel_wstring token = text.GetNextToken(position, delimiter);
            EXPECT_FALSE(token.IsNull());
            EXPECT_EQ(c.m_tokens[i], token.ToStdWString());
            EXPECT_EQ(c.m_positions[i], position);
        }
        // One call past the last token gives NULL, which is how a caller tells the end from an
        // empty token. For "a," the position is 2, the length of the text, so a trailing delimiter
        // adds no empty token.
        EXPECT_TRUE(text.GetNextToken(position, delimiter).IsNull());
        EXPECT_EQ(-1, position);
    }
    int32_t position = 0;
    EXPECT_TRUE(NULL_TEXT.GetNextToken(position, orvel_wstring(u",")).IsNull());
    EXPECT_EQ(-1, position);
}

TEST(orvel_wstringTest, CaseMappingIgnoresTheDefaultLocale)
{
    const icu::Locale previous = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    // Turkish rules map 'I' to a dotless i and 'i' to a dotted capital I. A mapping that used the
    // default locale would spell these words differently.
    icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
    ASSERT_FALSE(U_FAILURE(status));

    orvel_wstring lower(u"DRIVERLOCALE");
    lower.ToLower();
    orvel_wstring upper(u"driverlocale");
    upper.ToUpper();

    // The old locale is put back before the results are checked; it is shared by the whole
    // process.
    icu::Locale::setDefault(previous, status);
    EXPECT_EQ(u"driverlocale", lower.ToStdWString());
    EXPECT_EQ(u"DRIVERLOCALE", upper.ToStdWString());

    orvel_wstring null;
    null.ToLower();
    null.ToUpper();
    EXPECT_TRUE(null.IsNull());
}

// Case mapping gives ICU's root-locale mapping for every text, ASCII or not,
// and never changes a copy that shares the text.
TEST(orvel_wstringTest, CaseMappingMatchesIcuRootLocale)
{
    const std::u16string texts[] = {
        u"DriverLocale_42 [x]", u"already lower", u"ALREADY UPPER", u"@[`{ AZaz",
        u"Stra\u00dfe", u"\u00c9T\u00c9 \u00e9t\u00e9", u"\u0130stanbul iI", u"\u039f\u0394\u039f\u03a3 \u03bf\u03b4\u03bf\u03c2",
        u"\ufb01ne ASCII tail", u"ascii head \U0001D400", u"\u0345",
    };
    for (const std::u16string& text : texts)
    {
        SCOPED_TRACE(orvel_wstring(text).ToUtf8String());
        icu::UnicodeString lowerExpected(text.data(), static_cast<int32_t>(text.size()));
        lowerExpected.toLower(icu::Locale::getRoot());
        icu::UnicodeString upperExpected(text.data(), static_cast<int32_t>(text.size()));
        upperExpected.toUpper(icu::Locale::getRoot());

        const orvel_wstring original(text);
        orvel_wstring lower(original);
        lower.ToLower();
        orvel_wstring upper(original);
        upper.ToUpper();
        // The length is passed along because ICU's getBuffer does not promise a terminating zero.
        EXPECT_EQ(std::u16string(lowerExpected.getBuffer(), lowerExpected.length()), lower.ToStdWString());
        EXPECT_EQ(std::u16string(upperExpected.getBuffer(), upperExpected.length()), upper.ToStdWString());
        EXPECT_EQ(text, original.ToStdWString());
    }
}

TEST(orvel_wstringTest, ReplaceAll)
{
    orvel_wstring text(u"a-b-c");
    // Replaced text is not searched again; otherwise the new "--" would match "-" without end.
    text.ReplaceAll(orvel_wstring(u"-"), orvel_wstring(u"--"));
    EXPECT_EQ(u"a--b--c", text.ToStdWString());
    // A NULL replacement works like an empty one and simply removes the matches.
    text.ReplaceAll(orvel_wstring(u"--"), NULL_TEXT);
    EXPECT_EQ(u"abc", text.ToStdWString());
    // An empty search text matches nothing, so the text is left as it is.
    text.ReplaceAll(EMPTY_TEXT, orvel_wstring(u"x"));
    EXPECT_EQ(u"abc", text.ToStdWString());
}

TEST(orvel_wstringTest, RegexReplace)
{
    orvel_wstring text(u"Select a FROM t; select b from u");
    // The value 2 makes the match ignore case. All matches are replaced, so both spellings of the
    // word change.
    text.RegexReplace(orvel_wstring(u"select"), orvel_wstring(u"SELECT"), 2);
    EXPECT_EQ(u"SELECT a FROM t; SELECT b from u", text.ToStdWString());

    orvel_wstring first(u"x1 x2 x3");
    // The top bit limits the replacement to the first match. The cast is needed because 0x80000000
    // does not fit a positive int32_t; $1 inserts the captured digit.
    first.RegexReplace(orvel_wstring(u"x(\\d)"), orvel_wstring(u"y$1"), static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(u"y1 x2 x3", first.ToStdWString());

    // Every character replaced by nothing leaves empty text, not NULL; no match leaves the text.
    orvel_wstring emptied(u"aaa");
    emptied.RegexReplace(orvel_wstring(u"a"), orvel_wstring(u""), 0);
    EXPECT_FALSE(emptied.IsNull());
    EXPECT_EQ(u"", emptied.ToStdWString());
    orvel_wstring kept(u"bbb");
    kept.RegexReplace(orvel_wstring(u"a+"), orvel_wstring(u"x"), 0);
    EXPECT_EQ(u"bbb", kept.ToStdWString());

    // Without the case-insensitive bit the match is exact; unknown bits are ignored.
    orvel_wstring exact(u"Abc abc");
    exact.RegexReplace(orvel_wstring(u"abc"), orvel_wstring(u"-"), 1 | 16 | 64);
    EXPECT_EQ(u"Abc -", exact.ToStdWString());

    orvel_wstring unchanged(u"keep");
    // Caught by hand rather than with EXPECT_THROW, because the contents of the exception are
    // checked too. Without the ADD_FAILURE a call that did not throw would pass unnoticed.
    try
    {
        unchanged.RegexReplace(orvel_wstring(u"(unclosed"), orvel_wstring(u"x"), 0);
        ADD_FAILURE() << "no exception";
    }
    catch (const ErrorException& error)
    {
        EXPECT_EQ(u"ICURegexError", error.GetMessageKey().ToStdWString());
        EXPECT_EQ(DIAG_HY000, error.GetDiagState());
        EXPECT_EQ(COMPONENT_ID_SUPPORT, error.GetComponentId());
        // Asserted, not merely expected: the next line reads element 0.
        ASSERT_EQ(1u, error.GetMessageParameters().size());
        EXPECT_EQ(u"(unclosed", error.GetMessageParameters()[0].ToStdWString());
    }
    // A pattern that fails to compile must leave the text untouched.
    EXPECT_EQ(u"keep", unchanged.ToStdWString());
}

TEST(orvel_wstringTest, CaseInsensitiveComparator)
{
    const CaseInsensitiveComparator less;
    // Neither text is less than the other, and that is how a map recognises two spellings as the
    // same key.
    EXPECT_FALSE(less(orvel_wstring(u"abc"), orvel_wstring(u"ABC")));
    EXPECT_FALSE(less(orvel_wstring(u"ABC"), orvel_wstring(u"abc")));
    EXPECT_TRUE(less(orvel_wstring(u"ab"), orvel_wstring(u"ABC")));
    EXPECT_FALSE(less(orvel_wstring(u"ABC"), orvel_wstring(u"ab")));
    EXPECT_TRUE(less(NULL_TEXT, EMPTY_TEXT));
    EXPECT_FALSE(less(EMPTY_TEXT, NULL_TEXT));
    EXPECT_FALSE(less(NULL_TEXT, NULL_TEXT));

    std::map<orvel_wstring, int, CaseInsensitiveComparator> settings;
    settings[orvel_wstring(u"DriverLocale")] = 1;
    // Finds the entry made under "DriverLocale" and overwrites its value, so the map ends with two
    // entries. "Driver" comes first because a prefix sorts before the longer text.
    settings[orvel_wstring(u"DRIVERLOCALE")] = 2;
    settings[orvel_wstring(u"Driver")] = 3;
    EXPECT_EQ(2u, settings.size());
    EXPECT_EQ(2, settings[orvel_wstring(u"driverlocale")]);
    EXPECT_EQ(u"Driver", settings.begin()->first.ToStdWString());
}

// Case-insensitive order and equality agree with ICU's full case folding on
// every pair: ASCII letters against the punctuation between the two cases,
// prefixes, and texts whose folding changes their length.
TEST(orvel_wstringTest, CaseInsensitiveOrderMatchesIcuFolding)
{
    // '[' and '_' lie between 'Z' and 'a' in ASCII. Folding to lower case puts them before the
    // letters, whereas folding to upper case would put them after.
    const std::u16string texts[] = {
        u"", u"a", u"A", u"_", u"[", u"ab", u"AB_", u"Driver", u"DRIVERLOCALE", u"driverlocale",
        u"stra\u00dfe", u"STRASSE", u"strasse2", u"ab\u00df", u"AB\u00e9", u"\u00c9t\u00e9", u"\ufb01", u"FI",
    };
    const CaseInsensitiveComparator less;
    for (const std::u16string& left : texts)
    {
        for (const std::u16string& right : texts)
        {
            SCOPED_TRACE(orvel_wstring(left).ToUtf8String() + " / " + orvel_wstring(right).ToUtf8String());
            const icu::UnicodeString leftText(left.data(), static_cast<int32_t>(left.size()));
            const icu::UnicodeString rightText(right.data(), static_cast<int32_t>(right.size()));
            // Only the sign of ICU's result is used: negative means less and zero means equal.
            // Each pair is visited in both orders, so the comparison is checked from either side.
            const int8_t expected = leftText.caseCompare(rightText, U_FOLD_CASE_DEFAULT);
            EXPECT_EQ(expected < 0, less(orvel_wstring(left), orvel_wstring(right)));
            EXPECT_EQ(0 == expected, orvel_wstring(left).IsEqual(orvel_wstring(right), false));
        }
    }
}

// Counts the conversions that reach the platform's converter.
class CountingConverter : public IcuStringConverter
{
public:
    // Counts the call and then lets the base class do the real decoding, so results are the same
    // as with the plain ICU converter.
    void ToWString(const void* data, int32_t byteLength, EncodingType encoding, orvel_wstring& out) override
    {
        ++m_decodes;
        IcuStringConverter::ToWString(data, byteLength, encoding, out);
    }

    int32_t ToBuffer(const orvel_wstring& text, void* target, int32_t targetBytes, EncodingType encoding,
                     bool& truncated) override
    {
        ++m_encodes;
        return IcuStringConverter::ToBuffer(text, target, targetBytes, encoding, truncated);
    }

    int m_decodes = 0;
    int m_encodes = 0;
};

TEST(orvel_wstringTest, PlatformConverterServesConversionsWhileRegistered)
{
    CountingConverter converter;
    // The string class is given a pointer to a local object, so it has to be unregistered before
    // the end of this scope.
    orvel_wstring::SetPlatformConverter(&converter);
    const orvel_wstring latin1("caf\xE9", 4, ENC_LATIN1);
    const orvel_wstring ansi("abc");
    const orvel_wstring nul("x\0y", orvel_wstring::NUL_TERMINATED, ENC_UTF8);
    // A null pointer has nothing to decode and is settled without the converter, which is why it
    // is missing from the count below.
    const orvel_wstring null(static_cast<const char*>(nullptr));
    const std::string iso2022 = orvel_wstring(u"a\u3042").ToString(24);
    const std::string utf32 = orvel_wstring(u"A").ToString(ENC_UTF32_BE);
    orvel_wstring::SetPlatformConverter(nullptr);

    EXPECT_EQ(u"caf\u00E9", latin1.ToStdWString());
    EXPECT_EQ(u"abc", ansi.ToStdWString());
    EXPECT_EQ(u"x", nul.ToStdWString());
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ("a\x1B$B$\"\x1B(B", iso2022);
    EXPECT_EQ(std::string("\0\0\0A", 4), utf32);
    // Three decodes are the Latin-1, the ANSI and the zero-terminated UTF-8 text; the two encodes
    // are the ToString calls. Building from u"" literals and ToStdWString need no conversion.
    EXPECT_EQ(3, converter.m_decodes);
    EXPECT_EQ(2, converter.m_encodes);

    // Without a platform converter ICU is used directly.
    EXPECT_EQ(u"caf\u00E9", orvel_wstring("caf\xE9", 4, ENC_LATIN1).ToStdWString());
    // Still 3: the construction just above no longer reached the unregistered converter.
    EXPECT_EQ(3, converter.m_decodes);
}

// A narrow C string ends at its first zero byte, whatever the ANSI encoding:
// with a wide ANSI encoding the bytes after the terminator are never read.
TEST(orvel_wstringTest, NarrowNulTerminatedTextEndsAtItsZeroByteUnderAWideAnsiEncoding)
{
    // Kept so that the last line can restore it; the ANSI encoding applies to the whole process.
    const EncodingType ansi = orvel_wstring::GetAnsiEncoding();
    IcuStringConverter platformConverter;
    // Read as UTF-16LE units, 'c' and the terminator would form U+0063, and the scan would run on
    // through 'x' and 'y' to the final pair of zeros.
    const char text[] = {'a', 'b', 'c', '\0', 'x', 'y', '\0', '\0'};
    orvel_wstring::InitializeAnsiEncoding(ENC_UTF16_LE);
    // One round uses ICU directly and the other goes through a registered converter, since the end
    // of the text has to be found in the same way on both paths.
    for (IStringConverter* converter :
         {static_cast<IStringConverter*>(nullptr), static_cast<IStringConverter*>(&platformConverter)})
    {
        orvel_wstring::SetPlatformConverter(converter);
        const orvel_wstring constructed(text);
        orvel_wstring assigned(u"old");
        assigned = text;
        orvel_wstring::SetPlatformConverter(nullptr);
        // Three bytes: one whole UTF-16LE unit, the odd byte not counted.
        EXPECT_EQ(u"\u6261", constructed.ToStdWString());
        EXPECT_EQ(u"\u6261", assigned.ToStdWString());
    }
    orvel_wstring::InitializeAnsiEncoding(ansi);
}

} // namespace
} // namespace Support
} // namespace Orvel
