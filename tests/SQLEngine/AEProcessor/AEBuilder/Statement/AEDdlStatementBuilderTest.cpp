/*
 * Checks how SQL text for CREATE TABLE, CREATE INDEX, DROP INDEX and DROP TABLE becomes a
 * statement tree, and which error comes out when it cannot. The fixture swaps in an engine whose
 * column factory writes down a request before passing it on, so a test sees the arguments a column
 * was made from as well as the finished tree. Rows of SQL and expected text go through Describe,
 * which empties the shared call list, builds the statement and renders the tree or the error as
 * one string. The last test passes over the SQL text and hands the builder parse trees put
 * together by hand.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEDdlStatementBuilder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AECreateIndex.h"
#include "SQLEngine/AETree/Statement/AECreateTable.h"
#include "SQLEngine/AETree/Statement/AEDropIndex.h"
#include "SQLEngine/AETree/Statement/AEDropTable.h"
#include "SQLEngine/DSIExt/DSIExtColumnFactory.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/TableDefinition.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "tests/SQLEngine/AEProcessor/AEBuilder/Statement/WritableStatementTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SharedPtr;

// A null name prints as NULL, which keeps a missing part apart from an empty one: table n without
// a schema reads ks.NULL.n.
std::string Text(const orvel_wstring& text)
{
    return text.IsNull() ? std::string("NULL") : text.ToUtf8String();
}

// The engine's column factory, recording what reaches it: "name TYPE(p, q)
// nullability" per column.
class RecordingColumnFactory : public DSIExtColumnFactory
{
public:
    RecordingColumnFactory(DSIExtSqlDataEngine* engine, std::vector<std::string>* calls)
        : DSIExtColumnFactory(engine), m_calls(calls)
    {}

    AutoPtr<DSI::IColumn> CreateColumn(const orvel_wstring& catalogName, const orvel_wstring& schemaName,
                                       const orvel_wstring& tableName, const orvel_wstring& columnName,
                                       const orvel_wstring& typeName,
                                       const std::vector<orvel_wstring>& parameters,
                                       int32_t nullable) override
    {
        std::string call = Text(catalogName) + "." + Text(schemaName) + "." + Text(tableName) + " " +
                           Text(columnName) + " " + Text(typeName) + "(";
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            // The comma goes before the second and later parameters, so 3 and 2 give (3,2) and an
            // empty list gives ().
            call += (0 == i ? "" : ",") + Text(parameters[i]);
        }
        // Recorded before the real factory runs, so a request it refuses is still in the list; the
        // interval test depends on this order.
        m_calls->push_back(call + ") " + std::to_string(nullable));
        return DSIExtColumnFactory::CreateColumn(catalogName, schemaName, tableName, columnName, typeName,
                                                 parameters, nullable);
    }

private:
    // Borrowed from the fixture, which reads and clears the same vector; nothing here frees it.
    std::vector<std::string>* m_calls;
};

class RecordingProvider : public DSIExtCustomBehaviorProvider
{
public:
    explicit RecordingProvider(std::vector<std::string>* calls) : m_calls(calls) {}

    // Installs the recording factory for the engine passed in and hands it the provider's list
    // pointer, so its calls land in the fixture's vector.
    void InitializeColumnFactory(DSIExtSqlDataEngine* engine) override
    {
        SetColumnFactory(AutoPtr<IColumnFactory>(new RecordingColumnFactory(engine, m_calls)));
    }

private:
    std::vector<std::string>* m_calls;
};

// The rig's engine with the recording factory; a table named in m_vanishing
// exists when asked but is gone when opened.
class DdlTestEngine : public TestSqlDataEngine
{
public:
    DdlTestEngine(DSI::IStatement* statement, std::vector<std::string>* calls)
        : TestSqlDataEngine(statement), m_calls(calls)
    {}

    AutoPtr<DSIExtCustomBehaviorProvider> CreateCustomBehaviorProvider() override
    {
        return AutoPtr<DSIExtCustomBehaviorProvider>(new RecordingProvider(m_calls));
    }

    // A name in m_vanishing answers true without the base engine being asked. The names are
    // compared as exact UTF-8 text, case included, and the counter goes up first so that both
    // outcomes are counted.
    bool DoesTableExist(const orvel_wstring& catalogName, const orvel_wstring& schemaName,
                        const orvel_wstring& tableName) override
    {
        ++m_existenceChecks;
        return (m_vanishing.count(Text(tableName)) > 0) ||
               TestSqlDataEngine::DoesTableExist(catalogName, schemaName, tableName);
    }

    std::set<std::string> m_vanishing;
    // Runs on over all the statements of a test, so it has to be set back to zero just before the
    // rows it is meant to measure.
    int32_t m_existenceChecks = 0;

private:
    std::vector<std::string>* m_calls;
};

// Every DDL statement and table constraints supported unless a test says
// otherwise.
class AEDdlStatementBuilderTest : public WritableStatementTestFixture
{
protected:
    void SetUp() override
    {
        WritableStatementTestFixture::SetUp();
        DdlTestEngine* engine = new DdlTestEngine(m_statement.Get(), &m_calls);
        // The tables and the source factory must be copied before Reset, because afterwards
        // m_engine no longer leads to the engine that held them.
        engine->m_tables = m_engine->m_tables;
        engine->m_sourceFactory = m_engine->m_sourceFactory;
        m_engine.Reset(engine);
        // A second pointer to the engine m_engine now holds, kept in the derived type so that
        // tests can reach m_vanishing and m_existenceChecks.
        m_ddlEngine = engine;
        // The support test shows what these bits do. In 34, 0x1 admits CREATE TABLE and 0x1000 its
        // table constraints, so 0x1001 admits both. In 44, 0x1 admits CREATE INDEX and 0x2 DROP
        // INDEX, so 0x3 admits both. A 0 in 52 turns DROP TABLE off.
        SetUInt32(34, 0x1001);
        SetUInt32(44, 0x3);
        SetUInt32(52, 0x1);
    }

    // What the statement holds, or the error text.
    std::string Describe(const std::string& sql)
    {
        // Emptied before the build and left alone after it, so a test can still look at the calls
        // of the latest statement, even one that ended in an error.
        m_calls.clear();
        try
        {
            AutoPtr<AEStatement> statement = BuildStatement(sql);
            return Describe(statement.Get());
        }
        catch (const Support::ErrorException& error)
        {
            return ErrorText(error);
        }
    }

    // For CREATE TABLE the column count and the constraints come from the tree, but the column
    // details come from m_calls. It must therefore run straight after the build that filled the
    // list, as the overload above does.
    std::string Describe(AEStatement* statement)
    {
        std::string text;
        switch (statement->GetNodeType())
        {
        case AE_NT_CREATE_TABLE:
        {
            SharedPtr<TableSpecification> table = statement->GetAsCreateTable()->GetTableSpecification();
            text = "create " + Text(table->GetCatalogName()) + "." + Text(table->GetSchemaName()) + "." +
                   Text(table->GetTableName()) + " columns " +
                   std::to_string(table->GetColumns()->GetColumnCount());
            for (const std::string& call : m_calls)
            {
                text += "; " + call;
            }
            for (TableConstraint* constraint : table->GetConstraints())
            {
                text += (TABLE_CONSTRAINT_PRIMARY_KEY == constraint->GetConstraintKind()) ? "; primary key"
                                                                                          : "; unique";
                // Positions count from zero in table order and are printed in key order: PRIMARY
                // KEY (b, a) over the columns a, b gives 1 0.
                for (uint16_t position : constraint->GetColumns())
                {
                    text += " " + std::to_string(position);
                }
            }
            return text;
        }
        case AE_NT_CREATE_INDEX:
        {
            AECreateIndex* index = statement->GetAsCreateIndex();
            orvel_wstring table;
            index->GetTable()->GetTableName(table);
            text = std::string("create ") + (index->IsUnique() ? "unique " : "") + "index " +
                   Text(index->GetIndexName()) + " type " + Text(index->GetIndexType()) + " on " +
                   Text(table) + ":";
            for (const DSIExtIndexColumn& column : index->GetColumns())
            {
                orvel_wstring name;
                // The loop sees const columns while GetName is called on a non-const one, hence
                // the cast. The name is the table column's own and not the spelling in the
                // statement: (B ASC) on t prints b 0.
                const_cast<DSIExtIndexColumn&>(column).GetName(name);
                text += " " + Text(name) + " " + std::to_string(column.GetSortOrder());
            }
            return text;
        }
        case AE_NT_DROP_INDEX:
        {
            orvel_wstring table;
            statement->GetAsDropIndex()->GetTable()->GetTableName(table);
            return "drop index " + Text(statement->GetAsDropIndex()->GetIndexName()) + " on " + Text(table);
        }
        case AE_NT_DROP_TABLE:
        {
            AEDropTable* drop = statement->GetAsDropTable();
            return "drop " + Text(drop->GetCatalogName()) + "." + Text(drop->GetSchemaName()) + "." +
                   Text(drop->GetTableName());
        }
        // Another kind of tree also becomes text, so the failing comparison shows the tree that
        // was built.
        default:
            return "unexpected " + LogText(statement);
        }
    }

    // Hides the base class's Check for calls with rows alone, so that they are compared in
    // Describe's one-line form; the base version still walks the rows.
    void Check(const std::vector<StatementRow>& rows)
    {
        WritableStatementTestFixture::Check(rows, [this](const std::string& sql) { return Describe(sql); });
    }

    // The recording factory writes here through a pointer taken in SetUp, so the list is cleared
    // in place between statements.
    std::vector<std::string> m_calls;
    DdlTestEngine* m_ddlEngine = nullptr;
};

TEST_F(AEDdlStatementBuilderTest, CreateTable)
{
    // Under the identifier case the fixture starts with, a and A are one name, and a duplicate is
    // reported in its second spelling, [A]. The last number of a recorded column is its
    // nullability: b VARCHAR(20) NOT NULL ends in 0 and c DOUBLE NULL in 1.
    Check({
        // Type names and parameters as written; nullability 2 unless stated.
        {"CREATE TABLE n (a INTEGER, b VARCHAR(20) NOT NULL, c DOUBLE NULL)",
         "create ks.NULL.n columns 3; ks.NULL.n a INTEGER() 2; ks.NULL.n b VARCHAR(20) 0; "
         "ks.NULL.n c DOUBLE() 1"},
        {"CREATE TABLE other.n (a INTEGER)", "create other.NULL.n columns 1; other.NULL.n a INTEGER() 2"},
        // Constraint columns by position, matched with the identifier case.
        {"CREATE TABLE n (a INTEGER, b INTEGER, PRIMARY KEY (b, a), UNIQUE (B))",
         "create ks.NULL.n columns 2; ks.NULL.n a INTEGER() 2; ks.NULL.n b INTEGER() 2; primary key 1 0; "
         "unique 1"},
        {"CREATE TABLE n (a INTEGER, A INTEGER)", "error: NonUniqueColRef [A]"},
        {"CREATE TABLE n (a INTEGER, PRIMARY KEY (a, zz))", "error: ColumnNotFound [zz]"},
        {"CREATE TABLE t (a INTEGER)", "error: TableOrViewAlreadyExists [t]"},
        {"CREATE TABLE n (a NOSUCHTYPE)", "error: InvalidSqlDataTypeSpecified [NOSUCHTYPE]"},
    });
    // The existing table is refused before any column is made.
    EXPECT_EQ("error: TableOrViewAlreadyExists [t]", Describe("CREATE TABLE t (a INTEGER)"));
    // Describe cleared the list for this one statement, so calls from the rows above cannot show
    // up here.
    EXPECT_TRUE(m_calls.empty());
    // Case-sensitive names may differ in case only.
    SetIdentifierCase(3);
    // The key names A exactly, which is the second column and so position 1; a match that ignored
    // case could not tell it from position 0.
    EXPECT_EQ("create ks.NULL.n columns 2; ks.NULL.n a INTEGER() 2; ks.NULL.n A INTEGER() 2; primary key 1",
              Describe("CREATE TABLE n (a INTEGER, A INTEGER, PRIMARY KEY (A))"));
    // The same UNIQUE (B) found column b under the starting identifier case.
    EXPECT_EQ("error: ColumnNotFound [B]", Describe("CREATE TABLE n (b INTEGER, UNIQUE (B))"));
}

// With names kept in lower case (identifier case 2) unquoted names fold and
// quoted ones keep their case, as the store is asked and given them.
TEST_F(AEDdlStatementBuilderTest, UnquotedNamesFoldAndQuotedNamesKeepTheirCase)
{
    SetIdentifierCase(2);
    // An exact match on the folded name wins: with columns "Note" and NOTE, UNIQUE (Note) folds to
    // note and takes position 1. Without an exact match, an unquoted name may still match ignoring
    // case, so ID finds "Id". If that leaves two candidates, as id does with "Id" and "ID", the
    // reference is ambiguous. A quoted name gets no such second chance, so "ID" does not find
    // "Id".
    Check({
        {"CREATE TABLE KS.New (\"Id\" INTEGER, Note INTEGER, PRIMARY KEY (\"Id\", NOTE))",
         "create ks.NULL.new columns 2; ks.NULL.new Id INTEGER() 2; ks.NULL.new note INTEGER() 2; "
         "primary key 0 1"},
        {"CREATE TABLE \"T\" (a INTEGER)", "create ks.NULL.T columns 1; ks.NULL.T a INTEGER() 2"},
        // A quoted name and an unquoted one differing in case are two
        // columns; a key or index column takes the one its name names.
        {"CREATE TABLE n (\"Note\" INTEGER, NOTE INTEGER, PRIMARY KEY (\"Note\"), UNIQUE (Note))",
         "create ks.NULL.n columns 2; ks.NULL.n Note INTEGER() 2; ks.NULL.n note INTEGER() 2; primary key 0; "
         "unique 1"},
        {"CREATE TABLE n (\"Id\" INTEGER, PRIMARY KEY (ID))",
         "create ks.NULL.n columns 1; ks.NULL.n Id INTEGER() 2; primary key 0"},
        {"CREATE TABLE n (\"Id\" INTEGER, PRIMARY KEY (\"ID\"))", "error: ColumnNotFound [ID]"},
        {"CREATE TABLE n (\"Id\" INTEGER, \"ID\" INTEGER, PRIMARY KEY (id))", "error: NonUniqueColRef [id]"},
        {"CREATE TABLE n (\"note\" INTEGER, Note INTEGER)", "error: NonUniqueColRef [note]"},
        {"CREATE TABLE n (Note INTEGER, NOTE INTEGER)", "error: NonUniqueColRef [note]"},
        {"CREATE TABLE T (a INTEGER)", "error: TableOrViewAlreadyExists [t]"},
        {"CREATE INDEX \"Ix\" ON T (A)", "create index Ix type NULL on t: a 2"},
        {"DROP INDEX \"Ix\" ON \"t\"", "drop index Ix on t"},
        {"DROP TABLE T", "drop ks.NULL.t"},
        {"DROP TABLE \"T\"", "error: TableOrViewNotFound [T]"},
    });
}

// Looks at both the error and the recorded call. DAY(3) and SECOND(2) arrive as the parameters 3
// and 2, in that order, and the call is there to inspect because it is recorded before the factory
// refuses the type.
TEST_F(AEDdlStatementBuilderTest, IntervalColumnsReachTheFactoryByTheirSqlTypeName)
{
    // The standard type information has no such name, so the factory
    // refuses it after the call.
    EXPECT_EQ("error: InvalidSqlDataTypeSpecified [SQL_INTERVAL_DAY_TO_SECOND]",
              Describe("CREATE TABLE n (d INTERVAL DAY(3) TO SECOND(2) NOT NULL)"));
    // Always nullable, whatever the definition says.
    EXPECT_EQ((std::vector<std::string>{"ks.NULL.n d SQL_INTERVAL_DAY_TO_SECOND(3,2) 1"}), m_calls);
}

TEST_F(AEDdlStatementBuilderTest, IndexesAndDropTable)
{
    // No row names an index type, so it prints as NULL. In (a DESC, b) the second column has no
    // order of its own and gives 2 instead of taking over the DESC before it. A repeated column is
    // refused even when its spelling and sort order differ.
    Check({
        // Sort orders: 0 ascending, 1 descending, 2 not given.
        {"CREATE UNIQUE INDEX i ON t (a DESC, b)", "create unique index i type NULL on t: a 1 b 2"},
        {"CREATE INDEX i ON t (B ASC)", "create index i type NULL on t: b 0"},
        {"CREATE INDEX i ON t (a ASC, A)", "error: NonUniqueColRef [A]"},
        {"CREATE INDEX i ON t (zz)", "error: ColumnNotFound [zz]"},
        {"CREATE INDEX i ON zz (a)", "error: TableOrViewNotFound [zz]"},
        {"DROP INDEX i ON t", "drop index i on t"},
        {"DROP INDEX i ON zz", "error: TableOrViewNotFound [zz]"},
        {"DROP TABLE t", "drop ks.NULL.t"},
        {"DROP TABLE other.t", "drop other.NULL.t"},
        {"DROP TABLE zz", "error: TableOrViewNotFound [zz]"},
    });
    // The index statements open their table for writing; DROP TABLE only
    // looks it up.
    Describe("DROP INDEX i ON t");
    // Describe turns an error into text that is dropped here; the rows above have already shown
    // that both statements build.
    EXPECT_EQ(TABLE_OPEN_READ_WRITE, m_engine->m_lastOpenType);
    Describe("DROP TABLE t");
    // The DROP INDEX before it left the read-write value behind, so read-only can only come from
    // DROP TABLE itself.
    EXPECT_EQ(TABLE_OPEN_READ_ONLY, m_engine->m_lastOpenType);
}

TEST_F(AEDdlStatementBuilderTest, TableThatVanishesBeforeItOpensIsNotFound)
{
    // The existence check says yes to this name, so the error has to come from the failed open.
    // Both statements must report it just as they do for a table that was never there.
    m_ddlEngine->m_vanishing = {"gone"};
    Check({
        {"CREATE INDEX i ON gone (a)", "error: TableOrViewNotFound [gone]"},
        {"DROP INDEX i ON gone", "error: TableOrViewNotFound [gone]"},
    });
}

TEST_F(AEDdlStatementBuilderTest, SupportIsCheckedFirstThenWritability)
{
    // Keeps CREATE TABLE but takes away its constraints, so a plain table still builds and the
    // same table with a key is refused.
    SetUInt32(34, 0x1);
    Check({
        {"CREATE TABLE n (a INTEGER)", "create ks.NULL.n columns 1; ks.NULL.n a INTEGER() 2"},
        {"CREATE TABLE n (a INTEGER, PRIMARY KEY (a))", "error: TableConstraintNotSupported"},
    });
    // The CREATE TABLE row above may have looked its table up; the count below is about the rows
    // that follow.
    m_ddlEngine->m_existenceChecks = 0;
    // CREATE TABLE and CREATE INDEX are now unsupported and the source is read-only as well, and
    // they report the missing support. The two DROP statements are still supported, so they fall
    // through to the read-only error. The tables are chosen to fail a lookup too: t exists already
    // and zz does not.
    SetUInt32(34, 0x1000);
    SetUInt32(44, 0x2);
    SetUInt32(16, 1);
    Check({
        {"CREATE TABLE t (a INTEGER)", "error: CreateTableNotSupported"},
        {"CREATE INDEX i ON zz (a)", "error: CreateIndexNotSupported"},
        {"DROP INDEX i ON zz", "error: InvalidOpDriverReadOnly [DROP]"},
        {"DROP TABLE zz", "error: InvalidOpDriverReadOnly [DROP]"},
    });
    // Swaps the roles while the source stays read-only: CREATE INDEX now gets as far as the
    // read-only error, and both DROP statements stop at the missing support.
    SetUInt32(44, 0x1);
    SetUInt32(52, 0);
    Check({
        {"CREATE INDEX i ON zz (a)", "error: InvalidOpDriverReadOnly [CREATE]"},
        {"DROP INDEX i ON zz", "error: DropIndexNotSupported"},
        {"DROP TABLE zz", "error: DropTableNotSupported"},
    });
    // Nothing was looked up.
    EXPECT_EQ(0, m_ddlEngine->m_existenceChecks);
}

// The nodes live on the stack and some are used in several trees, so the trees must not own them.
// Children are declared before their parents and thus outlive them.
TEST_F(AEDdlStatementBuilderTest, MalformedTreesAreRefused)
{
    m_engine->CreateContext();
    AEDdlStatementBuilder builder(m_engine.Get());
    PSNullParseNode absent;
    PSIdentifierParseNode name(orvel_wstring(u"t"), 0);
    PSNonTerminalParseNode other(PS_NT_GROUP_BY);
    // DROP TABLE without its name, or with a name of another kind.
    PSNonTerminalParseNode noName(PS_NT_DROP_TABLE_STATEMENT);
    EXPECT_THROW(builder.Build(&noName), SEInvalidParseTreeException);
    PSNonTerminalParseNode wrongName(PS_NT_DROP_TABLE_STATEMENT);
    // The node sits where the name belongs but is of the GROUP BY kind, so having a child in place
    // is not enough.
    wrongName.AddChild(&other);
    EXPECT_THROW(builder.Build(&wrongName), SEInvalidParseTreeException);
    // CREATE TABLE with a null column list.
    PSNonTerminalParseNode tableName(PS_NT_TABLE_NAME);
    // A sound table name with its qualifier left out. It names t, which the rig already has, yet
    // the tree's shape is what gets reported and not the existing table.
    tableName.AddChild(&absent);
    tableName.AddChild(&name);
    PSNonTerminalParseNode noColumns(PS_NT_CREATE_TABLE_STATEMENT);
    noColumns.AddChild(&tableName);
    noColumns.AddChild(&absent);
    noColumns.AddChild(&absent);
    EXPECT_THROW(builder.Build(&noColumns), SEInvalidParseTreeException);
    // DROP INDEX with one child; a statement the builder does not take.
    PSNonTerminalParseNode shortDrop(PS_NT_DROP_INDEX_STATEMENT);
    shortDrop.AddChild(&name);
    EXPECT_THROW(builder.Build(&shortDrop), SEInvalidParseTreeException);
    // The same node that served as a wrong name above is now the root, where its kind is no DDL
    // statement.
    EXPECT_THROW(builder.Build(&other), SEInvalidParseTreeException);
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
