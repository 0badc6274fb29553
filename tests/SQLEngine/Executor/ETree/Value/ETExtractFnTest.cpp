/*
 * Extracts date and time fields from timestamps and intervals given as text, and compares the
 * results as text. The operand's C++ type is a template argument, so each table row carries a
 * pointer to the CallFn instance for its type, and one loop can run them all. The keyword is the
 * first SQL argument and the operand the second, while the field itself is fixed as an enum value
 * when the node is built. Expected text starting with "!" names an error. The remaining tests
 * check the parameters of that error and the lookup from keyword to field.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/ETree/Value/ETExtractFn.h"
#include "SQLEngine/Executor/ETree/Value/ETScalarFnFactory.h"
#include "tests/SQLEngine/Executor/ETree/Value/ScalarFnTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using namespace Orvel::Support;

using Call = std::string (*)(const std::string&, const std::vector<FnArgument>&, ETExtractType);

// A null value pointer stands for SQL NULL in the rows.
constexpr const char* NUL = nullptr;

// The rows are brace-initialized, so the order of these members is the order of the columns in the
// table.
struct ExtractRow
{
    // Has to be instantiated for the C++ type that m_type names, since the operand is read as that
    // type.
    Call m_call;
    const char* m_type;
    const char* m_value;
    ETExtractType m_field;
    const char* m_resultType;
    const char* m_expected;
};

// Taking the address instantiates CallFn for R and gives every row the same pointer type.
template <typename R> Call Extract()
{
    return &CallFn<ETExtractFn<R>, ETExtractType>;
}

TEST(ETExtractFnTest, FieldsOfTimestampsAndIntervals)
{
    // Whole fields are read as INTEGER. Seconds use a NUMERIC whose precision is the leading
    // digits plus the fractional ones: DAY TO SECOND(2,3) gives NUMERIC(5,3), and SECOND(3,6)
    // gives NUMERIC(9,6).
    const char* const INT = "INTEGER";
    // Fractions are cut, not rounded: 7.9 seconds at TIMESTAMP(0) give 7. They are padded to the
    // result's scale, so 123.5 becomes 123.500000. A negative interval makes each of its fields
    // negative: the minutes of "-1 02:03:04.567" are -3 and the seconds -4.567. Asking an interval
    // of several fields for one it lacks is an error, as is FIELD_NONE on a timestamp, but a NULL
    // operand gives NULL before the field is looked at.
    const ExtractRow rows[] = {
        {Extract<TDWTimestamp>(), "TIMESTAMP(3)", "2024-07-04 12:00:07.123456789", FIELD_SECOND,
         "NUMERIC(5,3)", "7.123"},
        {Extract<TDWTimestamp>(), "TIMESTAMP(0)", "2024-07-04 12:00:07.9", FIELD_SECOND, "NUMERIC(2,0)", "7"},
        {Extract<TDWTimestamp>(), "TIMESTAMP(3)", "2024-07-04 12:00:07", FIELD_YEAR, INT, "2024"},
        {Extract<TDWTimestamp>(), "TIMESTAMP(3)", "2024-07-04 12:00:07", FIELD_MONTH, INT, "7"},
        {Extract<TDWTimestamp>(), "TIMESTAMP(3)", "2024-07-04 12:00:07", FIELD_DAY, INT, "4"},
        {Extract<TDWTimestamp>(), "TIMESTAMP(3)", "2024-07-04 12:00:07", FIELD_HOUR, INT, "12"},
        {Extract<TDWTimestamp>(), "TIMESTAMP(3)", "2024-07-04 12:09:07", FIELD_MINUTE, INT, "9"},
        {Extract<TDWTimestamp>(), "TIMESTAMP(3)", "-0044-03-15 12:00:07", FIELD_YEAR, INT, "-44"},
        {Extract<TDWTimestamp>(), "TIMESTAMP(3)", "-0044-03-15 12:00:07", FIELD_DAY, INT, "15"},
        {Extract<TDWTimestamp>(), "TIMESTAMP(3)", "2024-07-04 12:00:07", FIELD_NONE, INT,
         "!InvalidExtractType"},
        {Extract<TDWTimestamp>(), "TIMESTAMP(3)", NUL, FIELD_NONE, INT, "NULL"},
        // A single-field interval gives its value whatever the field.
        {Extract<TDWSingleFieldInterval>(), "DAY(2)", "-3", FIELD_DAY, INT, "-3"},
        {Extract<TDWSingleFieldInterval>(), "MONTH(2)", "11", FIELD_YEAR, INT, "11"},
        {Extract<TDWSingleFieldInterval>(), "DAY(2)", NUL, FIELD_DAY, INT, "NULL"},
        {Extract<TDWYearMonthInterval>(), "YEAR TO MONTH(2)", "5-11", FIELD_YEAR, INT, "5"},
        {Extract<TDWYearMonthInterval>(), "YEAR TO MONTH(2)", "-5-11", FIELD_MONTH, INT, "-11"},
        {Extract<TDWYearMonthInterval>(), "YEAR TO MONTH(2)", "5-11", FIELD_DAY, INT, "!InvalidExtractType"},
        {Extract<TDWDayHourInterval>(), "DAY TO HOUR(2)", "3 04", FIELD_DAY, INT, "3"},
        {Extract<TDWDayHourInterval>(), "DAY TO HOUR(2)", "-3 04", FIELD_HOUR, INT, "-4"},
        {Extract<TDWDayHourInterval>(), "DAY TO HOUR(2)", "3 04", FIELD_YEAR, INT, "!InvalidExtractType"},
        {Extract<TDWDayMinuteInterval>(), "DAY TO MINUTE(2)", "3 04:05", FIELD_MINUTE, INT, "5"},
        {Extract<TDWDayMinuteInterval>(), "DAY TO MINUTE(2)", "3 04:05", FIELD_SECOND, INT,
         "!InvalidExtractType"},
        {Extract<TDWDaySecondInterval>(), "DAY TO SECOND(2,3)", "-1 02:03:04.567", FIELD_SECOND,
         "NUMERIC(5,3)", "-4.567"},
        {Extract<TDWDaySecondInterval>(), "DAY TO SECOND(2,3)", "-1 02:03:04.567", FIELD_MINUTE, INT, "-3"},
        {Extract<TDWDaySecondInterval>(), "DAY TO SECOND(2,3)", "1 02:03:04.567", FIELD_DAY, INT, "1"},
        {Extract<TDWHourMinuteInterval>(), "HOUR TO MINUTE(2)", "10:30", FIELD_HOUR, INT, "10"},
        {Extract<TDWHourMinuteInterval>(), "HOUR TO MINUTE(2)", "10:30", FIELD_SECOND, INT,
         "!InvalidExtractType"},
        {Extract<TDWHourSecondInterval>(), "HOUR TO SECOND(2,1)", "10:30:15.5", FIELD_SECOND, "NUMERIC(3,1)",
         "15.5"},
        {Extract<TDWHourSecondInterval>(), "HOUR TO SECOND(2,1)", "10:30:15.5", FIELD_DAY, INT,
         "!InvalidExtractType"},
        {Extract<TDWMinuteSecondInterval>(), "MINUTE TO SECOND(2,0)", "7:08", FIELD_SECOND, "NUMERIC(2,0)",
         "8"},
        {Extract<TDWMinuteSecondInterval>(), "MINUTE TO SECOND(2,0)", "7:08", FIELD_MINUTE, INT, "7"},
        {Extract<TDWSecondInterval>(), "SECOND(3,6)", "123.5", FIELD_SECOND, "NUMERIC(9,6)", "123.500000"},
        {Extract<TDWSecondInterval>(), "SECOND(3,6)", "-0.25", FIELD_SECOND, "NUMERIC(9,6)", "-0.250000"},
        {Extract<TDWSecondInterval>(), "SECOND(3,6)", "1", FIELD_MINUTE, INT, "!InvalidExtractType"},
    };
    // Type, value and field are added to the failure message because all rows share one assertion.
    for (const ExtractRow& row : rows)
    {
        // The keyword is never read: a NULL keyword does not make the result NULL.
        EXPECT_EQ(row.m_expected,
                  row.m_call(row.m_resultType, {{"VARCHAR", NUL}, {row.m_type, row.m_value}}, row.m_field))
            << row.m_type << " " << (row.m_value ? row.m_value : "NULL") << " " << row.m_field;
    }
}

TEST(ETExtractFnTest, InvalidFieldNamesTheTypeAndTheField)
{
    // Evaluates one field of a fixed interval and returns the first two message parameters of the
    // error, joined by a blank. CallFn would report only the error's name.
    const auto parameters = [](ETExtractType field) {
        FnArguments call(std::vector<FnArgument>{{"VARCHAR", "x"}, {"DAY TO HOUR(2)", "3 04"}});
        // The argument list moves into the node, while the metadata stays in call, which is
        // declared earlier and so outlives the node.
        ETExtractFn<TDWDayHourInterval> node(call.m_metadata, std::move(call.m_list), field);
        AutoPtr<SqlTypeMetadata> type = MakeType("INTEGER");
        ETDataRequest request(type.Get(), false);
        node.Open();
        try
        {
            node.RetrieveData(request);
        }
        catch (const SESqlErrorException& e)
        {
            // at() throws if the error carries fewer than two parameters, so the test fails
            // instead of reading past the end.
            return e.GetMessageParameters().at(0).ToUtf8String() + " " +
                   e.GetMessageParameters().at(1).ToUtf8String();
        }
        return std::string("no error");
    };
    EXPECT_EQ("SQL_INTERVAL_DAY_TO_HOUR YEAR", parameters(FIELD_YEAR));
    // FIELD_NONE has an empty name, so only the separating blank follows the type.
    EXPECT_EQ("SQL_INTERVAL_DAY_TO_HOUR ", parameters(FIELD_NONE));
}

TEST(ETExtractFnTest, KeywordsMatchInAnyCase)
{
    EXPECT_EQ(FIELD_YEAR, ETScalarFnFactory::GetExtractType(orvel_wstring(u"year")));
    EXPECT_EQ(FIELD_SECOND, ETScalarFnFactory::GetExtractType(orvel_wstring(u"Second")));
    // An unknown or empty keyword is not an error here. It maps to FIELD_NONE, which fails only
    // later, when a value is extracted.
    EXPECT_EQ(FIELD_NONE, ETScalarFnFactory::GetExtractType(orvel_wstring(u"WEEK")));
    EXPECT_EQ(FIELD_NONE, ETScalarFnFactory::GetExtractType(orvel_wstring(u"")));
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
