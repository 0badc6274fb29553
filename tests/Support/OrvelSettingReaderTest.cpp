/*
 * Exercises the static settings interface of OrvelSettingReader against real INI files in a test
 * directory. A typical test writes files with the fixture's helpers, calls Configure() to create
 * the reader and set its identity, then compares getter results with literals. The order matters
 * because the file is parsed by a getter, not by Configure(), and loaded settings stay until
 * Destroy(). Two sources compete: the file named by the identity, and a store made of a per-user
 * and a per-machine file. The reader, its identity, the environment and the driver manager
 * encoding are all process-wide, so the fixture resets them around each test.
 */
#include "Support/OrvelSettingReader.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Support/IniFileStore.h"
#include "Support/Platform.h"
#include "Support/ProductException.h"
#include "Support/StartupInitException.h"
#include "tests/Support/AnsiEncodingScope.h"
#include "tests/Support/TestDirectory.h"

using namespace Orvel::Support;
using Orvel::Support::Test::TestDirectory;

namespace {

orvel_wstring W(const std::string& utf8)
{
    return orvel_wstring::FromUtf8(utf8);
}

// A null value removes the variable, while an empty string sets it to empty. The encoding getter
// treats those two states differently, so both must be expressible.
void SetVariable(const char* name, const char* value)
{
    value ? setenv(name, value, 1) : unsetenv(name);
}

} // namespace

// Every test starts without a reader or identity, with HOME, the
// per-machine directory and ORVEL_APP_ANSI_ENCODING under its control.
class OrvelSettingReaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The saves must come before the setenv and unsetenv calls below; otherwise TearDown would
        // restore the test's own values.
        Save("HOME", m_home);
        Save(OrvelSettingReader::APP_ANSI_ENCODING_VARIABLE, m_ansi);
        m_machineDirectory = IniFileStore::GetMachineDirectory();
        mkdir((m_dir / "lib").c_str(), 0777);
        mkdir((m_dir / "home").c_str(), 0777);
        mkdir((m_dir / "etc").c_str(), 0777);
        setenv("HOME", (m_dir / "home").c_str(), 1);
        unsetenv(OrvelSettingReader::APP_ANSI_ENCODING_VARIABLE);
        IniFileStore::SetMachineDirectory(m_dir / "etc");
        // Both calls are needed: Destroy() drops the reader but leaves the identity, which would
        // steer the next test's reader to an earlier configuration file.
        OrvelSettingReader::Destroy();
        OrvelSettingReader::ClearIdentity();
    }
    void TearDown() override
    {
        OrvelSettingReader::Destroy();
        OrvelSettingReader::ClearIdentity();
        Restore("HOME", m_home);
        Restore(OrvelSettingReader::APP_ANSI_ENCODING_VARIABLE, m_ansi);
        IniFileStore::SetMachineDirectory(m_machineDirectory);
        // GetDriverManagerEncoding() also changes the process-wide encoding of orvel_wstring, so
        // it is put back to UTF-8 for the tests that follow.
        orvel_wstring::SetDriverManagerEncoding(ENC_UTF8);
    }

    // The identity's configuration, the file beside the "library" being
    // given by its full path.
    void Configure(const std::string& configFileName = "orvel.test.ini")
    {
        // Initialize() comes first and has no effect while a reader already exists, so a test that
        // wants fresh settings calls Destroy() before Configure(). No file is parsed here: with a
        // malformed file this helper returns normally and the first getter reports the error.
        OrvelSettingReader::Initialize(orvel_wstring(u"Orvel\\Test Driver"), orvel_wstring(u"Driver"));
        OrvelSettingReader::SetKeyPath(orvel_wstring(u"Orvel\\Test Driver"));
        OrvelSettingReader::SetConfigFileName(W(m_dir / ("lib/" + configFileName)));
    }
    void WriteLibraryFile(const std::string& content)
    {
        // The name must match the default argument of Configure(), or the reader would not find
        // this file and would turn to the store.
        TestDirectory::WriteFile(m_dir / "lib/orvel.test.ini", content);
    }
    void WriteUser(const std::string& content)
    {
        // The per-user file is looked up under HOME with a dot before the configuration file's
        // name; the per-machine file has the same name without the dot.
        TestDirectory::WriteFile(m_dir / "home/.orvel.test.ini", content);
    }
    void WriteMachine(const std::string& content)
    {
        TestDirectory::WriteFile(m_dir / "etc/orvel.test.ini", content);
    }

    TestDirectory m_dir;

private:
    struct Saved
    {
        // Tells an unset variable from an empty one, since m_value is empty in both cases.
        bool m_set = false;
        std::string m_value;
    };
    static void Save(const char* name, Saved& saved)
    {
        const char* value = getenv(name);
        saved.m_set = (nullptr != value);
        // The text is copied because the pointer from getenv may stop being valid once setenv or
        // unsetenv changes the variable.
        saved.m_value = saved.m_set ? value : "";
    }
    static void Restore(const char* name, const Saved& saved)
    {
        SetVariable(name, saved.m_set ? saved.m_value.c_str() : nullptr);
    }

    Saved m_home;
    Saved m_ansi;
    std::string m_machineDirectory;
};

// The mere presence of the library file decides the source, even when its section has no keys.
// DriverLocale is therefore the default en-US and not fr-FR from the user file, and LogLevel is
// empty rather than "user" or "machine".
TEST_F(OrvelSettingReaderTest, LibraryFileWithAnEmptySectionExcludesTheStore)
{
    WriteLibraryFile("[Driver]\n");
    WriteUser("[Driver]\nDriverLocale=fr-FR\nLogLevel=user\n");
    WriteMachine("[Driver]\nLogLevel=machine\n");
    Configure();
    EXPECT_EQ("", OrvelSettingReader::GetLogLevel());
    EXPECT_EQ("en-US", OrvelSettingReader::GetDriverLocale());
    EXPECT_EQ("./", OrvelSettingReader::GetLogPath());
    EXPECT_EQ("", OrvelSettingReader::GetLogFileCount());
    EXPECT_EQ(ENC_UTF16_LE, OrvelSettingReader::GetDriverManagerEncoding());
    EXPECT_EQ(ENC_UNSET, OrvelSettingReader::GetAppCharEncoding());
    EXPECT_FALSE(OrvelSettingReader::GetTraceToStdErr());
}

TEST_F(OrvelSettingReaderTest, SettingsFromTheLibraryFile)
{
    // The first key covers several parsing rules at once: leading blanks, a different case, blanks
    // around the equals sign, single quotes and a trailing comment. The line "  logLevel = 'trace'
    // ; comment" must yield just trace.
    WriteLibraryFile("[Driver]\n"
                     "  logLevel = 'trace' ; comment\n"
                     "DriverLocale=de-DE\n"
                     "LogPath=/var/log/orvel\n"
                     "LogFileCount=7\n"
                     "LogFileSize=10M\n"
                     "LogNamespace=ns\n"
                     "LogType=ETW\n"
                     "SwapFilePath=/var/swap\n"
                     "TraceToStdErr=0\n"
                     "DriverManagerEncoding=UTF-32\n"
                     "ANSIEncoding=latin1\n"
                     "ErrorMessagesPath=messages\n"
                     "MemoryManagerStrategy=1\n"
                     "MemoryManagerMemoryLimit=2048\n"
                     "MemoryManagerThresholdPercent=80\n");
    // A decoy: if the store were consulted despite the library file, LogLevel would come back as
    // "user".
    WriteUser("[Driver]\nLogLevel=user\n");
    Configure();
    OrvelSettingReader* reader = OrvelSettingReader::GetInstance();
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ("trace", reader->GetSetting("LogLevel"));
    EXPECT_EQ("trace", reader->GetSetting("LOGLEVEL"));
    EXPECT_EQ("", reader->GetSetting("NoSuchKey"));
    EXPECT_EQ("trace", OrvelSettingReader::GetLogLevel());
    EXPECT_EQ("de-DE", OrvelSettingReader::GetDriverLocale());
    // Directory settings come back with a trailing slash, so /var/log/orvel becomes
    // /var/log/orvel/ and a file name can be appended directly.
    EXPECT_EQ("/var/log/orvel/", OrvelSettingReader::GetLogPath());
    EXPECT_EQ("7", OrvelSettingReader::GetLogFileCount());
    EXPECT_EQ("10M", OrvelSettingReader::GetLogFileSize());
    EXPECT_EQ("ns", OrvelSettingReader::GetLogNamespace());
    EXPECT_EQ("ETW", OrvelSettingReader::GetLogType());
    EXPECT_EQ("/var/swap/", OrvelSettingReader::GetSwapFilePath());
    EXPECT_FALSE(OrvelSettingReader::GetTraceToStdErr());
    EXPECT_EQ(ENC_UTF32_LE, OrvelSettingReader::GetDriverManagerEncoding());
    EXPECT_EQ(ENC_LATIN1, OrvelSettingReader::GetAppCharEncoding());
    // A relative value is joined to the directory passed in: "/opt/lib/" plus "messages" plus a
    // closing slash.
    EXPECT_EQ("/opt/lib/messages/", OrvelSettingReader::GetErrorMessagesPath("/opt/lib/"));
    EXPECT_EQ("1", OrvelSettingReader::GetMemoryManagerStrategy());
    EXPECT_EQ("2048", OrvelSettingReader::GetMemoryManagerMemoryLimit());
    EXPECT_EQ("80", OrvelSettingReader::GetMemoryManagerThresholdPercent());
}

TEST_F(OrvelSettingReaderTest, WithoutTheLibraryFileTheStoreIsReadPerUserFirst)
{
    WriteUser("[Driver]\nLogLevel=user\n");
    WriteMachine("[Driver]\nLogLevel=machine\nLogPath=/m\n");
    Configure();
    EXPECT_EQ("user", OrvelSettingReader::GetLogLevel());
    // The two store files are not merged key by key. The user file exists, so LogPath=/m from the
    // machine file is ignored although the user file lacks that key, and the default "./" applies.
    EXPECT_EQ("./", OrvelSettingReader::GetLogPath());
}

TEST_F(OrvelSettingReaderTest, WithoutTheLibraryFileAndHomeThePerMachineFileIsRead)
{
    WriteUser("[Driver]\nLogLevel=user\n");
    WriteMachine("[Driver]\nLogLevel=machine\n");
    // The user file is still on disk, but without HOME the reader cannot locate it and goes on to
    // the per-machine file. TearDown puts the variable back.
    unsetenv("HOME");
    Configure();
    EXPECT_EQ("machine", OrvelSettingReader::GetLogLevel());
}

TEST_F(OrvelSettingReaderTest, DefaultsWithNoSourceAtAllOrNoReader)
{
    Configure();
    EXPECT_EQ("en-US", OrvelSettingReader::GetDriverLocale());
    EXPECT_EQ("./", OrvelSettingReader::GetLogPath());
    EXPECT_EQ(PathUtilities::GetTemporaryDirectory(), OrvelSettingReader::GetSwapFilePath());
    EXPECT_EQ("/base/", OrvelSettingReader::GetErrorMessagesPath("/base/"));
    EXPECT_EQ(ENC_UTF16_LE, OrvelSettingReader::GetDriverManagerEncoding());
    EXPECT_EQ(ENC_UNSET, OrvelSettingReader::GetAppCharEncoding());

    // With no reader at all the static getters still work and return the same defaults, so callers
    // need not check for an instance first.
    OrvelSettingReader::Destroy();
    EXPECT_EQ(nullptr, OrvelSettingReader::GetInstance());
    EXPECT_EQ("", OrvelSettingReader::GetLogLevel());
    EXPECT_EQ("en-US", OrvelSettingReader::GetDriverLocale());
}

TEST_F(OrvelSettingReaderTest, ParseErrorPropagatesExceptFromTheEncodingAndLocaleGetters)
{
    // The malformed line is the fourth, in a section the reader does not use and after a valid
    // LogLevel. The whole file is still rejected, and the user file does not step in as a
    // replacement.
    WriteLibraryFile("[Driver]\nLogLevel=x\n[Other]\nabc\n");
    WriteUser("[Driver]\nLogLevel=user\n");
    Configure();
    try
    {
        OrvelSettingReader::GetLogLevel();
        FAIL();
    }
    catch (const ProductException& e)
    {
        EXPECT_EQ(u"IniParseError", e.GetMessageKey().ToStdWString());
        // An ASSERT, not an EXPECT, because the two lines below index into the parameters: the
        // file path first, then the line number as text.
        ASSERT_EQ(2u, e.GetMessageParameters().size());
        EXPECT_EQ(m_dir / "lib/orvel.test.ini", e.GetMessageParameters()[0].ToUtf8String());
        EXPECT_EQ(u"4", e.GetMessageParameters()[1].ToStdWString());
    }
    // These three getters swallow the parse error and return their defaults. The last check shows
    // that this does not hide the failure: a later GetLogPath() still throws.
    EXPECT_EQ(ENC_UTF16_LE, OrvelSettingReader::GetDriverManagerEncoding());
    EXPECT_EQ(ENC_UNSET, OrvelSettingReader::GetAppCharEncoding());
    EXPECT_EQ("en-US", OrvelSettingReader::GetDriverLocale());
    EXPECT_THROW(OrvelSettingReader::GetLogPath(), ProductException);
}

TEST_F(OrvelSettingReaderTest, DriverManagerEncodingIsExact)
{
    const std::pair<const char*, EncodingType> legal[] = {
        {"UTF-8", ENC_UTF8}, {"UTF-16", ENC_UTF16_LE}, {"UTF-32", ENC_UTF32_LE}};
    for (const auto& c : legal)
    {
        // The reader keeps what it has loaded, so without Destroy() the next pass would still see
        // the previous encoding.
        OrvelSettingReader::Destroy();
        WriteLibraryFile(std::string("[Driver]\nDriverManagerEncoding=") + c.first + "\n");
        Configure();
        EXPECT_EQ(c.second, OrvelSettingReader::GetDriverManagerEncoding()) << c.first;
    }
    // Names are compared exactly: wrong case and a spelled-out byte order are refused, and so is
    // latin1, although ANSIEncoding accepts it.
    for (const char* illegal : {"utf-8", "UTF-16LE", "latin1"})
    {
        OrvelSettingReader::Destroy();
        WriteLibraryFile(std::string("[Driver]\nDriverManagerEncoding=") + illegal + "\n");
        Configure();
        // Starts from a value other than the expected one, so the check after the catch proves
        // that the getter switched the encoding to UTF-16 before it threw.
        orvel_wstring::SetDriverManagerEncoding(ENC_UTF8);
        try
        {
            OrvelSettingReader::GetDriverManagerEncoding();
            FAIL() << illegal;
        }
        catch (const StartupInitException& e)
        {
            EXPECT_EQ(u"DriverManagerEncoding setting is not a legal encoding.",
                      e.GetMessageKey().ToStdWString());
            EXPECT_EQ(DIAG_HY000, e.GetDiagState());
            EXPECT_EQ(COMPONENT_ID_SUPPORT, e.GetComponentId());
        }
        EXPECT_EQ(ENC_UTF16_LE, orvel_wstring::GetDriverManagerEncoding());
    }
}

TEST_F(OrvelSettingReaderTest, AnsiEncodingFromTheEnvironmentBeforeTheSetting)
{
    WriteLibraryFile("[Driver]\nANSIEncoding=latin1\n");
    Configure();
    struct Case
    {
        const char* variable;
        EncodingType expected;
    };
    const Case cases[] = {
        {nullptr, ENC_LATIN1},    {"", ENC_UNSET},     {"UTF-16", ENC_UTF16_LE},
        {"UTF-32", ENC_UTF32_LE}, {"UTF-8", ENC_UTF8}, {"windows-1252", ENC_CP1252},
    };
    for (const Case& c : cases)
    {
        // No Destroy() is needed between cases because the variable is looked up at each call,
        // unlike the settings from the file.
        SetVariable(OrvelSettingReader::APP_ANSI_ENCODING_VARIABLE, c.variable);
        EXPECT_EQ(c.expected, OrvelSettingReader::GetAppCharEncoding())
            << (c.variable ? c.variable : "unset");
    }
    // An unknown name in the variable is an error; the getter does not fall back to the valid
    // latin1 in the file.
    setenv(OrvelSettingReader::APP_ANSI_ENCODING_VARIABLE, "no-such-encoding", 1);
    try
    {
        OrvelSettingReader::GetAppCharEncoding();
        FAIL();
    }
    catch (const StartupInitException& e)
    {
        EXPECT_EQ(u"ANSIEncoding setting is not a legal encoding.", e.GetMessageKey().ToStdWString());
    }
}

TEST_F(OrvelSettingReaderTest, TraceToStdErrOnlyForOne)
{
    const std::pair<const char*, bool> cases[] = {
        {"1", true}, {"true", false}, {"' 1'", false}, {"0", false}};
    for (const auto& c : cases)
    {
        OrvelSettingReader::Destroy();
        WriteLibraryFile(std::string("[Driver]\nTRACETOSTDERR=") + c.first + "\n");
        Configure();
        EXPECT_EQ(c.second, OrvelSettingReader::GetTraceToStdErr()) << c.first;
    }
}

TEST_F(OrvelSettingReaderTest, ErrorMessagesPath)
{
    WriteLibraryFile("[Driver]\nErrorMessagesPath=/usr/share/orvel\n");
    Configure();
    // An absolute setting ignores the directory passed in. The relative one further down is joined
    // as it stands, so "./msg" gives "/opt/lib/./msg/" with the dot segment kept.
    EXPECT_EQ("/usr/share/orvel/", OrvelSettingReader::GetErrorMessagesPath("/opt/lib/"));
    OrvelSettingReader::Destroy();
    WriteLibraryFile("[Driver]\nErrorMessagesPath=./msg\n");
    Configure();
    EXPECT_EQ("/opt/lib/./msg/", OrvelSettingReader::GetErrorMessagesPath("/opt/lib/"));
}

// Key matching ignores ASCII case only, whatever the host's locale does with
// letters such as the dotted capital I.
TEST_F(OrvelSettingReaderTest, KeysMatchWithAsciiCaseOnly)
{
    WriteLibraryFile("[Driver]\ndriverlocale=tr-TR\n");
    Configure();
    OrvelSettingReader* reader = OrvelSettingReader::GetInstance();
    EXPECT_EQ("tr-TR", reader->GetSetting("DriverLocale"));
    EXPECT_EQ("tr-TR", reader->GetSetting("DRIVERLOCALE"));
    // The bytes C4 B0 are the UTF-8 form of the dotted capital I. A locale-aware comparison could
    // fold it to a plain i and wrongly find the key.
    EXPECT_EQ("", reader->GetSetting("DR\xC4\xB0VERLOCALE"));
}

TEST_F(OrvelSettingReaderTest, IdentityOutlivesTheInstance)
{
    WriteLibraryFile("[Driver]\nLogLevel=library\n");
    // Holds a different LogLevel from the identity's file, so the value returned shows which of
    // the two was read.
    TestDirectory::WriteFile(m_dir / "lib/orvel.ini", "[Driver]\nLogLevel=vendor\n");
    Configure();
    EXPECT_EQ("library", OrvelSettingReader::GetLogLevel());

    // A start-up after a full shutdown creates a new reader through the
    // vendor form; the identity's file still wins.
    OrvelSettingReader::Destroy();
    OrvelSettingReader::InitializeForVendor(orvel_wstring(u"Orvel"), W(m_dir / "lib/orvel.ini"),
                                            orvel_wstring(u"Driver"));
    OrvelSettingReader* reader = OrvelSettingReader::GetInstance();
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(W(m_dir / "lib/orvel.test.ini"), reader->GetConfigFileName());
    EXPECT_EQ(u"Orvel\\Test Driver", reader->GetKeyPath().ToStdWString());
    EXPECT_EQ("library", OrvelSettingReader::GetLogLevel());

    // Without an identity the vendor form's own values are used.
    OrvelSettingReader::Destroy();
    OrvelSettingReader::ClearIdentity();
    OrvelSettingReader::InitializeForVendor(orvel_wstring(u"Orvel"), W(m_dir / "lib/orvel.ini"),
                                            orvel_wstring(u"Driver"));
    EXPECT_EQ("vendor", OrvelSettingReader::GetLogLevel());
    // A second initialisation changes nothing.
    OrvelSettingReader::Initialize(orvel_wstring(u"Other"), orvel_wstring(u"Server"));
    EXPECT_EQ(u"Orvel", OrvelSettingReader::GetInstance()->GetKeyPath().ToStdWString());
    EXPECT_EQ(u"Driver", OrvelSettingReader::GetInstance()->GetBranch().ToStdWString());
}

// The first start-up set a wide or EBCDIC ANSI encoding; the start-up after a
// full shutdown still reads the files, from the library or from the store.
TEST_F(OrvelSettingReaderTest, StartUpAfterAShutdownReadsTheSettingsWhateverTheAnsiEncoding)
{
    // Written once for all passes, while the library file is rewritten in each pass because the
    // pass deletes it halfway.
    WriteMachine("[Driver]\nDriverLocale=fr-FR\n");
    for (EncodingType encoding : Orvel::Support::Test::NON_ASCII_ANSI_ENCODINGS)
    {
        WriteLibraryFile("[Driver]\nLogLevel=trace\nLogPath=/var/log/caf\xC3\xA9\n");
        Configure();
        EXPECT_EQ("trace", OrvelSettingReader::GetLogLevel());
        // Takes effect after the first start-up has read its settings and lasts to the end of the
        // pass, so both later start-ups run under the foreign encoding. The accented letter in
        // LogPath would reveal a file decoded with it instead of UTF-8.
        Orvel::Support::Test::AnsiEncodingScope ansi(encoding);
        OrvelSettingReader::Destroy();
        Configure();
        EXPECT_EQ("trace", OrvelSettingReader::GetLogLevel()) << "ANSI " << encoding;
        EXPECT_EQ("/var/log/caf\xC3\xA9/", OrvelSettingReader::GetLogPath()) << "ANSI " << encoding;

        // Without the library file the per-machine file of the store is read.
        std::remove((m_dir / "lib/orvel.test.ini").c_str());
        OrvelSettingReader::Destroy();
        Configure();
        EXPECT_EQ("fr-FR", OrvelSettingReader::GetDriverLocale()) << "ANSI " << encoding;
        // Leaves no reader behind; otherwise Configure() in the next pass would keep this one,
        // with its fr-FR settings already loaded.
        OrvelSettingReader::Destroy();
    }
}

TEST_F(OrvelSettingReaderTest, FileStartingWithAByteOrderMarkIsRead)
{
    // The three leading bytes are the UTF-8 byte order mark. If they were taken as part of the
    // first line, [Driver] would not be recognised as a section and its keys would be lost.
    WriteLibraryFile("\xEF\xBB\xBF[Driver]\nLogLevel=trace\n");
    WriteMachine("\xEF\xBB\xBF[Driver]\nDriverLocale=fr-FR\n");
    Configure();
    EXPECT_EQ("trace", OrvelSettingReader::GetLogLevel());
    std::remove((m_dir / "lib/orvel.test.ini").c_str());
    OrvelSettingReader::Destroy();
    Configure();
    EXPECT_EQ("fr-FR", OrvelSettingReader::GetDriverLocale());
}

TEST_F(OrvelSettingReaderTest, RelativeConfigurationFileIsTakenBesideTheModule)
{
    // The support code is linked into the test program: its directory is the module's.
    std::string directory = PathUtilities::GetModuleDirectory(nullptr).ToUtf8String();
    // The process id keeps parallel runs from sharing a file, as this one lies in the program's
    // own directory and not in the test directory.
    std::string name = "orvel-setting-reader-test-" + std::to_string(getpid()) + ".ini";
    TestDirectory::WriteFile(directory + name, "[Driver]\nLogLevel=beside\n");
    OrvelSettingReader::Initialize(orvel_wstring(u"Orvel\\Test Driver"), orvel_wstring(u"Driver"));
    OrvelSettingReader::SetConfigFileName(W(name));
    // The address of a function serves as the handle: it lies inside the module, which is enough
    // to find the module's directory.
    OrvelSettingReader::SetModuleHandle(reinterpret_cast<ModuleHandle>(&PathUtilities::GetModuleDirectory));
    // The value must be fetched before the file is unlinked, because this getter is what triggers
    // the read.
    std::string level = OrvelSettingReader::GetLogLevel();
    unlink((directory + name).c_str());
    EXPECT_EQ("beside", level);
}

TEST_F(OrvelSettingReaderTest, TraceLines)
{
    WriteLibraryFile("[Driver]\n");
    Configure();
    // Switched on after Configure() so that only the two getters are traced. The flag is
    // process-wide and is cleared again before the comparison.
    Platform::s_traceToStdErr = true;
    testing::internal::CaptureStderr();
    OrvelSettingReader::GetDriverManagerEncoding();
    OrvelSettingReader::GetAppCharEncoding();
    std::string trace = testing::internal::GetCapturedStderr();
    Platform::s_traceToStdErr = false;
    // The exact match also shows an asymmetry: a missing driver manager encoding is reported with
    // its default, while a missing ANSI encoding adds no line.
    EXPECT_EQ("OrvelSettingReader::GetDriverManagerEncoding()\n"
              "DriverManagerEncoding setting not loaded, using default: UTF-16_LE.\n"
              "OrvelSettingReader::GetAppCharEncoding()\n",
              trace);
}

TEST_F(OrvelSettingReaderTest, ConcurrentFirstReadsLoadOnceAndInsertNothing)
{
    WriteLibraryFile("[Driver]\nLogLevel=4\nDriverLocale=en-GB\n");
    // No getter is called before the threads start, so their first lookups compete to load the
    // file.
    Configure();
    std::vector<std::thread> threads;
    // Sized in advance with one slot per thread, so the threads write to separate elements and
    // need no lock.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back([t, &failures]() {
            OrvelSettingReader* reader = OrvelSettingReader::GetInstance();
            for (int i = 0; i < 200; ++i)
            {
                if (("4" != reader->GetSetting("loglevel")) ||
                    ("en-GB" != reader->GetSetting("DriverLocale")) ||
                    !reader->GetSetting("Absent" + std::to_string(t * 1000 + i)).empty())
                {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        // The counters are read only after all threads have been joined, which makes their writes
        // visible here.
        thread.join();
    }
    for (int count : failures)
    {
        EXPECT_EQ(0, count);
    }
}
