/*
 * Frees one query's client-library objects in nested steps: Reset runs ReleaseResult and
 * DropBatch, then clears the statements, schema pointers, counts and flags.
 */
#include "CassandraODBC/CQLQueryContext.h"

namespace Orvel {
namespace CassandraODBC {

void CQLQueryContext::Reset()
{
    ReleaseResult();
    DropBatch();
    m_statement.Reset();
    m_prepared.Reset();
    m_columnTypes.clear();
    m_tableRecord = nullptr;
    m_columnRecords = nullptr;
    m_selectedCount = 0;
    m_cqlColumnCount = 0;
    m_parameterCount = 0;
    m_isResendable = false;
    m_isWrite = false;
    m_isCollection = false;
    m_batchType = -1;
}

void CQLQueryContext::ReleaseResult()
{
    // The iterators walk the result, so they are freed before it.
    m_elementIterator.Reset();
    m_rowIterator.Reset();
    m_result.Reset();
    m_pendingScan.Reset();
    m_elementIndex = -1;
    m_isInCollection = false;
    m_hasCrossedRow = false;
}

void CQLQueryContext::DropBatch()
{
    m_batch.Reset();
    m_batchedStatements.clear();
}

} // namespace CassandraODBC
} // namespace Orvel
