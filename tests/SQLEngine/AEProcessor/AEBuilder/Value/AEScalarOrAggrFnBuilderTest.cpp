#include "SQLEngine/AEProcessor/AEBuilder/Value/AEScalarOrAggrFnBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableRefListBuilder.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/DSIExt/DSIExtCustomAggregateFn.h"
#include "SQLEngine/DSIExt/DSIExtCustomScalarFn.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSParseResult.h"
#include "SQLEngine/Parser/PSParser.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

// A data store's scalar function: its name, its result type, and the
// argument count it was last typed with.
class StoreScalarFn : public DSIExtCustomScalarFn
{
public:
    explicit StoreScalarFn(const char16_t* name) : m_name(name) {}
    void GetName(orvel_wstring& name) override { name = m_name; }
    const std::vector<SqlTypeMetadata*>& GetInputMetadata() override { return m_inputs; }
    SqlTypeMetadata* GetOutputMetadata() override { return m_output.Get(); }
    // Keeps what the builder passed in, so a test can tell that typing took place and with how
    // many arguments. The arguments are not judged here, which is what lets MYFN take two
    // arguments or none.
    bool UpdateMetadata(const std::vector<SqlTypeMetadata*>& arguments, bool isFirstTime) override
    {
        m_typedCount = static_cast<int32_t>(arguments.size());
        m_wasFirstTime = isFirstTime;
        return false;
    }

    orvel_wstring m_name;
    // Stays empty: the function declares no input types of its own.
    std::vector<SqlTypeMetadata*> m_inputs;
    // A fixed result type that owes nothing to the arguments; the function owns it and hands out a
    // borrowed pointer.
    AutoPtr<SqlTypeMetadata> m_output{
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_BIGINT, false, 0)};
    // Minus one means "not typed yet", which keeps it apart from 0, the count recorded for a call
    // with empty parentheses.
    int32_t m_typedCount = -1;
    bool m_wasFirstTime = false;
};

// The data store's aggregate. It reports the name MEDIAN in upper case however the call spelled
// it, and keeps the quantifier and operand type for the tests to read.
class StoreAggregateFn : public DSIExtCustomAggregateFn
{
public:
    void GetName(orvel_wstring& name) override { name = u"MEDIAN"; }
    SqlTypeMetadata* GetOutputMetadata() override { return m_output.Get(); }
    int32_t GetSetQuantifier() override { return m_quantifier; }
    bool UpdateMetadata(const std::vector<SqlTypeMetadata*>& operand, bool) override
    {
        // The operand list is tested before element 0 is read; 0 stands for "no operand".
        m_operandType = operand.empty() ? 0 : operand[0]->GetSqlType();
        return false;
    }

    AutoPtr<SqlTypeMetadata> m_output{
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_DOUBLE, false, 0)};
    // Set by the maker right after construction: 0 shows as ALL in the tree log and 1 as DISTINCT.
    int32_t m_quantifier = 0;
    int16_t m_operandType = 0;
};

// Adds type rendering, parse tree editing and a fake data store to the builder rig. The store's
// functions are opt-in per test, so the built-in rules can be checked without them.
class AEScalarOrAggrFnBuilderTest : public AEBuilderTestFixture
{
protected:
    // The type of a built value: "SQL type name(length) column size" for
    // text, "SQL type name(precision, scale)" for the others.
    std::string TypeOf(const std::string& value)
    {
        // Left empty if the build fails, in which case the error text is returned at the end.
        std::string type;
        const std::string text = BuildValue(value, "t", AE_CLAUSE_SELECT_LIST, [&](AEValueExpr* built) {
            const SqlTypeMetadata* metadata = built->GetMetadata();
            type = Support::SqlDataTypeUtilities::GetInstance()
                       ->GetSqlTypeName(metadata->GetSqlType())
                       .ToUtf8String();
            // Text types carry a length and the others a precision and scale, so the two groups
            // are printed from different fields.
            if (metadata->IsCharacterOrWide())
            {
                // The column size comes from the value and the length from its metadata, so
                // printing both shows whether they agree: CAST(b AS VARCHAR(3)) gives
                // "SQL_VARCHAR(3) 3".
                type += "(" + std::to_string(metadata->m_lengthOrIntervalPrecision) + ") " +
                        std::to_string(built->GetColumnSize());
            }
            else
            {
                // CAST(c AS DECIMAL(10, 2)) gives "SQL_DECIMAL(10, 2)".
                type += "(" + std::to_string(metadata->m_precision) + ", " +
                        std::to_string(metadata->m_scale) + ")";
            }
        });
        return type.empty() ? text : type;
    }

    // The value of "SELECT <value>, <other> FROM t" built after the edit has
    // changed the parse tree; the edit sees the first item's value and the
    // second's.
    std::string BuildEdited(const std::string& value, const std::string& other,
                            const std::function<void(PSParseNode*, PSParseNode*)>& edit)
    {
        // Parsing, the edit and the build all lie inside the try block, so an engine error from
        // any of them comes back as text.
        try
        {
            AutoPtr<PSParseResult> parsed = PSParser::ParseStatement(
                m_connection.Get(), orvel_wstring::FromUtf8("SELECT " + value + ", " + other + " FROM t"),
                false);
            // A new statement context per call, made before the scope that works on it.
            m_engine->CreateContext();
            PSParseNode* select = parsed->GetRoot();
            // Child 2 of the select statement is the select list; child 0 of that is the first
            // item, and child 0 of the item its value.
            PSParseNode* first = select->GetChild(2)->GetChild(0)->GetChild(0);
            // The second item serves as a supply of spare nodes for the edit. It is parsed but not
            // built, so its name need not be a column of t.
            edit(first, select->GetChild(2)->GetChild(1)->GetChild(0));
            AEQueryScope scope(m_engine.Get());
            AETableRefListBuilder fromBuilder(&scope);
            // FROM, child 3, is built before the value and in the same scope, because the columns
            // in the call are looked up among its tables. The result is kept in a local so that
            // the tables live until the value has been logged.
            AutoPtr<AERelationalExpr> tables = fromBuilder.Build(select->GetChild(3));
            // The clause decides whether aggregates are allowed, so it is set before the value is
            // built.
            scope.SetCurrentClause(AE_CLAUSE_SELECT_LIST);
            AEScalarOrAggrFnBuilder builder(&scope);
            SharedPtr<AEValueExpr> built = builder.Build(first);
            return LogText(built.Get());
        }
        catch (const Support::ErrorException& error)
        {
            // Gives the same "error: ..." form as the other helpers, so callers compare one string
            // in both outcomes.
            return ErrorText(error);
        }
    }

    // The data store supplies MYFN (any argument count), ABS with one
    // argument, and the aggregate MEDIAN for ALL and DISTINCT; look-ups are
    // recorded as "name/count" and "name/quantifier/count".
    void SupplyStoreFunctions()
    {
        // The callbacks capture this fixture and write to its members, so they must not be called
        // once the fixture is gone.
        m_engine->m_customScalarFnMaker = [this](const orvel_wstring& name, uint64_t count) {
            // Recorded before the name is judged, and as the call spelled it, so look-ups that
            // find nothing are listed as well.
            m_lookups.push_back(name.ToUtf8String() + "/" + std::to_string(count));
            if (name.IsEqual(orvel_wstring(u"MYFN"), false) ||
                (name.IsEqual(orvel_wstring(u"ABS"), false) && (1 == count)))
            {
                // The function made for ABS is also called MYFN. The tree log therefore shows at
                // once that the store's function was used and not the built-in one. The member
                // keeps the latest function made, and a later match replaces it.
                m_scalar = SharedPtr<StoreScalarFn>(new StoreScalarFn(u"MYFN"));
                return SharedPtr<DSIExtCustomScalarFn>(m_scalar.Get());
            }
            // An empty pointer means that the store has no such function and the builder should go
            // on looking.
            return SharedPtr<DSIExtCustomScalarFn>();
        };
        m_engine->m_customAggregateFnMaker = [this](const orvel_wstring& name, int32_t quantifier,
                                                    uint64_t count) {
            m_lookups.push_back(name.ToUtf8String() + "/" + std::to_string(quantifier) + "/" +
                                std::to_string(count));
            // Only the name is judged here; the quantifier and the count are accepted as given.
            if (!name.IsEqual(orvel_wstring(u"MEDIAN"), false))
            {
                return SharedPtr<DSIExtCustomAggregateFn>();
            }
            m_aggregate = SharedPtr<StoreAggregateFn>(new StoreAggregateFn());
            // Must be set before the aggregate is handed over, because GetSetQuantifier reports
            // this value.
            m_aggregate->m_quantifier = quantifier;
            return SharedPtr<DSIExtCustomAggregateFn>(m_aggregate.Get());
        };
    }

    SharedPtr<StoreScalarFn> m_scalar;
    SharedPtr<StoreAggregateFn> m_aggregate;
    std::vector<std::string> m_lookups;
};

// A round trip: the display name of an id, looked up again as written and in lower case, must lead
// back to the same id.
TEST_F(AEScalarOrAggrFnBuilderTest, EveryBuiltInNameResolvesToItsId)
{
    // The forms by argument count carry a digit in their display names.
    const std::set<ScalarFnId> byCount = {7, 8, 16, 17, 22, 23, 24, 25, 60, 61};
    // The count of 1 is passed even for functions such as PI that take no argument. For these
    // names the look-up ignores the count; a wrong one is refused later, when the call is built.
    for (ScalarFnId id = 0; id < SCALAR_FN_ID_COUNT; ++id)
    {
        // Id 30 is skipped as well and checked after the loop under the name Extract.
        if ((0 != byCount.count(id)) || (30 == id))
        {
            continue;
        }
        const orvel_wstring name = SEUtils::GetScalarFnName(id);
        EXPECT_EQ(id, AEScalarOrAggrFnBuilder::GetScalarFnId(name, 1)) << name.ToUtf8String();
        orvel_wstring lower(name);
        lower.ToLower();
        EXPECT_EQ(id, AEScalarOrAggrFnBuilder::GetScalarFnId(lower, 1)) << lower.ToUtf8String();
    }
    EXPECT_EQ(30, AEScalarOrAggrFnBuilder::GetScalarFnId(orvel_wstring(u"Extract"), 2));
    EXPECT_EQ(18, AEScalarOrAggrFnBuilder::GetScalarFnId(orvel_wstring(u"Ucase"), 1));
    // An unknown name is reported by a return value and not by an exception, which leaves the
    // choice of error to the caller.
    EXPECT_EQ(AEScalarFn::UNKNOWN_FUNCTION, AEScalarOrAggrFnBuilder::GetScalarFnId(orvel_wstring(u"FOO"), 1));
    EXPECT_EQ(AEScalarFn::UNKNOWN_FUNCTION, AEScalarOrAggrFnBuilder::GetScalarFnId(orvel_wstring(u""), 0));
    EXPECT_EQ(AEScalarFn::UNKNOWN_FUNCTION, AEScalarOrAggrFnBuilder::GetScalarFnId(orvel_wstring(), 0));
    // A prefix or an extension of a name is no name.
    EXPECT_EQ(AEScalarFn::UNKNOWN_FUNCTION, AEScalarOrAggrFnBuilder::GetScalarFnId(orvel_wstring(u"LO"), 1));
    // ABSX begins with a whole valid name, so this would catch a look-up that compares just the
    // first letters.
    EXPECT_EQ(AEScalarFn::UNKNOWN_FUNCTION,
              AEScalarOrAggrFnBuilder::GetScalarFnId(orvel_wstring(u"ABSX"), 1));
}

// The array is indexed by function id, so a new id needs a row at its own position; a row in the
// wrong place shifts all those after it. Surplus rows do not compile, while a missing one leaves a
// null pointer at the end of the array.
TEST_F(AEScalarOrAggrFnBuilderTest, EveryBuiltInFunctionBuildsPlainAndEscaped)
{
    // Row i calls the function of id i with arguments its rules accept.
    const char* const calls[SCALAR_FN_ID_COUNT] = {
        "ASCII(b)",
        "CHAR(65)",
        "CONCAT(b, b)",
        "INSERT(b, 1, 2, 'x')",
        "LCASE(b)",
        "LEFT(b, 2)",
        "LENGTH(b)",
        "LOCATE('a', b)",
        "LOCATE('a', b, 1)",
        "LTRIM(b)",
        "REPEAT(b, 2)",
        "REPLACE(b, 'a', 'c')",
        "RIGHT(b, 2)",
        "RTRIM(b)",
        "SOUNDEX(b)",
        "SPACE(3)",
        "SUBSTRING(b, 1, 2)",
        "SUBSTRING(b, 2)",
        "UCASE(b)",
        "CURDATE()",
        "CURTIME()",
        "CURRENT_DATE()",
        "CURRENT_TIME()",
        "CURRENT_TIME(3)",
        "CURRENT_TIMESTAMP()",
        "CURRENT_TIMESTAMP(3)",
        "DAYNAME({d '2020-01-02'})",
        "DAYOFMONTH({d '2020-01-02'})",
        "DAYOFWEEK({d '2020-01-02'})",
        "DAYOFYEAR({d '2020-01-02'})",
        "EXTRACT(DAY FROM {d '2020-01-02'})",
        "HOUR({t '10:11:12'})",
        "MINUTE({t '10:11:12'})",
        "MONTH({d '2020-01-02'})",
        "MONTHNAME({d '2020-01-02'})",
        "NOW()",
        "QUARTER({d '2020-01-02'})",
        "SECOND({t '10:11:12'})",
        "TIMESTAMPADD(SQL_TSI_DAY, 1, {ts '2020-01-02 03:04:05'})",
        "TIMESTAMPDIFF(SQL_TSI_DAY, {ts '2020-01-02 03:04:05'}, {ts '2020-01-03 03:04:05'})",
        "WEEK({d '2020-01-02'})",
        "WEEK_ISO({d '2020-01-02'})",
        "YEAR({d '2020-01-02'})",
        "ABS(a)",
        "ACOS(c)",
        "ASIN(c)",
        "ATAN(c)",
        "ATAN2(c, c)",
        "CEILING(c)",
        "COS(c)",
        "COT(c)",
        "DEGREES(c)",
        "EXP(c)",
        "FLOOR(c)",
        "LOG(c)",
        "LOG10(c)",
        "MOD(a, 3)",
        "PI()",
        "POWER(c, 2)",
        "RADIANS(c)",
        "RAND()",
        "RAND(1)",
        "ROUND(c, 1)",
        "SIGN(c)",
        "SIN(c)",
        "SQRT(c)",
        "TAN(c)",
        "TRUNCATE(c, 1)",
        "DATABASE()",
        "IFNULL(a, 1)",
        "NULL()",
        "USER()",
        "CONVERT(a, SQL_VARCHAR)",
        "CAST(a AS VARCHAR)",
        "LOWER(b)",
        "UPPER(b)",
    };
    for (ScalarFnId id = 0; id < SCALAR_FN_ID_COUNT; ++id)
    {
        // ABS(a) is tried as it stands and as {fn ABS(a)}; both must give the same id.
        for (const std::string& call : {std::string(calls[id]), "{fn " + std::string(calls[id]) + "}"})
        {
            // No id is negative, so a build that fails before the callback cannot pass as a match.
            ScalarFnId built = -1;
            const std::string text = BuildValue(call, "t", AE_CLAUSE_SELECT_LIST, [&](AEValueExpr* value) {
                built = value->GetAsScalarFn()->GetScalarFnId();
            });
            // On failure the text shows the tree or the error, which tells a wrong id from a
            // refused call.
            EXPECT_EQ(id, built) << call << ": " << text;
        }
    }
}

// Some names stand for two ids, and the argument count picks one: LOCATE with two arguments is 7,
// with three it is 8. Here, unlike for other names, the look-up itself has to refuse a count that
// fits neither form.
TEST_F(AEScalarOrAggrFnBuilderTest, FormsByArgumentCount)
{
    const struct
    {
        const char16_t* m_name;
        uint64_t m_count;
        ScalarFnId m_id;
    } rows[] = {
        {u"locate", 2, 7},
        {u"LOCATE", 3, 8},
        {u"SUBSTRING", 3, 16},
        {u"substring", 2, 17},
        {u"CURRENT_TIME", 0, 22},
        {u"current_time", 1, 23},
        {u"CURRENT_TIMESTAMP", 0, 24},
        {u"CURRENT_TIMESTAMP", 1, 25},
        {u"RAND", 0, 60},
        {u"Rand", 1, 61},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.m_id, AEScalarOrAggrFnBuilder::GetScalarFnId(orvel_wstring(row.m_name), row.m_count))
            << orvel_wstring(row.m_name).ToUtf8String() << " " << row.m_count;
    }
    // Any other count names the function in upper case.
    const struct
    {
        const char16_t* m_name;
        uint64_t m_count;
        const char* m_canonical;
    } refused[] = {{u"locate", 1, "LOCATE"},
                   {u"SUBSTRING", 4, "SUBSTRING"},
                   {u"rand", 2, "RAND"},
                   {u"current_time", 2, "CURRENT_TIME"},
                   {u"CURRENT_TIMESTAMP", 3, "CURRENT_TIMESTAMP"}};
    for (const auto& row : refused)
    {
        try
        {
            AEScalarOrAggrFnBuilder::GetScalarFnId(orvel_wstring(row.m_name), row.m_count);
            // Reached when nothing was thrown; without it a look-up that accepted the wrong count
            // would pass unnoticed.
            ADD_FAILURE() << row.m_canonical;
        }
        catch (const SESqlErrorException& error)
        {
            // The name in the message does not follow the caller's spelling: "rand" with two
            // arguments gives "error: InvalidScalarFnArgCount [RAND]".
            EXPECT_EQ(std::string("error: InvalidScalarFnArgCount [") + row.m_canonical + "]",
                      ErrorText(error));
        }
    }
}

// Runs without store functions, which is why MEDIAN is refused here. The error depends on the form
// of the call: with DISTINCT it must be a set function and gives InvalidSetFn, without a
// quantifier it is taken for a scalar name and gives InvalidScalarFnName.
TEST_F(AEScalarOrAggrFnBuilderTest, CallsBuildIntoScalarFunctionNodes)
{
    const struct
    {
        const char* m_value;
        // Keywords and type names reach the tree as character literals: EXTRACT(YEAR FROM ...) has
        // the literal YEAR as its first argument, and DECIMAL(10, 2) becomes three literals,
        // DECIMAL, 10 and 2.
        const char* m_expected;
    } rows[] = {
        // The node keeps the name as written; the escape changes nothing.
        {"UCASE(b)", "AEScalarFn: UCASE\n    AEValueList\n        AEColumn: \"ks\".\"t\".\"b\"\n"},
        {"{fn ucase(b)}", "AEScalarFn: ucase\n    AEValueList\n        AEColumn: \"ks\".\"t\".\"b\"\n"},
        {"{fn CONCAT(b, 'x')}", "AEScalarFn: CONCAT\n    AEValueList\n        AEColumn: \"ks\".\"t\".\"b\"\n"
                                "        AELiteral: x; Character String Literal\n"},
        // Empty parentheses give no argument list at all.
        {"PI()", "AEScalarFn: PI\n"},
        {"{fn CURDATE()}", "AEScalarFn: CURDATE\n"},
        {"USER()", "AEScalarFn: USER\n"},
        {"LOCATE('a', b, 2)",
         "AEScalarFn: LOCATE\n    AEValueList\n        AELiteral: a; Character String Literal\n"
         "        AEColumn: \"ks\".\"t\".\"b\"\n        AELiteral: 2; Unsigned Integer Literal\n"},
        {"ABS(-a)",
         "AEScalarFn: ABS\n    AEValueList\n        AENegate\n            AEColumn: \"ks\".\"t\".\"a\"\n"},
        // An aggregate argument stands where the clause allows aggregates.
        {"ABS(SUM(a))", "AEScalarFn: ABS\n    AEValueList\n        AEAggrFunction: SUM ALL\n"
                        "            AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"LENGTH(?)", "AEScalarFn: LENGTH\n    AEValueList\n        AEParameter\n"},
        {"EXTRACT(YEAR FROM {d '2020-01-02'})",
         "AEScalarFn: EXTRACT\n    AEValueList\n        AELiteral: YEAR; Character String Literal\n"
         "        AELiteral: 2020-01-02; Date Literal\n"},
        {"TIMESTAMPADD(SQL_TSI_DAY, 1, {ts '2020-01-02 03:04:05'})",
         "AEScalarFn: TIMESTAMPADD\n    AEValueList\n        AELiteral: SQL_TSI_DAY; Character String "
         "Literal\n"
         "        AELiteral: 1; Unsigned Integer Literal\n"
         "        AELiteral: 2020-01-02 03:04:05; Date Time Literal\n"},
        // CAST and CONVERT: the target type's name, then the parameters
        // declared with it; no parameters, no argument.
        {"CAST(a AS VARCHAR)", "AEScalarFn: CAST\n    AEValueList\n        AEColumn: \"ks\".\"t\".\"a\"\n"
                               "        AELiteral: VARCHAR; Character String Literal\n"},
        {"CAST(c AS DECIMAL(10, 2))",
         "AEScalarFn: CAST\n    AEValueList\n        AEColumn: \"ks\".\"t\".\"c\"\n"
         "        AELiteral: DECIMAL; Character String Literal\n        AELiteral: 10; Unsigned Integer "
         "Literal\n"
         "        AELiteral: 2; Unsigned Integer Literal\n"},
        {"{fn CONVERT(b, SQL_VARCHAR(5))}",
         "AEScalarFn: CONVERT\n    AEValueList\n        AEColumn: \"ks\".\"t\".\"b\"\n"
         "        AELiteral: SQL_VARCHAR; Character String Literal\n        AELiteral: 5; Unsigned Integer "
         "Literal\n"},
        // Errors: a column is judged before the name, the name before the
        // arguments; the name appears as written.
        {"foo(zz)", "error: ColumnNotFound [zz]"},
        {"Foo(1)", "error: InvalidScalarFnName [Foo]"},
        {"LOCATE(b)", "error: InvalidScalarFnArgCount [LOCATE]"},
        {"substring(b)", "error: InvalidScalarFnArgCount [SUBSTRING]"},
        {"PI(1)", "error: InvalidScalarFnArgCount [PI]"},
        {"ABS({d '2020-01-02'})", "error: IncompatibleArgTypeForScalarFn [SQL_TYPE_DATE|1|ABS]"},
        {"CAST(a AS FOO)", "error: InvalidSqlDataTypeSpecified [FOO]"},
        {"CAST(b AS VARCHAR(1, 2))", "error: InvalidNumberTypeParameters [VARCHAR]"},
        {"CAST(a AS INTEGER(5))", "error: InvalidNumberTypeParameters [INTEGER]"},
        {"MEDIAN(DISTINCT a)", "error: InvalidSetFn [MEDIAN]"},
        {"MEDIAN(a)", "error: InvalidScalarFnName [MEDIAN]"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.m_expected, BuildValue(row.m_value)) << row.m_value;
    }
}

// The tree log shows the declared parameters as literals but not whether they took effect, so the
// result type is checked here. Omitted ones get defaults: DECIMAL(10) has scale 0, VARCHAR over
// the integer column a has length 256, and DECIMAL over the literal 1.5 has precision 38 and scale
// 1.
TEST_F(AEScalarOrAggrFnBuilderTest, ConversionsHonourTheDeclaredParameters)
{
    const struct
    {
        const char* m_value;
        const char* m_expected;
    } rows[] = {
        {"CAST(b AS VARCHAR(3))", "SQL_VARCHAR(3) 3"},
        {"CAST(a AS VARCHAR)", "SQL_VARCHAR(256) 256"},
        {"CAST(c AS DECIMAL(10, 2))", "SQL_DECIMAL(10, 2)"},
        {"CAST(c AS DECIMAL(10))", "SQL_DECIMAL(10, 0)"},
        {"CAST(1.5 AS DECIMAL)", "SQL_DECIMAL(38, 1)"},
        {"CAST(a AS SQL_WVARCHAR(4))", "SQL_WVARCHAR(4) 4"},
        {"{fn CONVERT(c, SQL_NUMERIC(5, 1))}", "SQL_NUMERIC(5, 1)"},
        {"CONVERT(b, SQL_CHAR(2))", "SQL_CHAR(2) 2"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.m_expected, TypeOf(row.m_value)) << row.m_value;
    }
}

// The edits rely on the shape of a call: child 0 of the value is the call, whose child 0 is the
// name and child 1 the argument list. Child 1 of that list is the conversion target.
TEST_F(AEScalarOrAggrFnBuilderTest, ConversionTargetShapes)
{
    // A target parsed as a column reference stands for its bare name.
    EXPECT_EQ(
        "AEScalarFn: CONVERT\n    AEValueList\n        AEColumn: \"ks\".\"t\".\"a\"\n"
        "        AELiteral: SQL_VARCHAR; Character String Literal\n",
        BuildEdited("CONVERT(a, SQL_INTEGER)", "\"SQL_VARCHAR\"", [](PSParseNode* value, PSParseNode* other) {
            // Puts the quoted name from the second select item in place of SQL_INTEGER. The
            // expected literal SQL_VARCHAR shows that the target was read as a name and not looked
            // up as a column.
            value->GetChild(0)->GetChild(1)->SetChild(1, other);
        }));
    // A parameter marker cannot name a type. The node is a local of the test, so it outlives the
    // parse trees that borrow it below.
    PSParameterParseNode marker(1, false);
    EXPECT_EQ("error: InvalidSecondArgForConvertFn",
              BuildEdited("CONVERT(a, SQL_INTEGER)", "1", [&](PSParseNode* value, PSParseNode*) {
                  value->GetChild(0)->GetChild(1)->SetChild(1, &marker);
              }));
    // The same edit as for CONVERT, but the error names the function that was called, so the two
    // must be told apart at this point.
    EXPECT_EQ("error: InvalidSecondArgForCastFn",
              BuildEdited("CAST(a AS INTEGER)", "1", [&](PSParseNode* value, PSParseNode*) {
                  value->GetChild(0)->GetChild(1)->SetChild(1, &marker);
              }));
    // The call itself must be a name and one argument list.
    PSNullParseNode absent;
    // A third child under the call breaks the "name and one list" shape. For a conversion this is
    // reported as a wrong argument count.
    EXPECT_EQ("error: InvalidScalarFnArgCount [CAST]",
              BuildEdited("CAST(a AS INTEGER)", "1",
                          [&](PSParseNode* value, PSParseNode*) { value->GetChild(0)->AddChild(&absent); }));
    // The same extra child under an ordinary function is a malformed tree instead, so conversions
    // take a path of their own before the general shape check.
    EXPECT_EQ("error: InvalidParseTree", BuildEdited("UCASE(b)", "1", [&](PSParseNode* value, PSParseNode*) {
                  value->GetChild(0)->AddChild(&absent);
              }));
}

// Follows the order of resolution through the recorded look-ups: the store's scalar functions,
// then its aggregates if there is one argument, then the built-in functions.
TEST_F(AEScalarOrAggrFnBuilderTest, DataStoreFunctionsComeFirst)
{
    // The makers must be in place before the first build, since the store is asked while a call is
    // being built.
    SupplyStoreFunctions();
    EXPECT_EQ("AECustomScalarFn: MYFN\n    AEValueList\n        AEColumn: \"ks\".\"t\".\"a\"\n"
              "        AEColumn: \"ks\".\"t\".\"b\"\n",
              BuildValue("myfn(a, b)"));
    // Read after the build from the function the maker left in m_scalar, here with the two
    // arguments a and b.
    EXPECT_EQ(2, m_scalar->m_typedCount);
    EXPECT_TRUE(m_scalar->m_wasFirstTime);
    EXPECT_EQ("AECustomScalarFn: MYFN\n", BuildValue("{fn MYFN()}"));
    // Zero and not the initial minus one: a call without arguments is still typed. This is a new
    // function object, as the maker creates one per match.
    EXPECT_EQ(0, m_scalar->m_typedCount);
    // The store's ABS of one argument hides the built-in one; with two
    // arguments the built-in one is judged.
    EXPECT_EQ("AECustomScalarFn: MYFN\n    AEValueList\n        AEColumn: \"ks\".\"t\".\"a\"\n",
              BuildValue("ABS(a)"));
    // Cleared so that the list compared below holds the look-ups of the next call alone.
    m_lookups.clear();
    EXPECT_EQ("error: InvalidScalarFnArgCount [ABS]", BuildValue("ABS(a, c)"));
    // One entry shows that the aggregates were not asked, because the call has two arguments.
    EXPECT_EQ((std::vector<std::string>{"ABS/2"}), m_lookups);

    // One argument: the store's aggregates after its scalar functions.
    m_lookups.clear();
    EXPECT_EQ("AECustomAggregateFn: MEDIAN ALL\n    AEColumn: \"ks\".\"t\".\"a\"\n", BuildValue("median(a)"));
    // The first entry is the scalar look-up by name and count, the second the aggregate look-up
    // with quantifier 0 between them. Both keep the lower case of the call.
    EXPECT_EQ((std::vector<std::string>{"median/1", "median/0/1"}), m_lookups);
    // The operand was typed before the aggregate saw it: column a is an integer.
    EXPECT_EQ(SQL_INTEGER, m_aggregate->m_operandType);
    // A set quantifier asks the aggregates only.
    m_lookups.clear();
    EXPECT_EQ("AECustomAggregateFn: MEDIAN DISTINCT\n    AEColumn: \"ks\".\"t\".\"c\"\n",
              BuildValue("MEDIAN(DISTINCT c)"));
    // No entry of the form "MEDIAN/1" comes first, since a scalar function cannot take DISTINCT.
    // The quantifier is now 1.
    EXPECT_EQ((std::vector<std::string>{"MEDIAN/1/1"}), m_lookups);
    EXPECT_EQ("AECustomAggregateFn: MEDIAN ALL\n    AEColumn: \"ks\".\"t\".\"c\"\n",
              BuildValue("MEDIAN(ALL c)"));
    // The store refuses this name, and the built-in scalar functions are no fallback for a call
    // with a quantifier. The message keeps the spelling of the call.
    EXPECT_EQ("error: InvalidSetFn [Other]", BuildValue("Other(DISTINCT c)"));

    // Placed and nested as the built-in aggregates are.
    EXPECT_EQ("error: NestedAggrFunctionNotAllowed", BuildValue("MEDIAN(SUM(a))"));
    // A store aggregate inside another is refused just as a built-in one is, so both kinds must
    // count as aggregates for the nesting rule.
    EXPECT_EQ("error: NestedAggrFunctionNotAllowed", BuildValue("MEDIAN(DISTINCT MEDIAN(a))"));
    // The last four checks change the clause and keep MEDIAN: WHERE and GROUP BY refuse it with
    // errors of their own, while HAVING accepts it and gives the same tree as before.
    EXPECT_EQ("error: AggrFunctionInWhere", BuildValue("MEDIAN(a)", "t", AE_CLAUSE_WHERE));
    EXPECT_EQ("error: AggrFnAndSubQueryInGroupBy", BuildValue("MEDIAN(DISTINCT a)", "t", AE_CLAUSE_GROUP_BY));
    EXPECT_EQ("AECustomAggregateFn: MEDIAN ALL\n    AEColumn: \"ks\".\"t\".\"a\"\n",
              BuildValue("MEDIAN(a)", "t", AE_CLAUSE_HAVING));
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
