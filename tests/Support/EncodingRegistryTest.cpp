/*
 * The registry's tables are checked against ICU and against fixed expectations: names to ids and
 * back, unit widths, and the largest size a conversion can reach. The size bound is then compared
 * with real conversions made through orvel_wstring. A threaded test covers concurrent lookups. The
 * last tests change the process-wide ANSI and driver manager encodings, which a fixture saves
 * before and puts back after each test.
 */
#include "Support/EncodingRegistry.h"

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include "Support/ErrorException.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
namespace {

TEST(EncodingRegistryTest, EveryIdHasAnIcuNameThatIcuOpensAndTheRegistryFinds)
{
    // Collects the names seen so far; a failed insert means that two ids share one name, and then
    // a lookup could return just one of them.
    std::set<std::string> names;
    for (EncodingType id = 0; id < ENCODING_TYPE_COUNT; ++id)
    {
        const char* name = EncodingRegistry::GetIcuName(id);
        // This must stop the test, because the next line would build a std::string from the null
        // pointer.
        ASSERT_NE(nullptr, name) << id;
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(id, EncodingRegistry::LookupName(name)) << name;

        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(name, &status);
        // U_FAILURE is false for ICU warnings, such as one for an ambiguous alias, so a name that
        // opens with a warning still passes.
        EXPECT_FALSE(U_FAILURE(status)) << name << ": " << u_errorName(status);
        ucnv_close(converter);
    }
    EXPECT_EQ(nullptr, EncodingRegistry::GetIcuName(-1));
    EXPECT_EQ(nullptr, EncodingRegistry::GetIcuName(ENCODING_TYPE_COUNT));
}

TEST(EncodingRegistryTest, LookupName)
{
    // Case does not matter, but the whole name has to match: a prefix such as "UTF", a trailing
    // space or an extra letter gives -1. "UTF-16" gives -1 as well, while "Utf-16le", which states
    // its byte order, gives 1. Several spellings may share an id, as the three names for 17 do.
    const struct
    {
        const char* m_name;
        EncodingType m_expected;
    } cases[] = {
        {"utf-8", 0},
        {"Utf-16le", 1},
        {"jis_encoding", 17},
        {"Iso_2022,Locale=Ja,Version=1", 17},
        {"UTF-16", -1},
        {"latin1", 5},
        {"ISO-2022-JP-1", 17},
        {"shift-jis", 18},
        {"ISO-646-IRV", 20},
        {"iso-2022-kr", 22},
        {"ISO-2022-JP", 24},
        {"ISO-2022-JP-2", 25},
        {"tis-620", 90},
        {"Windows-949", 111},
        {"IBM-1363", 112},
        {"windows-936", 113},
        {"WINDOWS-950", 115},
        {"ibm-1373", 116},
        {"", -1},
        {"cp1252 ", -1},
        {"UTF", -1},
        {"utf-8x", -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_expected, EncodingRegistry::LookupName(c.m_name)) << c.m_name;
    }
    // The explicit length keeps the NUL as a sixth character. A lookup that stopped at the NUL
    // would see "UTF-8" and wrongly return 0.
    EXPECT_EQ(-1, EncodingRegistry::LookupName(std::string("UTF-8\0", 6)));
}

TEST(EncodingRegistryTest, GetEncodingTypeTriesIcuAliases)
{
    EXPECT_EQ(6, EncodingRegistry::GetEncodingType("windows-1252"));
    EXPECT_EQ(6, EncodingRegistry::GetEncodingType("ibm-5348_P100-1997"));
    EXPECT_EQ(0, EncodingRegistry::GetEncodingType("utf8"));
    EXPECT_EQ(5, EncodingRegistry::GetEncodingType("LATIN1"));
    // "UTF-16" is a name ICU can open, yet it is refused here too: being known to ICU is not
    // enough, the encoding must also have an id in the registry.
    for (const char* unknown : {"no-such-encoding", "", "UTF-16"})
    {
        try
        {
            EncodingRegistry::GetEncodingType(unknown);
            // ADD_FAILURE does not leave the test, so the remaining names are still tried.
            ADD_FAILURE() << unknown << " was recognised";
        }
        catch (const ErrorException& error)
        {
            EXPECT_EQ(u"EncodingNotRecog", error.GetMessageKey().ToStdWString());
            EXPECT_EQ(DIAG_HY000, error.GetDiagState());
            EXPECT_EQ(COMPONENT_ID_SUPPORT, error.GetComponentId());
            EXPECT_EQ(0, error.GetNativeErrorCode());
            EXPECT_FALSE(error.HasParameters());
        }
    }
}

TEST(EncodingRegistryTest, IcuDefaultEncodingIsKnown)
{
    const EncodingType encoding = EncodingRegistry::GetIcuDefaultEncoding();
    EXPECT_TRUE(EncodingRegistry::IsValid(encoding));
    // Both sides are computed from the running machine's ICU default, so the test does not depend
    // on which encoding that is.
    EXPECT_EQ(EncodingRegistry::GetEncodingType(ucnv_getDefaultName()), encoding);
}

TEST(EncodingRegistryTest, Sizes)
{
    // Code-unit width.
    EXPECT_EQ(1, EncodingRegistry::GetCodeUnitWidth(0));
    EXPECT_EQ(2, EncodingRegistry::GetCodeUnitWidth(1));
    EXPECT_EQ(2, EncodingRegistry::GetCodeUnitWidth(2));
    EXPECT_EQ(4, EncodingRegistry::GetCodeUnitWidth(3));
    EXPECT_EQ(4, EncodingRegistry::GetCodeUnitWidth(4));
    EXPECT_EQ(1, EncodingRegistry::GetCodeUnitWidth(5));
    EXPECT_EQ(1, EncodingRegistry::GetCodeUnitWidth(116));
    // Ids outside the table give a width of 1 instead of an error.
    EXPECT_EQ(1, EncodingRegistry::GetCodeUnitWidth(-1));
    EXPECT_EQ(1, EncodingRegistry::GetCodeUnitWidth(117));

    // Most code units per character: the ids of one unit, the rest two, UTF-8 four.
    const std::set<EncodingType> singleUnit = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 29,
                                               30, 31, 34, 36, 40, 41, 42, 43, 44, 46, 47, 48, 49, 50,
                                               52, 62, 66, 68, 69, 82, 83, 84, 85, 86, 87, 88};
    // Starts below zero and includes ENCODING_TYPE_COUNT itself, so invalid ids are covered: they
    // are not in the set and must give 2.
    for (EncodingType id = -2; id <= ENCODING_TYPE_COUNT; ++id)
    {
        const int32_t expected = (0 == id) ? 4 : (singleUnit.count(id) ? 1 : 2);
        EXPECT_EQ(expected, EncodingRegistry::GetMaxCodeUnitsPerChar(id)) << id;
    }

    // Every Unicode encoding needs at most 4 bytes per character.
    for (EncodingType id = 0; id <= 4; ++id)
    {
        // This is units per character times unit width: 4 x 1 for UTF-8, 2 x 2 for the two ids of
        // width 2, and 1 x 4 for the two of width 4.
        EXPECT_EQ(4, EncodingRegistry::GetMaxBytesPerChar(id)) << id;
    }

    // One unit per character does not imply membership here: 41, an EBCDIC encoding, is in the set
    // above but not in this one. Invalid ids must give false.
    const std::set<EncodingType> byteOriented = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 20,
                                                 29, 30, 31, 33, 34, 35, 36, 40, 54, 55, 56, 57, 58, 59,
                                                 60, 61, 68, 69, 70, 82, 83, 85, 86, 87, 88, 89};
    for (EncodingType id = -2; id <= ENCODING_TYPE_COUNT; ++id)
    {
        EXPECT_EQ(byteOriented.count(id) == 1, EncodingRegistry::IsByteOrientedEncoding(id)) << id;
    }
}

TEST(EncodingRegistryTest, GetMaxConvertedLength)
{
    // Lengths are in bytes. The source length is divided by the source unit width, rounding down,
    // and multiplied by the target's bytes per character: 10 / 1 x 4 = 40, 10 / 2 x 4 = 20, 7 / 2
    // = 3 x 4 = 12, and 3 / 4 = 0.
    EXPECT_EQ(40u, EncodingRegistry::GetMaxConvertedLength(10, 0, 1));
    EXPECT_EQ(20u, EncodingRegistry::GetMaxConvertedLength(10, 1, 0));
    EXPECT_EQ(12u, EncodingRegistry::GetMaxConvertedLength(7, 1, 3));
    EXPECT_EQ(0u, EncodingRegistry::GetMaxConvertedLength(3, 3, 0));
    // Large inputs do not wrap around 32 bits.
    EXPECT_EQ(4ull * 0xFFFFFFFFull, EncodingRegistry::GetMaxConvertedLength(0xFFFFFFFFull, 5, 0));
    // EUC-JP and the shifting encodings get ICU's bound.
    EXPECT_EQ(0u, EncodingRegistry::GetMaxConvertedLength(0, 1, 24));
    // ICU's bound adds 10 to the number of UTF-16 units before multiplying: two bytes are one
    // unit, so (1 + 10) x 6 = 66. Empty input is a case of its own, giving 0 and not 10 x 6.
    EXPECT_EQ(11u * 6, EncodingRegistry::GetMaxConvertedLength(2, 1, 24));
}

// The bound holds for text that makes every encoding work hard: characters of
// several scripts in turn, so the shifting encodings switch at each one, and
// supplementary characters.
TEST(EncodingRegistryTest, MaxConvertedLengthBoundsRealConversions)
{
    // The sample is 17 UTF-16 units, as U+20BB7 takes a surrogate pair; repeated 20 times it makes
    // 340 units, or 680 bytes.
    const std::u16string sample =
        u"a\u3042b\u6F22c\uD55Cd\u4E2D\u00E9\u0416\u05D0\u0E01\U00020BB7\u2460\u3000z";
    std::u16string text;
    for (int i = 0; i < 20; ++i)
    {
        text += sample;
    }
    const orvel_wstring wide(text);
    // A single character is where escape sequences weigh most. In ISO-2022-JP this one takes 3
    // bytes to switch in, 2 for the character and 3 to switch back, so 8 bytes for one unit.
    const orvel_wstring one(u"\u3042");
    for (EncodingType id = 0; id < ENCODING_TYPE_COUNT; ++id)
    {
        EXPECT_LE(wide.ToString(id).size(),
                  EncodingRegistry::GetMaxConvertedLength(text.size() * 2, ENC_UTF16_LE, id))
            << EncodingRegistry::GetIcuName(id);
        EXPECT_LE(one.ToString(id).size(), EncodingRegistry::GetMaxConvertedLength(2, ENC_UTF16_LE, id))
            << EncodingRegistry::GetIcuName(id);
    }
}

// Each test runs in its own process, so these are the first lookups: the
// registry is built once while many threads look names up.
TEST(EncodingRegistryConcurrentTest, FirstLookupsFromManyThreads)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        // The thread number is captured by value because the loop changes it while earlier threads
        // run. The counter is shared by reference and outlives the threads, which are joined
        // below.
        threads.emplace_back(
            [&failures, t]()
            {
                for (int i = 0; i < 200; ++i)
                {
                    // The threads start 200 apart before the modulo, so they tend to ask for
                    // different names at the same moment.
                    const EncodingType id = static_cast<EncodingType>((t * 200 + i) % ENCODING_TYPE_COUNT);
                    if (id != EncodingRegistry::LookupName(EncodingRegistry::GetIcuName(id)))
                    {
                        ++failures;
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(0, failures.load());
}

// The class-wide encodings are process state: each test restores them.
class ClassWideEncodingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ansi = orvel_wstring::GetAnsiEncoding();
        m_driverManager = orvel_wstring::GetDriverManagerEncoding();
    }

    // Runs even when an assertion ends the test body early, so a failure does not leak its
    // encoding into later tests.
    void TearDown() override
    {
        orvel_wstring::InitializeAnsiEncoding(m_ansi);
        orvel_wstring::SetDriverManagerEncoding(m_driverManager);
    }

    EncodingType m_ansi = ENC_UTF8;
    EncodingType m_driverManager = ENC_UTF8;
};

TEST_F(ClassWideEncodingTest, Setters)
{
    orvel_wstring::InitializeAnsiEncoding(6);
    EXPECT_EQ(6, orvel_wstring::GetAnsiEncoding());
    // ENC_UNSET is a request for ICU's default; the getter returns the resolved id, not ENC_UNSET.
    orvel_wstring::InitializeAnsiEncoding(ENC_UNSET);
    EXPECT_EQ(EncodingRegistry::GetIcuDefaultEncoding(), orvel_wstring::GetAnsiEncoding());

    orvel_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    EXPECT_EQ(ENC_UTF16_LE, orvel_wstring::GetDriverManagerEncoding());
}

TEST_F(ClassWideEncodingTest, AnsiEncodingDecidesNarrowText)
{
    orvel_wstring::InitializeAnsiEncoding(ENC_LATIN1);
    // The encoding has to be set before this line, since the narrow bytes are decoded with it:
    // 0xE9 is U+00E9 in Latin-1, which UTF-8 writes as C3 A9.
    const orvel_wstring text("caf\xE9");
    EXPECT_EQ(u"caf\u00E9", text.ToStdWString());
    EXPECT_EQ("caf\xE9", text.ToAnsiString());
    EXPECT_EQ("caf\xC3\xA9", text.ToUtf8String());

    // An EBCDIC ANSI encoding: the letters are not ASCII bytes.
    orvel_wstring::InitializeAnsiEncoding(41);
    EXPECT_EQ("\xC1\xC2", orvel_wstring(u"AB").ToAnsiString());
}

} // namespace
} // namespace Support
} // namespace Orvel
