/*
 * Looks up error messages by locale, key and component through the message source of a started
 * test driver, and checks the text, the native error code and what gets logged on the way. A found
 * message carries vendor and component tags before its code and text, and its placeholders are
 * filled from the parameters; a miss gives a diagnostic text and the code -1. The fixture starts
 * the driver for each test and can point it at message files the test writes itself. Those must be
 * in place before the first lookup, because found messages stay cached.
 */
#include "DSI/DSIMessageSource.h"

#include <dirent.h>
#include <sys/stat.h>

#include <atomic>
#include <clocale>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIMessageFile.h"
#include "DSI/DSIMessageManager.h"
#include "DSI/IConnection.h"
#include "DSI/IEnvironment.h"
#include "DSI/IStatement.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/DSI/DSITestSettings.h"
#include "tests/TestPaths/TestPaths.h"

namespace Orvel {
namespace DSI {
namespace Test {

using Support::orvel_wstring;

namespace {

// The count includes the "." and ".." entries and the descriptor opendir itself holds, so it is
// too high by a fixed amount. Compare two counts with each other; a single one says little. It is
// 0 if /proc/self/fd cannot be opened.
size_t CountOpenDescriptors()
{
    size_t count = 0;
    if (DIR* directory = opendir("/proc/self/fd"))
    {
        while (nullptr != readdir(directory))
        {
            ++count;
        }
        closedir(directory);
    }
    return count;
}

} // namespace

class DSIMessageSourceTest : public DSITestSettings
{
protected:
    void SetUp() override
    {
        // The base class has to run first: it shuts the layer down, writes the settings and
        // installs the test data store, which Initialize then starts. Before that there is no test
        // driver to fetch.
        DSITestSettings::SetUp();
        DSIDriverSingleton::Initialize(false);
        m_driver = GetTestDriver();
        m_source = &m_driver->GetTestMessageSource();
        // Tests compare exact record counts, so anything logged during the start-up must not be
        // left in the log.
        m_driver->GetTestLog().Clear();
    }

    // Message files of the test's own, in <dir>/messages/.
    void UseOwnMessageFiles()
    {
        // The en-US folder is made here because WriteMessageFile is given paths such as
        // "en-US/ODBCMessages.xml" and the tests create no folder for them.
        mkdir((m_dir / "messages").c_str(), 0777);
        mkdir((m_dir / "messages/en-US").c_str(), 0777);
        TestDriver::SetMessagesDirectory(m_dir / "messages/");
    }
    void WriteMessageFile(const std::string& relativePath, const std::string& content)
    {
        Support::Test::TestDirectory::WriteFile(m_dir / ("messages/" + relativePath), content);
    }

    orvel_wstring Load(const std::string& locale, const char16_t* key, int32_t componentId,
                       const std::vector<orvel_wstring>& parameters, int32_t& nativeErrorCode)
    {
        orvel_wstring message;
        m_source->LoadMessage(locale, orvel_wstring(key), componentId, parameters, message, nativeErrorCode);
        return message;
    }
    // Passes no parameters, so it suits messages without placeholders and the diagnostic texts.
    // The native code is handed out only when the caller asks for it.
    std::string LoadText(const std::string& locale, const char16_t* key, int32_t componentId,
                         int32_t* nativeErrorCode = nullptr)
    {
        int32_t code = 0;
        const orvel_wstring message = Load(locale, key, componentId, {}, code);
        if (nullptr != nativeErrorCode)
        {
            *nativeErrorCode = code;
        }
        return message.ToUtf8String();
    }

    TestDriver* m_driver = nullptr;
    // Taken from the running driver, so it has to be fetched again after a restart, as
    // RelativeMessagesFolderLiesBelowTheLibrary does.
    DSIMessageSource* m_source = nullptr;
};

TEST_F(DSIMessageSourceTest, ParameterSubstitution)
{
    // Each row gives the text, its parameters, the expected result and how often each kind of log
    // record appears. A placeholder that cannot be filled stays in the text as written. "Value
    // %3%" with two parameters gives one out-of-range record and two unused ones. %0% counts as an
    // error while %-2% is merely out of range, and a number too large for 64 bits logs two errors.
    // The smallest 64-bit number still parses, so it ends as out of range.
    const struct
    {
        const char16_t* m_message;
        std::vector<orvel_wstring> m_parameters;
        const char16_t* m_expected;
        size_t m_repeated;
        size_t m_outOfRange;
        size_t m_unused;
        size_t m_errors;
    } rows[] = {
        {u"Column %1% in table %2%", {u"A", u"B"}, u"Column A in table B", 0, 0, 0, 0},
        {u"%2% before %1%", {u"A", u"B"}, u"B before A", 0, 0, 0, 0},
        {u"%1% and %1%", {u"A"}, u"A and A", 1, 0, 0, 0},
        {u"Value %3%", {u"A", u"B"}, u"Value %3%", 0, 1, 2, 0},
        {u"50% done", {}, u"50% done", 0, 0, 0, 1},
        {u"a %0% b %1% c", {u"X"}, u"a %0% b X c", 0, 0, 0, 1},
        {u"%-2%", {u"A"}, u"%-2%", 0, 1, 1, 0},
        {u"(5) no placeholder", {u"A"}, u"(5) no placeholder", 0, 0, 1, 0},
        {u"%99999999999999999999%", {u"A"}, u"%99999999999999999999%", 0, 0, 1, 2},
        {u"%-9223372036854775808%", {}, u"%-9223372036854775808%", 0, 1, 0, 0},
        {u"", {}, u"", 0, 0, 0, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(orvel_wstring(row.m_message).ToUtf8String());
        TestLogger& log = m_driver->GetTestLog();
        // Count looks at the whole log, so records of the row before would be added to this row's
        // numbers.
        log.Clear();
        EXPECT_EQ(orvel_wstring(row.m_expected),
                  DSIMessageSource::GetParameterizedMessage(orvel_wstring(row.m_message), row.m_parameters));
        EXPECT_EQ(row.m_repeated, log.Count("has been used multiple times"));
        EXPECT_EQ(row.m_outOfRange, log.Count("is out of range"));
        EXPECT_EQ(row.m_unused, log.Count("has not been used"));
        EXPECT_EQ(row.m_errors, log.Count("ERROR DSIMessageSource::GetParameterIndex"));
    }
    m_driver->GetTestLog().Clear();
    DSIMessageSource::GetParameterizedMessage(orvel_wstring(u"(5) Value %3%"), {u"A", u"B"});
    // Placeholders count from 1 and logged indexes from 0, so %3% appears as index 2 and the
    // unused first parameter as index 0 with its value. The "(5)" that opens the text is repeated
    // in the record to tell which message is meant.
    EXPECT_EQ(1u, m_driver->GetTestLog().Count("index = 2 is out of range in error message (5)\n."));
    EXPECT_EQ(1u, m_driver->GetTestLog().Count("index = 0 ('A') has not been used in error message (5)"));
}

TEST_F(DSIMessageSourceTest, SubstitutionWithoutADriverLogsNothing)
{
    // Both texts below make the substitution log when a driver is running, one for a repeated
    // placeholder and one for a stray percent sign. With the driver gone they must still give the
    // same result.
    ShutDownCompletely();
    EXPECT_EQ(orvel_wstring(u"A and A"),
              DSIMessageSource::GetParameterizedMessage(orvel_wstring(u"%1% and %1%"), {u"A"}));
    EXPECT_EQ(orvel_wstring(u"50% done"),
              DSIMessageSource::GetParameterizedMessage(orvel_wstring(u"50% done"), {}));
}

TEST_F(DSIMessageSourceTest, ShippedMessagesCarryVendorComponentAndCode)
{
    int32_t code = 0;
    // The expected text shows the order of the parts: vendor, component tag, code in brackets,
    // then the sentence with "31" in place of %1%.
    const orvel_wstring message = Load("en-US", u"DSIDriverPropNotFound", 2, {u"31"}, code);
    EXPECT_EQ("[Orvel][DSI] (12002) The driver has no property with the id 31.", message.ToUtf8String());
    EXPECT_EQ(12002, code);
    // The overload that takes just a key and a component returns the native code and no text.
    EXPECT_EQ(12002, m_source->LoadMessage(orvel_wstring(u"DSIDriverPropNotFound"), 2));

    // Without substitution the placeholders stay.
    orvel_wstring raw;
    m_source->LoadMessage("en-US", orvel_wstring(u"DSIDriverPropNotFound"), 2, raw);
    EXPECT_EQ("[Orvel][DSI] (12002) The driver has no property with the id %1%.", raw.ToUtf8String());

    // The sentence key of the settings reader's encoding failure.
    EXPECT_NE(
        std::string::npos,
        LoadText("en-US", u"ANSIEncoding setting is not a legal encoding.", 3).find("[Orvel][Support] ("));
}

TEST_F(DSIMessageSourceTest, OtherLocalesFallBackToEnglishForTheSystemsComponents)
{
    // The German lookup has to give the English text and the real code 12010, not a diagnostic
    // with -1.
    int32_t code = 0;
    EXPECT_EQ("[Orvel][DSI] (12010) The data store does not support this function.",
              LoadText("de-DE", u"FuncNotSupported", 2, &code));
    EXPECT_EQ(12010, code);
}

TEST_F(DSIMessageSourceTest, DiagnosticTextsForWhatCannotBeFound)
{
    // There are three different texts for a miss: the component is not registered, the key is not
    // in the file, or the file for the locale is not there. The code is -1 in each case.
    int32_t code = 0;
    EXPECT_EQ("[DSI] Invalid source component ID: 99", LoadText("en-US", u"FuncNotSupported", 99, &code));
    EXPECT_EQ(-1, code);
    EXPECT_EQ("[DSI]: Error message not found: NoSuchKey", LoadText("en-US", u"NoSuchKey", 2, &code));
    EXPECT_EQ(-1, code);
    // Case-sensitive keys.
    EXPECT_EQ("[DSI]: Error message not found: funcNotSupported",
              LoadText("en-US", u"funcNotSupported", 2, &code));

    // A data store's component has no English fallback; the missing file is named.
    m_source->RegisterMessages("CassandraODBCMessages", 101);
    // Component 101 was registered with a file name, and the path in the text is built from the
    // library's directory, the locale and that name. A German lookup for component 2 would have
    // gone on to English instead.
    const std::string missing = LoadText("de-DE", u"AnyKey", 101, &code);
    EXPECT_EQ(-1, code);
    EXPECT_EQ("[DSI] The error message AnyKey could not be found in the de-DE locale. Check that " +
                  Orvel::Test::LibraryDirectory() + "de-DE/CassandraODBCMessages.xml exists.",
              missing);
    // Parameters are never substituted into a diagnostic text, only listed after it.
    EXPECT_EQ("[DSI]: Error message not found: NoSuchKey %1%: A",
              Load("en-US", u"NoSuchKey %1%", 2, {u"A"}, code).ToUtf8String());
}

// A message that cannot be found still shows its values (which file, what
// reason), after the text that says what is missing.
TEST_F(DSIMessageSourceTest, AMissingMessageKeepsItsParameters)
{
    // Without this registration the rows for component 101 would end in the "Invalid source
    // component ID" text, as the row for component 99 does.
    m_source->RegisterMessages("CassandraODBCMessages", 101);
    struct Case
    {
        const char* m_locale;
        const char16_t* m_key;
        int32_t m_componentId;
        std::vector<orvel_wstring> m_parameters;
        std::string m_expected;
    };
    // Parameters follow the diagnostic after a colon, separated by commas. With none, no colon is
    // added; an empty one still takes its place, which leaves "50%, " with its trailing separator.
    // The percent sign in "50%" shows that the values are appended as they are and not read as
    // placeholders.
    const Case cases[] = {
        {"en-US", u"NoSuchKey", 2, {}, "[DSI]: Error message not found: NoSuchKey"},
        {"en-US",
         u"NoSuchKey",
         2,
         {orvel_wstring(u"/home/u/.odbc.ini"), orvel_wstring(u"Permission denied")},
         "[DSI]: Error message not found: NoSuchKey: /home/u/.odbc.ini, Permission denied"},
        {"en-US",
         u"Gone",
         101,
         {orvel_wstring(u"50%"), orvel_wstring(u"")},
         "[DSI]: Error message not found: Gone: 50%, "},
        {"en-US", u"FuncNotSupported", 99, {orvel_wstring(u"A")}, "[DSI] Invalid source component ID: 99: A"},
        {"de-DE",
         u"AnyKey",
         101,
         {orvel_wstring(u"A")},
         "[DSI] The error message AnyKey could not be found in the de-DE locale. Check that " +
             Orvel::Test::LibraryDirectory() + "de-DE/CassandraODBCMessages.xml exists.: A"},
    };
    for (const Case& c : cases)
    {
        int32_t code = 0;
        EXPECT_EQ(c.m_expected,
                  Load(c.m_locale, c.m_key, c.m_componentId, c.m_parameters, code).ToUtf8String());
        EXPECT_EQ(-1, code);

        // The same through an exception, as a diagnostic or a set-up message formats it.
        Support::ErrorException exception(Support::DIAG_HY000, c.m_componentId, orvel_wstring(c.m_key),
                                          c.m_parameters);
        EXPECT_EQ(c.m_expected, exception.GetMessageText(m_source, c.m_locale).ToUtf8String());
    }
}

TEST_F(DSIMessageSourceTest, MissedKeysNeverReopenADataStoresFile)
{
    m_source->RegisterMessages("CassandraODBCMessages", 101);
    int32_t code = 0;
    // This first miss comes before the count, so that whatever the first lookup opens and keeps is
    // already part of the number. If later misses each left a file open, the count would rise by
    // up to 20.
    LoadText("en-US", u"Missing1", 101, &code);
    EXPECT_EQ(-1, code);
    const size_t descriptors = CountOpenDescriptors();
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ("[DSI]: Error message not found: Missing2", LoadText("en-US", u"Missing2", 101, &code));
    }
    EXPECT_EQ(descriptors, CountOpenDescriptors());
}

TEST_F(DSIMessageSourceTest, FirstRegistrationWins)
{
    // Component 2 already has its message file from the start-up. Had this second name replaced
    // it, the lookup below would no longer find FuncNotSupported there.
    m_source->RegisterMessages("OtherMessages", 2);
    EXPECT_EQ("[Orvel][DSI] (12010) The data store does not support this function.",
              LoadText("en-US", u"FuncNotSupported", 2));
}

TEST_F(DSIMessageSourceTest, VendorChangeReachesOnlyUncachedMessages)
{
    // This lookup puts the message into the cache together with its "[Orvel]" prefix, which is why
    // the new vendor name does not show in it afterwards. DSINotInitialized is loaded for the
    // first time after the change and gets "[Acme]". Comparing find with 0 asks for the prefix at
    // the very start of the text.
    LoadText("en-US", u"FuncNotSupported", 2);
    m_source->SetVendorName(orvel_wstring(u"Acme"));
    EXPECT_EQ(0u, LoadText("en-US", u"FuncNotSupported", 2).find("[Orvel][DSI]"));
    EXPECT_EQ(0u, LoadText("en-US", u"DSINotInitialized", 2).find("[Acme][DSI]"));
}

TEST(DSIMessageFileTest, LocaleNamesMapAsciiCaseOnly)
{
    // The language part becomes lower case, the region part upper case, and an underscore becomes
    // a hyphen.
    EXPECT_EQ("en-US", DSIMessageFile::NormalizeLocale("EN_us"));
    EXPECT_EQ("it-IT", DSIMessageFile::NormalizeLocale("It-iT"));
    // Other bytes pass as they are, whatever the host's locale.
    EXPECT_EQ("\xC9s-\xE9S", DSIMessageFile::NormalizeLocale("\xC9s_\xE9s"));
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    if (nullptr != std::setlocale(LC_CTYPE, "tr_TR.ISO-8859-9"))
    {
        const std::string turkish = DSIMessageFile::NormalizeLocale("TI-it");
        // The old locale is restored before the check, so a failing expectation cannot leave the
        // Turkish one behind for other tests.
        std::setlocale(LC_CTYPE, previous.c_str());
        EXPECT_EQ("ti-IT", turkish);
    }
}

TEST_F(DSIMessageSourceTest, MessageFileFormat)
{
    UseOwnMessageFiles();
    WriteMessageFile("en-US/ODBCMessages.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<Root>\n"
                     "<Package ID=\"1\" DefaultComponent=\"ODBC\">\n"
                     "  <Error Key=\"InFirst\" NativeErrorCode=\"1\">first</Error>\n"
                     "</Package>\n"
                     "<Package ID=\"2\" DefaultComponent=\"DSI\">\n"
                     "  <Error Key=\"X\" Params=\"0\" NativeErrorCode=\"20040\">T</Error>\n"
                     "  <Error Key=\"Untagged\" Component=\"\" NativeErrorCode=\"20041\">T</Error>\n"
                     "  <Error Key=\"Tagged\" Component=\"Mine\" NativeErrorCode=\"20042\">T</Error>\n"
                     "  <Error Key=\"Padded\" NativeErrorCode=\"007\">Tom &amp; Jerry</Error>\n"
                     "  <Error Key=\"NoCode\">T</Error>\n"
                     "  <Error Key=\"InSecond\" NativeErrorCode=\"3\">second</Error>\n"
                     "</Package>\n"
                     "</Root>\n");
    // An empty Component attribute drops the tag and the space before the code, while a filled one
    // replaces the package's default. "007" keeps its zeros in the text but is returned as the
    // number 7. An entry without NativeErrorCode counts as not found. InFirst cannot be found from
    // component 2, because its package comes before the matching one.
    const struct
    {
        const char16_t* m_key;
        int32_t m_component;
        const char* m_expected;
        int32_t m_code;
    } rows[] = {
        {u"X", 2, "[Orvel][DSI] (20040) T", 20040},
        {u"Untagged", 2, "[Orvel](20041) T", 20041},
        {u"Tagged", 2, "[Orvel][Mine] (20042) T", 20042},
        {u"Padded", 2, "[Orvel][DSI] (007) Tom & Jerry", 7},
        {u"NoCode", 2, "[DSI]: Error message not found: NoCode", -1},
        // Once a package matched, later packages stay matched, with its tag.
        {u"InSecond", 1, "[Orvel][ODBC] (3) second", 3},
        {u"InFirst", 2, "[DSI]: Error message not found: InFirst", -1},
        {u"x", 2, "[DSI]: Error message not found: x", -1},
    };
    for (const auto& row : rows)
    {
        int32_t code = 0;
        EXPECT_EQ(row.m_expected, LoadText("en-US", row.m_key, row.m_component, &code));
        EXPECT_EQ(row.m_code, code) << row.m_expected;
    }
}

TEST_F(DSIMessageSourceTest, FoundMessagesAreCachedAndParsedOnce)
{
    UseOwnMessageFiles();
    WriteMessageFile("en-US/ODBCMessages.xml",
                     "<Package ID=\"2\"><Error Key=\"K\" NativeErrorCode=\"5\">old</Error></Package>");
    EXPECT_EQ("[Orvel](5) old", LoadText("en-US", u"K", 2));
    // The file now holds another code and text, yet the second lookup must still answer with the
    // first version. A test that needs different content therefore has to write it before its
    // first lookup.
    WriteMessageFile("en-US/ODBCMessages.xml",
                     "<Package ID=\"2\"><Error Key=\"K\" NativeErrorCode=\"6\">new</Error></Package>");
    EXPECT_EQ("[Orvel](5) old", LoadText("en-US", u"K", 2));
}

TEST_F(DSIMessageSourceTest, SecondCandidatePathAndMessagesFolderSetting)
{
    UseOwnMessageFiles();
    // The en-US folder exists but is empty, so the lookup has to go on to the second place: a file
    // directly in the messages folder with the locale in its name.
    WriteMessageFile("ODBCMessages_en-US.xml",
                     "<Package ID=\"2\"><Error Key=\"K\" NativeErrorCode=\"5\">beside</Error></Package>");
    EXPECT_EQ("[Orvel](5) beside", LoadText("en-US", u"K", 2));
}

TEST_F(DSIMessageSourceTest, RelativeMessagesFolderLiesBelowTheLibrary)
{
    // The shutdown has to come first: WriteSettings replaces the settings reader only while no
    // start-up is active, and the new ErrorMessagesPath must be known when the driver starts
    // again.
    ShutDownCompletely();
    WriteSettings("ErrorMessagesPath=custom\n");
    mkdir((m_dir / "custom").c_str(), 0777);
    mkdir((m_dir / "custom/en-US").c_str(), 0777);
    Support::Test::TestDirectory::WriteFile(
        m_dir / "custom/en-US/ODBCMessages.xml",
        "<Package ID=\"2\"><Error Key=\"K\" NativeErrorCode=\"5\">custom</Error></Package>");
    // The relative "custom" is resolved against this directory, which gives
    // custom/en-US/ODBCMessages.xml below the test's own folder. It is set before the driver is
    // started.
    TestDriver::SetMessagesDirectory(m_dir.Path() + "/");
    DSIDriverSingleton::Initialize(false);
    // The source from SetUp went with the driver that was shut down.
    m_source = &GetTestDriver()->GetTestMessageSource();
    EXPECT_EQ("[Orvel](5) custom", LoadText("en-US", u"K", 2));
}

TEST_F(DSIMessageSourceTest, MalformedFiles)
{
    UseOwnMessageFiles();
    // The syntax error follows the found message in the same block.
    WriteMessageFile(
        "en-US/ODBCMessages.xml",
        "<Package ID=\"2\">\n<Error Key=\"K\" NativeErrorCode=\"5\">text</Error>\n<Error <<</Package>");
    int32_t code = 0;
    const std::string text = LoadText("en-US", u"K", 2, &code);
    EXPECT_EQ(5, code);
    // The broken tag stands on the third line of the written file. The message found before it is
    // still returned with its code 5, and the parser's complaint is added to its text. The file's
    // path lies between the two parts searched for and is not compared.
    EXPECT_NE(std::string::npos, text.find("[DSI] Parsing error occurred at line 3 of file '")) << text;
    EXPECT_NE(std::string::npos, text.find("' while looking for message with ID 'K': ")) << text;
    // A syntax error before the key: not found.
    EXPECT_EQ("[DSI]: Error message not found: Later", LoadText("en-US", u"Later", 2, &code));
    EXPECT_EQ(-1, code);
}

TEST_F(DSIMessageSourceTest, BadNumberInAFileFailsTheLookupAndIsLogged)
{
    UseOwnMessageFiles();
    WriteMessageFile("en-US/ODBCMessages.xml",
                     "<Package ID=\"2\"><Error Key=\"K\" NativeErrorCode=\"x1\">t</Error></Package>");
    int32_t code = 0;
    // A code that is present but not a number is treated differently from a missing one: "x1"
    // makes the lookup throw, where the NoCode entry in MessageFileFormat gives a diagnostic text
    // and -1.
    EXPECT_THROW(Load("en-US", u"K", 2, {u"p"}, code), Support::ErrorException);
    EXPECT_EQ(1u,
              m_driver->GetTestLog().Count(
                  "Error occurred while attempting to load message with key 'K' and arguments [p] for locale "
                  "'en-US' in component 2."));
    // The lookup's failure is logged through the same source without
    // recursing into it.
    EXPECT_EQ(2u, m_driver->GetTestLog().Count("ERROR DSIMessageSource::LoadMessage"));
}

TEST_F(DSIMessageSourceTest, ConcurrentLookupsAndRegistrations)
{
    std::vector<std::thread> threads;
    // The threads only count mismatches here; the number is checked once, after they have been
    // joined.
    std::atomic<int32_t> wrong{0};
    for (int t = 0; t < 6; ++t)
    {
        // The thread number is captured by value, since the loop goes on changing t while the
        // thread runs. Everything else is shared, above all the one message source.
        threads.emplace_back([this, t, &wrong]() {
            for (int i = 0; i < 40; ++i)
            {
                int32_t code = 0;
                // Even rounds ask for English and odd ones for French, which falls back to
                // English, so both paths run side by side. The round number is the parameter, so a
                // text mixed up with another round's value shows as wrong.
                const orvel_wstring text = Load((0 == (i % 2)) ? "en-US" : "fr-FR", u"DSIDriverPropNotFound",
                                                2, {orvel_wstring::FromUtf8(std::to_string(i))}, code);
                if ((12002 != code) ||
                    (text.ToUtf8String() != "[Orvel][DSI] (12002) The driver has no property with the id " +
                                                std::to_string(i) + "."))
                {
                    ++wrong;
                }
                // Registering while others look up is the point of the test. Each thread uses its
                // own component, 200 to 205, and repeats the same registration 40 times.
                m_source->RegisterMessages("CassandraODBCMessages", 200 + t);
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(0, wrong.load());
}

TEST_F(DSIMessageSourceTest, FailuresInsideFailureLoggingAreNotLoggedAgain)
{
    // The number-parse failure's own text holds a stray "%".
    UseOwnMessageFiles();
    // The message for the number failure is itself replaced with one that cannot be substituted
    // without a failure: %1% is fine, but the percent sign after 100 is not a placeholder.
    WriteMessageFile("en-US/ODBCMessages.xml",
                     "<Package ID=\"3\"><Error Key=\"StrToNumConvFailed\" Params=\"1\" NativeErrorCode=\"9\">"
                     "'%1%' is 100% wrong</Error></Package>");
    EXPECT_EQ(orvel_wstring(u"50% done"),
              DSIMessageSource::GetParameterizedMessage(orvel_wstring(u"50% done"), {}));
    // One record stands for the failure in "50% done". Formatting that failure's own message fails
    // again, and without a guard this would add a second record or never end. The next check shows
    // that the message from the file did reach the log.
    EXPECT_EQ(1u, m_driver->GetTestLog().Count("ERROR DSIMessageSource::GetParameterIndex"));
    EXPECT_EQ(1u, m_driver->GetTestLog().Count("is 100% wrong"));
}

// The errors the data-store bases raise read as whole sentences: every
// parameter has its place in the text and none is left over.
TEST_F(DSIMessageSourceTest, RaisedDataStoreErrorsReadCompletely)
{
    // Each object is created by the one above it. As locals they are destroyed in reverse order,
    // so the statement goes before its connection and the connection before its environment.
    Support::AutoPtr<IEnvironment> environment = m_driver->CreateEnvironment();
    Support::AutoPtr<IConnection> connection = environment->CreateConnection();
    Support::AutoPtr<IStatement> statement = connection->CreateStatement();
    const std::function<void()> failures[] = {
        [&]() { m_driver->GetProperty(31); },
        [&]() { environment->GetProperty(31); },
        [&]() { environment->SetProperty(1, Support::AttributeData::MakeNewUInt32AttributeData(0)); },
        [&]() { connection->GetProperty(166); },
        [&]() { connection->GetCustomProperty(7); },
        [&]() { connection->Commit(); },
        [&]() { connection->Connect(DSIConnSettingsMap()); },
        [&]() { statement->GetProperty(99); },
        [&]() {
            statement->GetNearestValidPropertyValue(
                4, *Support::AttributeData::MakeNewUIntNativeAttributeData(1));
        },
        [&]() { DSIMessageManager::ThrowFeatureNotSupported(); },
    };
    // One call per error. A call that does not throw is reported and the loop goes on, so the
    // remaining calls are still tried.
    for (const std::function<void()>& failure : failures)
    {
        m_driver->GetTestLog().Clear();
        try
        {
            failure();
            ADD_FAILURE() << "no failure";
        }
        catch (Support::ErrorException& exception)
        {
            const std::string text =
                exception.GetMessageText(m_driver->GetMessageSource(), "en-US").ToUtf8String();
            // A message that was found starts with the vendor tag, while a diagnostic for a
            // missing key starts with "[DSI]", so this also proves that the key and component
            // exist in the shipped file.
            EXPECT_EQ(0u, text.find("[Orvel][DSI] (")) << text;
            EXPECT_EQ(std::string::npos, text.find('%')) << text;
            // Substitution logs parameters that are unused, repeated or out of range, so an empty
            // log means that the parameters and placeholders match exactly.
            EXPECT_TRUE(m_driver->GetTestLog().GetRecords().empty()) << text;
        }
    }
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
