/*
 * Checks the base driver's default properties, its host detection, the parsing of its memory
 * settings and the log it creates on request. BaseDriver overrides nothing but CreateEnvironment,
 * so the values read from it come from DSIDriver itself. Host detection and the parsers are static
 * and are driven by tables without any driver object. Tests that depend on the settings file write
 * it first and only then construct a driver or initialize the singleton.
 */
#include "DSI/DSIDriver.h"

#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIException.h"
#include "DSI/IEnvironment.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/DSI/DSITestSettings.h"

namespace Orvel {
namespace DSI {
namespace Test {

using Support::AttributeData;
using Support::orvel_wstring;

namespace {

// The base driver with nothing of a data store's own.
class BaseDriver : public DSIDriver
{
public:
    // Gives an empty pointer, so a test on this driver must not use its environment.
    Support::AutoPtr<IEnvironment> CreateEnvironment() override { return Support::AutoPtr<IEnvironment>(); }
};

} // namespace

class DSIDriverTest : public DSITestSettings
{};

TEST_F(DSIDriverTest, DefaultProperties)
{
    BaseDriver driver;
    struct Row
    {
        int32_t m_id;
        int32_t m_type;
        // Wide enough for every integer property; the loop below narrows it to the signed type
        // where the property is signed.
        uint64_t m_number;
        // Set for the TYPE_WSTRING rows and null for the others, where it is never read.
        const char16_t* m_text;
    };
    // Ids 14 and 24 have no row because the table cannot express them: one depends on the encoding
    // in force, the other is a null text. Both are checked after the loop. Property 19 is 1024 *
    // 1024 * 1024 = 1073741824, the same default that the memory limit parser gives for an empty
    // text, and property 18 matches the strategy parser's default of 2.
    const Row rows[] = {
        {1, AttributeData::TYPE_UINT16, 0, nullptr},
        {2, AttributeData::TYPE_UINT32, 2, nullptr},
        {3, AttributeData::TYPE_WSTRING, 0, u""},
        {4, AttributeData::TYPE_WSTRING, 0, u"03.80"},
        {5, AttributeData::TYPE_WSTRING, 0, u"09.05.1011"},
        {6, AttributeData::TYPE_UINT16, 0, nullptr},
        {7, AttributeData::TYPE_INT32, 65532, nullptr},
        {8, AttributeData::TYPE_INT32, 65532, nullptr},
        {9, AttributeData::TYPE_INT32, 65532, nullptr},
        {10, AttributeData::TYPE_INT32, 0, nullptr},
        {11, AttributeData::TYPE_UINT32, 1, nullptr},
        {12, AttributeData::TYPE_INT16, 0, nullptr},
        {13, AttributeData::TYPE_UINT32, 2, nullptr},
        {15, AttributeData::TYPE_INT16, 1, nullptr},
        {16, AttributeData::TYPE_WSTRING, 0, u"1995"},
        {17, AttributeData::TYPE_UINT32, 0, nullptr},
        {18, AttributeData::TYPE_UINT16, 2, nullptr},
        {19, AttributeData::TYPE_UINT32, 1073741824, nullptr},
        {20, AttributeData::TYPE_UINT32, 0, nullptr},
        {21, AttributeData::TYPE_UINT32, 0, nullptr},
        {22, AttributeData::TYPE_UINT32, 1, nullptr},
        {23, AttributeData::TYPE_UINT16, 80, nullptr},
        {25, AttributeData::TYPE_UINT32, 0, nullptr},
        {26, AttributeData::TYPE_UINT32, 0, nullptr},
        {27, AttributeData::TYPE_UINT32, 1, nullptr},
        {28, AttributeData::TYPE_UINT32, 0, nullptr},
        {29, AttributeData::TYPE_UINT32, 1, nullptr},
        {30, AttributeData::TYPE_UINT32, 1, nullptr},
    };
    for (const Row& row : rows)
    {
        // The assertions print only types and values, so the id is added to each failure.
        SCOPED_TRACE(row.m_id);
        AttributeData* value = driver.GetProperty(row.m_id);
        // A wrong type ends the test here, before a getter for another type is called on the
        // value.
        ASSERT_EQ(row.m_type, value->GetAttributeType());
        if (AttributeData::TYPE_WSTRING == row.m_type)
        {
            EXPECT_EQ(orvel_wstring(row.m_text), *value->GetWStringValue());
        }
        else if (AttributeData::TYPE_INT16 == row.m_type)
        {
            EXPECT_EQ(static_cast<int16_t>(row.m_number), value->GetInt16Value());
        }
        else if (AttributeData::TYPE_UINT16 == row.m_type)
        {
            EXPECT_EQ(row.m_number, value->GetUInt16Value());
        }
        else if (AttributeData::TYPE_INT32 == row.m_type)
        {
            EXPECT_EQ(static_cast<int32_t>(row.m_number), value->GetInt32Value());
        }
        else
        {
            // Only TYPE_UINT32 rows get here; a row of a new type needs a branch of its own above.
            EXPECT_EQ(row.m_number, value->GetUInt32Value());
        }
    }
    // Property 24 is a NULL text, unlike property 3's empty one.
    EXPECT_TRUE(driver.GetProperty(24)->GetWStringValue()->IsNull());
    EXPECT_FALSE(driver.GetProperty(3)->GetWStringValue()->IsNull());
    // The ANSI encoding in force (the platform default: UTF-8).
    EXPECT_EQ(orvel_wstring::GetAnsiEncoding(), driver.GetProperty(14)->GetInt16Value());
}

TEST_F(DSIDriverTest, MissingPropertyNamesItsId)
{
    BaseDriver driver;
    try
    {
        // One past the highest id in the defaults table. Without an exception, FAIL ends the test
        // on the next line.
        driver.GetProperty(31);
        FAIL() << "property 31";
    }
    catch (const DSIException& exception)
    {
        EXPECT_EQ(orvel_wstring(u"DSIDriverPropNotFound"), exception.GetMessageKey());
        // An ASSERT, because the next line indexes the first parameter.
        ASSERT_EQ(1u, exception.GetMessageParameters().size());
        EXPECT_EQ(orvel_wstring(u"31"), exception.GetMessageParameters()[0]);
        EXPECT_EQ(Support::DIAG_HY000, exception.GetDiagState());
        EXPECT_EQ(Support::COMPONENT_ID_DSI, exception.GetComponentId());
    }
}

TEST_F(DSIDriverTest, HostDetection)
{
    // The name is compared with the end of the path, ignoring case: the first two rows differ in
    // case and folder style yet both match, and the fourth matches although its file name has two
    // letters in front of the listed name.
    const struct
    {
        const char16_t* m_path;
        bool m_isListed;
    } rows[] = {
        {u"C:\\Program Files\\Qlik\\QLIKSENSE.EXE", true},
        {u"/opt/qlik/qliksense.exe", true},
        {u"C:\\Office\\EXCEL.EXE", false},
        {u"C:\\tools\\MYQV.EXE", true},
        {u"QV.EXE", false}, // the path must be longer than the name
        {u"/usr/bin/isql", false},
        {u"", false},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.m_isListed, DSIDriver::DetectHostApplication(orvel_wstring(row.m_path)))
            << orvel_wstring(row.m_path).ToUtf8String();
    }
}

TEST_F(DSIDriverTest, MemoryManagerSettings)
{
    // Both parsers read the same text with different ranges. "5" is no strategy and falls back to
    // 2, but is a threshold of 5 percent. "100" is the highest threshold, and "101" falls back to
    // 80. "0" is refused as a strategy but kept as a threshold.
    const struct
    {
        const char* m_text;
        uint16_t m_strategy;
        uint16_t m_threshold;
    } numbers[] = {{"", 2, 80},     {"3", 3, 3},    {"5", 2, 5}, {"letters", 2, 80},
                   {"100", 2, 100}, {"101", 2, 80}, {"0", 2, 0}, {"1", 1, 1}};
    for (const auto& row : numbers)
    {
        EXPECT_EQ(row.m_strategy, DSIDriver::ParseMemoryManagerStrategy(row.m_text)) << row.m_text;
        EXPECT_EQ(row.m_threshold, DSIDriver::ParseMemoryManagerThresholdPercent(row.m_text)) << row.m_text;
    }
    // The text counts megabytes and the result is in bytes: 512 * 1048576 = 536870912. Zero, empty
    // and unreadable texts give the default. 4095 still fits in 32 bits, while 4096 would be
    // 4294967296, one too many, and is clamped. The last row would wrap to 4293918720 in 32-bit
    // arithmetic, so it shows that the overflow is caught.
    const struct
    {
        const char* m_text;
        uint32_t m_limit;
        bool m_clamped;
    } limits[] = {{"512", 536870912u, false},       {"0", 1073741824u, false},    {"", 1073741824u, false},
                  {"letters", 1073741824u, false},  {"4095", 4293918720u, false}, {"4096", 4294967295u, true},
                  {"4294967295", 4294967295u, true}};
    for (const auto& row : limits)
    {
        // Starts false for each row, so a true result must have been set by this call.
        bool clamped = false;
        EXPECT_EQ(row.m_limit, DSIDriver::ParseMemoryManagerMemoryLimit(row.m_text, clamped)) << row.m_text;
        EXPECT_EQ(row.m_clamped, clamped) << row.m_text;
    }
}

TEST_F(DSIDriverTest, ClampedMemoryLimitIsLoggedOnceTheLogExists)
{
    // Must be on disk before Initialize. 8192 megabytes do not fit in 32 bits, so the limit is
    // clamped.
    WriteSettings("MemoryManagerMemoryLimit=8192\nMemoryManagerStrategy=3\n");
    DSIDriverSingleton::Initialize(false);
    TestDriver* driver = GetTestDriver();
    EXPECT_EQ(4294967295u, driver->GetProperty(19)->GetUInt32Value());
    EXPECT_EQ(3, driver->GetProperty(18)->GetUInt16Value());
    // The message quotes the configured number, not the clamped one.
    EXPECT_EQ(1u, driver->GetTestLog().Count("MemoryManagerMemoryLimit 8192"));
}

TEST_F(DSIDriverTest, ConcurrentFirstDriverLogRequestsShareOneLog)
{
    WriteSettings(std::string("LogPath=") + m_dir.Path() + "\n");
    BaseDriver driver;
    // Sized before the threads start: each thread writes its own element and nothing is
    // reallocated, so no lock is needed.
    std::vector<Support::ILogger*> logs(6, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < logs.size(); ++i)
    {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&driver, &logs, i]() { logs[i] = driver.GetDriverLog(); });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    // Equal pointers collapse to one set entry. Six null pointers would do so too, which is why
    // the next line also checks the first one.
    EXPECT_EQ(1u, std::set<Support::ILogger*>(logs.begin(), logs.end()).size());
    EXPECT_NE(nullptr, logs[0]);
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
