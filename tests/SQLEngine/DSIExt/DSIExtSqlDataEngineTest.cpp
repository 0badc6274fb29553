/*
 * Checks a SQL data engine through the fixture's m_engine, from SQL text to executor and from
 * catalog call to sorted rows. Prepare parses the text, makes a context, has a builder turn the
 * parse tree into a statement and returns an executor holding that statement with its results, and
 * each stage fails with its own exception type. Catalog calls draw on the tables put into m_tables
 * and on support flags of the engine and the connection. Tests therefore set tables, flags,
 * properties or the m_builder hook first and make the call afterwards.
 */
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include "DSI/DSIException.h"
#include "DSI/DSIPropertyUtilities.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/TableDefinition.h"
#include "SQLEngine/AETree/Statement/AEDropTable.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtQueryExecutor.h"
#include "Support/OrvelSettingReader.h"
#include "tests/SQLEngine/SqlEngineTestFixture.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace Orvel {
namespace SQLEngine {
namespace Test {

using Support::AutoPtr;
using Support::orvel_wstring;

class DSIExtSqlDataEngineTest : public SqlEngineTestFixture
{};

TEST_F(DSIExtSqlDataEngineTest, PrepareRefusesTheTextAsTheParserRefusesSyntax)
{
    const struct
    {
        const char16_t* m_text;
        // Expected as the second of the error's two parameters. Empty and null text both give the
        // mark alone, so a null text is refused like an empty one and not dereferenced.
        const char16_t* m_marked;
    } rows[] = {
        {u"", u"<<< ??? >>>"},
        {nullptr, u"<<< ??? >>>"},
    };
    for (const auto& row : rows)
    {
        try
        {
            m_engine->Prepare(orvel_wstring(row.m_text));
            // The checks sit in the catch block, so without this line a Prepare that returns
            // normally would pass unnoticed. An exception of another type leaves the test body,
            // which gtest reports as a failure.
            ADD_FAILURE() << "Prepare succeeded";
        }
        catch (const PSParserException& error)
        {
            // 42000, the engine's component: a parse failure, which a data
            // store with a fall-back answers with its fall-back.
            EXPECT_EQ(Support::DIAG_42000, error.GetDiagState());
            EXPECT_EQ(Support::COMPONENT_ID_SQLENGINE, error.GetComponentId());
            EXPECT_EQ(orvel_wstring(u"ParsingFailure"), error.GetMessageKey());
            // An assertion that stops the test, because the next line indexes parameter 1.
            ASSERT_EQ(2u, error.GetMessageParameters().size());
            EXPECT_EQ(orvel_wstring(row.m_marked), error.GetMessageParameters()[1]);
        }
    }
    // A parsed text reaches the builder, which looks its names up.
    try
    {
        // The syntax is valid here, so the failure is an SESqlErrorException and not the parser's
        // exception.
        m_engine->Prepare(orvel_wstring(u"SELECT * FROM t"));
        ADD_FAILURE() << "Prepare succeeded";
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"TableOrViewNotFound"), error.GetMessageKey());
    }
}

// Prepare with a hand-built statement in place of the builder.
class DSIExtSqlDataEnginePrepareTest : public DSIExtSqlDataEngineTest
{
protected:
    // Gives the test its own log directory and makes the settings point to it. The settings file
    // is written before the old reader is destroyed, so the reader made afterwards cannot pick up
    // the earlier settings.
    void SetUp() override
    {
        DSIExtSqlDataEngineTest::SetUp();
        // An existing directory makes mkdir fail and stays as it is, which is why the result is
        // not looked at.
        mkdir((m_dir / "logs").c_str(), 0777);
        WriteSettings("LogPath=" + (m_dir / "logs") + "\n");
        // The driver is started: a fresh reader takes the log path.
        Support::OrvelSettingReader::Destroy();
        Support::OrvelSettingReader::InitializeForVendor(Support::orvel_wstring(u"Orvel"),
                                                         Support::orvel_wstring(u"orvel.ini"),
                                                         Support::orvel_wstring(u"Driver"));
    }
    // F_OK asks only whether the path exists, for which access returns 0. The name is relative to
    // the log directory made in SetUp.
    bool LogExists(const char* name) const { return 0 == access((m_dir / (std::string("logs/") + name)).c_str(), F_OK); }
    // Replaces the builder by one that returns DROP TABLE t, with empty catalog and schema,
    // whatever the text says. Prepare still parses its text first, so the text has to be valid.
    // The hook stays in force until m_builder is set again.
    void BuildDropTable()
    {
        m_engine->m_builder = [](PSParseNode* root) {
            // An EXPECT and not an ASSERT: a failing ASSERT returns without a value, which does
            // not compile in a lambda that returns a statement.
            EXPECT_NE(nullptr, root);
            return AutoPtr<AEStatement>(new AEDropTable(u"", u"", u"t"));
        };
    }
};

TEST_F(DSIExtSqlDataEnginePrepareTest, HandsTheBuiltStatementToTheExecutor)
{
    // Before a Prepare has got past the parser there is no context, and GetContext throws instead
    // of returning null.
    EXPECT_THROW(m_engine->GetContext(), SEInvalidOperationException);
    // A parse failure makes no context.
    EXPECT_THROW(m_engine->Prepare(orvel_wstring(u"SELECT FROM WHERE")), PSParserException);
    EXPECT_THROW(m_engine->GetContext(), SEInvalidOperationException);
    // A statement the builder refuses leaves the context made for it.
    EXPECT_THROW(m_engine->Prepare(orvel_wstring(u"DROP TABLE t")), SESqlErrorException);
    // The DROP TABLE above got through the parser and failed in the builder, so this call no
    // longer throws.
    DSIExtDataEngineContext* refused = m_engine->GetContext();
    EXPECT_NE(nullptr, refused);

    // A statement without rows is described by a row count before it runs.
    BuildDropTable();
    {
        // The inner scope destroys this executor before the builder is switched back and the next
        // statement is prepared.
        AutoPtr<DSI::IQueryExecutor> executor = m_engine->Prepare(orvel_wstring(u"DROP TABLE t"));
        // Prepare returns the interface, while the statements and results are reached through the
        // concrete class. A different class would give null here, and the assertion stops the test
        // before it is used.
        DSIExtQueryExecutor* engineExecutor = dynamic_cast<DSIExtQueryExecutor*>(executor.Get());
        ASSERT_NE(nullptr, engineExecutor);
        EXPECT_EQ(AE_NT_DROP_TABLE, engineExecutor->GetStatements()->GetStatement(0)->GetNodeType());
        EXPECT_EQ(DSI::RESULT_TYPE_ROW_COUNT, engineExecutor->GetResults()->GetCurrentResult()->GetResultType());
    }

    // Without the hook the engine builds from the parse tree again, so the texts below need a real
    // table to resolve against.
    m_engine->m_builder = nullptr;
    // The table has neither catalog nor schema and is found by the bare name t. Each column gives
    // its name, type, size and nullability.
    m_engine->m_tables = {{orvel_wstring(),
                           orvel_wstring(),
                           orvel_wstring(u"t"),
                           {{u"a", SQL_INTEGER, 0, 1}, {u"b", SQL_INTEGER, 0, 1}}}};
    // The first text holds a parameter marker for which no value is supplied: preparing has to
    // work without one.
    for (const char16_t* text : {u"SELECT a FROM t WHERE b = ?", u"SELECT a, b FROM t"})
    {
        AutoPtr<DSI::IQueryExecutor> executor = m_engine->Prepare(orvel_wstring(text));
        DSIExtQueryExecutor* engineExecutor = dynamic_cast<DSIExtQueryExecutor*>(executor.Get());
        ASSERT_NE(nullptr, engineExecutor);
        ASSERT_EQ(1u, engineExecutor->GetStatements()->GetCount());
        EXPECT_EQ(AE_NT_QUERY, engineExecutor->GetStatements()->GetStatement(0)->GetNodeType());
        // Pointers are compared: the executor works on the very context the engine hands out after
        // this Prepare.
        EXPECT_EQ(m_engine->GetContext(), engineExecutor->GetContext());
        // Before execution the statement's results describe its columns.
        DSI::IResult* prepared = engineExecutor->GetResults()->GetCurrentResult();
        ASSERT_NE(nullptr, prepared);
        EXPECT_EQ(DSI::RESULT_TYPE_RESULT_SET, prepared->GetResultType());
    }
    // The log directory exists and no property was changed, so the missing files show that tree
    // logging is off by default.
    EXPECT_FALSE(LogExists("AETree.log"));
    EXPECT_FALSE(LogExists("ParseTree.log"));
}

TEST_F(DSIExtSqlDataEnginePrepareTest, TreeLogsFollowTheEngineProperties)
{
    BuildDropTable();
    // A lower-case y does not switch property 7 on, and 16 does not switch property 4 on. In
    // binary 16 is 10000 and 17 is 10001, so the two values used in this test differ in the lowest
    // bit alone. With Y and 17 all three files appear, with y and 16 none.
    m_engine->SetProperty(7, Support::AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"y")));
    m_engine->SetProperty(4, Support::AttributeData::MakeNewUInt32AttributeData(16));
    // The returned executor is dropped at once and never run, so whatever is logged comes from
    // preparing alone.
    EXPECT_NO_THROW(m_engine->Prepare(orvel_wstring(u"DROP TABLE t")));
    EXPECT_FALSE(LogExists("ParseTree.log"));
    EXPECT_FALSE(LogExists("AETree.log"));
    EXPECT_FALSE(LogExists("AETreePreOptimize.dot"));

    m_engine->SetProperty(7, Support::AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"Y")));
    m_engine->SetProperty(4, Support::AttributeData::MakeNewUInt32AttributeData(17));
    EXPECT_NO_THROW(m_engine->Prepare(orvel_wstring(u"DROP TABLE t")));
    EXPECT_TRUE(LogExists("ParseTree.log"));
    EXPECT_TRUE(LogExists("AETree.log"));
    EXPECT_TRUE(LogExists("AETreePreOptimize.dot"));
    std::ifstream treeLog(m_dir / "logs/AETree.log");
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    const std::string content((std::istreambuf_iterator<char>(treeLog)), std::istreambuf_iterator<char>());
    // The heading is 13 characters of text, its space included, and 58 equals signs, 71 in all.
    EXPECT_NE(std::string::npos, content.find("Pre-Optimize " + std::string(58, '=')));
    EXPECT_NE(std::string::npos, content.find("AEDropTable"));
}

TEST_F(DSIExtSqlDataEngineTest, EnginePropertiesStartWithTheirDefaults)
{
    // The index is the property id. A null entry marks a property that holds an unsigned integer
    // instead of a string: ids 4, 12 and 13, each starting at 0.
    const char* defaults[] = {"N", "Y", "N", "Y", nullptr, "Y", "N",
                              "N", "N", "N", "Y", "Y", nullptr, nullptr};
    for (int32_t id = 0; id < 14; ++id)
    {
        Support::AttributeData* value = m_engine->GetProperty(id);
        if (nullptr == defaults[id])
        {
            EXPECT_EQ(0u, value->GetUInt32Value());
        }
        else
        {
            EXPECT_EQ(defaults[id], value->GetWStringValue()->ToUtf8String()) << id;
        }
    }
    EXPECT_EQ(14u, m_engine->GetProperties().size());
    // Property 7 starts as N, so reading Y back proves that the new value replaced the default. It
    // is set after the loop, which would otherwise meet the changed value.
    m_engine->SetProperty(7, Support::AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"Y")));
    EXPECT_EQ("Y", m_engine->GetProperty(7)->GetWStringValue()->ToUtf8String());
    // Ids run from 0 to 13, so 14 is the first one past the end and -1 the first one below. The
    // refused id is the message's first parameter, as the text 14 or -1.
    for (int32_t id : {14, -1})
    {
        try
        {
            m_engine->GetProperty(id);
            ADD_FAILURE() << id;
        }
        catch (const SESqlErrorException& error)
        {
            EXPECT_EQ(Support::DIAG_HY000, error.GetDiagState());
            EXPECT_EQ(orvel_wstring(u"InvalidDataEngineProp"), error.GetMessageKey());
            EXPECT_EQ(orvel_wstring::FromAscii(std::to_string(id)), error.GetMessageParameters().at(0));
        }
    }
    EXPECT_THROW(TestSqlDataEngine(nullptr), SEInvalidArgumentException);
}

TEST_F(DSIExtSqlDataEngineTest, TablesOpenThroughTheDataStore)
{
    // The last value of a table makes opening it fail, so bad is listed but throws when opened.
    m_engine->m_tables = {{orvel_wstring(u"c"), orvel_wstring(u"s"), orvel_wstring(u"t"), {}, false},
                          {orvel_wstring(u"c"), orvel_wstring(u"s"), orvel_wstring(u"bad"), {}, true}};
    EXPECT_TRUE(m_engine->DoesTableExist(orvel_wstring(u"c"), orvel_wstring(u"s"), orvel_wstring(u"t")));
    // Names are compared exactly: T is not t. A table that is not found answers false, whereas a
    // failure to open one reaches the caller as an exception, as the next check shows.
    EXPECT_FALSE(m_engine->DoesTableExist(orvel_wstring(u"c"), orvel_wstring(u"s"), orvel_wstring(u"T")));
    EXPECT_THROW(m_engine->DoesTableExist(orvel_wstring(u"c"), orvel_wstring(u"s"), orvel_wstring(u"bad")),
                 Support::ErrorException);

    Support::AutoVector<TableConstraint> constraints;
    // Null columns and no constraints are enough, because CreateTable is expected to throw for
    // this engine.
    Support::SharedPtr<TableSpecification> table(new TableSpecification(
        AutoPtr<DSI::IColumns>(), constraints, orvel_wstring(), orvel_wstring(), orvel_wstring(u"t")));
    EXPECT_THROW(m_engine->CreateTable(table), DSI::DSIException);
    EXPECT_THROW(m_engine->DropTable(orvel_wstring(), orvel_wstring(), orvel_wstring(u"t")),
                 DSI::DSIException);
}

TEST_F(DSIExtSqlDataEngineTest, CatalogCallsNeedWhatTheDataStoreSupports)
{
    const struct
    {
        int32_t m_tableId;
        bool m_needsHelper;
    } rows[] = {
        {DSI::METADATA_TABLES, true},
        {DSI::METADATA_COLUMNS, true},
        {DSI::METADATA_CATALOGS_ONLY, false},
        {DSI::METADATA_SCHEMAS_ONLY, false},
        {DSI::METADATA_CATALOG_SCHEMAS_ONLY, false},
        {DSI::METADATA_PROCEDURES, false},
    };
    // Without a metadata helper, and with neither catalogs, schemas nor
    // procedures: "FuncNotSupported" in HYC00.
    m_engine->m_hasMetadataHelper = false;
    // Support for schemas and procedures is a property of the connection and not of the engine, so
    // it is turned off there, before the first catalog call.
    DSI::DSIPropertyUtilities::SetSchemaSupport(m_connection.Get(), false);
    DSI::DSIPropertyUtilities::SetStoredProcedureSupport(m_connection.Get(), false);
    for (const auto& row : rows)
    {
        try
        {
            Catalog(row.m_tableId, {nullptr, nullptr, nullptr, nullptr}, {0});
            ADD_FAILURE() << row.m_tableId;
        }
        catch (const DSI::DSIException& error)
        {
            EXPECT_EQ(Support::DIAG_HYC00, error.GetDiagState()) << row.m_tableId;
            // Logged on its way out, so formatted: the data-store text 12010.
            EXPECT_NE(std::string::npos, error.GetMessageKey().ToUtf8String().find("(12010)"));
        }
    }
    // Tables that need nothing of the data store answer empty.
    const struct
    {
        int32_t m_tableId;
        // The arguments stand in the order of the ODBC function concerned. SQLForeignKeys takes
        // two table names of three parts each, and SQLSpecialColumns begins with the identifier
        // type, so its table name comes fourth.
        std::vector<const char16_t*> m_arguments;
    } empties[] = {
        {DSI::METADATA_TABLE_PRIVILEGES, {nullptr, nullptr, u"t"}},
        {DSI::METADATA_FOREIGN_KEYS, {nullptr, nullptr, u"t", nullptr, nullptr, nullptr}},
        {DSI::METADATA_PRIMARY_KEYS, {nullptr, nullptr, u"t"}},
        {DSI::METADATA_STATISTICS, {nullptr, nullptr, u"t", u"0", u"0"}},
        {DSI::METADATA_SPECIAL_COLUMNS, {u"1", nullptr, nullptr, u"t", u"0", u"1"}},
    };
    for (const auto& row : empties)
    {
        // The metadata helper is still switched off at this point, and these calls succeed all the
        // same.
        EXPECT_TRUE(Catalog(row.m_tableId, row.m_arguments, {0}).empty()) << row.m_tableId;
    }
    // Empty catalog, schema and table with % as the type is how ODBC asks for the list of table
    // types. Column 3, counted from zero, is TABLE_TYPE.
    EXPECT_EQ((std::vector<std::string>{"SYSTEM TABLE", "TABLE", "VIEW"}),
              Catalog(DSI::METADATA_TABLE_TYPES_ONLY, {u"", u"", u"", u"%"}, {3}));

    Support::AutoVector<DSI::DSIMetadataColumn> columns;
    Support::AutoVector<DSI::IMetadataFilter> filters;
    for (int32_t tableId : {15, -1})
    {
        try
        {
            // Called directly and not through Catalog, with empty restrictions, source, columns
            // and filters, so the table id is what gets refused.
            m_engine->CreateMetadataResult(tableId, DSI::DSIMetadataRestrictions(),
                                           AutoPtr<DSI::DSIMetadataSource>(), columns, filters);
            ADD_FAILURE() << tableId;
        }
        catch (const DSI::DSIException& error)
        {
            EXPECT_EQ(orvel_wstring(u"InvalidMetadataTableID"), error.GetMessageKey());
        }
    }
}

TEST_F(DSIExtSqlDataEngineTest, CatalogResultsComeSortedAsOdbcOrdersThem)
{
    using Rows = std::vector<std::string>;
    // The lambda joins the column numbers of the sort keys into one text, which checks their count
    // and order together. Counted from zero, 3|0|1|2 is type, catalog, schema and name, the order
    // ODBC gives for SQLTables.
    EXPECT_EQ((Rows{"3|0|1|2"}), [] {
        std::string text;
        for (const DSIExtSortSpecification& key : DSIExtSqlDataEngine::GetMetadataSortColumns(
                 DSI::METADATA_TABLES, true, DSI::DSIMetadataRestrictions()))
        {
            text += (text.empty() ? "" : "|") + std::to_string(key.m_column);
        }
        return Rows{text};
    }());
    // Type information in DATA_TYPE order, the source's order kept within a type.
    ASSERT_EQ(1u, DSIExtSqlDataEngine::GetMetadataSortColumns(DSI::METADATA_TYPE_INFO, true, {}).size());
    EXPECT_EQ(1u, DSIExtSqlDataEngine::GetMetadataSortColumns(DSI::METADATA_TYPE_INFO, true, {})[0].m_column);
    // Column privileges: catalog, schema, table, column and privilege.
    EXPECT_EQ(5u, DSIExtSqlDataEngine::GetMetadataSortColumns(DSI::METADATA_COLUMN_PRIVILEGES, true, {}).size());
    // The last key is column 6 and not 4: grantor and grantee lie between the column name and the
    // privilege and are not sorted by.
    EXPECT_EQ(6u,
              DSIExtSqlDataEngine::GetMetadataSortColumns(DSI::METADATA_COLUMN_PRIVILEGES, true, {}).back().m_column);
    // With false as the second argument, type information has two sort keys instead of one.
    EXPECT_EQ(2u, DSIExtSqlDataEngine::GetMetadataSortColumns(DSI::METADATA_TYPE_INFO, false, {}).size());
    // The order of foreign keys depends on the restrictions: no sort keys without any, four once
    // the foreign key's table is named.
    EXPECT_TRUE(DSIExtSqlDataEngine::GetMetadataSortColumns(DSI::METADATA_FOREIGN_KEYS, false, {}).empty());
    EXPECT_EQ(4u, DSIExtSqlDataEngine::GetMetadataSortColumns(DSI::METADATA_FOREIGN_KEYS, false,
                                                              {{DSI::TAG_FK_TABLE_NAME, orvel_wstring(u"t")}})
                      .size());

    // The helper names the tables out of order; NULL catalogs sort first.
    m_engine->m_tables = {{orvel_wstring(u"b"), orvel_wstring(u"s"), orvel_wstring(u"t2"), {}, false},
                          {orvel_wstring(u"a"), orvel_wstring(u"s"), orvel_wstring(u"t9"), {}, false},
                          {orvel_wstring(u"b"), orvel_wstring(u"s"), orvel_wstring(u"t1"), {}, false},
                          {orvel_wstring(), orvel_wstring(u"z"), orvel_wstring(u"t0"), {}, false}};
    // All four tables have the same type, so catalog, schema and name decide. The two tables of
    // b|s tie until the name, which puts t1 before t2.
    EXPECT_EQ((Rows{"NULL|z|t0", "a|s|t9", "b|s|t1", "b|s|t2"}),
              Catalog(DSI::METADATA_TABLES, {nullptr, nullptr, nullptr, nullptr}, {0, 1, 2}));
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
