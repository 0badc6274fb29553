/*
 * Gives each kind of client-library object a move-only owner that calls the matching free
 * function. Every change of ownership goes through Reset and Detach, so at most one holder is left
 * responsible for an object as it moves.
 */
#pragma once

#include "cassandra.h"

namespace Orvel {
namespace CassandraODBC {

// Owns one client-library object and frees it with the library's matching
// function when destroyed or given another object; empty afterwards.
template <typename T, void (*Free)(T*)> class ClientObjectHolder
{
public:
    ClientObjectHolder() noexcept : m_object(nullptr) {}
    // Takes ownership, so the caller must not free the object afterwards. Being explicit, it keeps
    // a raw pointer from turning into an owner unnoticed.
    explicit ClientObjectHolder(T* object) noexcept : m_object(object) {}
    ~ClientObjectHolder() { Reset(); }

    // A copy would hold the same pointer, and both destructors would free it.
    ClientObjectHolder(const ClientObjectHolder&) = delete;
    ClientObjectHolder& operator=(const ClientObjectHolder&) = delete;
    ClientObjectHolder(ClientObjectHolder&& other) noexcept : m_object(other.Detach()) {}
    ClientObjectHolder& operator=(ClientObjectHolder&& other) noexcept
    {
        if (this != &other)
        {
            Reset(other.Detach());
        }
        return *this;
    }

    // Only lends the pointer: the holder still frees it, so it must not be used after a Reset or
    // the holder's end.
    T* Get() const noexcept { return m_object; }
    bool IsNull() const noexcept { return nullptr == m_object; }
    void Reset(T* object = nullptr) noexcept
    {
        T* previous = m_object;
        m_object = object;
        // Resetting to the pointer already held frees nothing; otherwise the holder would keep a
        // freed object.
        if ((nullptr != previous) && (previous != object))
        {
            Free(previous);
        }
    }
    // Gives the object up without freeing it.
    T* Detach() noexcept
    {
        T* object = m_object;
        m_object = nullptr;
        return object;
    }

private:
    // Null means empty, and nothing is freed then.
    T* m_object;
};

typedef ClientObjectHolder<CassCluster, &cass_cluster_free> ClusterHolder;
typedef ClientObjectHolder<CassSession, &cass_session_free> SessionHolder;
typedef ClientObjectHolder<CassIterator, &cass_iterator_free> IteratorHolder;
// T is const here because it must match the parameter type of the library's free function.
typedef ClientObjectHolder<const CassPrepared, &cass_prepared_free> PreparedHolder;
typedef ClientObjectHolder<const CassSchemaMeta, &cass_schema_meta_free> SchemaMetaHolder;
typedef ClientObjectHolder<CassFuture, &cass_future_free> FutureHolder;
typedef ClientObjectHolder<CassStatement, &cass_statement_free> StatementHolder;
typedef ClientObjectHolder<CassBatch, &cass_batch_free> BatchHolder;
typedef ClientObjectHolder<const CassResult, &cass_result_free> ResultHolder;
typedef ClientObjectHolder<CassSsl, &cass_ssl_free> SslHolder;
typedef ClientObjectHolder<CassCollection, &cass_collection_free> CollectionHolder;

} // namespace CassandraODBC
} // namespace Orvel
