/*
 * Presents collection columns as tables of their own, with one row per element. BuildVirtualTables
 * derives the table records from the schema, and FetchNextRow walks a result so that each call
 * stops at the next element, or at the next plain row when the context is not for a collection.
 * The position lives entirely in the query context: a row iterator, an element iterator inside the
 * current row, and flags saying where the last call stopped. FetchNextPage replaces the result and
 * the iterators together once a page is used up.
 */
#include "CassandraODBC/DataEngine/CollectionVirtualTables.h"

#include <sqlext.h>

#include "CassandraODBC/CQLQueryContext.h"
#include "CassandraODBC/CassandraClient.h"
#include "CassandraODBC/CassandraError.h"
#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

// Builds a column that exists only in the virtual table. The name gets the suffix, as in
// "tags_value" for "tags", but the CQL name stays the collection's, so that statements built from
// it address the real column.
CassandraColumnRecord MakeElementColumn(const CassandraColumnRecord& collection, const char* suffix,
                                        int32_t valueType, int32_t kind, const ConnectionSettings& settings)
{
    CassandraColumnRecord column(collection.m_name + suffix);
    column.m_cqlName = collection.m_cqlName;
    column.m_valueType = valueType;
    column.m_kind = kind;
    int16_t sqlType = 0;
    if (COLUMN_KIND_LIST_INDEX == kind)
    {
        column.m_sqlType = SQL_INTEGER;
    }
    else if (CassandraTypeMapping::GetElementColumnSqlType(valueType, settings, sqlType))
    {
        column.m_sqlType = sqlType;
    }
    else
    {
        // Elements of types the mapping does not know (durations) show as text.
        column.m_sqlType = CassandraTypeMapping::GetTextSqlType(settings);
    }
    return column;
}

} // namespace

// Adds one virtual table for each collection column of each base table. A base table "users" with
// collections tags and phones yields two tables, named from "users", the configured separator and
// the column name.
void CollectionVirtualTables::BuildVirtualTables(CassandraTableMap& tables,
                                                 const ConnectionSettings& settings)
{
    // New tables are gathered apart, so the map is not changed while it is walked and the key
    // pointers taken below stay valid.
    CassandraTableMap built;
    for (const auto& entry : tables)
    {
        const CassandraTableRecord& base = entry.second;
        if (base.IsVirtual())
        {
            continue;
        }
        std::vector<const CassandraColumnRecord*> keys;
        for (const CassandraColumnRecord& column : base.GetColumns())
        {
            if (column.IsKey())
            {
                keys.push_back(&column);
            }
        }
        for (const CassandraColumnRecord& collection : base.GetColumns())
        {
            if (!CassandraTypeMapping::IsCollectionType(collection.m_valueType))
            {
                continue;
            }
            CassandraTableRecord table;
            table.SetKeyspace(base.GetKeyspace());
            // The table name stays the base table's, while the display name identifies the virtual
            // table and forms its map key.
            table.SetTableName(base.GetDisplayName());
            table.SetDisplayName(base.GetDisplayName() + settings.m_vtTableNameSeparator + collection.m_name);
            table.SetCollectionKind(collection.m_valueType);
            for (const CassandraColumnRecord* key : keys)
            {
                table.AddColumn(*key);
            }
            // The collection itself goes along as a hidden column between the key and the element
            // columns. The element columns come last, and CollectionTableWriter relies on that
            // when it leaves out a map's value column.
            CassandraColumnRecord hidden = collection;
            hidden.m_isHidden = true;
            table.AddColumn(hidden);
            switch (collection.m_valueType)
            {
            case CASS_VALUE_TYPE_LIST:
                table.AddColumn(MakeElementColumn(collection, "_index", CASS_VALUE_TYPE_LIST,
                                                  COLUMN_KIND_LIST_INDEX, settings));
                table.AddColumn(MakeElementColumn(collection, "_value", collection.GetFirstElementType(),
                                                  COLUMN_KIND_ELEMENT, settings));
                break;
            case CASS_VALUE_TYPE_MAP:
                table.AddColumn(MakeElementColumn(collection, "_key", collection.GetFirstElementType(),
                                                  COLUMN_KIND_ELEMENT, settings));
                table.AddColumn(MakeElementColumn(collection, "_value", collection.GetSecondElementType(),
                                                  COLUMN_KIND_ELEMENT, settings));
                break;
            // Other collections, such as sets, have neither position nor key to show, so the
            // element is the only column.
            default:
                table.AddColumn(MakeElementColumn(collection, "_value", collection.GetFirstElementType(),
                                                  COLUMN_KIND_ELEMENT, settings));
                break;
            }
            built[MakeTableKey(table.GetKeyspace(), table.GetDisplayName())] = table;
        }
    }
    // A table the map already holds keeps its record.
    tables.insert(built.begin(), built.end());
}

// Moves to the next row and returns false at the end. For rows holding [a, b], null and [c],
// successive calls stop at a (index 0), b (index 1) and c (index 0, with the crossed-row flag
// set), and the fourth returns false.
bool CollectionVirtualTables::FetchNextRow(CQLQueryContext& context, bool isPaging)
{
    // The iterator is created on the first call. A statement that gave no result has no rows,
    // which is not an error.
    if (context.m_rowIterator.IsNull())
    {
        if (context.m_result.IsNull())
        {
            return false;
        }
        context.m_rowIterator.Reset(cass_iterator_from_result(context.m_result.Get()));
    }
    // Returns true only when another page was loaded, which also means that the row iterator is a
    // new one and values taken from the old page are gone.
    auto fetchNextPage = [&context, isPaging]() {
        if (!isPaging || context.m_result.IsNull() || !cass_result_has_more_pages(context.m_result.Get()))
        {
            return false;
        }
        FetchNextPage(context);
        return true;
    };
    if (!context.m_isCollection)
    {
        while (true)
        {
            if (cass_iterator_next(context.m_rowIterator.Get()))
            {
                return true;
            }
            // A page may come back empty while more follow.
            if (!fetchNextPage())
            {
                return false;
            }
        }
    }
    // Cleared on every call, so the flag tells only whether this call ran off the end of a
    // collection. It stays false for the very first element.
    context.m_hasCrossedRow = false;
    if (context.m_isInCollection)
    {
        if (cass_iterator_next(context.m_elementIterator.Get()))
        {
            ++context.m_elementIndex;
            return true;
        }
        context.m_isInCollection = false;
        context.m_hasCrossedRow = true;
    }
    // A map iterator steps over whole entries, so one call covers a key with its value. Without a
    // table record the collection is walked as a list or set.
    const bool isMap = (nullptr != context.m_tableRecord) &&
                       (CASS_VALUE_TYPE_MAP == context.m_tableRecord->GetCollectionKind());
    while (true)
    {
        while (cass_iterator_next(context.m_rowIterator.Get()))
        {
            const CassRow* row = cass_iterator_get_row(context.m_rowIterator.Get());
            // The collection must be the last of the columns counted here. A positive count in the
            // context takes precedence over the result's own, so columns beyond it are ignored.
            const size_t count = (context.m_cqlColumnCount > 0)
                                     ? static_cast<size_t>(context.m_cqlColumnCount)
                                     : cass_result_column_count(context.m_result.Get());
            const CassValue* collection = (0 == count) ? nullptr : cass_row_get_column(row, count - 1);
            // A null collection gives no virtual rows. Cassandra also returns null for a
            // non-frozen collection that is empty, so such base rows do not appear at all.
            if ((nullptr == collection) || cass_value_is_null(collection))
            {
                continue;
            }
            context.m_elementIterator.Reset(isMap ? cass_iterator_from_map(collection)
                                                  : cass_iterator_from_collection(collection));
            // An existing but empty collection fails here, and the loop goes on to the next base
            // row.
            if (!context.m_elementIterator.IsNull() && cass_iterator_next(context.m_elementIterator.Get()))
            {
                context.m_isInCollection = true;
                context.m_elementIndex = 0;
                return true;
            }
        }
        if (!fetchNextPage())
        {
            context.m_isInCollection = false;
            context.m_elementIndex = 0;
            return false;
        }
    }
}

// Runs the same bound statement again from where the current result stopped, so the context must
// still hold the statement that produced that result.
void CollectionVirtualTables::FetchNextPage(CQLQueryContext& context)
{
    if (context.m_statement.IsNull() || context.m_result.IsNull())
    {
        ThrowClientLibraryError(u"COExecutionFailed", CASS_ERROR_LIB_NO_PAGING_STATE,
                                "There is no statement whose next page could be fetched");
    }
    // The paging state is read from the current result, so this has to come before the result is
    // released below.
    const CassError pagingResult =
        cass_statement_set_paging_state(context.m_statement.Get(), context.m_result.Get());
    if (CASS_OK != pagingResult)
    {
        ThrowClientLibraryError(u"COExecutionFailed", static_cast<int32_t>(pagingResult),
                                "The result carries no paging state");
    }
    // Element values live in the result's buffers: the iterators go first.
    context.m_elementIterator.Reset();
    context.m_isInCollection = false;
    context.m_rowIterator.Reset();
    context.m_result.Reset();
    // The old result is already gone here. If the wait throws, the context holds neither result
    // nor row iterator, and a further FetchNextRow returns false.
    FutureHolder future(cass_session_execute(context.m_session, context.m_statement.Get()));
    CassandraClient::WaitFor(future.Get(), u"COExecutionFailed", context.m_control);
    context.m_result.Reset(cass_future_get_result(future.Get()));
    context.m_rowIterator.Reset(cass_iterator_from_result(context.m_result.Get()));
}

} // namespace CassandraODBC
} // namespace Orvel
