/*
 * Turns SQL text into statement or value trees and reports the outcome, tree or error, as text
 * that a test compares with a literal. SetUp fills in the connection properties, the in-memory
 * tables and a source of type information. Build and BuildValue then parse, create an engine
 * context, build, and pass the tree to LogText, which writes it to a log file and reads that file
 * back; an ErrorException on the way becomes text through ErrorText instead. PrepareStatement goes
 * through the engine's Prepare and keeps the executor, because the tree it returns is reached
 * through that executor.
 */
#include "tests/SQLEngine/AEBuilderTestFixture.h"

#include <cstdio>

#include "DSI/Client/DSIMetadataTableID.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableRefListBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEStatementBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AETreeLog.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/DSIExt/DSIExtQueryExecutor.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtTypeInfoMetadataSource.h"
#include "SQLEngine/Parser/PSParseResult.h"
#include "SQLEngine/Parser/PSParser.h"
#include "tests/Support/TestDirectory.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using namespace Orvel::Support;

namespace {

// Every standard type, as the engine describes it.
class StandardTypes : public DSIExtTypeInfoMetadataSource
{
public:
    using DSIExtTypeInfoMetadataSource::DSIExtTypeInfoMetadataSource;

protected:
    // The row is left as it came, so a type is reported with the engine's own description.
    int32_t PrepareType(DSIExtTypeInfoRow&) override { return TYPE_INFO_REPORT; }
};

TestTableDefinition Table(const char16_t* catalog, const char16_t* name, std::vector<TestColumn> columns)
{
    TestTableDefinition table;
    table.m_catalog = orvel_wstring(catalog);
    table.m_name = orvel_wstring(name);
    table.m_columns = std::move(columns);
    return table;
}

// Keys whose parameters are source positions, which tests do not pin.
bool IsInternalKey(const orvel_wstring& key)
{
    return (orvel_wstring(u"InvalidParseTree") == key) || (orvel_wstring(u"InvalidArgument") == key) ||
           (orvel_wstring(u"InvalidOperation") == key) || (orvel_wstring(u"LogicError") == key) ||
           (orvel_wstring(u"InvalidAET") == key);
}

} // namespace

void AEBuilderTestFixture::SetUp()
{
    // The connection and the engine filled in below are members of the base fixture, so its SetUp
    // has to run first.
    SqlEngineTestFixture::SetUp();
    SetConnectionText(9, u"Y");
    SetConnectionText(10, u".");
    SetConnectionText(22, u"ks");
    SetConnectionText(99, u"");
    m_connection->SetProperty(17, AttributeData::MakeNewInt32AttributeData(0));
    SetIdentifierCase(4);
    // Table t exists in both catalogs with different columns, so a test can tell which one a name
    // was bound to: e is found in other.t and not in ks.t.
    m_engine->m_tables = {
        Table(u"ks", u"t", {{u"a", SQL_INTEGER, 0, 1}, {u"b", SQL_VARCHAR, 20, 1}, {u"c", SQL_DOUBLE, 0, 1}}),
        Table(u"ks", u"u", {{u"a", SQL_INTEGER, 0, 1}, {u"d", SQL_VARCHAR, 10, 1}}),
        Table(u"ks", u"w", {{u"x", SQL_INTEGER, 0, 1}, {u"y", SQL_INTEGER, 0, 1}}),
        Table(u"ks", u"dup", {{u"k", SQL_INTEGER, 0, 1}, {u"K", SQL_INTEGER, 0, 1}}),
        Table(u"ks", u"noname", {{u"a", SQL_INTEGER, 0, 1}, {u"", SQL_INTEGER, 0, 1}}),
        Table(u"other", u"t", {{u"e", SQL_SMALLINT, 0, 1}}),
    };
    // Only the type information has a source here; a request for another metadata table gets a
    // null pointer. The ODBC behavior is asked for when a source is made, not when the fixture is
    // set up.
    m_engine->m_sourceFactory = [this](int32_t tableId, const DSI::DSIMetadataRestrictions& restrictions) {
        return (DSI::METADATA_TYPE_INFO == tableId) ? AutoPtr<DSI::DSIMetadataSource>(new StandardTypes(
                                                          restrictions, m_engine->IsOdbc3Behavior()))
                                                    : AutoPtr<DSI::DSIMetadataSource>();
    };
}

void AEBuilderTestFixture::SetConnectionText(int32_t id, const char16_t* value)
{
    m_connection->SetProperty(id, AttributeData::MakeNewWStringAttributeData(orvel_wstring(value)));
}

// SetUp chooses 4. A test that wants another comparison calls this before it builds.
void AEBuilderTestFixture::SetIdentifierCase(uint16_t identifierCase)
{
    m_connection->SetProperty(57, AttributeData::MakeNewUInt16AttributeData(identifierCase));
}

void AEBuilderTestFixture::SetEngineText(int32_t id, const char16_t* value)
{
    m_engine->SetProperty(id, AttributeData::MakeNewWStringAttributeData(orvel_wstring(value)));
}

// Parameters keep their order and are joined by a bar: a key NoColumnNameSpecified with 2 and
// noname gives "error: NoColumnNameSpecified [2|noname]". Without parameters the brackets are left
// out.
std::string AEBuilderTestFixture::ErrorText(const ErrorException& error)
{
    const orvel_wstring key = error.GetMessageKey();
    std::string text = "error: " + key.ToAnsiString();
    const std::vector<orvel_wstring>& parameters = error.GetMessageParameters();
    if (IsInternalKey(key))
    {
        // The operation of "InvalidOperation" is telling; positions are not.
        if ((orvel_wstring(u"InvalidOperation") == key) && !parameters.empty())
        {
            text += " [" + parameters[0].ToAnsiString() + "]";
        }
        return text;
    }
    if (!parameters.empty())
    {
        text += " [";
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            text += (0 == i ? "" : "|") + parameters[i].ToAnsiString();
        }
        text += "]";
    }
    return text;
}

std::string AEBuilderTestFixture::LogText(AENode* root)
{
    const std::string path = LogDirectory() + "/AETree.log";
    // Text of an earlier call must not show up in this result. On the first call there is no file
    // yet, so the return value is ignored.
    std::remove(path.c_str());
    {
        // The inner block destroys the log object before the file is read.
        AETreeLog log(orvel_wstring(u"AETree.log"));
        log.LogTree(root);
    }
    return Support::Test::TestDirectory::ReadFile(path);
}

// Only ErrorException turns into text; another exception leaves this method and fails the test.
// The log text is made while the statement and its parse tree are still alive.
std::string AEBuilderTestFixture::Build(const std::string& sql)
{
    try
    {
        AutoPtr<PSParseResult> parsed =
            PSParser::ParseStatement(m_connection.Get(), orvel_wstring::FromUtf8(sql), false);
        m_engine->CreateContext();
        AutoPtr<AEStatement> statement = BuildAEStatement(parsed->GetRoot(), m_engine.Get());
        return LogText(statement.Get());
    }
    catch (const ErrorException& error)
    {
        return ErrorText(error);
    }
}

std::string AEBuilderTestFixture::BuildValue(const std::string& value, const std::string& from,
                                             AEClause clause,
                                             const std::function<void(AEValueExpr*)>& inspect)
{
    try
    {
        AutoPtr<PSParseResult> parsed = PSParser::ParseStatement(
            m_connection.Get(), orvel_wstring::FromUtf8("SELECT " + value + " FROM " + from), false);
        m_engine->CreateContext();
        // SELECT_STATEMENT: 2 the select list, 3 the FROM clause.
        PSParseNode* select = parsed->GetRoot();
        AEQueryScope scope(m_engine.Get());
        AETableRefListBuilder fromBuilder(&scope);
        AutoPtr<AERelationalExpr> tables = fromBuilder.Build(select->GetChild(3));
        // Set after the FROM clause is built, so the given clause governs the value alone.
        scope.SetCurrentClause(clause);
        AEValueExprBuilder builder(&scope);
        // From the select list to its first item, and from there to the expression of that item.
        // Further items in the text are ignored.
        SharedPtr<AEValueExpr> built = builder.Build(select->GetChild(2)->GetChild(0)->GetChild(0));
        if (inspect)
        {
            // Runs inside the try block, so an ErrorException thrown by the inspector also comes
            // back as text.
            inspect(built.Get());
        }
        return LogText(built.Get());
    }
    catch (const ErrorException& error)
    {
        return ErrorText(error);
    }
}

void AEBuilderTestFixture::TearDown()
{
    m_preparedExecutor.Reset();
    SqlEngineTestFixture::TearDown();
}

// Errors are not caught here, unlike in Build: they reach the test as exceptions. Only the first
// statement of the result is returned.
AENode* AEBuilderTestFixture::PrepareStatement(const char16_t* sql)
{
    m_preparedExecutor.Reset();
    // The tree as built: no result factory (none would run it here).
    m_engine->m_makesResultFactories = false;
    m_preparedExecutor = m_engine->Prepare(Support::orvel_wstring(sql));
    return dynamic_cast<DSIExtQueryExecutor*>(m_preparedExecutor.Get())->GetStatements()->GetStatement(0);
}

// The root itself is tested too. The pointers are borrowed from the tree and must not be used
// after it is gone.
std::vector<AENode*> AEBuilderTestFixture::FindNodes(AENode* root, int32_t type)
{
    std::vector<AENode*> nodes;
    AETreeWalker walker(root);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (type == static_cast<int32_t>(node->GetNodeType()))
        {
            nodes.push_back(node);
        }
    }
    return nodes;
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
