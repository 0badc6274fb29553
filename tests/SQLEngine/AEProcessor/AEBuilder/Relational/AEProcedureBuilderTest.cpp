/*
 * Exercises the building of procedure calls from ODBC call escapes. The fixture fills the test
 * engine with four small procedures, and each test then builds a call and checks the resulting
 * tree, the markers left in the engine's context or the exception. Most checks go through Build,
 * which gives either a tree dump or an "error: ..." text, so good and bad calls can share one
 * table. The last test feeds hand-made parse nodes straight to the builder.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AEProcedureBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEStatementBuilder.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParseResult.h"
#include "SQLEngine/Parser/PSParser.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::orvel_wstring;
using Support::SharedPtr;

// Inputs have defaults unless told otherwise.
DSIExtProcedureParameter Parameter(int32_t kind, uint16_t position, int16_t sqlType, bool hasDefault = true)
{
    DSIExtProcedureParameter parameter(kind, position, sqlType);
    // Only kind 1 can carry a default. The output parameter made by Parameter(4, 1, 4) leaves
    // hasDefault at true and still ends up without one.
    parameter.m_hasDefaultValue = (1 == kind) && hasDefault;
    return parameter;
}

// Procedures of the rig's catalog "ks":
//   none ()
//   p (return INTEGER, a INTEGER, b VARCHAR)
//   ret (return INTEGER)
//   out (x INTEGER input without default, y INTEGER output)
// each with one result set.
class AEProcedureBuilderTest : public AEBuilderTestFixture
{
protected:
    void SetUp() override
    {
        // The fixture's set-up has to come first, because Add writes into m_engine.
        AEBuilderTestFixture::SetUp();
        Add(u"none", {}, false);
        // The return value takes position 0, which moves a and b to 1 and 2. In "out", which has
        // no return value, x itself sits at 0.
        Add(u"p", {Parameter(5, 0, 4), Parameter(1, 1, 4), Parameter(1, 2, 12)}, true);
        Add(u"ret", {Parameter(5, 0, 4)}, true);
        Add(u"out", {Parameter(1, 0, 4, false), Parameter(4, 1, 4)}, false);
    }

    // Registers one procedure under catalog "ks" with an empty schema. Its single result set has
    // one INTEGER column, "r". hasReturnValue is passed separately and must agree with whether the
    // list holds a kind 5 entry.
    void Add(const char16_t* name, std::vector<DSIExtProcedureParameter> parameters, bool hasReturnValue)
    {
        TestProcedureEntry entry;
        entry.m_catalog = orvel_wstring(u"ks");
        entry.m_schema = orvel_wstring();
        entry.m_name = orvel_wstring(name);
        entry.m_procedure = SharedPtr<DSIExtProcedure>(new TestProcedure(
            std::move(parameters), {{{orvel_wstring(u"r"), SQL_INTEGER, 0, 1}}}, hasReturnValue));
        m_engine->m_procedures.push_back(entry);
    }
};

// An argument count leaves out the return value: p declares three parameters, yet p(1) is reported
// as [p|2|1], two wanted and one given.
TEST_F(AEProcedureBuilderTest, CallsResolveTheirProcedureAndArguments)
{
    const struct
    {
        const char* m_sql;
        const char* m_expected;
    } rows[] = {
        // No list and empty parentheses alike: no arguments.
        {"{call none}", "AEProcedureCall\n"
                        "    AEProcedure: \n"
                        "        AEValueList\n"},
        {"{call none()}", "AEProcedureCall\n"
                          "    AEProcedure: \n"
                          "        AEValueList\n"},
        // Empty parentheses: a DEFAULT marker for each declared parameter
        // but the return value.
        {"{call p()}", "AEProcedureCall\n"
                       "    AEProcedure: \n"
                       "        AEValueList\n"
                       "            AEParameter\n"
                       "            AEParameter\n"},
        {"{call ret()}", "AEProcedureCall\n"
                         "    AEProcedure: \n"
                         "        AEValueList\n"},
        // The return-value target comes first.
        {"{? = call p(1, 'x')}", "AEProcedureCall\n"
                                 "    AEProcedure: \n"
                                 "        AEValueList\n"
                                 "            AEParameter\n"
                                 "            AELiteral: 1; Unsigned Integer Literal\n"
                                 "            AELiteral: x; Character String Literal\n"},
        // A lone qualifier names a catalog on this data source.
        {"{call ks.out(1, ?)}", "AEProcedureCall\n"
                                "    AEProcedure: \n"
                                "        AEValueList\n"
                                "            AELiteral: 1; Unsigned Integer Literal\n"
                                "            AEParameter\n"},
        // The procedure node's own checks.
        {"{call p(1)}", "error: InvalidNumberProcedureParameters [p|2|1]"},
        {"{call out(1, 2)}", "error: InvalidOutputParameter [1]"},
        {"{call out()}", "error: DefaultSpecForNonDefaultParam [1]"},
        // Arguments see no table.
        {"{call p(a, 'x')}", "error: ColumnNotFound [a]"},
        {"{call zz}", "error: StoredProcedureNotFound [zz]"},
        {"{call other.p}", "error: StoredProcedureNotFound [p]"},
        {"{call c.s.zz}", "error: SchemaNotSupported"},
    };
    for (const auto& row : rows)
    {
        // EXPECT lets the remaining rows run after a mismatch, and the printed SQL tells which row
        // failed.
        EXPECT_EQ(row.m_expected, Build(row.m_sql)) << row.m_sql;
    }
}

TEST_F(AEProcedureBuilderTest, DefaultArgumentsAreNumberedByDeclaredPosition)
{
    // The context keeps the markers while the statement holds them.
    Support::AutoPtr<PSParseResult> parsed =
        PSParser::ParseStatement(m_connection.Get(), orvel_wstring(u"{call p()}"), false);
    // The markers are read back from this context below, so it has to exist before the statement
    // is built.
    m_engine->CreateContext();
    Support::AutoPtr<AEStatement> statement = BuildAEStatement(parsed->GetRoot(), m_engine.Get());
    // The return value counts in the numbering.
    const std::vector<AEParameter*>& defaults = m_engine->GetContext()->GetDefaultParameters();
    // Stops the test on a wrong count, since the lines below index both elements.
    ASSERT_EQ(2u, defaults.size());
    // Numbers are the declared position plus one: a at position 1 becomes 2 and b at position 2
    // becomes 3.
    EXPECT_EQ(2, defaults[0]->GetParameterNumber());
    EXPECT_EQ(3, defaults[1]->GetParameterNumber());
    EXPECT_TRUE(defaults[0]->IsDefaultValue());
    // The return value has no target in this call, so it adds no marker of its own.
    EXPECT_EQ(2u, m_engine->GetContext()->GetAllParameters().size());
}

TEST_F(AEProcedureBuilderTest, NotFoundNamesTheResolvedQualifierWhenASchemaRemains)
{
    // With this text set, the three-part name gets as far as the procedure lookup. The first test
    // expects SchemaNotSupported for the same call.
    SetConnectionText(99, u"schema");
    EXPECT_EQ("error: StoredProcedureNotFound [c.s.zz]", Build("{call c.s.zz}"));
    // The lone qualifier is now read as a schema and the catalog is filled in as ks, whereas
    // ks.out in the first test used it as a catalog.
    EXPECT_EQ("error: StoredProcedureNotFound [ks.s.zz]", Build("{call s.zz}"));
    SetConnectionText(10, u"/");
    EXPECT_EQ("error: StoredProcedureNotFound [c/s/zz]", Build("{call c.s.zz}"));
    SetConnectionText(10, u".");
    // With this text empty the catalog part is empty too, but its separator stays, hence the
    // leading dot.
    SetConnectionText(22, u"");
    EXPECT_EQ("error: StoredProcedureNotFound [.s.zz]", Build("{call s.zz}"));
}

TEST_F(AEProcedureBuilderTest, EnginesWithoutProceduresFindNone)
{
    m_engine->m_procedures.clear();
    // The same call resolves while the list is filled, so the error comes from the empty list
    // alone.
    EXPECT_EQ("error: StoredProcedureNotFound [p]", Build("{call p()}"));
}

TEST_F(AEProcedureBuilderTest, MalformedCallsAreRefused)
{
    m_engine->CreateContext();
    AEProcedureBuilder builder(m_engine.Get());
    PSNullParseNode absent;
    PSNonTerminalParseNode noProcedure(PS_NT_PROCEDURE_CALL);
    // One local node is added twice by address, so the parent must not delete its children. The
    // call has two children but no procedure in either.
    noProcedure.AddChild(&absent);
    noProcedure.AddChild(&absent);
    EXPECT_THROW(builder.Build(&noProcedure), SEInvalidParseTreeException);
    // One child is too few for a call, whatever that child is.
    PSNonTerminalParseNode shortCall(PS_NT_PROCEDURE_CALL);
    shortCall.AddChild(&absent);
    EXPECT_THROW(builder.Build(&shortCall), SEInvalidParseTreeException);
    // The constructor itself refuses a null engine, before any Build.
    EXPECT_THROW(AEProcedureBuilder(nullptr), SEInvalidArgumentException);
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
