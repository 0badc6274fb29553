/*
 * Checks the CQL text built for CREATE TABLE and DROP TABLE from column metadata and key
 * constraints, without connecting to a server. The fixture gives each test the same three columns
 * and an empty constraint list; a test adds constraints and compares the whole statement, or the
 * key of the error raised. Constraints refer to columns by position, so the order in which SetUp
 * adds the columns decides what the expected texts say.
 */
#include <sqlext.h>

#include <string>

#include <gtest/gtest.h>

#include "CassandraODBC/CQLTableDefinition.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIResultColumn.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/DSIExt/TableConstraint.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/CassandraODBC/CassandraTestFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

namespace {

void AddColumn(DSI::DSIResultSetColumns& columns, const char* name, const char* typeName)
{
    // SQL_VARCHAR is the same for every column; the type name set below is what differs, and it is
    // what the expected texts show.
    Support::AutoPtr<Support::SqlTypeMetadata> type =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_VARCHAR, false, false);
    type->SetTypeName(Support::orvel_wstring::FromUtf8(typeName));
    Support::AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
    metadata->m_name = Support::orvel_wstring::FromUtf8(name);
    columns.AddColumn(new DSI::DSIResultColumn(std::move(type), std::move(metadata)));
}

} // namespace

class CQLTableDefinitionTest : public CassandraTestFixture
{
protected:
    void SetUp() override
    {
        CassandraTestFixture::SetUp();
        AddColumn(m_columns, "Id", "int");
        AddColumn(m_columns, "Name", "text");
        // A quotation mark inside a name has to come out doubled, or it would end the quoted
        // identifier early.
        AddColumn(m_columns, "Q\"uote", "bigint");
    }

    DSI::DSIResultSetColumns m_columns{true};
    Support::AutoVector<SQLEngine::TableConstraint> m_constraints;
};

// The names come in their final case: the engine folded the unquoted ones.
TEST_F(CQLTableDefinitionTest, CreateTableNamesTheColumnsTheirTypesAndTheKeyAsGiven)
{
    m_constraints.push_back(new SQLEngine::PrimaryKeyConstraint({0}));
    EXPECT_EQ("CREATE TABLE \"Shop\".\"Orders\" (\"Id\" int, \"Name\" text, \"Q\"\"uote\" bigint, "
              "PRIMARY KEY (\"Id\"))",
              MakeCreateTableText("Shop", "Orders", m_columns, m_constraints));
    // This joins the constraint already in the list, so the key columns are gathered across both
    // in order: 0, then 2 and 1, giving Id, Q"uote, Name.
    m_constraints.push_back(new SQLEngine::PrimaryKeyConstraint({2, 1}));
    EXPECT_EQ("CREATE TABLE \"orders\" (\"Id\" int, \"Name\" text, \"Q\"\"uote\" bigint, "
              "PRIMARY KEY (\"Id\", \"Q\"\"uote\", \"Name\"))",
              MakeCreateTableText("", "orders", m_columns, m_constraints));
    EXPECT_EQ("DROP TABLE \"Shop\".\"Orders\"", MakeDropTableText("Shop", "Orders"));
    EXPECT_EQ("DROP TABLE \"orders\"", MakeDropTableText("", "orders"));
}

TEST_F(CQLTableDefinitionTest, CreateTableNeedsAPrimaryKeyAndTakesNoUniqueConstraint)
{
    EXPECT_EQ("CONoPrimaryKeyInCreateTable",
              RaisedKey([&]() { MakeCreateTableText("ks", "t", m_columns, m_constraints); }));
    m_constraints.push_back(new SQLEngine::PrimaryKeyConstraint({0}));
    // The key on column 0 stays in the list, which rules out the missing-key error and leaves the
    // unique constraint as the cause.
    m_constraints.push_back(new SQLEngine::UniqueConstraint({1}));
    EXPECT_EQ("COUniqueConstraintNoSupported",
              RaisedKey([&]() { MakeCreateTableText("ks", "t", m_columns, m_constraints); }));
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
