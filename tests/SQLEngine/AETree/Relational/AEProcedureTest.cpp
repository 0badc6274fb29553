/*
 * Tests how a procedure call node checks a procedure's description and pairs its parameters with
 * the call's arguments. A stub procedure supplies the parameter list, the return value flag and
 * the number of results. The last constructor argument says whether the argument list begins with
 * a placeholder for the return value, and this decides how arguments line up with parameters.
 * Paired parameter markers take on the metadata of their parameter, which is how the tests observe
 * the pairing; bad calls and bad descriptions must fail in the constructor with a specific message
 * key.
 */
#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>

#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExt/DSIExtProcedure.h"

namespace Orvel {
namespace SQLEngine {
namespace {

using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SharedPtr;

// Reports a result count and nothing more; there is no current result to fetch. A count other than
// one lets a test provoke the refusal of such procedures.
class TestResults : public DSI::IResults
{
public:
    explicit TestResults(uint64_t count) : m_count(count) {}
    DSI::IResult* GetCurrentResult() override { return nullptr; }
    uint64_t GetResultCount() override { return m_count; }
    bool MoveToNextResult() override { return false; }
    void Reset() override {}

private:
    uint64_t m_count;
};

// Describes a procedure from fixed data. The parameter list and results are handed out as pointers
// to members, so they stay valid only as long as the procedure does.
class TestProcedure : public DSIExtProcedure
{
public:
    TestProcedure(std::vector<DSIExtProcedureParameter> parameters, bool hasReturnValue, uint64_t resultCount = 1)
        : m_parameters(std::move(parameters)), m_results(resultCount), m_hasReturnValue(hasReturnValue)
    {}
    std::vector<DSIExtProcedureParameter>* GetParameters() override { return &m_parameters; }
    void GetProcedureName(orvel_wstring& name) override { name = u"p"; }
    DSI::IResults* GetResults() override { return &m_results; }
    bool HasReturnValue() override { return m_hasReturnValue; }

private:
    std::vector<DSIExtProcedureParameter> m_parameters;
    TestResults m_results;
    bool m_hasReturnValue;
};

// Return value at 0, inputs at 1 and 2.
SharedPtr<DSIExtProcedure> ProcedureWithReturn(uint64_t resultCount = 1)
{
    // In each description the second argument is the parameter's index, the third its SQL type and
    // the optional fourth its name.
    return SharedPtr<DSIExtProcedure>(new TestProcedure({DSIExtProcedureParameter(5, 0, SQL_INTEGER),
                                                         DSIExtProcedureParameter(1, 1, SQL_INTEGER, u"x"),
                                                         DSIExtProcedureParameter(1, 2, SQL_VARCHAR)},
                                                        true, resultCount));
}

SharedPtr<AEValueExpr> Number()
{
    return SharedPtr<AEValueExpr>(new AELiteral(PS_LT_USINT, orvel_wstring(u"1"), false, false));
}

SharedPtr<AEValueExpr> Marker(uint16_t number, bool isDefault = false)
{
    // A default marker ignores the number passed in and carries 65535 instead.
    return SharedPtr<AEValueExpr>(new AEParameter(isDefault ? 65535 : number, isDefault, nullptr));
}

AutoPtr<AEValueList> Arguments(std::vector<SharedPtr<AEValueExpr>> values)
{
    AutoPtr<AEValueList> list(new AEValueList());
    for (const SharedPtr<AEValueExpr>& value : values)
    {
        list->AddNode(value);
    }
    return list;
}

// Runs the callback and requires an error with exactly this key and these parameters, in order.
// The parameter count is asserted first, so the loop cannot index past the end of the shorter
// list.
void ExpectError(const char16_t* key, const std::vector<const char16_t*>& parameters,
                 const std::function<void()>& build)
{
    try
    {
        build();
        FAIL() << orvel_wstring(key).ToAnsiString();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(key), error.GetMessageKey());
        ASSERT_EQ(parameters.size(), error.GetMessageParameters().size()) << orvel_wstring(key).ToAnsiString();
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            EXPECT_EQ(orvel_wstring(parameters[i]), error.GetMessageParameters()[i]);
        }
    }
}

TEST(AEProcedureTest, CallsWithAndWithoutPlaceholderPairTheirArguments)
{
    SharedPtr<AEValueExpr> placeholder = Marker(1);
    SharedPtr<AEValueExpr> first = Marker(2);
    // With the placeholder, three arguments meet three parameters one to one: the marker at
    // position 1 gets the integer parameter named x.
    AEProcedure withPlaceholder(ProcedureWithReturn(), Arguments({placeholder, first, Number()}), true);
    EXPECT_EQ(3u, withPlaceholder.GetExpectedArgMetadata().size());
    EXPECT_EQ(SQL_INTEGER, first->GetMetadata()->GetSqlType());
    EXPECT_EQ(orvel_wstring(u"x"), first->GetColumnMetadata()->m_name);

    SharedPtr<AEValueExpr> second = Marker(2);
    // Without the placeholder the arguments shift by one, as the return value takes index 0:
    // argument 0 pairs with parameter 1, and argument 1 with parameter 2, the VARCHAR.
    AEProcedure without(ProcedureWithReturn(), Arguments({Number(), second}), false);
    EXPECT_EQ(SQL_VARCHAR, second->GetMetadata()->GetSqlType());
    EXPECT_EQ(orvel_wstring(u"AEProcedure: "), without.GetLogString());

    AutoPtr<AENode> clone(without.Clone());
    AEProcedure* copy = clone->GetAsRelationalExpr()->GetAsProcedure();
    // Clones share the procedure but own their argument list, so metadata set on one call's
    // arguments does not depend on the other's list.
    EXPECT_EQ(without.GetProcedure(), copy->GetProcedure());
    EXPECT_NE(without.GetArguments(), copy->GetArguments());
    EXPECT_THROW(without.GetChild(1), SEInvalidArgumentException);
}

TEST(AEProcedureTest, PlaceholderOfAProcedureWithoutReturnValueIsAnOutputInteger)
{
    SharedPtr<DSIExtProcedure> procedure(
        new TestProcedure({DSIExtProcedureParameter(1, 0, SQL_VARCHAR)}, false));
    SharedPtr<AEValueExpr> placeholder = Marker(1);
    SharedPtr<AEValueExpr> argument = Marker(2);
    // The placeholder has no parameter to pair with and gets a made-up integer output type. It
    // must not use up parameter 0, which belongs to the argument after it.
    AEProcedure call(procedure, Arguments({placeholder, argument}), true);
    EXPECT_EQ(SQL_INTEGER, placeholder->GetMetadata()->GetSqlType());
    EXPECT_EQ(AEParameter::PARAM_OUTPUT, placeholder->GetAsParameter()->GetParameterType());
    EXPECT_EQ(SQL_VARCHAR, argument->GetMetadata()->GetSqlType());
}

TEST(AEProcedureTest, ErrorsOfTheCallAndOfTheDescriptions)
{
    // The return value is not counted as an argument here: of three parameters two are expected,
    // and one was given.
    ExpectError(u"InvalidNumberProcedureParameters", {u"p", u"2", u"1"},
                [] { AEProcedure(ProcedureWithReturn(), Arguments({Number()}), false); });
    SharedPtr<DSIExtProcedure> output(new TestProcedure({DSIExtProcedureParameter(4, 0, SQL_INTEGER)}, false));
    // A literal cannot receive an output value, so this parameter needs a marker.
    ExpectError(u"InvalidOutputParameter", {u"0"}, [&] { AEProcedure(output, Arguments({Number()}), false); });
    SharedPtr<DSIExtProcedure> input(new TestProcedure({DSIExtProcedureParameter(1, 0, SQL_INTEGER)}, false));
    // The reported value is 1 although the only parameter has index 0.
    ExpectError(u"DefaultSpecForNonDefaultParam", {u"1"},
                [&] { AEProcedure(input, Arguments({Marker(0, true)}), false); });
    // The arguments are right this time, so the result count of two is what gets refused.
    ExpectError(u"InvalidNumberStoredProcedureResults", {},
                [] { AEProcedure(ProcedureWithReturn(2), Arguments({Number(), Number()}), false); });
    SharedPtr<DSIExtProcedure> duplicate(new TestProcedure(
        {DSIExtProcedureParameter(1, 1, SQL_INTEGER), DSIExtProcedureParameter(1, 1, SQL_INTEGER)}, false));
    ExpectError(u"DuplicateParameterIndex", {u"1"},
                [&] { AEProcedure(duplicate, Arguments({Number(), Number()}), false); });
    // The return value is described at index 1, but only index 0 is accepted for it.
    SharedPtr<DSIExtProcedure> badReturn(new TestProcedure(
        {DSIExtProcedureParameter(1, 0, SQL_INTEGER), DSIExtProcedureParameter(5, 1, SQL_INTEGER)}, false));
    ExpectError(u"InvalidReturnValueIndex", {}, [&] { AEProcedure(badReturn, Arguments({Number()}), false); });
    // Here the description is at fault, since this kind of parameter may not carry a default
    // value.
    DSIExtProcedureParameter defaulted(4, 0, SQL_INTEGER);
    defaulted.m_hasDefaultValue = true;
    SharedPtr<DSIExtProcedure> badDefault(new TestProcedure({defaulted}, false));
    ExpectError(u"InvalidDefaultParam", {u"0"}, [&] { AEProcedure(badDefault, Arguments({Number()}), false); });
    // A single parameter must have index 0; index 1 would leave a gap.
    SharedPtr<DSIExtProcedure> badIndex(new TestProcedure({DSIExtProcedureParameter(1, 1, SQL_INTEGER)}, false));
    ExpectError(u"InvalidParameterIndex", {u"1"}, [&] { AEProcedure(badIndex, Arguments({Number()}), false); });
    // A procedure that returns a value but names no return parameter, called
    // without arguments: refused, not read beyond the arguments.
    SharedPtr<DSIExtProcedure> odd(new TestProcedure({DSIExtProcedureParameter(1, 0, SQL_INTEGER)}, true));
    EXPECT_THROW(AEProcedure(odd, AutoPtr<AEValueList>(), false), SESqlErrorException);
    // No argument list and an empty one count alike.
    SharedPtr<DSIExtProcedure> none(new TestProcedure({}, false));
    // The placeholder flag is set although there is no argument list at all, and the call is still
    // accepted.
    AEProcedure bare(none, AutoPtr<AEValueList>(), true);
    EXPECT_EQ(0u, bare.GetNumChildren());
    // With no list there is no child to ask for, which raises a different exception from an index
    // beyond an existing list.
    EXPECT_THROW(bare.GetChild(0), SEInvalidOperationException);
    EXPECT_NO_THROW(AEProcedure(none, Arguments({}), true));
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
