#pragma once

#include "CassandraODBC/ConnectionSettings.h"
#include "CassandraODBC/DataEngine/CassandraTableRecord.h"

namespace Orvel {
namespace CassandraODBC {

class CQLQueryContext;

// Collection columns seen as tables of their own: one virtual table per
// collection column, one virtual row per element.
class CollectionVirtualTables
{
public:
    // Adds the virtual tables of every Cassandra table of the map, named
    // table + VTTableNameSeparator + column: the base key columns, a hidden
    // copy of the collection column, then (list) name_index, (map) name_key
    // and name_value, (list, set) name_value. A key the map already holds
    // keeps its record.
    static void BuildVirtualTables(CassandraTableMap& tables, const ConnectionSettings& settings);

    // Moves the context to its next row; in a collection scan
    // (m_isCollection) to its next virtual row: the next element of the
    // current row's collection, else the first element of the next row whose
    // collection (the last CQL column) is neither null nor empty. With paging
    // on, further pages are fetched as the rows run out. m_hasCrossedRow is set
    // on the step that leaves a row's collection.
    static bool FetchNextRow(CQLQueryContext& context, bool isPaging);
    // Fetches the page after the context's result with its statement, which
    // the server must have reported; raises "COExecutionFailed" on failure,
    // the context then keeping no result.
    static void FetchNextPage(CQLQueryContext& context);
};

} // namespace CassandraODBC
} // namespace Orvel
