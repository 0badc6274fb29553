/*
 * Writes the CQL for creating and dropping a table and sends it. The Make functions only build
 * text and raise the errors for constraints CQL cannot take; the Build functions pass that text to
 * Send, so a rejected definition never reaches the server.
 */
#include "CassandraODBC/CQLTableDefinition.h"

#include "CassandraODBC/CQLQueryContext.h"
#include "CassandraODBC/CassandraClient.h"
#include "CassandraODBC/CassandraError.h"
#include "DSI/IColumns.h"
#include "SQLEngine/DSIExt/TableConstraint.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

std::string Quote(const std::string& utf8Name)
{
    return CassandraClient::QuoteIdentifier(utf8Name, true);
}

// The quoted keyspace and "." when there is a keyspace, then the quoted table.
std::string QualifiedName(const std::string& keyspace, const std::string& table)
{
    std::string text;
    if (!keyspace.empty())
    {
        text = Quote(keyspace) + ".";
    }
    return text + Quote(table);
}

void Send(const std::string& text, CassandraClient& client)
{
    // The context is local: the result of a definition statement is freed as soon as the call
    // returns.
    CQLQueryContext context(client.GetSession());
    client.ExecuteText(text, context);
}

} // namespace

std::string MakeCreateTableText(const std::string& keyspace, const std::string& table, DSI::IColumns& columns,
                                const Support::AutoVector<SQLEngine::TableConstraint>& constraints)
{
    if (constraints.empty())
    {
        ThrowCassandraError(u"CONoPrimaryKeyInCreateTable", {});
    }
    // For columns id and day keyed by both, the text becomes CREATE TABLE "ks"."t" ("id" int,
    // "day" date, PRIMARY KEY ("id", "day")).
    std::string text = "CREATE TABLE " + QualifiedName(keyspace, table) + " (";
    const uint16_t count = columns.GetColumnCount();
    for (uint16_t i = 0; i < count; ++i)
    {
        DSI::IColumn* column = columns.GetColumn(i);
        Support::orvel_wstring name;
        column->GetName(name);
        text += (0 == i ? "" : ", ") + Quote(name.ToUtf8String()) + " " +
                column->GetMetadata()->GetTypeName().ToUtf8String();
    }
    text += ", PRIMARY KEY (";
    bool isFirstKey = true;
    for (const SQLEngine::TableConstraint* constraint : constraints)
    {
        if (SQLEngine::TABLE_CONSTRAINT_UNIQUE == constraint->GetConstraintKind())
        {
            ThrowCassandraError(u"COUniqueConstraintNoSupported", {});
        }
        // The columns of all constraints join one flat key list. CQL takes the first as the
        // partition key and the others as clustering columns, so their order matters.
        for (uint16_t columnNumber : constraint->GetColumns())
        {
            Support::orvel_wstring name;
            columns.GetColumn(columnNumber)->GetName(name);
            text += (isFirstKey ? "" : ", ") + Quote(name.ToUtf8String());
            isFirstKey = false;
        }
    }
    // One parenthesis closes the key list, the other the column list.
    return text + "))";
}

std::string MakeDropTableText(const std::string& keyspace, const std::string& table)
{
    return "DROP TABLE " + QualifiedName(keyspace, table);
}

void BuildCreateTable(const std::string& keyspace, const std::string& table, DSI::IColumns& columns,
                      const Support::AutoVector<SQLEngine::TableConstraint>& constraints,
                      CassandraClient& client)
{
    Send(MakeCreateTableText(keyspace, table, columns, constraints), client);
}

void BuildDropTable(const std::string& keyspace, const std::string& table, CassandraClient& client)
{
    Send(MakeDropTableText(keyspace, table), client);
}

} // namespace CassandraODBC
} // namespace Orvel
