#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CassandraODBC/CQLQueryContext.h"
#include "CassandraODBC/ClientObjectHolder.h"
#include "CassandraODBC/ConnectionSettings.h"
#include "CassandraODBC/DataEngine/CQLStatementText.h"
#include "CassandraODBC/DataEngine/CassandraTableRecord.h"
#include "CassandraODBC/DriverConstants.h"
#include "CassandraODBC/RequestControl.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"
#include "Support/CriticalSection.h"
#include "Support/ILogger.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {
class DSIResultSetColumns;
} // namespace DSI

namespace CassandraODBC {

// The one owner of a connection's client-library cluster and session: it
// connects (contact points, credentials, TLS, port, time-outs, load
// balancing), learns the server's version and keyspaces, applies the default
// keyspace, and is the only way the driver sends CQL.
//
// The client lock guards the keyspace list and serialises the operations
// that say so; the others need no lock of the client's.
class CassandraClient
{
public:
    // Connects at once; a failed connect fails the construction. A NULL user
    // name or password is sent as the empty text.
    CassandraClient(ConnectionSettings* settings, const Support::orvel_wstring& userName,
                    const Support::orvel_wstring& password, const Support::orvel_wstring& defaultKeyspace);
    virtual ~CassandraClient();

    CassandraClient(const CassandraClient&) = delete;
    CassandraClient& operator=(const CassandraClient&) = delete;

    // Frees the cluster and the session and lowers the live-client count.
    void Disconnect();

    // The client log, made on first use.
    virtual Support::ILogger* GetLog();

    // "3.11.4" gives [3, 11, 4]. A component must be a number; a text such as
    // "5.0.4-SNAPSHOT" is read by its numeric prefix ("5.0.4").
    static ServerVersion SplitVersionString(const std::string& text);
    // Component by component over the shorter length; on a tie, below only
    // when the longer one has a remaining component other than 0.
    static bool IsVersionBelow(const ServerVersion& version, const ServerVersion& mark);
    // The number of clients connected, or connecting, in this process.
    static int32_t GetLiveClientCount();

    // Queries. Library failures raise "COPrepareFailed" or "COExecutionFailed"
    // with the library's code and message. The text is let go once the
    // request holds it (it may carry a literal of many megabytes).
    void ExecuteQuery(std::string text, CQLQueryContext& context, bool prepare);
    void ExecuteText(std::string text, CQLQueryContext& context);
    void PrepareText(const std::string& text, CQLQueryContext& context);
    // Sends the context's statement again, from its first page.
    void ExecuteStatement(CQLQueryContext& context);
    // A scan in two steps, so that the node works on it while the caller
    // does other work: SendScanText sends the text (a new statement) or,
    // empty, the context's statement again from its first page, and leaves
    // the answer pending in the context; AwaitScan waits for it (as
    // ExecuteText and ExecuteStatement wait) and makes it the result.
    void SendScanText(std::string text, CQLQueryContext& context);
    void AwaitScan(CQLQueryContext& context);
    void ExecuteBound(CQLQueryContext& context, bool rebind);
    // Sends the context's bound statement as ExecuteBound does, leaving the
    // answer pending for AwaitScan: several go to the nodes together.
    void SendBound(CQLQueryContext& context);
    // Whether sending the CQL text to a node again cannot change what it
    // does (CQLStatementText::IsIdempotent), the kinds of the columns it
    // writes taken from the session's schema. Such statements go to another
    // node when theirs is lost or stalls.
    bool IsIdempotent(const std::string& text);
    // IsIdempotent's judgement from the schema snapshot alone, the current
    // keyspace given; missing names the first keyspace whose table the
    // snapshot lacks (else empty), its columns then taken as unknown.
    static bool JudgeIdempotence(const std::string& text, const std::string& keyspace,
                                 const CassSchemaMeta* schema, std::string& missing);
    // The CQL client's judge for text statements (CassIdempotenceJudge).
    static cass_bool_t JudgeIdempotenceWhenAsked(const char* query, size_t queryLength, const char* keyspace,
                                                 const CassSchemaMeta* schema, char* missingKeyspace,
                                                 size_t missingSize);
    // The kind of a column of the schema snapshot; UNKNOWN when it has no such column.
    static CQLColumnKind KindOfColumn(const CassSchemaMeta* schema, const std::string& keyspace,
                                      const std::string& table, const std::string& column);
    // Waits for the future; on an error raises the key with its code and
    // message. With a control, the wait ends with HY008 once it is canceled
    // and with HYT00 after its time-out or the statement call's time limit.
    // A wait for a write's answer (isAnswerAwaited) outlasts the call's
    // time limit, its own time-out (the query time-out from the request's
    // start) and a cancel: either bounds it by WRITE_ANSWER_GRACE_SECONDS
    // more. A write (isWrite, or an awaited answer) that failed after some
    // attempt of it may have reached a node raises "COStatementMayBeApplied"
    // (ThrowMayBeAppliedError); a write not awaited whose wait the time-out
    // or a cancel ends raises "COWriteTimedOut" or "COWriteCanceled".
    static void WaitFor(CassFuture* future, const char16_t* messageKey, const RequestControl* control,
                        bool isAnswerAwaited = false, bool isWrite = false);
    static constexpr uint64_t WRITE_ANSWER_GRACE_SECONDS = 12;
    // Asks for the page after the context's result with the context's
    // statement; false when there is none.
    bool FetchNextPage(CQLQueryContext& context);

    void NewBatch(CQLQueryContext& context, int32_t batchType);
    void ResetBatch(CQLQueryContext& context);
    void AddToBatch(CQLQueryContext& context);
    // Sends the batch. With isCounterFree (the caller knows that no statement
    // writes a counter table) and a BatchType other than COUNTER, a batch of
    // one statement is sent as that statement: Cassandra applies it alike.
    // Its answer is awaited past a cancel and the call's time limit.
    void ExecuteBatch(CQLQueryContext& context, bool isCounterFree = false);

    // Prepared writes over the masked columns, the names (UTF-8, the
    // schema's own) quoted exactly; each text is prepared once for the connection (see
    // PrepareKept).
    void PrepareInsert(const std::string& keyspace, const std::string& table, const std::vector<bool>& columnMask,
                       const std::vector<std::string>& columnNames, CQLQueryContext& context);
    void PrepareDelete(const std::string& keyspace, const std::string& table, const std::vector<bool>& columnMask,
                       const std::vector<std::string>& columnNames, CQLQueryContext& context);
    // A prepared UPDATE of counters: SET c = c + ? for each column of the
    // amount mask (c = c - ? where the subtracted mask is set) WHERE each of
    // the first keyCount columns = ?; the amounts are its first parameters,
    // in column order, then the key.
    void PrepareCounterUpdate(const std::string& keyspace, const std::string& table, size_t keyCount,
                              const std::vector<bool>& amountMask, const std::vector<bool>& subtractedMask,
                              const std::vector<std::string>& columnNames, CQLQueryContext& context);

    // Puts the prepared statement of the text into the context: the one kept
    // for the text and the current keyspace, else one prepared now and kept.
    // Every statement kept is dropped once the session's schema changed (and
    // at disconnect); a node that forgot a statement answers so and the
    // client library prepares it again there.
    void PrepareKept(const std::string& text, CQLQueryContext& context);
    // Sends the PREPARE of the text, unless one is kept or sent, for a later
    // PrepareKept to wait for and keep.
    void SendPrepareKept(const std::string& text, CQLQueryContext& context);
    // The version of the session's schema snapshot: it grows with each
    // snapshot the session takes in after a schema change.
    uint32_t GetSchemaVersion() const;
    // The number of PREPARE requests PrepareKept sent.
    uint64_t GetKeptPrepareCount() const;
    // The number of texts IsIdempotent judged.
    uint64_t GetIdempotenceJudgementCount() const { return m_judgementCount.load(std::memory_order_relaxed); }

    // Binds a new statement from the context's prepared statement (it
    // replaces the context's statement) and binds the value of every masked
    // column, in column order, at the next parameter index; a value that is
    // absent (a null pointer, or no entry for the column) is bound as NULL.
    static void BindRow(const std::vector<bool>& columnMask, const std::vector<Support::SqlData*>& rowValues,
                        CQLQueryContext& context);
    // Reads the row's text values as BindColumns would with the column
    // records, binding nothing: a value that binding would refuse fails now.
    static void CheckColumnTexts(const std::vector<Support::SqlData*>& rowValues,
                                 const std::vector<CassandraColumnRecord>& columnRecords);
    // The same as BindRow with the columns given in the prepared statement's
    // order. With the table's column records, a value its column cannot take
    // (22018) is reported naming the column.
    static void BindColumns(const std::vector<uint16_t>& columns, const std::vector<Support::SqlData*>& rowValues,
                            CQLQueryContext& context,
                            const std::vector<CassandraColumnRecord>* columnRecords = nullptr);
    // Reads the collection in the column of the context's current row: each
    // element (for a map each key) into a new value of the key metadata
    // appended to keys, and for a map each entry's value into a new value of
    // the value metadata appended to values. The metadata must outlive the
    // values. True, with nothing read, when the cell is NULL.
    static bool ReadCollection(bool isMap, Support::SqlTypeMetadata* keyMetadata,
                               Support::AutoVector<Support::SqlData>& keys,
                               Support::SqlTypeMetadata* valueMetadata,
                               Support::AutoVector<Support::SqlData>& values, CQLQueryContext& context,
                               size_t column);

    // The node's release version and partitioner, read once at connect:
    // neither changes while the session lasts.
    const std::string& GetReleaseVersion() const noexcept { return m_releaseVersionText; }
    bool IsByteOrderedPartitioner() const noexcept { return m_isByteOrdered; }
    // System queries; every page is read.
    std::vector<Support::orvel_wstring> ListKeyspaces();
    // Re-reads the keyspace list when it is stale.
    void RefreshKeyspaces();
    void MarkKeyspacesStale();
    // A copy of the keyspace list, sorted without regard to case.
    std::vector<Support::orvel_wstring> GetKeyspaces();
    // Reads the schema into the map (merging: tables and columns are added or
    // replaced, never removed) and, unless QueryMode is 1, adds the virtual
    // tables. The restrictions (NULL: none) narrow the queries of servers
    // below 3.0 only; from 3.0 on the client library's snapshot is read whole.
    void ReadSchema(CassandraTableMap& tables, const Support::orvel_wstring& keyspace,
                    const Support::orvel_wstring& table);
    // As ReadSchema, but from 3.0 on only the tables of the keyspaces that
    // FindTable and FindTablesIgnoringCase look in for the catalog and schema
    // (the name as given and lower-cased): what a statement's table needs,
    // without the rest of the cluster's schema.
    void ReadSchemaForTable(CassandraTableMap& tables, const Support::orvel_wstring& catalog,
                            const Support::orvel_wstring& schema);

    // The table behind OpenTable: false for a catalog other than "Cassandra"
    // (any case). The keyspace is the schema (lower-cased unless
    // EnableCaseSensitive), else the current keyspace ("CONullKeyspace" when
    // there is none). An empty cache loads the schema into a map of its own.
    // Found under keyspace + "." + table: appends the table's columns and
    // copies its record out. Not found, retry set and EnableCaseSensitive
    // off: once more with the schema and table lower-cased. Exact names (a
    // statement's, their case settled by the engine) are matched as they are.
    bool FindTable(const Support::orvel_wstring& catalog, const Support::orvel_wstring& schema,
                   const Support::orvel_wstring& table, const CassandraTableMap& tables,
                   DSI::DSIResultSetColumns& columns, CassandraTableRecord& tableRecord, bool retry,
                   bool isExactName = false);

    // The display names of the tables FindTable would look among (the same
    // catalog and keyspace rule, names taken as they are) that equal the
    // table name ignoring case, sorted.
    std::vector<Support::orvel_wstring> FindTablesIgnoringCase(const Support::orvel_wstring& catalog,
                                                               const Support::orvel_wstring& schema,
                                                               const Support::orvel_wstring& table,
                                                               const CassandraTableMap& tables);

    // The keyspaces equal to the schema ignoring case, the list read again
    // (a keyspace made since is found); none for a catalog other than
    // "Cassandra".
    std::vector<Support::orvel_wstring> FindKeyspacesIgnoringCase(const Support::orvel_wstring& catalog,
                                                                  const Support::orvel_wstring& schema);

    // For a table FindTable did not find: true once the session's schema
    // holds it, when the server has it (asked directly: the session learns of
    // another client's change a little later); waits a bounded time.
    bool AwaitTableInSchema(const Support::orvel_wstring& schema, const Support::orvel_wstring& table,
                            bool isExactName = false);
    // For a table FindTable did not find: the keyspace-qualified name of the
    // materialized view the name stands for (the table rule, asked of the
    // server now), empty for none.
    std::string FindView(const Support::orvel_wstring& schema, const Support::orvel_wstring& table,
                         bool isExactName = false);
    // column name -> index name of the table's secondary indexes; the column
    // is the index's target (keys(c), values(c), entries(c), full(c) and a
    // quoted name give c). The columns of an index whose = may also find
    // values that differ from the one asked (case folded, normalized,
    // analyzed) go to inexactColumns when given.
    void GetIndexedColumns(const Support::orvel_wstring& keyspace, const Support::orvel_wstring& table,
                           std::map<Support::orvel_wstring, Support::orvel_wstring>& indexes,
                           std::set<Support::orvel_wstring>* inexactColumns = nullptr);
    // Partition-key and clustering-key names in key order, from the
    // library's schema snapshot; none when the table is not in it.
    void GetKeyColumns(const Support::orvel_wstring& keyspace, const Support::orvel_wstring& table,
                       std::vector<Support::orvel_wstring>& partitionKeys,
                       std::vector<Support::orvel_wstring>& clusteringKeys);

    CassSession* GetSession() const noexcept { return m_session.Get(); }
    // True while some pooled connection is open and serves requests.
    bool HasUsableConnection() const;

    // The name in double quotes, any double quote inside doubled; lower-cased
    // (ASCII letters only) first when EnableCaseSensitive is off.
    std::string QuoteIdentifier(const Support::orvel_wstring& name) const;
    static std::string QuoteIdentifier(const std::string& utf8Name, bool isCaseSensitive);
    // Appends what QuoteIdentifier gives.
    static void AppendQuotedIdentifier(std::string& text, const std::string& utf8Name, bool isCaseSensitive);
    // A CQL text literal: single quotes, any single quote inside doubled.
    static std::string QuoteTextLiteral(const std::string& utf8Text);
    // Cuts "[a, b]"-style lists: false for a text shorter than 2 characters,
    // true and nothing for exactly 2; otherwise drops 1 character (2 with the
    // flag) at each end and splits the rest at every separator.
    static bool SplitBracketedList(const std::string& text, const std::string& separator,
                                   std::vector<std::string>& pieces, bool twoCharacters);

    const ServerVersion& GetServerVersion() const noexcept { return m_releaseVersion; }
    const ServerVersion& GetCQLVersion() const noexcept { return m_cqlVersion; }
    const Support::orvel_wstring& GetSystemKeyspace() const noexcept { return m_systemKeyspace; }
    const Support::orvel_wstring& GetKeyspacesTable() const noexcept { return m_keyspacesTable; }
    const Support::orvel_wstring& GetColumnsTable() const noexcept { return m_columnsTable; }
    const Support::orvel_wstring& GetTableNameColumn() const noexcept { return m_tableNameColumn; }
    // The keyspace in use: the default keyspace, NULL when none was applied.
    const Support::orvel_wstring& GetCurrentKeyspace() const noexcept { return m_defaultKeyspace; }
    const ConnectionSettings* GetSettings() const noexcept { return m_settings; }

private:
    // A bound statement's page size and idempotence mark.
    void SetBoundOptions(CQLQueryContext& context) const;
    // A new statement of the text in the context, with the connection's
    // consistency and page size.
    void MakeTextStatement(std::string text, CQLQueryContext& context);
    void Connect();
    void ConnectCluster();
    // The versions and the partitioner of the node the session reached.
    void ReadLocalNode();
    void SetUpSsl();
    void ChooseSchemaTables();
    void ApplyDefaultKeyspace();
    // At trace level, the CQL text sent (passwords masked).
    void LogCql(const char* function, const std::string& text);
    // Cassandra's "no keyspace" refusal of a connection whose DefaultKeyspace
    // does not exist becomes "COUnknownDefaultKeyspaceUsed" naming it (42S02);
    // any other error is left to its caller.
    void ExplainMissingKeyspace(const Support::ErrorException& error) const;
    [[noreturn]] void ThrowUnknownDefaultKeyspace() const;
    // FindTable's keyspace: false for a catalog other than "Cassandra".
    bool FindKeyspace(const Support::orvel_wstring& catalog, const Support::orvel_wstring& schema,
                      bool isCaseKept, Support::orvel_wstring& keyspace) const;
    // The keyspace FindTable takes for the schema, and the name among the
    // name column's of the system table (tables or views) in that keyspace
    // that the table name stands for (as written, else folded); empty for
    // none.
    std::string FindServerName(const char* systemTable, const char* nameColumn, const Support::orvel_wstring& schema,
                               const Support::orvel_wstring& table, bool isExactName, std::string& keyspace);
    // Waits until the session's schema holds the tables and columns of the
    // keyspace (of every keyspace for nullptr): the session reads them on
    // demand.
    void LoadSchemaOf(const std::string* keyspace);
    // Before the connection's first text write: the schema of its keyspace,
    // read once, so that a stalled node's writes are judged from their
    // table's columns (the stall paths judge only from the schema held, and
    // take a column they do not know for a list). A read that fails leaves
    // the judgement to the schema held.
    void HoldSchemaForWrites();
    // Runs the text and calls the visitor for every row of every page.
    void ForEachRow(const std::string& text, const std::function<void(const CassRow*)>& visitor);
    std::string SchemaTableName(const Support::orvel_wstring& table) const;
    // The quoted names of the masked columns, each followed by the suffix,
    // between separators; count is set to their number.
    std::string JoinMaskedNames(const std::vector<bool>& columnMask, const std::vector<std::string>& columnNames,
                                const char* separator, const char* suffix, int16_t& count) const;
    // The quoted keyspace, a dot and the quoted table.
    std::string QualifiedTableName(const std::string& keyspace, const std::string& table) const;

    Support::orvel_wstring m_tableNameColumn;
    ServerVersion m_cqlVersion;
    Support::orvel_wstring m_defaultKeyspace;
    // The DefaultKeyspace given when the cluster had no such keyspace.
    Support::orvel_wstring m_unknownDefaultKeyspace;
    Support::orvel_wstring m_keyspacesTable;
    Support::orvel_wstring m_password;
    bool m_isKeyspaceListStale;
    ServerVersion m_releaseVersion;
    std::string m_releaseVersionText;
    bool m_isByteOrdered = false;
    std::vector<Support::orvel_wstring> m_keyspaces;
    Support::orvel_wstring m_columnsTable;
    // Guards the keyspace list and the client log. Requests take no lock:
    // the session takes the statements' requests side by side.
    Support::CriticalSection m_lock;
    ConnectionSettings* m_settings;
    Support::orvel_wstring m_systemKeyspace;
    Support::orvel_wstring m_userName;
    ClusterHolder m_cluster;
    Support::AutoPtr<Support::ILogger> m_clientLog;
    SessionHolder m_session;
    // True while this client counts among the live clients.
    bool m_isCounted;
    // PrepareKept's statements: each a finished PREPARE, which gives a new
    // handle of its statement at every use, and whether its text may be sent
    // again (judged once, against the same schema). Keyed by keyspace, NUL,
    // text; all prepared under the schema version m_keptSchemaVersion.
    struct KeptPrepared
    {
        FutureHolder m_future;
        bool m_isResendable = false;
    };
    mutable Support::CriticalSection m_keptLock;
    std::map<std::string, KeptPrepared> m_keptPrepared;
    // A connection writing row by row would otherwise send a PREPARE before
    // every EXECUTE; more distinct texts than this are rare and start over.
    static constexpr size_t KEPT_PREPARED_LIMIT = 256;
    // PREPAREs sent ahead and not waited for yet, by the same key.
    std::map<std::string, FutureHolder> m_sentPrepares;
    uint32_t m_keptSchemaVersion = 0;
    uint64_t m_keptPrepareCount = 0;
    std::atomic<uint64_t> m_judgementCount{0};
    std::atomic<bool> m_isSchemaHeldForWrites{false};
    // ReadSchema's tables of the whole snapshot of version
    // m_schemaTablesVersion (servers from 3.0 on), under m_keptLock: every
    // statement reads the schema, which changes rarely.
    std::shared_ptr<const CassandraTableMap> m_schemaTables;
    uint32_t m_schemaTablesVersion = 0;
};

} // namespace CassandraODBC
} // namespace Orvel
