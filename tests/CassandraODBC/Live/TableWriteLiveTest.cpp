// Writes through COTable against the plain test node, driven as the engine
// drives them: inserts, updates and deletes keyed by the primary key, in
// batches, and element changes of collection virtual tables.

#include <algorithm>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CassandraODBC/DataEngine/CassandraValueConverter.h"
#include "CassandraODBC/DataEngine/Passdown/COFilterHandler.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "Support/CallDeadline.h"
#include "tests/CassandraODBC/DataEngine/CassandraValueTestSupport.h"
#include "tests/CassandraODBC/Live/DataEngineLiveFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::SqlData;

namespace {

constexpr int32_t DML_INSERT = 0;
constexpr int32_t DML_UPDATE = 1;
constexpr int32_t DML_DELETE = 2;

} // namespace

class TableWriteLiveTest : public DataEngineLiveFixture
{
protected:
    CassandraClient* Client() { return m_connection->GetClient(); }

    void MakeTable(const std::string& name, const std::string& definition)
    {
        const std::string table = std::string(KEYSPACE) + "." + name;
        ASSERT_EQ("", Run(Client(), "DROP TABLE IF EXISTS " + table));
        ASSERT_EQ("", Run(Client(), "CREATE TABLE " + table + " " + definition));
    }

    // The table opened for writing, as the engine opens it for a statement.
    SharedPtr<COTable> OpenForWriting(const char* name)
    {
        CODataEngine& engine = static_cast<CODataEngine&>(*m_engine);
        AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        CassandraTableRecord record;
        Client()->ReadSchema(engine.GetSchemaCache(), orvel_wstring(), orvel_wstring());
        EXPECT_TRUE(Client()->FindTable(orvel_wstring(u"Cassandra"), orvel_wstring::FromUtf8(KEYSPACE),
                                        orvel_wstring::FromUtf8(name), engine.GetSchemaCache(), *columns,
                                        record, true));
        return SharedPtr<COTable>(new COTable(Client(), &m_connection->GetSettings(),
                                              AutoPtr<DSI::IColumns>(columns.Detach()), record, &engine,
                                              nullptr, false, false));
    }

    // A value of the column's type from its text ("NULL" for SQL NULL).
    SqlData* Value(COTable& table, uint16_t column, const std::string& text)
    {
        m_values.push_back(Support::SqlDataFactory::GetInstance()->MakeNewSqlData(
            table.GetSelectColumns()->GetColumn(column)->GetMetadata()));
        if ("NULL" == text)
        {
            m_values.back()->SetNull(true);
        }
        else
        {
            Fill(*m_values.back(), text);
        }
        return m_values.back().Get();
    }

    // Inserts the rows (column texts in column order).
    void Insert(COTable& table, const std::vector<std::vector<std::string>>& rows)
    {
        table.OnStartDMLBatch(DML_INSERT, static_cast<int64_t>(rows.size()));
        for (const std::vector<std::string>& row : rows)
        {
            table.AppendRow();
            for (uint16_t column = 0; column < row.size(); ++column)
            {
                table.WriteData(column, Value(table, column, row[column]), 0, false);
            }
            table.OnFinishRowUpdate();
        }
        table.OnFinishDMLBatch();
    }

    // The rows of a CQL query as "a|b" texts, sorted.
    std::vector<std::string> Rows(const std::string& cql)
    {
        CQLQueryContext context(Client()->GetSession());
        Client()->ExecuteText(cql, context);
        std::vector<std::string> rows;
        IteratorHolder iterator(cass_iterator_from_result(context.m_result.Get()));
        while (cass_iterator_next(iterator.Get()))
        {
            const CassRow* row = cass_iterator_get_row(iterator.Get());
            std::string text;
            for (size_t column = 0; column < cass_result_column_count(context.m_result.Get()); ++column)
            {
                std::string cell;
                CassandraValueConverter::ScalarText(cass_row_get_column(row, column), 1000, cell);
                const CassValue* value = cass_row_get_column(row, column);
                text += (0 == column ? "" : "|") + (cass_value_is_null(value) ? std::string("NULL") : cell);
            }
            rows.push_back(text);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::string Table(const char* name) const { return std::string(KEYSPACE) + "." + name; }

    uint32_t SchemaVersion()
    {
        SchemaMetaHolder schema(cass_session_get_schema_meta(Client()->GetSession()));
        return cass_schema_meta_snapshot_version(schema.Get());
    }

    // Waits until this connection's schema is newer than the version and has
    // the table (which another connection made again).
    void AwaitTable(uint32_t version, const char* name)
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            std::vector<orvel_wstring> partitionKeys;
            std::vector<orvel_wstring> clusteringKeys;
            const uint32_t now = SchemaVersion();
            Client()->GetKeyColumns(orvel_wstring::FromUtf8(KEYSPACE), orvel_wstring::FromUtf8(name), partitionKeys,
                                    clusteringKeys);
            if ((now > version) && !partitionKeys.empty())
            {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "the schema change did not arrive";
    }

    std::vector<AutoPtr<SqlData>> m_values;
};

TEST_F(TableWriteLiveTest, InsertsAreSentInBatchesOfTheLimitAndTheRestAtTheEnd)
{
    MakeTable("w_insert", "(k int, c int, v text, PRIMARY KEY (k, c))");
    m_connection->GetSettings().m_batchLimit = 5;
    for (bool enableNullInsert : {true, false})
    {
        ASSERT_EQ("", Run(Client(), "TRUNCATE " + Table("w_insert")));
        m_connection->GetSettings().m_enableNullInsert = enableNullInsert;
        SharedPtr<COTable> table = OpenForWriting("w_insert");
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < 12; ++i)
        {
            rows.push_back(
                {std::to_string(i % 3), std::to_string(i), (i % 4) ? "v" + std::to_string(i) : "NULL"});
        }
        Insert(*table, rows);
        std::vector<std::string> written = Rows("SELECT k, c, v FROM " + Table("w_insert"));
        ASSERT_EQ(12u, written.size()) << enableNullInsert;
        EXPECT_EQ("0|0|NULL", written[0]);
        EXPECT_EQ("0|3|v3", written[1]);
    }
}

TEST_F(TableWriteLiveTest, KeysMustHaveValuesAndCannotBeUpdated)
{
    MakeTable("w_keys", "(k int PRIMARY KEY, v int)");
    SharedPtr<COTable> table = OpenForWriting("w_keys");
    table->OnStartDMLBatch(DML_INSERT, 1);
    table->AppendRow();
    EXPECT_EQ("COKeyColumnNull",
              RaisedKey([&]() { table->WriteData(0, Value(*table, 0, "NULL"), 0, false); }));
    EXPECT_EQ("COKeyColumnNull", RaisedKey([&]() { table->WriteData(0, nullptr, 0, true); }));
    // A default for an ordinary column is no value at all.
    EXPECT_FALSE(table->WriteData(1, nullptr, 0, true));

    Insert(*table, {{"1", "10"}});
    SharedPtr<COTable> scanned = OpenForWriting("w_keys");
    scanned->OnStartDMLBatch(DML_UPDATE, 1);
    ASSERT_TRUE(scanned->Move(DSI::DIRECTION_NEXT, 0));
    scanned->OnStartRowUpdate();
    EXPECT_EQ("COUpdatePrimaryKeyError",
              RaisedKey([&]() { scanned->WriteData(0, Value(*scanned, 0, "2"), 0, false); }));
}

TEST_F(TableWriteLiveTest, UpdatesAndDeletesAreKeyedByTheScannedRow)
{
    MakeTable("w_rows", "(k int, c int, v int, PRIMARY KEY (k, c))");
    SharedPtr<COTable> table = OpenForWriting("w_rows");
    Insert(*table, {{"1", "1", "10"}, {"1", "2", "20"}, {"2", "1", "30"}});

    // UPDATE ... SET v = v + 1 over every row, DELETE of the rows with c = 2.
    SharedPtr<COTable> updated = OpenForWriting("w_rows");
    updated->SetDataNeeded(2, true);
    updated->OnStartDMLBatch(DML_UPDATE, 3);
    while (updated->Move(DSI::DIRECTION_NEXT, 0))
    {
        AutoPtr<SqlData> value = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(
            updated->GetSelectColumns()->GetColumn(2)->GetMetadata());
        updated->RetrieveData(2, value.Get(), 0, -1);
        updated->OnStartRowUpdate();
        updated->WriteData(2, Value(*updated, 2, std::to_string(RecordOf<int32_t>(*value) + 1)), 0, false);
        updated->OnFinishRowUpdate();
    }
    updated->OnFinishDMLBatch();
    EXPECT_EQ((std::vector<std::string>{"1|1|11", "1|2|21", "2|1|31"}),
              Rows("SELECT k, c, v FROM " + Table("w_rows")));

    SharedPtr<COTable> deleted = OpenForWriting("w_rows");
    deleted->OnStartDMLBatch(DML_DELETE, 1);
    while (deleted->Move(DSI::DIRECTION_NEXT, 0))
    {
        AutoPtr<SqlData> c = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(
            deleted->GetSelectColumns()->GetColumn(1)->GetMetadata());
        deleted->RetrieveData(1, c.Get(), 0, -1);
        if (2 == RecordOf<int32_t>(*c))
        {
            deleted->DeleteRow();
        }
    }
    deleted->OnFinishDMLBatch();
    EXPECT_EQ((std::vector<std::string>{"1|1|11", "2|1|31"}), Rows("SELECT k, c, v FROM " + Table("w_rows")));
}

TEST_F(TableWriteLiveTest, LargeBatchesAreCutBelowWhatCassandraRefuses)
{
    MakeTable("w_large", "(k int PRIMARY KEY, v text)");
    SharedPtr<COTable> table = OpenForWriting("w_large");
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 200; ++i)
    {
        rows.push_back({std::to_string(i), std::string(1000, 'a' + i % 26)});
    }
    // 200 partitions of 1 KB in one batch would exceed Cassandra's 50 KiB.
    Insert(*table, rows);
    EXPECT_EQ(200u, Rows("SELECT k FROM " + Table("w_large")).size());
}

TEST_F(TableWriteLiveTest, AFailedBatchNamesTheRowsItHeld)
{
    MakeTable("w_failed", "(k int PRIMARY KEY, v int)");
    // Rows are bound as they come, to the statement prepared for the first.
    m_connection->GetSettings().m_enableNullInsert = true;
    SharedPtr<COTable> table = OpenForWriting("w_failed");
    table->OnStartDMLBatch(DML_INSERT, 3);
    for (const char* key : {"1", "2", "3"})
    {
        table->AppendRow();
        table->WriteData(0, Value(*table, 0, key), 0, false);
        table->WriteData(1, Value(*table, 1, "7"), 0, false);
        table->OnFinishRowUpdate();
    }
    ASSERT_EQ("", Run(Client(), "DROP TABLE " + Table("w_failed")));
    Support::ErrorException raised(orvel_wstring(u""));
    EXPECT_EQ("COBatchWriteFailed", RaisedKey([&]() { table->OnFinishDMLBatch(); }, &raised));
    ASSERT_EQ(3u, raised.GetMessageParameters().size());
    // Cassandra's refusal keeps its state, code and message.
    EXPECT_EQ(Support::DIAG_42S02, raised.GetDiagState());
    EXPECT_EQ(0x2200, raised.GetNativeErrorCode());
    EXPECT_NE(std::string::npos, raised.GetMessageParameters()[2].ToUtf8String().find("w_failed"));
    EXPECT_EQ("1", raised.GetMessageParameters()[0].ToUtf8String());
    EXPECT_EQ("3", raised.GetMessageParameters()[1].ToUtf8String());
    // The failed batch is not sent again.
    EXPECT_EQ("", RaisedKey([&]() { table->OnFinishDMLBatch(); }));
}

TEST_F(TableWriteLiveTest, RowsNotSentWhenTheStatementIsCanceledAreNeverSent)
{
    // The statement is canceled while rows wait for their batch: the batch
    // that would take them is not sent, whether it goes when it is full or
    // when the statement ends, and its failure names the rows as not written.
    // Rows are bound as they come or kept until a batch of them is full.
    // Nothing is sent after the cancel, a prepare of kept rows included.
    struct CancelCase
    {
        bool m_enableNullInsert;
        bool m_isSentWhenFull;
    };
    const CancelCase cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    MakeTable("w_canceled", "(k int PRIMARY KEY, v int)");
    for (const CancelCase& cancel : cases)
    {
        SCOPED_TRACE(std::string(cancel.m_enableNullInsert ? "bound as they come" : "kept") +
                     (cancel.m_isSentWhenFull ? ", sent when full" : ", sent at the end"));
        ASSERT_EQ("", Run(Client(), "TRUNCATE " + Table("w_canceled")));
        // A schema change (another client's, say) makes the write prepare
        // its statement again, after the cancel for kept rows.
        ASSERT_EQ("", Run(Client(), "ALTER TABLE " + Table("w_canceled") + " WITH comment = '" +
                                        std::to_string(&cancel - cases) + "'"));
        m_connection->GetSettings().m_enableNullInsert = cancel.m_enableNullInsert;
        m_connection->GetSettings().m_batchLimit = cancel.m_isSentWhenFull ? 3 : 100;
        SharedPtr<COTable> table = OpenForWriting("w_canceled");
        table->OnStartDMLBatch(DML_INSERT, 3);
        Support::ErrorException raised(orvel_wstring(u""));
        std::string key;
        uint64_t prepared = 0;
        for (const char* row : {"1", "2", "3"})
        {
            table->AppendRow();
            table->WriteData(0, Value(*table, 0, row), 0, false);
            table->WriteData(1, Value(*table, 1, "7"), 0, false);
            if (std::string("3") == row)
            {
                m_statement->OnCancel();
                prepared = Client()->GetKeptPrepareCount();
                key = RaisedKey([&]() { table->OnFinishRowUpdate(); }, &raised);
            }
            else
            {
                table->OnFinishRowUpdate();
            }
        }
        if (key.empty())
        {
            key = RaisedKey([&]() { table->OnFinishDMLBatch(); }, &raised);
        }
        m_statement->ClearCancel();
        EXPECT_EQ("COBatchWriteNotSent", key);
        EXPECT_EQ(prepared, Client()->GetKeptPrepareCount());
        EXPECT_EQ(Support::DIAG_HY008, raised.GetDiagState());
        ASSERT_EQ(2u, raised.GetMessageParameters().size());
        EXPECT_EQ("1", raised.GetMessageParameters()[0].ToUtf8String());
        EXPECT_EQ("3", raised.GetMessageParameters()[1].ToUtf8String());
        EXPECT_EQ(0, table->GetWrittenRowCount());
        EXPECT_EQ(0, table->GetSentRowCount());
        // Nothing is sent afterwards either.
        EXPECT_EQ("", RaisedKey([&]() { table->OnFinishDMLBatch(); }));
        EXPECT_EQ(std::vector<std::string>(), Rows("SELECT k, v FROM " + Table("w_canceled")));
    }

    // Elements of a collection virtual table, written when the statement
    // ends.
    m_connection->GetSettings().m_batchLimit = 5000;
    MakeTable("w_canceled_list", "(k int PRIMARY KEY, l list<text>)");
    SharedPtr<COTable> elements = OpenForWriting("w_canceled_list_vt_l");
    elements->OnStartDMLBatch(DML_INSERT, 2);
    for (const char* key : {"1", "2"})
    {
        elements->AppendRow();
        elements->WriteData(0, Value(*elements, 0, key), 0, false);
        elements->WriteData(1, Value(*elements, 1, "NULL"), 0, false);
        elements->WriteData(2, Value(*elements, 2, "x"), 0, false);
        elements->OnFinishRowUpdate();
    }
    m_statement->OnCancel();
    Support::ErrorException raised(orvel_wstring(u""));
    EXPECT_EQ("COBatchWriteNotSent", RaisedKey([&]() { elements->OnFinishDMLBatch(); }, &raised));
    m_statement->ClearCancel();
    ASSERT_EQ(2u, raised.GetMessageParameters().size());
    EXPECT_EQ("1", raised.GetMessageParameters()[0].ToUtf8String());
    EXPECT_EQ("2", raised.GetMessageParameters()[1].ToUtf8String());
    EXPECT_EQ(0, elements->GetSentRowCount());
    EXPECT_EQ(std::vector<std::string>(), Rows("SELECT k, l FROM " + Table("w_canceled_list")));
}

TEST_F(TableWriteLiveTest, RowsNotSentBeforeTheQueryTimeOutAreNeverSent)
{
    // Two rows sent, then the statement call's time limit passes while the
    // third waits: its batch is not sent, and its failure names it as not
    // written with the time-out's seconds. The rows sent stay counted.
    MakeTable("w_timed_out", "(k int PRIMARY KEY, v int)");
    m_connection->GetSettings().m_enableNullInsert = true;
    m_connection->GetSettings().m_batchLimit = 2;
    SharedPtr<COTable> table = OpenForWriting("w_timed_out");
    Support::ErrorException raised(orvel_wstring(u""));
    {
        const Support::CallDeadline::Scope deadline(1);
        table->OnStartDMLBatch(DML_INSERT, 3);
        for (const char* row : {"1", "2", "3"})
        {
            table->AppendRow();
            table->WriteData(0, Value(*table, 0, row), 0, false);
            table->WriteData(1, Value(*table, 1, "7"), 0, false);
            table->OnFinishRowUpdate();
        }
        EXPECT_EQ(2, table->GetSentRowCount());
        std::this_thread::sleep_until(Support::CallDeadline::GetDeadline() + std::chrono::milliseconds(20));
        EXPECT_EQ("COBatchWriteNotSentTimedOut", RaisedKey([&]() { table->OnFinishDMLBatch(); }, &raised));
    }
    EXPECT_EQ(Support::DIAG_HYT00, raised.GetDiagState());
    std::vector<std::string> parameters;
    for (const orvel_wstring& parameter : raised.GetMessageParameters())
    {
        parameters.push_back(parameter.ToUtf8String());
    }
    EXPECT_EQ(std::vector<std::string>({"3", "3", "1"}), parameters);
    EXPECT_EQ(2, table->GetWrittenRowCount());
    EXPECT_EQ(2, table->GetSentRowCount());
    EXPECT_EQ(std::vector<std::string>({"1|7", "2|7"}), Rows("SELECT k, v FROM " + Table("w_timed_out")));
}

TEST_F(TableWriteLiveTest, RowByRowWritesPrepareTheirCqlOnceUntilTheSchemaChanges)
{
    MakeTable("w_kept", "(k int PRIMARY KEY, v int)");
    // Each execution of a prepared statement opens its table anew; both ways
    // of binding send the same INSERT. It is prepared once, and once more
    // after each schema refresh (the node also announces this connection's
    // own DDL a little later). Whether the INSERT may be sent again is
    // judged with each preparing, not at each execution.
    const uint64_t prepared = Client()->GetKeptPrepareCount();
    const uint64_t judged = Client()->GetIdempotenceJudgementCount();
    const uint32_t version = SchemaVersion();
    for (int i = 0; i < 20; ++i)
    {
        m_connection->GetSettings().m_enableNullInsert = (0 == i % 2);
        Insert(*OpenForWriting("w_kept"), {{std::to_string(i), "7"}});
    }
    EXPECT_LE(prepared + 1, Client()->GetKeptPrepareCount());
    EXPECT_GE(prepared + 1 + (SchemaVersion() - version), Client()->GetKeptPrepareCount());
    EXPECT_EQ(Client()->GetKeptPrepareCount() - prepared, Client()->GetIdempotenceJudgementCount() - judged);
    EXPECT_EQ(20u, Rows("SELECT k FROM " + Table("w_kept")).size());

    // Made again by this connection with another type: the new schema is
    // known when the DDL returns, and the INSERT is prepared for it.
    MakeTable("w_kept", "(k int PRIMARY KEY, v text)");
    Insert(*OpenForWriting("w_kept"), {{"1", "one"}});
    EXPECT_EQ((std::vector<std::string>{"1|one"}), Rows("SELECT k, v FROM " + Table("w_kept")));

    // The node forgets the statement (another connection makes the table
    // again) after rows were bound to it and before they are sent: the
    // client library prepares it again, for a row sent alone as for a batch.
    Support::AutoPtr<COConnection> other = Connect(NodeKeys("ORVEL_TEST_CASSANDRA_PLAIN"));
    m_connection->GetSettings().m_enableNullInsert = true;
    for (int rows = 1; rows <= 2; ++rows)
    {
        SharedPtr<COTable> table = OpenForWriting("w_kept");
        table->OnStartDMLBatch(DML_INSERT, rows);
        for (int i = 0; i < rows; ++i)
        {
            table->AppendRow();
            table->WriteData(0, Value(*table, 0, std::to_string(10 + i)), 0, false);
            table->WriteData(1, Value(*table, 1, "again"), 0, false);
            table->OnFinishRowUpdate();
        }
        const uint32_t version = SchemaVersion();
        ASSERT_EQ("", Run(other->GetClient(), "DROP TABLE " + Table("w_kept")));
        ASSERT_EQ("", Run(other->GetClient(), "CREATE TABLE " + Table("w_kept") + " (k int PRIMARY KEY, v text)"));
        EXPECT_EQ("", RaisedKey([&]() { table->OnFinishDMLBatch(); })) << rows;
        ASSERT_NO_FATAL_FAILURE(AwaitTable(version, "w_kept"));
        EXPECT_EQ(static_cast<size_t>(rows), Rows("SELECT k, v FROM " + Table("w_kept")).size());
    }
}

TEST_F(TableWriteLiveTest, ARowSentAloneMeetsTheBatchTypesRules)
{
    // A row is sent without a batch only where the batch could not refuse
    // it: a COUNTER batch refuses an INSERT. A counter table's writes go in
    // COUNTER batches whatever the setting says, so a LOGGED setting does
    // not refuse them.
    MakeTable("w_alone", "(k int PRIMARY KEY, v int)");
    m_connection->GetSettings().m_batchType = CASS_BATCH_TYPE_COUNTER;
    for (int rows = 1; rows <= 2; ++rows)
    {
        std::vector<std::vector<std::string>> values;
        for (int i = 0; i < rows; ++i)
        {
            values.push_back({std::to_string(i), "1"});
        }
        EXPECT_EQ("COBatchWriteFailed", RaisedKey([&]() { Insert(*OpenForWriting("w_alone"), values); })) << rows;
    }
    EXPECT_TRUE(Rows("SELECT k FROM " + Table("w_alone")).empty());

    MakeTable("w_counted", "(k int PRIMARY KEY, n counter)");
    ASSERT_EQ("", Run(Client(), "UPDATE " + Table("w_counted") + " SET n = n + 1 WHERE k = 1"));
    m_connection->GetSettings().m_batchType = CASS_BATCH_TYPE_LOGGED;
    SharedPtr<COTable> table = OpenForWriting("w_counted");
    table->OnStartDMLBatch(DML_DELETE, 1);
    ASSERT_TRUE(table->Move(DSI::DIRECTION_NEXT, 0));
    table->DeleteRow();
    EXPECT_EQ("", RaisedKey([&]() { table->OnFinishDMLBatch(); }));
    EXPECT_TRUE(Rows("SELECT k, n FROM " + Table("w_counted")).empty());
}

TEST_F(TableWriteLiveTest, ListElementsAreInsertedChangedMovedAndDeleted)
{
    // With a batch limit of 1 each base row's collection is written as the
    // scan leaves the row; with the default, all at the end.
    for (uint64_t batchLimit : {uint64_t(5000), uint64_t(1)})
    {
        m_connection->GetSettings().m_batchLimit = batchLimit;
        MakeTable("w_list", "(k int PRIMARY KEY, l list<text>)");
        ASSERT_EQ("",
                  Run(Client(), "INSERT INTO " + Table("w_list") + " (k, l) VALUES (1, ['a', 'b', 'c'])"));
        // The virtual table: k, l_index, l_value.
        SharedPtr<COTable> inserted = OpenForWriting("w_list_vt_l");
        Insert(*inserted, {{"1", "NULL", "d"}, {"2", "NULL", "x"}});
        EXPECT_EQ((std::vector<std::string>{"1|['a', 'b', 'c', 'd']", "2|['x']"}),
                  Rows("SELECT k, l FROM " + Table("w_list")));

        // Change b to B, move c (index 2) to 0, delete d.
        SharedPtr<COTable> changed = OpenForWriting("w_list_vt_l");
        changed->SetDataNeeded(2, true);
        changed->OnStartDMLBatch(DML_UPDATE, 4);
        while (changed->Move(DSI::DIRECTION_NEXT, 0))
        {
            AutoPtr<SqlData> key = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(
                changed->GetSelectColumns()->GetColumn(0)->GetMetadata());
            changed->RetrieveData(0, key.Get(), 0, -1);
            AutoPtr<SqlData> element = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(
                changed->GetSelectColumns()->GetColumn(2)->GetMetadata());
            changed->RetrieveData(2, element.Get(), 0, -1);
            const std::string text = orvel_wstring::FromCharData(*element).ToUtf8String();
            if ((1 != RecordOf<int32_t>(*key)) || ("a" == text))
            {
                continue;
            }
            if ("d" == text)
            {
                changed->DeleteRow();
                continue;
            }
            changed->OnStartRowUpdate();
            if ("b" == text)
            {
                changed->WriteData(2, Value(*changed, 2, "B"), 0, false);
            }
            else
            {
                changed->WriteData(1, Value(*changed, 1, "0"), 0, false);
            }
            changed->OnFinishRowUpdate();
        }
        changed->OnFinishDMLBatch();
        EXPECT_EQ((std::vector<std::string>{"1|['c', 'a', 'B']", "2|['x']"}),
                  Rows("SELECT k, l FROM " + Table("w_list")))
            << batchLimit;
    }
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
