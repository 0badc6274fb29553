/*
 * Checks which executor node the scalar function factory builds for a function id and its types,
 * and that the node computes. Call gathers the facts the factory reads, passes it the argument
 * list and hands back the node or the text of an error. Tables then check the node's class, its
 * value or the refusal it must give. Later tests supply a connection context, or start from an
 * AEScalarFn node so that the factory has to collect the facts itself. As the factory takes over
 * the argument list, a fresh Call is built for each node.
 */
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/Executor/ETree/Value/ETAbsFn.h"
#include "SQLEngine/Executor/ETree/Value/ETCeilingFn.h"
#include "SQLEngine/Executor/ETree/Value/ETDatabaseFn.h"
#include "SQLEngine/Executor/ETree/Value/ETDateTimeFn.h"
#include "SQLEngine/Executor/ETree/Value/ETExtractFn.h"
#include "SQLEngine/Executor/ETree/Value/ETIfNullFn.h"
#include "SQLEngine/Executor/ETree/Value/ETMathFn.h"
#include "SQLEngine/Executor/ETree/Value/ETModFn.h"
#include "SQLEngine/Executor/ETree/Value/ETRandFn.h"
#include "SQLEngine/Executor/ETree/Value/ETRoundFn.h"
#include "SQLEngine/Executor/ETree/Value/ETScalarFnFactory.h"
#include "SQLEngine/Executor/ETree/Value/ETStringFn.h"
#include "SQLEngine/Executor/ETree/Value/ETTimestampArithmeticFn.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"
#include "tests/SQLEngine/Executor/ETree/Value/ScalarFnTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SharedPtr;
using Support::SqlTypeMetadata;
using namespace Support;

// A call as the factory sees it: result type, expected argument types with
// their values (MakeType texts; values nullptr for NULL) and the EXTRACT
// keyword. Narrow text is Latin-1 unless a test says otherwise, so that
// the narrow form is chosen.
struct Call
{
    // Builds the argument values first, then describes them in m_facts. The facts hold plain
    // pointers to the metadata, so m_result and m_arguments must live as long as m_facts is used.
    // It also means that a test may change an encoding after construction and the factory will see
    // the change.
    Call(ScalarFnId id, const char* result, const std::vector<FnArgument>& arguments,
         const char* keyword = "")
        : m_arguments(new FnArguments(arguments))
    {
        // A null result type leaves m_result unset.
        if (nullptr != result)
        {
            m_result = MakeType(result);
            SetSingleByte(*m_result);
        }
        for (SqlTypeMetadata* type : m_arguments->m_metadata)
        {
            SetSingleByte(*type);
        }
        m_facts.m_id = id;
        m_facts.m_resultMetadata = m_result.Get();
        m_facts.m_argumentMetadata = m_arguments->m_metadata;
        // A function without arguments has no first type, and reading element 0 of the empty list
        // would be undefined, hence the null pointer.
        m_facts.m_firstArgumentType = m_arguments->m_metadata.empty() ? nullptr : m_arguments->m_metadata[0];
        m_facts.m_extractKeyword = orvel_wstring::FromAscii(keyword);
    }

    // Changes character types only and leaves the encoding of others alone. It is static because
    // Typed uses it on metadata that belongs to no Call.
    static void SetSingleByte(SqlTypeMetadata& type)
    {
        if (type.m_isCharacter)
        {
            type.m_encoding = ENC_LATIN1;
        }
    }

    // The factory's node (the call's list passes to it).
    SharedPtr<ETValueExpr> Make(DSIExtDataEngineContext* context = nullptr)
    {
        // The list is moved out of this object, so calling Make a second time would not pass the
        // same arguments again. The metadata stays behind in m_arguments.
        return SharedPtr<ETValueExpr>(
            ETScalarFnFactory::MakeNewScalarFn(m_facts, context, std::move(m_arguments->m_list)));
    }

    // The made node's outcome over the call's values (EvaluateOnce), or "!"
    // and the key of the factory's error.
    std::string Evaluate(const char* resultType = nullptr)
    {
        // Construction and evaluation both run inside Outcome, so an error from either one ends up
        // as "!" text and can stand in a table next to ordinary values.
        return Outcome([&]() {
            SharedPtr<ETValueExpr> node = Make();
            return EvaluateOnce(*node, (nullptr == resultType) ? m_resultText : resultType);
        });
    }

    // Owns the result type that m_facts points to.
    AutoPtr<SqlTypeMetadata> m_result;
    std::unique_ptr<FnArguments> m_arguments;
    ETScalarFnFactory::ScalarFnFacts m_facts;
    std::string m_resultText;
};

// typeid applied to a reference gives the class of the object itself, not ETValueExpr. The name's
// spelling depends on the compiler, so it is only useful when compared with the name of another
// typeid.
std::string ClassOf(const ETValueExpr& node)
{
    return typeid(node).name();
}

// One expected choice of the factory. The arguments are types without values, because the table
// checks the class made and not what it computes.
struct FormRow
{
    ScalarFnId m_id;
    const char* m_result;
    std::vector<const char*> m_arguments;
    // A pointer, since type_info objects cannot be copied; those that typeid refers to last until
    // the program ends.
    const std::type_info* m_node;
    const char* m_keyword;
};

// The node class comes last and is variadic, so a template with commas between its arguments would
// still arrive whole. The preprocessor does not treat braces as grouping, so a type list with two
// or more entries must be put in parentheses, as in (Text{"VARCHAR", "INTEGER"}).
#define ROW(id, result, arguments, ...)                                                                      \
    {                                                                                                        \
        id, result, arguments, &typeid(__VA_ARGS__), ""                                                      \
    }
// Id 30 is EXTRACT. Its first argument is the keyword's own slot and is always VARCHAR here; the
// keyword that decides the field is given separately. The braces around the two types sit in the
// macro's body, so they need no parentheses.
#define EXTRACT_ROW(keyword, argument, ...)                                                                  \
    {                                                                                                        \
        30, "INTEGER", {"VARCHAR", argument}, &typeid(__VA_ARGS__), keyword                                  \
    }
using Text = std::vector<const char*>;
using Narrow = std::string;
using Wide = orvel_wstring;

TEST(ETScalarFnFactoryTest, EveryFunctionMakesItsClass)
{
    // Several ids share a class: 4 and 74 both make ETLCaseFn, 18 and 75 ETUCaseFn, 19 and 21
    // ETCurDateFn. FLOAT and DOUBLE both map to double, NUMERIC and DECIMAL both to the exact
    // type. The text form does not always follow the result type: SOUNDEX returns CHAR in both
    // rows but is wide for a WVARCHAR argument. LENGTH of an INTEGER takes the wide form. EXTRACT
    // keywords are accepted in any of the letter cases listed, and a SECOND interval has a class
    // of its own while the other single fields share one.
    const FormRow rows[] = {
        ROW(0, "INTEGER", Text{"VARCHAR"}, ETAsciiFn<Narrow>),
        ROW(0, "INTEGER", Text{"WCHAR"}, ETAsciiFn<Wide>),
        ROW(1, "CHAR", Text{"INTEGER"}, ETCharFn),
        ROW(2, "VARCHAR", (Text{"VARCHAR", "VARCHAR"}), ETConcatFn),
        ROW(3, "VARCHAR", (Text{"VARCHAR", "INTEGER", "INTEGER", "VARCHAR"}), ETInsertFn<Narrow>),
        ROW(3, "WVARCHAR", (Text{"WVARCHAR", "INTEGER", "INTEGER", "WVARCHAR"}), ETInsertFn<Wide>),
        ROW(3, "INTEGER", (Text{"WVARCHAR", "INTEGER", "INTEGER", "WVARCHAR"}), ETInsertFn<Wide>),
        ROW(4, "WVARCHAR", Text{"WVARCHAR"}, ETLCaseFn<Wide>),
        ROW(4, "LONGVARCHAR", Text{"LONGVARCHAR"}, ETLCaseFn<Narrow>),
        ROW(74, "WVARCHAR", Text{"WVARCHAR"}, ETLCaseFn<Wide>),
        ROW(74, "CHAR", Text{"CHAR"}, ETLCaseFn<Narrow>),
        ROW(5, "VARCHAR", (Text{"VARCHAR", "INTEGER"}), ETLeftFn<Narrow>),
        ROW(5, "WLONGVARCHAR", (Text{"WLONGVARCHAR", "INTEGER"}), ETLeftFn<Wide>),
        ROW(6, "INTEGER", Text{"VARCHAR"}, ETLengthFn<Narrow>),
        ROW(6, "INTEGER", Text{"WCHAR"}, ETLengthFn<Wide>),
        ROW(6, "INTEGER", Text{"INTEGER"}, ETLengthFn<Wide>),
        ROW(7, "INTEGER", (Text{"VARCHAR", "VARCHAR"}), ETLocate2Fn<Narrow>),
        ROW(7, "INTEGER", (Text{"WVARCHAR", "WVARCHAR"}), ETLocate2Fn<Wide>),
        ROW(8, "INTEGER", (Text{"CHAR", "CHAR", "INTEGER"}), ETLocate3Fn<Narrow>),
        ROW(8, "INTEGER", (Text{"WCHAR", "WCHAR", "INTEGER"}), ETLocate3Fn<Wide>),
        ROW(9, "VARCHAR", Text{"VARCHAR"}, ETLTrimFn<Narrow>),
        ROW(9, "WVARCHAR", Text{"WVARCHAR"}, ETLTrimFn<Wide>),
        ROW(10, "VARCHAR", (Text{"VARCHAR", "INTEGER"}), ETRepeatFn),
        ROW(11, "VARCHAR", (Text{"VARCHAR", "VARCHAR", "VARCHAR"}), ETReplaceFn<Narrow>),
        ROW(11, "WVARCHAR", (Text{"WVARCHAR", "WVARCHAR", "WVARCHAR"}), ETReplaceFn<Wide>),
        ROW(12, "CHAR", (Text{"CHAR", "INTEGER"}), ETRightFn<Narrow>),
        ROW(12, "WCHAR", (Text{"WCHAR", "INTEGER"}), ETRightFn<Wide>),
        ROW(13, "VARCHAR", Text{"VARCHAR"}, ETRTrimFn<Narrow>),
        ROW(13, "WVARCHAR", Text{"WVARCHAR"}, ETRTrimFn<Wide>),
        ROW(14, "CHAR", Text{"VARCHAR"}, ETSoundExFn<Narrow>),
        ROW(14, "CHAR", Text{"WVARCHAR"}, ETSoundExFn<Wide>),
        ROW(15, "WCHAR", Text{"INTEGER"}, ETSpaceFn),
        ROW(16, "VARCHAR", (Text{"VARCHAR", "INTEGER", "INTEGER"}), ETSubstring3Fn<Narrow>),
        ROW(16, "WVARCHAR", (Text{"WVARCHAR", "INTEGER", "INTEGER"}), ETSubstring3Fn<Wide>),
        ROW(17, "VARCHAR", (Text{"VARCHAR", "INTEGER"}), ETSubstring2Fn<Narrow>),
        ROW(17, "WVARCHAR", (Text{"WVARCHAR", "INTEGER"}), ETSubstring2Fn<Wide>),
        ROW(18, "VARCHAR", Text{"VARCHAR"}, ETUCaseFn<Narrow>),
        ROW(18, "WVARCHAR", Text{"WVARCHAR"}, ETUCaseFn<Wide>),
        ROW(75, "LONGVARCHAR", Text{"LONGVARCHAR"}, ETUCaseFn<Narrow>),
        ROW(75, "WVARCHAR", Text{"WVARCHAR"}, ETUCaseFn<Wide>),
        ROW(19, "DATE", Text{}, ETCurDateFn),
        ROW(20, "TIME", Text{}, ETCurTimeFn),
        ROW(21, "DATE", Text{}, ETCurDateFn),
        ROW(22, "TIME", Text{}, ETCurTimeFn),
        ROW(23, "TIME", Text{"INTEGER"}, ETCurrentTime1Fn),
        ROW(24, "TIMESTAMP", Text{}, ETCurTimestampFn),
        ROW(25, "TIMESTAMP", Text{"INTEGER"}, ETCurTimestamp1Fn),
        ROW(26, "WCHAR", Text{"TIMESTAMP"}, ETDayNameFn),
        ROW(27, "INTEGER", Text{"TIMESTAMP"}, ETDayOfMonthFn),
        ROW(28, "INTEGER", Text{"TIMESTAMP"}, ETDayOfWeekFn),
        ROW(29, "INTEGER", Text{"TIMESTAMP"}, ETDayOfYearFn),
        ROW(31, "INTEGER", Text{"TIMESTAMP"}, ETHourFn),
        ROW(32, "INTEGER", Text{"TIMESTAMP"}, ETMinuteFn),
        ROW(33, "INTEGER", Text{"TIMESTAMP"}, ETMonthFn),
        ROW(34, "WCHAR", Text{"TIMESTAMP"}, ETMonthNameFn),
        ROW(35, "TIMESTAMP", Text{}, ETNowFn),
        ROW(36, "INTEGER", Text{"TIMESTAMP"}, ETQuarterFn),
        ROW(37, "INTEGER", Text{"TIMESTAMP"}, ETSecondFn),
        ROW(38, "TIMESTAMP", (Text{"VARCHAR", "BIGINT", "TIMESTAMP"}), ETTimestampAddFn),
        ROW(39, "BIGINT", (Text{"VARCHAR", "TIMESTAMP", "TIMESTAMP"}), ETTimestampDiffFn),
        ROW(40, "INTEGER", Text{"TIMESTAMP"}, ETWeekFn),
        ROW(41, "INTEGER", Text{"TIMESTAMP"}, ETWeekIsoFn),
        ROW(42, "INTEGER", Text{"TIMESTAMP"}, ETYearFn),
        ROW(43, "UTINYINT", Text{"UTINYINT"}, ETAbsFn<unsigned char>),
        ROW(43, "TINYINT", Text{"TINYINT"}, ETAbsFn<signed char>),
        ROW(43, "SMALLINT", Text{"SMALLINT"}, ETAbsFn<short>),
        ROW(43, "USMALLINT", Text{"USMALLINT"}, ETAbsFn<unsigned short>),
        ROW(43, "INTEGER", Text{"INTEGER"}, ETAbsFn<int>),
        ROW(43, "UINTEGER", Text{"UINTEGER"}, ETAbsFn<unsigned int>),
        ROW(43, "BIGINT", Text{"BIGINT"}, ETAbsFn<long long>),
        ROW(43, "UBIGINT", Text{"UBIGINT"}, ETAbsFn<unsigned long long>),
        ROW(43, "REAL", Text{"REAL"}, ETAbsFn<float>),
        ROW(43, "FLOAT", Text{"FLOAT"}, ETAbsFn<double>),
        ROW(43, "DOUBLE", Text{"DOUBLE"}, ETAbsFn<double>),
        ROW(43, "NUMERIC(10,2)", Text{"NUMERIC(10,2)"}, ETAbsFn<TDWExactNumericType>),
        ROW(43, "DECIMAL(10,2)", Text{"DECIMAL(10,2)"}, ETAbsFn<TDWExactNumericType>),
        ROW(44, "DOUBLE", Text{"DOUBLE"}, ETACosFn),
        ROW(45, "DOUBLE", Text{"DOUBLE"}, ETASinFn),
        ROW(46, "DOUBLE", Text{"DOUBLE"}, ETATanFn),
        ROW(47, "DOUBLE", (Text{"DOUBLE", "DOUBLE"}), ETATan2Fn),
        ROW(48, "DECIMAL(10,2)", Text{"DECIMAL(10,2)"}, ETCeilingFn<TDWExactNumericType>),
        ROW(48, "UINTEGER", Text{"UINTEGER"}, ETCeilingFn<unsigned int>),
        ROW(49, "DOUBLE", Text{"DOUBLE"}, ETCosFn),
        ROW(50, "DOUBLE", Text{"DOUBLE"}, ETCotFn),
        ROW(51, "DOUBLE", Text{"DOUBLE"}, ETDegreesFn),
        ROW(52, "DOUBLE", Text{"DOUBLE"}, ETExpFn),
        ROW(53, "REAL", Text{"REAL"}, ETFloorFn<float>),
        ROW(53, "SMALLINT", Text{"SMALLINT"}, ETFloorFn<short>),
        ROW(54, "DOUBLE", Text{"DOUBLE"}, ETLogFn),
        ROW(55, "DOUBLE", Text{"DOUBLE"}, ETLog10Fn),
        ROW(56, "BIGINT", (Text{"BIGINT", "BIGINT"}), ETModFn<long long>),
        ROW(56, "UBIGINT", (Text{"UBIGINT", "UBIGINT"}), ETModFn<unsigned long long>),
        ROW(56, "NUMERIC(10,2)", (Text{"NUMERIC(10,2)", "NUMERIC(10,2)"}), ETModFn<TDWExactNumericType>),
        ROW(57, "DOUBLE", Text{}, ETPiFn),
        ROW(58, "DOUBLE", (Text{"DOUBLE", "INTEGER"}), ETPowerFn),
        ROW(59, "DOUBLE", Text{"DOUBLE"}, ETRadiansFn),
        ROW(60, "DOUBLE", Text{}, ETRand0Fn),
        ROW(61, "DOUBLE", Text{"INTEGER"}, ETRand1Fn),
        ROW(62, "DOUBLE", (Text{"DOUBLE", "INTEGER"}), ETRoundFn<double>),
        ROW(62, "UTINYINT", (Text{"UTINYINT", "INTEGER"}), ETRoundFn<unsigned char>),
        ROW(63, "TINYINT", Text{"TINYINT"}, ETSignFn<signed char>),
        ROW(63, "SMALLINT", Text{"SMALLINT"}, ETSignFn<short>),
        ROW(63, "INTEGER", Text{"INTEGER"}, ETSignFn<int>),
        ROW(63, "BIGINT", Text{"BIGINT"}, ETSignFn<long long>),
        ROW(63, "DECIMAL(10,2)", Text{"DECIMAL(10,2)"}, ETSignFn<TDWExactNumericType>),
        ROW(63, "REAL", Text{"REAL"}, ETSignFn<float>),
        ROW(63, "FLOAT", Text{"FLOAT"}, ETSignFn<double>),
        ROW(63, "DOUBLE", Text{"DOUBLE"}, ETSignFn<double>),
        // An unsigned argument is read unsigned, so it is never negative.
        ROW(63, "UTINYINT", Text{"UTINYINT"}, ETSignFn<unsigned char>),
        ROW(63, "USMALLINT", Text{"USMALLINT"}, ETSignFn<unsigned short>),
        ROW(63, "UINTEGER", Text{"UINTEGER"}, ETSignFn<unsigned int>),
        ROW(63, "UBIGINT", Text{"UBIGINT"}, ETSignFn<unsigned long long>),
        ROW(64, "DOUBLE", Text{"DOUBLE"}, ETSinFn),
        ROW(65, "DOUBLE", Text{"DOUBLE"}, ETSqrtFn),
        ROW(66, "DOUBLE", Text{"DOUBLE"}, ETTanFn),
        ROW(67, "DECIMAL(10,2)", (Text{"DECIMAL(10,2)", "INTEGER"}), ETTruncateFn<TDWExactNumericType>),
        ROW(67, "INTEGER", (Text{"INTEGER", "INTEGER"}), ETTruncateFn<int>),
        ROW(69, "INTEGER", (Text{"INTEGER", "INTEGER"}), ETIfNullFn),
        ROW(70, "INTEGER", Text{}, ETNullFn),
        EXTRACT_ROW("year", "TIMESTAMP", ETExtractFn<TDWTimestamp>),
        EXTRACT_ROW("WEEKDAY", "TIMESTAMP", ETExtractFn<TDWTimestamp>),
        EXTRACT_ROW("Year", "YEAR", ETExtractFn<TDWSingleFieldInterval>),
        EXTRACT_ROW("MONTH", "MONTH", ETExtractFn<TDWSingleFieldInterval>),
        EXTRACT_ROW("DAY", "DAY", ETExtractFn<TDWSingleFieldInterval>),
        EXTRACT_ROW("HOUR", "HOUR", ETExtractFn<TDWSingleFieldInterval>),
        EXTRACT_ROW("MINUTE", "MINUTE", ETExtractFn<TDWSingleFieldInterval>),
        EXTRACT_ROW("SECOND", "SECOND", ETExtractFn<TDWSecondInterval>),
        EXTRACT_ROW("MONTH", "YEAR TO MONTH", ETExtractFn<TDWYearMonthInterval>),
        EXTRACT_ROW("HOUR", "DAY TO HOUR", ETExtractFn<TDWDayHourInterval>),
        EXTRACT_ROW("MINUTE", "DAY TO MINUTE", ETExtractFn<TDWDayMinuteInterval>),
        EXTRACT_ROW("day", "DAY TO SECOND", ETExtractFn<TDWDaySecondInterval>),
        EXTRACT_ROW("HOUR", "HOUR TO MINUTE", ETExtractFn<TDWHourMinuteInterval>),
        EXTRACT_ROW("SECOND", "HOUR TO SECOND", ETExtractFn<TDWHourSecondInterval>),
        EXTRACT_ROW("MINUTE", "MINUTE TO SECOND", ETExtractFn<TDWMinuteSecondInterval>),
    };
    for (const FormRow& row : rows)
    {
        std::vector<FnArgument> arguments;
        for (const char* type : row.m_arguments)
        {
            // A null value makes a typed NULL argument, which is enough to build a node.
            arguments.push_back({type, nullptr});
        }
        Call call(row.m_id, row.m_result, arguments, row.m_keyword);
        SharedPtr<ETValueExpr> node;
        // This has to be an ASSERT: after a refusal node would still be empty, and the checks
        // below dereference it.
        ASSERT_NO_THROW(node = call.Make()) << "function " << row.m_id << " of " << row.m_result;
        EXPECT_EQ(row.m_node->name(), ClassOf(*node)) << "function " << row.m_id << " of " << row.m_result;
        // Every argument must become a child of the node. For EXTRACT this includes the keyword,
        // so two children are expected although the field was already chosen when the node was
        // made.
        EXPECT_EQ(row.m_arguments.size(), node->GetChildCount()) << "function " << row.m_id;
    }
}

#undef ROW
#undef EXTRACT_ROW

// LENGTH takes its form from the first argument's own type; narrow text in
// a multi-byte encoding takes the wide form, which counts characters.
TEST(ETScalarFnFactoryTest, LengthByTheArgumentsOwnTypeAndMultiByteTextAsWide)
{
    // The expected argument type is wide, but the argument's own type, set below, is Latin-1
    // VARCHAR. The narrow class proves that LENGTH goes by the latter.
    Call length(6, "INTEGER", {{"WVARCHAR", nullptr}});
    AutoPtr<SqlTypeMetadata> own = MakeType("VARCHAR");
    own->m_encoding = ENC_LATIN1;
    length.m_facts.m_firstArgumentType = own.Get();
    EXPECT_EQ(typeid(ETLengthFn<std::string>).name(), ClassOf(*length.Make()));

    // The constructor marks the types as Latin-1, so both the result and the argument are switched
    // to UTF-8 before Make. In UTF-8 the letter Ä takes two bytes, so treating each byte as a
    // character would be wrong.
    Call utf8(4, "VARCHAR", {{"VARCHAR", "ÄB"}});
    utf8.m_result->m_encoding = ENC_UTF8;
    utf8.m_arguments->m_types[0]->m_encoding = ENC_UTF8;
    SharedPtr<ETValueExpr> lower = utf8.Make();
    EXPECT_EQ(typeid(ETLCaseFn<orvel_wstring>).name(), ClassOf(*lower));
}

// The made nodes compute over their arguments.
TEST(ETScalarFnFactoryTest, MadeNodesEvaluate)
{
    struct Row
    {
        ScalarFnId m_id;
        const char* m_result;
        std::vector<FnArgument> m_arguments;
        const char* m_expected;
        const char* m_keyword;
    };
    // Some results need a closer look. LENGTH leaves out trailing blanks, so "abc  " gives 3. The
    // search for "c" from position 4 of "abcabc" skips the match at 3 and finds 6. Each field of a
    // negative interval carries the sign, so HOUR of -3 04:05:06.5 is -4. CEILING of 1.25 is 2 and
    // FLOOR of -1.25 is -2. The last row checks that a domain error raised during evaluation
    // passes through a node made by the factory.
    const Row rows[] = {
        {0, "INTEGER", {{"VARCHAR", "abc"}}, "97", ""},
        {2, "VARCHAR", {{"VARCHAR", "ab"}, {"VARCHAR", "cd"}}, "abcd", ""},
        {4, "VARCHAR", {{"VARCHAR", "AbC"}}, "abc", ""},
        {74, "WVARCHAR", {{"WVARCHAR", "AbC"}}, "abc", ""},
        {75, "VARCHAR", {{"VARCHAR", "AbC"}}, "ABC", ""},
        {5, "WVARCHAR", {{"WVARCHAR", "abcdef"}, {"INTEGER", "2"}}, "ab", ""},
        {6, "INTEGER", {{"VARCHAR", "abc  "}}, "3", ""},
        {7, "INTEGER", {{"VARCHAR", "c"}, {"VARCHAR", "abcabc"}}, "3", ""},
        {8, "INTEGER", {{"WVARCHAR", "c"}, {"WVARCHAR", "abcabc"}, {"INTEGER", "4"}}, "6", ""},
        {9, "VARCHAR", {{"VARCHAR", "  ab "}}, "ab ", ""},
        {13, "VARCHAR", {{"VARCHAR", " ab  "}}, " ab", ""},
        {14, "CHAR", {{"VARCHAR", "Robert"}}, "R163", ""},
        {15, "VARCHAR", {{"INTEGER", "3"}}, "   ", ""},
        {17, "VARCHAR", {{"VARCHAR", "abcdef"}, {"INTEGER", "3"}}, "cdef", ""},
        {27, "INTEGER", {{"TIMESTAMP", "2024-02-29 10:11:12"}}, "29", ""},
        {42, "INTEGER", {{"TIMESTAMP", "2024-02-29 10:11:12"}}, "2024", ""},
        {30, "INTEGER", {{"VARCHAR", "YEAR"}, {"TIMESTAMP", "2024-02-29 10:11:12"}}, "2024", "year"},
        {30, "INTEGER", {{"VARCHAR", "HOUR"}, {"DAY TO SECOND(9,2)", "-3 04:05:06.5"}}, "-4", "Hour"},
        {43, "INTEGER", {{"INTEGER", "-5"}}, "5", ""},
        {43, "DECIMAL(10,2)", {{"DECIMAL(10,2)", "-1.25"}}, "1.25", ""},
        {48, "DOUBLE", {{"DOUBLE", "1.25"}}, "2", ""},
        {53, "DOUBLE", {{"DOUBLE", "-1.25"}}, "-2", ""},
        {56, "INTEGER", {{"INTEGER", "7"}, {"INTEGER", "3"}}, "1", ""},
        {56, "UBIGINT", {{"UBIGINT", "18446744073709551615"}, {"UBIGINT", "10"}}, "5", ""},
        {62, "DECIMAL(10,2)", {{"DECIMAL(10,2)", "1.25"}, {"INTEGER", "1"}}, "1.3", ""},
        {67, "DOUBLE", {{"DOUBLE", "1.29"}, {"INTEGER", "1"}}, "1.2", ""},
        {63, "INTEGER", {{"INTEGER", "-5"}}, "-1", ""},
        // The top bit set is a large value, not a negative one.
        {63, "UTINYINT", {{"UTINYINT", "200"}}, "1", ""},
        {63, "UBIGINT", {{"UBIGINT", "18446744073709551615"}}, "1", ""},
        {63, "UINTEGER", {{"UINTEGER", "0"}}, "0", ""},
        {57, "DOUBLE", {}, "3.141592653589793", ""},
        {69, "INTEGER", {{"INTEGER", nullptr}, {"INTEGER", "4"}}, "4", ""},
        {70, "INTEGER", {}, "NULL", ""},
        {65, "DOUBLE", {{"DOUBLE", "-1"}}, "!ScalarFnDomainError", ""},
    };
    for (const Row& row : rows)
    {
        Call call(row.m_id, row.m_result, row.m_arguments, row.m_keyword);
        // The row's result type is used twice: to choose the node when the Call is built and to
        // receive the value here.
        EXPECT_EQ(row.m_expected, call.Evaluate(row.m_result))
            << "function " << row.m_id << " of " << row.m_result;
    }
}

// An error of the factory, its key and parameters; the argument list is
// gone with it.
std::string FactoryError(Call& call)
{
    // A reference of our own to the first argument keeps it alive after the factory has let go of
    // the list, so that its count can be read afterwards.
    SharedPtr<ETValueExpr> argument;
    if (!call.m_arguments->m_values.empty())
    {
        argument = SharedPtr<ETValueExpr>(call.m_arguments->m_values[0]);
    }
    std::string out;
    try
    {
        call.Make();
        // No row expects this text, so a call that is accepted by mistake shows up as a mismatch.
        out = "made";
    }
    catch (const ErrorException& e)
    {
        // The key comes first, followed by each parameter after a space, for example
        // "InvalidExtractType SQL_INTERVAL_YEAR MONTH". Exceptions of other types are not caught
        // and fail the test.
        out = e.GetMessageKey().ToUtf8String();
        for (const orvel_wstring& parameter : e.GetMessageParameters())
        {
            out += " " + parameter.ToUtf8String();
        }
    }
    if (!argument.IsNull())
    {
        // A count of 1 means that only the reference taken above is left. A higher count would
        // mean that the refused call still holds, or has leaked, its arguments.
        EXPECT_EQ(1, argument->GetRefCount()) << out;
    }
    return out;
}

TEST(ETScalarFnFactoryTest, RefusalsNameTheirCause)
{
    struct Row
    {
        ScalarFnId m_id;
        const char* m_result;
        std::vector<const char*> m_arguments;
        const char* m_keyword;
        const char* m_expected;
    };
    // The type named in the error is the one that decided the choice. LEFT with an INTEGER result
    // names SQL_INTEGER although its first argument is a valid VARCHAR, while id 0 names its
    // VARBINARY argument and not its INTEGER result. EXTRACT refuses a field that the interval
    // does not hold, such as MONTH of a YEAR interval, and repeats the keyword in the letter case
    // it was given. A DATE is refused for its type, whatever the field.
    const Row rows[] = {
        {4, "BINARY", {"BINARY"}, "", "InvalidSqlDataType SQL_BINARY"},
        {5, "INTEGER", {"VARCHAR", "INTEGER"}, "", "InvalidSqlDataType SQL_INTEGER"},
        {0, "INTEGER", {"VARBINARY"}, "", "InvalidSqlDataType SQL_VARBINARY"},
        {43, "BIT", {"BIT"}, "", "InvalidSqlDataType SQL_BIT"},
        {56, "VARCHAR", {"VARCHAR", "VARCHAR"}, "", "InvalidSqlDataType SQL_VARCHAR"},
        {63, "BIT", {"BIT"}, "", "InvalidSqlDataType SQL_BIT"},
        {30, "INTEGER", {"VARCHAR", "YEAR"}, "MONTH", "InvalidExtractType SQL_INTERVAL_YEAR MONTH"},
        {30,
         "INTEGER",
         {"VARCHAR", "DAY TO SECOND"},
         "year",
         "InvalidExtractType SQL_INTERVAL_DAY_TO_SECOND year"},
        {30,
         "INTEGER",
         {"VARCHAR", "MINUTE TO SECOND"},
         "HOUR",
         "InvalidExtractType SQL_INTERVAL_MINUTE_TO_SECOND HOUR"},
        {30, "INTEGER", {"VARCHAR", "DATE"}, "YEAR", "InvalidSqlDataType SQL_TYPE_DATE"},
    };
    for (const Row& row : rows)
    {
        std::vector<FnArgument> arguments;
        for (const char* type : row.m_arguments)
        {
            arguments.push_back({type, nullptr});
        }
        Call call(row.m_id, row.m_result, arguments, row.m_keyword);
        EXPECT_EQ(row.m_expected, FactoryError(call)) << "function " << row.m_id;
    }
    // These ids lie outside the range the factory knows; 75 is the highest one that makes a node
    // in the tables above. Only the start of the text is compared, so the parameters that follow
    // the key are left open.
    for (ScalarFnId id : {76, -1, 1000})
    {
        Call call(id, "INTEGER", {{"INTEGER", nullptr}});
        EXPECT_EQ(0u, FactoryError(call).find("InvalidArgument")) << id;
    }
    // Ids 72 and 73 lie within the range but make no node, and they are reported under a different
    // key from unknown ids.
    for (ScalarFnId id : {72, 73})
    {
        Call call(id, "INTEGER", {{"VARCHAR", nullptr}, {"VARCHAR", nullptr}});
        EXPECT_EQ(0u, FactoryError(call).find("LogicError")) << id;
    }
    // EXTRACT without its value's type.
    Call extract(30, "INTEGER", {{"VARCHAR", nullptr}}, "YEAR");
    EXPECT_EQ(0u, FactoryError(extract).find("InvalidArgument"));
}

// Functions without arguments drop the list they are given.
TEST(ETScalarFnFactoryTest, FunctionsWithoutArgumentsDropTheList)
{
    // The same TIMESTAMP result is given for each id, even for pi and the random function, so
    // these nodes are made without regard to the result type.
    for (ScalarFnId id : {19, 20, 21, 22, 24, 35, 57, 60, 70})
    {
        Call call(id, "TIMESTAMP", {});
        SharedPtr<ETValueExpr> node = call.Make();
        EXPECT_EQ(0u, node->GetChildCount()) << id;
        // The list must have left the caller even though the node has no use for it; otherwise
        // ownership would depend on which function was called.
        EXPECT_TRUE(call.m_arguments->m_list.IsNull()) << id;
    }
}

// An empty class under a new name, because GoogleTest does not allow TEST and TEST_F to be mixed
// in one suite and ETScalarFnFactoryTest already uses TEST.
class ETScalarFnFactoryContextTest : public AETreeTest::AEContextFixture
{};

// DATABASE and USER read their connection properties through the context.
TEST_F(ETScalarFnFactoryContextTest, DatabaseAndUserReadTheConnection)
{
    // Property 22 is what id 68 must return and property 139 what id 71 must return. The two
    // values differ, so reading the wrong property would be noticed.
    m_connection->SetProperty(22, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"Sales")));
    m_connection->SetProperty(139, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"Ann")));
    DSIExtDataEngineContext* context = MakeContext();
    Call database(68, "WVARCHAR", {});
    // The context has to be passed here, while the other tests leave it null because their
    // functions do not depend on a connection.
    SharedPtr<ETValueExpr> node = database.Make(context);
    EXPECT_EQ(typeid(ETDatabaseFn).name(), ClassOf(*node));
    EXPECT_EQ("Sales", EvaluateOnce(*node, "WVARCHAR"));
    Call user(71, "WVARCHAR", {});
    node = user.Make(context);
    EXPECT_EQ(typeid(ETUserFn).name(), ClassOf(*node));
    EXPECT_EQ("Ann", EvaluateOnce(*node, "WVARCHAR"));
}

// Through the scalar-function node: its id, result type and expected
// argument types, the EXTRACT keyword of its first argument and the own
// type of LENGTH's argument.
AutoPtr<AEScalarFn> BuildCall(ScalarFnId id, const char* result,
                              std::vector<SharedPtr<AEValueExpr>> arguments,
                              const std::vector<const char*>& expectedTypes)
{
    // The arguments and the expected types are passed in separately, so a test can let an
    // argument's own type differ from the type the function expects. The LENGTH case below relies
    // on this.
    AutoPtr<AEValueList> list(new AEValueList());
    for (const SharedPtr<AEValueExpr>& argument : arguments)
    {
        list->AddNode(argument);
    }
    AutoVector<SqlTypeMetadata> expected;
    for (const char* type : expectedTypes)
    {
        // Detach gives up the AutoPtr's ownership, and the vector becomes the owner. Without it
        // the metadata would be freed at the end of the statement and the vector would keep a
        // dangling pointer.
        expected.push_back(MakeType(type).Detach());
    }
    return AutoPtr<AEScalarFn>(new AEScalarFn(orvel_wstring(u"F"), id, MakeType(result),
                                              AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()),
                                              std::move(list), expected));
}

// Makes an argument for BuildCall whose own type is the one given, with character types marked as
// Latin-1 so that the narrow form can be chosen. Its name is never evaluated; the values come from
// the separate FnArguments list.
SharedPtr<AEValueExpr> Typed(const char16_t* name, const char* type)
{
    AETreeTest::TestLiteral* literal = new AETreeTest::TestLiteral(name);
    AutoPtr<SqlTypeMetadata> metadata = MakeType(type);
    Call::SetSingleByte(*metadata);
    // The literal takes over the metadata, hence the Detach.
    literal->SetMetadataForTest(metadata.Detach());
    return SharedPtr<AEValueExpr>(literal);
}

TEST(ETScalarFnFactoryTest, ReadsTheScalarFunctionNode)
{
    // The argument is the largest UBIGINT. Read as signed, the same bits would be -1 and the
    // result 1, so the value check confirms the unsigned class beyond its name.
    AutoPtr<AEScalarFn> abs = BuildCall(43, "UBIGINT", {Typed(u"x", "UBIGINT")}, {"UBIGINT"});
    FnArguments absArguments(std::vector<FnArgument>{{"UBIGINT", "18446744073709551615"}});
    SharedPtr<ETValueExpr> node(
        ETScalarFnFactory::MakeNewScalarFn(abs.Get(), nullptr, std::move(absArguments.m_list)));
    EXPECT_EQ(typeid(ETAbsFn<unsigned long long>).name(), ClassOf(*node));
    EXPECT_EQ("18446744073709551615", EvaluateOnce(*node, "UBIGINT"));

    // Here the factory has to take the keyword from the first argument of the node instead of from
    // a prepared fact. It is written in lower case, which must be accepted.
    SharedPtr<AEValueExpr> keyword(new AELiteral(PS_LT_DATATYPE, orvel_wstring(u"month"), false, false));
    AutoPtr<AEScalarFn> extract =
        BuildCall(30, "INTEGER", {keyword, Typed(u"t", "TIMESTAMP")}, {"VARCHAR", "TIMESTAMP"});
    // The list repeats the keyword as an ordinary value because the executor node keeps a child
    // for it. February in the timestamp gives the 2 expected below.
    FnArguments extractArguments(
        std::vector<FnArgument>{{"VARCHAR", "month"}, {"TIMESTAMP", "2024-02-29 10:11:12"}});
    node = SharedPtr<ETValueExpr>(
        ETScalarFnFactory::MakeNewScalarFn(extract.Get(), nullptr, std::move(extractArguments.m_list)));
    EXPECT_EQ(typeid(ETExtractFn<TDWTimestamp>).name(), ClassOf(*node));
    EXPECT_EQ("2", EvaluateOnce(*node, "INTEGER"));

    // LENGTH of narrow text expected as wide: the narrow form.
    AutoPtr<AEScalarFn> length = BuildCall(6, "INTEGER", {Typed(u"v", "VARCHAR")}, {"WVARCHAR"});
    // The value is built with the expected type WVARCHAR, while the argument in the node has the
    // type VARCHAR. Only the class is checked, so NULL is enough.
    FnArguments lengthArguments(std::vector<FnArgument>{{"WVARCHAR", nullptr}});
    node = SharedPtr<ETValueExpr>(
        ETScalarFnFactory::MakeNewScalarFn(length.Get(), nullptr, std::move(lengthArguments.m_list)));
    EXPECT_EQ(typeid(ETLengthFn<std::string>).name(), ClassOf(*node));
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
