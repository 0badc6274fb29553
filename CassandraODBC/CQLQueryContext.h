#pragma once

#include <cstdint>
#include <vector>

#include "CassandraODBC/ClientObjectHolder.h"

namespace Orvel {
namespace CassandraODBC {

class CassandraColumnRecord;
class RequestControl;
class CassandraTableRecord;

// The client-library objects of one query: its owner (a table, a result
// set, the collection writer or a local) keeps it; every owned object is
// freed when replaced or when the context is reset or destroyed.
class CQLQueryContext
{
public:
    CQLQueryContext() = default;
    explicit CQLQueryContext(CassSession* session) : m_session(session) {}

    CQLQueryContext(const CQLQueryContext&) = delete;
    CQLQueryContext& operator=(const CQLQueryContext&) = delete;

    // Frees every object and returns the counts and flags to a fresh
    // context's; the session stays.
    void Reset();
    // Frees the batch and every statement added to it.
    void DropBatch();
    // Frees the result and the iterators over it, and returns the
    // collection position to its start; statements stay.
    void ReleaseResult();

    // Not owned.
    CassSession* m_session = nullptr;
    // The time-out and cancel of the statement the requests run for; not
    // owned, and stays on reset. NULL: unbounded (the connection's own queries).
    RequestControl* m_control = nullptr;
    ResultHolder m_result;
    // A scan's answer asked for before its rows are read
    // (CassandraClient::SendScanText); it goes with the result.
    FutureHolder m_pendingScan;
    PreparedHolder m_prepared;
    StatementHolder m_statement;
    std::vector<StatementHolder> m_batchedStatements;
    BatchHolder m_batch;
    // The type of the batches made for the context; -1: the BatchType setting.
    int32_t m_batchType = -1;
    IteratorHolder m_rowIterator;
    IteratorHolder m_elementIterator;
    // The SQL type id of each result column.
    std::vector<int32_t> m_columnTypes;
    // Set by a table scan; not owned.
    CassandraTableRecord* m_tableRecord = nullptr;
    std::vector<CassandraColumnRecord*>* m_columnRecords = nullptr;
    int64_t m_selectedCount = 0;
    int64_t m_cqlColumnCount = 0;
    // Bind markers of a statement made from text.
    int16_t m_parameterCount = 0;
    // The prepared statement's text may be sent again (CassandraClient::IsIdempotent).
    bool m_isResendable = false;
    // The statement changes something (not a read): its failure says when
    // it may have been applied.
    bool m_isWrite = false;
    bool m_isCollection = false;
    int32_t m_elementIndex = -1;
    bool m_isInCollection = false;
    bool m_hasCrossedRow = false;
};

} // namespace CassandraODBC
} // namespace Orvel
