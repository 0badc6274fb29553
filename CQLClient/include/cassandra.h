/*
 * Cassandra client library: a CQL native protocol (v4, falling back to v3)
 * client with a C API.
 *
 * Ownership: every object returned by a *_new function or by
 * cass_future_get_result / cass_future_get_prepared / cass_iterator_* /
 * cass_session_get_schema_meta is owned by the caller and released with the
 * matching *_free function. Rows, values and metadata obtained from a result,
 * an iterator or a schema snapshot are borrowed: they stay valid while their
 * owner lives (values read through an iterator: until the next
 * cass_iterator_next). Texts returned as (pointer, length) are not
 * NUL-terminated.
 *
 * Threads: a session, its futures and results may be used by several threads
 * at once. A statement, batch or collection is used by one thread at a time.
 * The log callback runs on the library's I/O threads.
 */
#ifndef CQLCLIENT_CASSANDRA_H
#define CQLCLIENT_CASSANDRA_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if defined(__GNUC__)
#define CASS_EXPORT __attribute__((visibility("default")))
#else
#define CASS_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef enum { cass_false = 0, cass_true = 1 } cass_bool_t;

typedef int8_t cass_int8_t;
typedef int16_t cass_int16_t;
typedef int32_t cass_int32_t;
typedef int64_t cass_int64_t;
typedef uint8_t cass_uint8_t;
typedef uint32_t cass_uint32_t;
typedef uint64_t cass_uint64_t;
typedef uint8_t cass_byte_t;
typedef uint64_t cass_duration_t;

typedef float cass_float_t;
typedef double cass_double_t;

/* Opaque objects. */
typedef struct CassCluster_ CassCluster;
typedef struct CassSession_ CassSession;
typedef struct CassSsl_ CassSsl;
typedef struct CassFuture_ CassFuture;
typedef struct CassStatement_ CassStatement;
typedef struct CassPrepared_ CassPrepared;
typedef struct CassBatch_ CassBatch;
typedef struct CassCollection_ CassCollection;
typedef struct CassResult_ CassResult;
typedef struct CassRow_ CassRow;
typedef struct CassValue_ CassValue;
typedef struct CassIterator_ CassIterator;
typedef struct CassSchemaMeta_ CassSchemaMeta;
typedef struct CassKeyspaceMeta_ CassKeyspaceMeta;
typedef struct CassTableMeta_ CassTableMeta;
typedef struct CassColumnMeta_ CassColumnMeta;
typedef struct CassDataType_ CassDataType;

/*
 * A UUID as two 64-bit halves. time_and_version holds bytes 0..7 of the
 * RFC 4122 byte order, byte 0 most significant; clock_seq_and_node holds
 * bytes 8..15 the same way. The canonical text is therefore the 16 hex digits
 * of time_and_version (8-4-4) followed by those of clock_seq_and_node (4-12).
 */
typedef struct CassUuid_ {
  cass_uint64_t time_and_version;
  cass_uint64_t clock_seq_and_node;
} CassUuid;

#define CASS_UUID_STRING_LENGTH 37

/* An IPv4 (address_length 4) or IPv6 (16) address in network byte order. */
#define CASS_INET_V4_LENGTH 4
#define CASS_INET_V6_LENGTH 16
typedef struct CassInet_ {
  cass_uint8_t address[CASS_INET_V6_LENGTH];
  cass_uint8_t address_length;
} CassInet;

/* Consistency levels: the protocol's own codes. */
typedef enum CassConsistency_ {
  CASS_CONSISTENCY_UNKNOWN = 0xFFFF,
  CASS_CONSISTENCY_ANY = 0x0000,
  CASS_CONSISTENCY_ONE = 0x0001,
  CASS_CONSISTENCY_TWO = 0x0002,
  CASS_CONSISTENCY_THREE = 0x0003,
  CASS_CONSISTENCY_QUORUM = 0x0004,
  CASS_CONSISTENCY_ALL = 0x0005,
  CASS_CONSISTENCY_LOCAL_QUORUM = 0x0006,
  CASS_CONSISTENCY_EACH_QUORUM = 0x0007,
  CASS_CONSISTENCY_SERIAL = 0x0008,
  CASS_CONSISTENCY_LOCAL_SERIAL = 0x0009,
  CASS_CONSISTENCY_LOCAL_ONE = 0x000A
} CassConsistency;

/* Value types: the protocol's [option] ids. */
typedef enum CassValueType_ {
  CASS_VALUE_TYPE_UNKNOWN = 0xFFFF,
  CASS_VALUE_TYPE_CUSTOM = 0x0000,
  CASS_VALUE_TYPE_ASCII = 0x0001,
  CASS_VALUE_TYPE_BIGINT = 0x0002,
  CASS_VALUE_TYPE_BLOB = 0x0003,
  CASS_VALUE_TYPE_BOOLEAN = 0x0004,
  CASS_VALUE_TYPE_COUNTER = 0x0005,
  CASS_VALUE_TYPE_DECIMAL = 0x0006,
  CASS_VALUE_TYPE_DOUBLE = 0x0007,
  CASS_VALUE_TYPE_FLOAT = 0x0008,
  CASS_VALUE_TYPE_INT = 0x0009,
  CASS_VALUE_TYPE_TEXT = 0x000A,
  CASS_VALUE_TYPE_TIMESTAMP = 0x000B,
  CASS_VALUE_TYPE_UUID = 0x000C,
  CASS_VALUE_TYPE_VARCHAR = 0x000D,
  CASS_VALUE_TYPE_VARINT = 0x000E,
  CASS_VALUE_TYPE_TIMEUUID = 0x000F,
  CASS_VALUE_TYPE_INET = 0x0010,
  CASS_VALUE_TYPE_DATE = 0x0011,
  CASS_VALUE_TYPE_TIME = 0x0012,
  CASS_VALUE_TYPE_SMALL_INT = 0x0013,
  CASS_VALUE_TYPE_TINY_INT = 0x0014,
  CASS_VALUE_TYPE_LIST = 0x0020,
  CASS_VALUE_TYPE_MAP = 0x0021,
  CASS_VALUE_TYPE_SET = 0x0022,
  CASS_VALUE_TYPE_UDT = 0x0030,
  CASS_VALUE_TYPE_TUPLE = 0x0031
} CassValueType;

typedef enum CassCollectionType_ {
  CASS_COLLECTION_TYPE_LIST = CASS_VALUE_TYPE_LIST,
  CASS_COLLECTION_TYPE_MAP = CASS_VALUE_TYPE_MAP,
  CASS_COLLECTION_TYPE_SET = CASS_VALUE_TYPE_SET
} CassCollectionType;

/* The protocol's BATCH type byte. */
typedef enum CassBatchType_ {
  CASS_BATCH_TYPE_LOGGED = 0x00,
  CASS_BATCH_TYPE_UNLOGGED = 0x01,
  CASS_BATCH_TYPE_COUNTER = 0x02
} CassBatchType;

typedef enum CassSslVerifyFlags_ {
  CASS_SSL_VERIFY_NONE = 0x00,
  CASS_SSL_VERIFY_PEER_CERT = 0x01,
  CASS_SSL_VERIFY_PEER_IDENTITY = 0x02
} CassSslVerifyFlags;

typedef enum CassLogLevel_ {
  CASS_LOG_DISABLED = 0,
  CASS_LOG_CRITICAL = 1,
  CASS_LOG_ERROR = 2,
  CASS_LOG_WARN = 3,
  CASS_LOG_INFO = 4,
  CASS_LOG_DEBUG = 5,
  CASS_LOG_TRACE = 6
} CassLogLevel;

typedef struct CassLogMessage_ {
  cass_uint64_t time_ms;   /* milliseconds since the Unix epoch */
  CassLogLevel severity;
  const char* file;
  int line;
  const char* function;
  char message[1024];      /* NUL-terminated, truncated to fit */
} CassLogMessage;

typedef void (*CassLogCallback)(const CassLogMessage* message, void* data);

/*
 * Errors: (source << 24) | code. Server errors carry the protocol's error
 * code (a syntax error is 0x02002000) and the server's message text.
 */
typedef enum CassErrorSource_ {
  CASS_ERROR_SOURCE_NONE = 0,
  CASS_ERROR_SOURCE_LIB = 1,
  CASS_ERROR_SOURCE_SERVER = 2,
  CASS_ERROR_SOURCE_SSL = 3
} CassErrorSource;

#define CASS_ERROR(source, code) (((source) << 24) | (code))

typedef enum CassError_ {
  CASS_OK = 0,

  CASS_ERROR_LIB_BAD_PARAMS = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 1),
  CASS_ERROR_LIB_NO_STREAMS = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 2),
  CASS_ERROR_LIB_UNABLE_TO_INIT = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 3),
  CASS_ERROR_LIB_MESSAGE_ENCODE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 4),
  CASS_ERROR_LIB_HOST_RESOLUTION = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 5),
  CASS_ERROR_LIB_UNEXPECTED_RESPONSE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 6),
  CASS_ERROR_LIB_WRITE_ERROR = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 9),
  CASS_ERROR_LIB_NO_HOSTS_AVAILABLE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 10),
  CASS_ERROR_LIB_INDEX_OUT_OF_BOUNDS = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 11),
  CASS_ERROR_LIB_INVALID_ITEM_COUNT = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 12),
  CASS_ERROR_LIB_INVALID_VALUE_TYPE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 13),
  CASS_ERROR_LIB_REQUEST_TIMED_OUT = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 14),
  CASS_ERROR_LIB_UNABLE_TO_SET_KEYSPACE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 15),
  CASS_ERROR_LIB_INVALID_STATEMENT_TYPE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 17),
  CASS_ERROR_LIB_NAME_DOES_NOT_EXIST = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 18),
  CASS_ERROR_LIB_UNABLE_TO_DETERMINE_PROTOCOL = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 19),
  CASS_ERROR_LIB_NULL_VALUE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 20),
  CASS_ERROR_LIB_UNABLE_TO_CONNECT = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 22),
  CASS_ERROR_LIB_UNABLE_TO_CLOSE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 23),
  CASS_ERROR_LIB_NO_PAGING_STATE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 24),
  CASS_ERROR_LIB_INVALID_FUTURE_TYPE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 27),
  CASS_ERROR_LIB_INTERNAL_ERROR = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 28),
  CASS_ERROR_LIB_INVALID_STATE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 29),
  CASS_ERROR_LIB_MALFORMED_RESPONSE = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 30),
  CASS_ERROR_LIB_CONNECTION_LOST = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 31),
  /* Addition of this library: the connection that carried the request was
     lost after it was sent, and the request may not be sent again (it is
     not idempotent); other nodes still serve the session. */
  CASS_ERROR_LIB_NODE_LOST = CASS_ERROR(CASS_ERROR_SOURCE_LIB, 32),

  CASS_ERROR_SERVER_SERVER_ERROR = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x0000),
  CASS_ERROR_SERVER_PROTOCOL_ERROR = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x000A),
  CASS_ERROR_SERVER_BAD_CREDENTIALS = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x0100),
  CASS_ERROR_SERVER_UNAVAILABLE = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1000),
  CASS_ERROR_SERVER_OVERLOADED = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1001),
  CASS_ERROR_SERVER_IS_BOOTSTRAPPING = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1002),
  CASS_ERROR_SERVER_TRUNCATE_ERROR = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1003),
  CASS_ERROR_SERVER_WRITE_TIMEOUT = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1100),
  CASS_ERROR_SERVER_READ_TIMEOUT = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1200),
  CASS_ERROR_SERVER_READ_FAILURE = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1300),
  CASS_ERROR_SERVER_FUNCTION_FAILURE = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1400),
  CASS_ERROR_SERVER_WRITE_FAILURE = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x1500),
  CASS_ERROR_SERVER_SYNTAX_ERROR = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x2000),
  CASS_ERROR_SERVER_UNAUTHORIZED = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x2100),
  CASS_ERROR_SERVER_INVALID_QUERY = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x2200),
  CASS_ERROR_SERVER_CONFIG_ERROR = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x2300),
  CASS_ERROR_SERVER_ALREADY_EXISTS = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x2400),
  CASS_ERROR_SERVER_UNPREPARED = CASS_ERROR(CASS_ERROR_SOURCE_SERVER, 0x2500),

  CASS_ERROR_SSL_INVALID_CERT = CASS_ERROR(CASS_ERROR_SOURCE_SSL, 1),
  CASS_ERROR_SSL_INVALID_PRIVATE_KEY = CASS_ERROR(CASS_ERROR_SOURCE_SSL, 2),
  CASS_ERROR_SSL_NO_PEER_CERT = CASS_ERROR(CASS_ERROR_SOURCE_SSL, 3),
  CASS_ERROR_SSL_INVALID_PEER_CERT = CASS_ERROR(CASS_ERROR_SOURCE_SSL, 4),
  CASS_ERROR_SSL_IDENTITY_MISMATCH = CASS_ERROR(CASS_ERROR_SOURCE_SSL, 5),
  CASS_ERROR_SSL_PROTOCOL_ERROR = CASS_ERROR(CASS_ERROR_SOURCE_SSL, 6),
  /* The peer's certificate is trusted but out of its validity. */
  CASS_ERROR_SSL_PEER_CERT_EXPIRED = CASS_ERROR(CASS_ERROR_SOURCE_SSL, 0x100),
  CASS_ERROR_SSL_PEER_CERT_NOT_YET_VALID = CASS_ERROR(CASS_ERROR_SOURCE_SSL, 0x101)
} CassError;

/* Logging */
CASS_EXPORT void cass_log_set_level(CassLogLevel log_level);
CASS_EXPORT void cass_log_set_callback(CassLogCallback callback, void* data);

/* Cluster: connection settings, copied by cass_session_connect. */
CASS_EXPORT CassCluster* cass_cluster_new(void);
CASS_EXPORT void cass_cluster_free(CassCluster* cluster);
CASS_EXPORT CassError cass_cluster_set_contact_points(CassCluster* cluster, const char* contact_points);
CASS_EXPORT CassError cass_cluster_set_port(CassCluster* cluster, int port);
CASS_EXPORT void cass_cluster_set_credentials(CassCluster* cluster, const char* username, const char* password);
CASS_EXPORT void cass_cluster_set_ssl(CassCluster* cluster, CassSsl* ssl);
CASS_EXPORT void cass_cluster_set_connect_timeout(CassCluster* cluster, unsigned timeout_ms);
CASS_EXPORT void cass_cluster_set_request_timeout(CassCluster* cluster, unsigned timeout_ms);
/* Addition of this library: a node that leaves a request unanswered this
   long, and a heartbeat sent at half of it too, is taken for stalled: its
   idempotent requests go to the next node of their plan, and no new request
   goes to it while another node serves, until it answers again. 0 (the
   default) turns it off; the request time-out still ends the whole wait. */
CASS_EXPORT void cass_cluster_set_node_timeout(CassCluster* cluster, unsigned timeout_ms);
CASS_EXPORT void cass_cluster_set_load_balance_round_robin(CassCluster* cluster);
CASS_EXPORT void cass_cluster_set_token_aware_routing(CassCluster* cluster, cass_bool_t enabled);
/* With enabled, every QUERY, EXECUTE and BATCH carries a client-side write
   time (microseconds since the epoch), strictly increasing across the
   process; otherwise (the default) the coordinator chooses it. */
CASS_EXPORT void cass_cluster_set_client_timestamps(CassCluster* cluster, cass_bool_t enabled);
/* Addition of this library: with enabled, the session reads only the
   keyspaces at connect; a keyspace's tables and columns join its schema when
   cass_session_load_schema first asks for them (the default reads them all
   at connect). */
CASS_EXPORT void cass_cluster_set_schema_on_demand(CassCluster* cluster, cass_bool_t enabled);
CASS_EXPORT void cass_cluster_set_latency_aware_routing(CassCluster* cluster, cass_bool_t enabled);
/* Comma-separated lists; an empty text (or NULL) removes the filter. */
CASS_EXPORT void cass_cluster_set_whitelist_filtering(CassCluster* cluster, const char* hosts);
CASS_EXPORT void cass_cluster_set_blacklist_filtering(CassCluster* cluster, const char* hosts);
CASS_EXPORT void cass_cluster_set_whitelist_dc_filtering(CassCluster* cluster, const char* dcs);
CASS_EXPORT void cass_cluster_set_blacklist_dc_filtering(CassCluster* cluster, const char* dcs);

/* SSL: reference counted; the cluster keeps its own reference. OpenSSL's
   libraries are loaded at the first call of either function below:
   cass_ssl_library_error is NULL once they are, otherwise why they could
   not be (naming the library), and cass_ssl_new then returns NULL. */
CASS_EXPORT const char* cass_ssl_library_error(void);
CASS_EXPORT CassSsl* cass_ssl_new(void);
CASS_EXPORT void cass_ssl_free(CassSsl* ssl);
CASS_EXPORT CassError cass_ssl_add_trusted_cert_n(CassSsl* ssl, const char* cert, size_t cert_length);
CASS_EXPORT void cass_ssl_set_verify_flags(CassSsl* ssl, int flags);
CASS_EXPORT CassError cass_ssl_set_cert_n(CassSsl* ssl, const char* cert, size_t cert_length);
CASS_EXPORT CassError cass_ssl_set_private_key_n(CassSsl* ssl, const char* key, size_t key_length,
                                                 const char* password, size_t password_length);

/* Session */
CASS_EXPORT CassSession* cass_session_new(void);
/* Closes the session (waits for its I/O thread) and frees it. */
CASS_EXPORT void cass_session_free(CassSession* session);
CASS_EXPORT CassFuture* cass_session_connect(CassSession* session, const CassCluster* cluster);
CASS_EXPORT CassFuture* cass_session_prepare(CassSession* session, const char* query);
CASS_EXPORT CassFuture* cass_session_execute(CassSession* session, const CassStatement* statement);
CASS_EXPORT CassFuture* cass_session_execute_batch(CassSession* session, const CassBatch* batch);
CASS_EXPORT const CassSchemaMeta* cass_session_get_schema_meta(const CassSession* session);
/* Addition of this library: the future completes once the session's schema
   holds the tables and columns of keyspace (of every keyspace when keyspace
   is NULL), kept up to date from then on; at once when they are there
   already or the session reads the whole schema anyway. A keyspace that does
   not exist is simply missing from the schema. */
CASS_EXPORT CassFuture* cass_session_load_schema(CassSession* session, const char* keyspace);
/* Addition of this library: the pool connections that are open and serve
 * requests now (0 when every node is lost or the session is not connected). */
CASS_EXPORT int cass_session_get_ready_connection_count(const CassSession* session);

/* Future */
CASS_EXPORT void cass_future_free(CassFuture* future);
CASS_EXPORT void cass_future_wait(CassFuture* future);
/* Waits at most timeout_us microseconds; cass_true once the future is complete. */
CASS_EXPORT cass_bool_t cass_future_wait_timed(CassFuture* future, cass_duration_t timeout_us);
/* Addition of this library: ends the timed wait on the future in progress,
 * or the next one when none is (one wake ends one wait): it returns at once
 * with the future's state. Lets a waiter that also watches a flag of its own
 * (a cancel) be woken when the flag is raised instead of polling it. Safe
 * from any thread while the future lives. */
CASS_EXPORT void cass_future_wake(CassFuture* future);
CASS_EXPORT CassError cass_future_error_code(CassFuture* future);
CASS_EXPORT void cass_future_error_message(CassFuture* future, const char** message, size_t* message_length);
/* Addition of this library: whether the failed future's request may have been
 * applied by a node: some attempt of it (the first sending or a re-send) was
 * written to a connection and not answered by an error that proves it was not
 * run (a refusal before running: Overloaded, Is_bootstrapping, a syntax,
 * invalid or protocol error, Unprepared, or Unavailable for a request that
 * writes at most one partition without a condition). cass_false for a future
 * that did not fail, and for a request never written; waits for the future
 * as cass_future_error_code does. */
CASS_EXPORT cass_bool_t cass_future_may_have_been_applied(CassFuture* future);
CASS_EXPORT const CassResult* cass_future_get_result(CassFuture* future);
CASS_EXPORT const CassPrepared* cass_future_get_prepared(CassFuture* future);

/* Statement */
CASS_EXPORT CassStatement* cass_statement_new(const char* query, size_t parameter_count);
CASS_EXPORT void cass_statement_free(CassStatement* statement);
CASS_EXPORT CassError cass_statement_set_consistency(CassStatement* statement, CassConsistency consistency);
CASS_EXPORT CassError cass_statement_set_paging_size(CassStatement* statement, int page_size);
/* An idempotent statement (sending it again cannot change what it does: a
   read, a write that sets values) is sent to the next node of its plan when
   its node is lost, stalls, or answers that it lacks replicas; after a
   coordinator's time-out it goes again only when a read's replicas
   answered without the data, a write's batch log was not written, or a
   node is stalled; others fail then. Not idempotent by default. */
CASS_EXPORT CassError cass_statement_set_is_idempotent(CassStatement* statement, cass_bool_t is_idempotent);
/* Addition of this library: whether a text statement is idempotent, judged
   only when a failure or a stalled node makes it matter, in place of a mark
   set beforehand (the judge replaces the mark). Called on the session's I/O
   thread, at most once per execution, with the statement's text, the
   session's keyspace and the schema the session holds; it must not wait for
   the session. When that schema lacks a keyspace the judgement needs, the
   judge names it in missing_keyspace (at most missing_size bytes with the
   terminator; else an empty string): the session reads that keyspace's
   schema and asks once more. */
typedef cass_bool_t (*CassIdempotenceJudge)(const char* query, size_t query_length, const char* keyspace,
                                            const CassSchemaMeta* schema, char* missing_keyspace,
                                            size_t missing_size);
CASS_EXPORT CassError cass_statement_set_idempotence_judge(CassStatement* statement, CassIdempotenceJudge judge);
CASS_EXPORT CassError cass_statement_set_paging_state(CassStatement* statement, const CassResult* result);
CASS_EXPORT CassError cass_statement_set_paging_state_token(CassStatement* statement, const char* paging_state,
                                                           size_t paging_state_size);
CASS_EXPORT CassError cass_statement_bind_null(CassStatement* statement, size_t index);
CASS_EXPORT CassError cass_statement_bind_bool(CassStatement* statement, size_t index, cass_bool_t value);
CASS_EXPORT CassError cass_statement_bind_int8(CassStatement* statement, size_t index, cass_int8_t value);
CASS_EXPORT CassError cass_statement_bind_int16(CassStatement* statement, size_t index, cass_int16_t value);
CASS_EXPORT CassError cass_statement_bind_int32(CassStatement* statement, size_t index, cass_int32_t value);
CASS_EXPORT CassError cass_statement_bind_uint32(CassStatement* statement, size_t index, cass_uint32_t value);
CASS_EXPORT CassError cass_statement_bind_int64(CassStatement* statement, size_t index, cass_int64_t value);
CASS_EXPORT CassError cass_statement_bind_float(CassStatement* statement, size_t index, cass_float_t value);
CASS_EXPORT CassError cass_statement_bind_double(CassStatement* statement, size_t index, cass_double_t value);
CASS_EXPORT CassError cass_statement_bind_decimal(CassStatement* statement, size_t index, const cass_byte_t* varint,
                                                  size_t varint_size, cass_int32_t scale);
CASS_EXPORT CassError cass_statement_bind_bytes(CassStatement* statement, size_t index, const cass_byte_t* value,
                                                size_t value_size);
CASS_EXPORT CassError cass_statement_bind_string_n(CassStatement* statement, size_t index, const char* value,
                                                   size_t value_length);
CASS_EXPORT CassError cass_statement_bind_uuid(CassStatement* statement, size_t index, CassUuid value);
CASS_EXPORT CassError cass_statement_bind_inet(CassStatement* statement, size_t index, CassInet value);
CASS_EXPORT CassError cass_statement_bind_collection(CassStatement* statement, size_t index,
                                                     const CassCollection* collection);
/* Addition of this library: the bytes bound at the index as the request
 * carries them (a collection in its wire encoding, an element count first);
 * *size is -1 for NULL and -2 for a value not bound, *value then null. */
CASS_EXPORT CassError cass_statement_get_bound_bytes(const CassStatement* statement, size_t index,
                                                     const cass_byte_t** value, cass_int32_t* size);

/* Prepared */
CASS_EXPORT void cass_prepared_free(const CassPrepared* prepared);
CASS_EXPORT CassStatement* cass_prepared_bind(const CassPrepared* prepared);
/* A rows result without rows that describes the columns the prepared
 * statement returns (the result metadata PREPARE answered, nothing executed);
 * no columns for a statement that returns no rows. Free with cass_result_free. */
CASS_EXPORT const CassResult* cass_prepared_result_metadata(const CassPrepared* prepared);

/* Batch: statements are copied when added. */
CASS_EXPORT CassBatch* cass_batch_new(CassBatchType type);
CASS_EXPORT void cass_batch_free(CassBatch* batch);
CASS_EXPORT CassError cass_batch_set_consistency(CassBatch* batch, CassConsistency consistency);
CASS_EXPORT CassError cass_batch_set_is_idempotent(CassBatch* batch, cass_bool_t is_idempotent);
CASS_EXPORT CassError cass_batch_add_statement(CassBatch* batch, CassStatement* statement);

/* Collection: item_count is a capacity hint; a map takes key, value, key, value... */
CASS_EXPORT CassCollection* cass_collection_new(CassCollectionType type, size_t item_count);
CASS_EXPORT void cass_collection_free(CassCollection* collection);
CASS_EXPORT CassError cass_collection_append_bool(CassCollection* collection, cass_bool_t value);
CASS_EXPORT CassError cass_collection_append_int8(CassCollection* collection, cass_int8_t value);
CASS_EXPORT CassError cass_collection_append_int16(CassCollection* collection, cass_int16_t value);
CASS_EXPORT CassError cass_collection_append_int32(CassCollection* collection, cass_int32_t value);
CASS_EXPORT CassError cass_collection_append_uint32(CassCollection* collection, cass_uint32_t value);
CASS_EXPORT CassError cass_collection_append_int64(CassCollection* collection, cass_int64_t value);
CASS_EXPORT CassError cass_collection_append_float(CassCollection* collection, cass_float_t value);
CASS_EXPORT CassError cass_collection_append_double(CassCollection* collection, cass_double_t value);
CASS_EXPORT CassError cass_collection_append_decimal(CassCollection* collection, const cass_byte_t* varint,
                                                     size_t varint_size, cass_int32_t scale);
CASS_EXPORT CassError cass_collection_append_bytes(CassCollection* collection, const cass_byte_t* value,
                                                   size_t value_size);
CASS_EXPORT CassError cass_collection_append_string_n(CassCollection* collection, const char* value,
                                                      size_t value_length);
CASS_EXPORT CassError cass_collection_append_uuid(CassCollection* collection, CassUuid value);
CASS_EXPORT CassError cass_collection_append_inet(CassCollection* collection, CassInet value);

/* Result and row */
CASS_EXPORT void cass_result_free(const CassResult* result);
CASS_EXPORT size_t cass_result_row_count(const CassResult* result);
CASS_EXPORT size_t cass_result_column_count(const CassResult* result);
CASS_EXPORT CassError cass_result_column_name(const CassResult* result, size_t index, const char** name,
                                              size_t* name_length);
CASS_EXPORT CassValueType cass_result_column_type(const CassResult* result, size_t index);
/* The keyspace and table the result's column comes from, as the server
 * described it (empty texts where it named none). */
CASS_EXPORT CassError cass_result_column_table(const CassResult* result, size_t index, const char** keyspace,
                                               size_t* keyspace_length, const char** table, size_t* table_length);
CASS_EXPORT cass_bool_t cass_result_has_more_pages(const CassResult* result);
CASS_EXPORT const CassValue* cass_row_get_column(const CassRow* row, size_t index);
/* cass_row_get_column's value with, in the same call, its type (as
 * cass_value_type gives it) and its raw bytes (as cass_value_get_bytes gives
 * them; a null value as NULL and size -1). A column out of range gives NULL,
 * CASS_VALUE_TYPE_UNKNOWN, NULL and -1. The three outputs must not be NULL. */
CASS_EXPORT const CassValue* cass_row_get_column_bytes(const CassRow* row, size_t index, CassValueType* type,
                                                       const cass_byte_t** data, cass_int32_t* size);
/* Addition of this library: a row's cells for a reader of many of them.
 * cass_row_get_cells gives the row's cells and their count (NULL and 0 for a
 * NULL row); cass_cell_bytes reads the cell at an index below that count
 * inline, as cass_row_get_column_bytes gives its type and bytes (the bytes
 * of an empty value may be another non-NULL address). Borrowed like
 * cass_row_get_column's values. */
typedef struct CassCellBytes_ {
  const CassValueType* type; /* NULL: CASS_VALUE_TYPE_UNKNOWN */
  const cass_byte_t* data;
  cass_int32_t size; /* negative: null */
} CassCellBytes;
CASS_EXPORT const void* cass_row_get_cells(const CassRow* row, size_t* count);
static inline void cass_cell_bytes(const void* cells, size_t index, CassValueType* type, const cass_byte_t** data,
                                   cass_int32_t* size) {
  static const cass_byte_t empty[1] = {0};
  CassCellBytes cell;
  memcpy(&cell, (const char*)cells + index * sizeof(CassCellBytes), sizeof(cell));
  *type = cell.type ? *cell.type : CASS_VALUE_TYPE_UNKNOWN;
  *data = cell.size < 0 ? NULL : (cell.size > 0 ? cell.data : empty);
  *size = cell.size;
}
/* The value at an index below cass_row_get_cells' count: what
 * cass_row_get_column gives for it. */
static inline const CassValue* cass_cell_value(const void* cells, size_t index) {
  return (const CassValue*)((const char*)cells + index * sizeof(CassCellBytes));
}

/* Iterators */
CASS_EXPORT void cass_iterator_free(CassIterator* iterator);
CASS_EXPORT cass_bool_t cass_iterator_next(CassIterator* iterator);
CASS_EXPORT CassIterator* cass_iterator_from_result(const CassResult* result);
/* Lists and sets; a map yields key, value, key, value... */
CASS_EXPORT CassIterator* cass_iterator_from_collection(const CassValue* value);
CASS_EXPORT CassIterator* cass_iterator_from_map(const CassValue* value);
/* UDT fields; a tuple yields its elements with empty names. */
CASS_EXPORT CassIterator* cass_iterator_fields_from_user_type(const CassValue* value);
/* A result iterator gives its rows at one address, from its first move on:
 * a row read before a move is the iterator's current row after it. */
CASS_EXPORT const CassRow* cass_iterator_get_row(const CassIterator* iterator);
/* Rows read in bulk: at most count rows from the iterator's current row on,
 * without moving the iterator. cass_iterator_get_columns_bytes gives the raw
 * bytes of column_count columns (column k's at data[k * count + row], a null
 * value as NULL and size -1); cass_iterator_get_column_values the values of
 * one column. Both return the rows read: fewer at the result's end, 0 before
 * the first cass_iterator_next or for a column out of range (with no
 * columns, the rows there are). Borrowed like cass_row_get_column's values. */
CASS_EXPORT size_t cass_iterator_get_columns_bytes(const CassIterator* iterator, const size_t* columns,
                                                   size_t column_count, size_t count, const cass_byte_t** data,
                                                   cass_int32_t* sizes);
CASS_EXPORT size_t cass_iterator_get_column_values(const CassIterator* iterator, size_t column, size_t count,
                                                   const CassValue** values);
/* Addition of this library: moves a result iterator count rows on, as count
 * calls of cass_iterator_next would; returns the rows moved (fewer at the
 * result's end, 0 for an iterator of another kind). */
CASS_EXPORT size_t cass_iterator_skip_rows(CassIterator* iterator, size_t count);
CASS_EXPORT const CassValue* cass_iterator_get_value(const CassIterator* iterator);
CASS_EXPORT const CassValue* cass_iterator_get_map_key(const CassIterator* iterator);
CASS_EXPORT const CassValue* cass_iterator_get_map_value(const CassIterator* iterator);
CASS_EXPORT CassError cass_iterator_get_user_type_field_name(const CassIterator* iterator, const char** name,
                                                             size_t* name_length);
CASS_EXPORT const CassValue* cass_iterator_get_user_type_field_value(const CassIterator* iterator);
CASS_EXPORT CassIterator* cass_iterator_keyspaces_from_schema_meta(const CassSchemaMeta* schema_meta);
CASS_EXPORT CassIterator* cass_iterator_tables_from_keyspace_meta(const CassKeyspaceMeta* keyspace_meta);
CASS_EXPORT CassIterator* cass_iterator_columns_from_table_meta(const CassTableMeta* table_meta);
CASS_EXPORT const CassKeyspaceMeta* cass_iterator_get_keyspace_meta(const CassIterator* iterator);
CASS_EXPORT const CassTableMeta* cass_iterator_get_table_meta(const CassIterator* iterator);
CASS_EXPORT const CassColumnMeta* cass_iterator_get_column_meta(const CassIterator* iterator);

/* Values. Getters return CASS_ERROR_LIB_NULL_VALUE on null and
   CASS_ERROR_LIB_INVALID_VALUE_TYPE when the value's type does not fit,
   leaving the output untouched. */
CASS_EXPORT cass_bool_t cass_value_is_null(const CassValue* value);
CASS_EXPORT CassValueType cass_value_type(const CassValue* value);
CASS_EXPORT CassValueType cass_value_primary_sub_type(const CassValue* collection);
CASS_EXPORT CassValueType cass_value_secondary_sub_type(const CassValue* collection);
CASS_EXPORT CassError cass_value_get_bool(const CassValue* value, cass_bool_t* output);
CASS_EXPORT CassError cass_value_get_int8(const CassValue* value, cass_int8_t* output);
CASS_EXPORT CassError cass_value_get_int16(const CassValue* value, cass_int16_t* output);
CASS_EXPORT CassError cass_value_get_int32(const CassValue* value, cass_int32_t* output);
CASS_EXPORT CassError cass_value_get_uint32(const CassValue* value, cass_uint32_t* output);
CASS_EXPORT CassError cass_value_get_int64(const CassValue* value, cass_int64_t* output);
CASS_EXPORT CassError cass_value_get_float(const CassValue* value, cass_float_t* output);
CASS_EXPORT CassError cass_value_get_double(const CassValue* value, cass_double_t* output);
CASS_EXPORT CassError cass_value_get_decimal(const CassValue* value, const cass_byte_t** varint, size_t* varint_size,
                                             cass_int32_t* scale);
CASS_EXPORT CassError cass_value_get_string(const CassValue* value, const char** output, size_t* output_size);
CASS_EXPORT CassError cass_value_get_bytes(const CassValue* value, const cass_byte_t** output, size_t* output_size);
CASS_EXPORT CassError cass_value_get_uuid(const CassValue* value, CassUuid* output);
CASS_EXPORT CassError cass_value_get_inet(const CassValue* value, CassInet* output);
/* A duration: protocol v4 carries it as a custom value of the class
   org.apache.cassandra.db.marshal.DurationType; any other value is
   CASS_ERROR_LIB_INVALID_VALUE_TYPE. */
CASS_EXPORT CassError cass_value_get_duration(const CassValue* value, cass_int32_t* months, cass_int32_t* days,
                                              cass_int64_t* nanos);

/* Schema metadata: an immutable snapshot. */
CASS_EXPORT void cass_schema_meta_free(const CassSchemaMeta* schema_meta);
/* Grows with every schema refresh the session makes (its own DDL, the server's
   schema-change events): a changed version means the schema may have changed.
   0 before the first refresh. */
CASS_EXPORT cass_uint32_t cass_schema_meta_snapshot_version(const CassSchemaMeta* schema_meta);
CASS_EXPORT const CassKeyspaceMeta* cass_schema_meta_keyspace_by_name(const CassSchemaMeta* schema_meta,
                                                                      const char* keyspace);
CASS_EXPORT const CassTableMeta* cass_keyspace_meta_table_by_name(const CassKeyspaceMeta* keyspace_meta,
                                                                  const char* table);
CASS_EXPORT size_t cass_table_meta_partition_key_count(const CassTableMeta* table_meta);
CASS_EXPORT const CassColumnMeta* cass_table_meta_partition_key(const CassTableMeta* table_meta, size_t index);
CASS_EXPORT size_t cass_table_meta_clustering_key_count(const CassTableMeta* table_meta);
CASS_EXPORT const CassColumnMeta* cass_table_meta_clustering_key(const CassTableMeta* table_meta, size_t index);
CASS_EXPORT void cass_column_meta_name(const CassColumnMeta* column_meta, const char** name, size_t* name_length);
CASS_EXPORT const CassDataType* cass_column_meta_data_type(const CassColumnMeta* column_meta);
/* The column's raw system_schema.columns field ("keyspace_name", "table_name",
   "column_name", "kind", "position", "type", ...), NULL when absent. */
CASS_EXPORT const CassValue* cass_column_meta_field_by_name(const CassColumnMeta* column_meta, const char* name);
CASS_EXPORT CassValueType cass_data_type_type(const CassDataType* data_type);

/* UUID and inet helpers */
/* Writes the canonical lower-case text (36 characters and a NUL). */
CASS_EXPORT void cass_uuid_string(CassUuid uuid, char* output);
CASS_EXPORT CassError cass_uuid_from_string(const char* text, CassUuid* output);
CASS_EXPORT CassInet cass_inet_init_v4(const cass_uint8_t* address);
CASS_EXPORT CassInet cass_inet_init_v6(const cass_uint8_t* address);

#ifdef __cplusplus
}
#endif

#endif /* CQLCLIENT_CASSANDRA_H */
