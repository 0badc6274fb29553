/*
 * Gives the name and SQL text of a non-terminal type as shared wide strings that are never freed.
 * A static table of ASCII rows is the source; two maps own the converted strings, and two arrays
 * of atomic pointers, indexed by type value, let a repeated lookup skip the lock and the map. Find
 * makes one entry on a type's first lookup, whereas Initialize fills both maps from the whole
 * table. Both add through AddEntry under one lock, so they can run in any order and on several
 * threads.
 */
#include "SQLEngine/Parser/PSNonTerminalMaps.h"

#include <atomic>

#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"

namespace Orvel {
namespace SQLEngine {

using Support::orvel_wstring;

namespace {

struct NonTerminalRow
{
    PSNonTerminalType m_type;
    const char* m_name;
    // Where a type has no SQL word of its own, the text repeats the name, as for PS_NT_FUNC. Texts
    // are not unique: "-" serves the binary and the unary minus, and "+" also the concatenation,
    // so a type cannot be found back from its text.
    const char* m_text;
};

// Every non-terminal node type with its name and SQL text. 123 is unassigned
// and PS_NT_UPDATE_SOURCE (131) is carried by flag nodes only: neither is here.
const NonTerminalRow s_rows[] = {
    {PS_NT_ACTION_LIST, "PS_NT_ACTION_LIST", "PS_NT_ACTION_LIST"},
    {PS_NT_ACTION_TYPE, "PS_NT_ACTION_TYPE", "PS_NT_ACTION_TYPE"},
    {PS_NT_ADD_COLUMN_DEFINITION, "PS_NT_ADD_COLUMN_DEFINITION", "PS_NT_ADD_COLUMN_DEFINITION"},
    {PS_NT_ALTER_TABLE_STATEMENT, "PS_NT_ALTER_TABLE_STATEMENT", "PS_NT_ALTER_TABLE_STATEMENT"},
    {PS_NT_AND, "PS_NT_AND", "AND"},
    {PS_NT_AVG, "PS_NT_AVG", "AVG"},
    {PS_NT_BETWEEN, "PS_NT_BETWEEN", "BETWEEN"},
    {PS_NT_BINARY_MINUS_SIGN, "PS_NT_BINARY_MINUS_SIGN", "-"},
    {PS_NT_BINARY_PLUS_SIGN, "PS_NT_BINARY_PLUS_SIGN", "+"},
    {PS_NT_CHECK_CONSTRAINT_DEFINITION, "PS_NT_CHECK_CONSTRAINT_DEFINITION",
     "PS_NT_CHECK_CONSTRAINT_DEFINITION"},
    {PS_NT_COALESCE, "PS_NT_COALESCE", "PS_NT_COALESCE"},
    {PS_NT_COALESCE_LIST, "PS_NT_COALESCE_LIST", "PS_NT_COALESCE_LIST"},
    {PS_NT_COLUMN_CONSTRAINT_DEFINITION, "PS_NT_COLUMN_CONSTRAINT_DEFINITION",
     "PS_NT_COLUMN_CONSTRAINT_DEFINITION"},
    {PS_NT_COLUMN_DEFINITION, "PS_NT_COLUMN_DEFINITION", "PS_NT_COLUMN_DEFINITION"},
    {PS_NT_COLUMN_DEFINITION_LIST, "PS_NT_COLUMN_DEFINITION_LIST", "PS_NT_COLUMN_DEFINITION_LIST"},
    {PS_NT_COLUMN_NAME, "PS_NT_COLUMN_NAME", "PS_NT_COLUMN_NAME"},
    {PS_NT_COLUMN_NAME_LIST, "PS_NT_COLUMN_NAME_LIST", "PS_NT_COLUMN_NAME_LIST"},
    {PS_NT_COLUMN_REFERENCE, "PS_NT_COLUMN_REFERENCE", "PS_NT_COLUMN_REFERENCE"},
    {PS_NT_CONCAT_SIGN, "PS_NT_CONCAT_SIGN", "+"},
    {PS_NT_CONSTRAINT_NAME, "PS_NT_CONSTRAINT_NAME", "PS_NT_CONSTRAINT_NAME"},
    {PS_NT_COUNT, "PS_NT_COUNT", "COUNT"},
    {PS_NT_CREATE_INDEX_STATEMENT, "PS_NT_CREATE_INDEX_STATEMENT", "CREATE INDEX"},
    {PS_NT_CREATE_TABLE_STATEMENT, "PS_NT_CREATE_TABLE_STATEMENT", "CREATE TABLE"},
    {PS_NT_CREATE_VIEW_STATEMENT, "PS_NT_CREATE_VIEW_STATEMENT", "CREATE VIEW"},
    {PS_NT_CROSS_JOIN, "PS_NT_CROSS_JOIN", "CROSS JOIN"},
    {PS_NT_CUSTOM_AGGR, "PS_NT_CUSTOM_AGGR", "CUSTOM_AGGR"},
    {PS_NT_DATA_TYPE, "PS_NT_DATA_TYPE", "PS_NT_DATA_TYPE"},
    {PS_NT_DATA_TYPE_ATTRIBUTE_LIST, "PS_NT_DATA_TYPE_ATTRIBUTE_LIST", "PS_NT_DATA_TYPE_ATTRIBUTE_LIST"},
    {PS_NT_DATE_LITERAL_STR, "PS_NT_DATE_LITERAL_STR", "PS_NT_DATE_LITERAL_STR"},
    {PS_NT_DEFAULT_OPTION_FLAG, "PS_NT_DEFAULT_OPTION_FLAG", "PS_NT_DEFAULT_OPTION_FLAG"},
    {PS_NT_DELETE_STATEMENT_SEARCHED, "PS_NT_DELETE_STATEMENT_SEARCHED", "DELETE"},
    {PS_NT_DERIVED_COLUMN, "PS_NT_DERIVED_COLUMN", "PS_NT_DERIVED_COLUMN"},
    {PS_NT_DIVISION_SIGN, "PS_NT_DIVISION_SIGN", "/"},
    {PS_NT_DROP_BEHAVIOR, "PS_NT_DROP_BEHAVIOR", "PS_NT_DROP_BEHAVIOR"},
    {PS_NT_DROP_INDEX_STATEMENT, "PS_NT_DROP_INDEX_STATEMENT", "DROP INDEX"},
    {PS_NT_DROP_TABLE_STATEMENT, "PS_NT_DROP_TABLE_STATEMENT", "DROP TABLE"},
    {PS_NT_DROP_VIEW_STATEMENT, "PS_NT_DROP_VIEW_STATEMENT", "DROP VIEW"},
    {PS_NT_ELSE_CLAUSE, "PS_NT_ELSE_CLAUSE", "ELSE"},
    {PS_NT_EQUALS_OP, "PS_NT_EQUALS_OP", "="},
    {PS_NT_EXCEPT, "PS_NT_EXCEPT", "EXCEPT"},
    {PS_NT_EXCEPT_ALL, "PS_NT_EXCEPT_ALL", "EXCEPT ALL"},
    {PS_NT_EXISTS, "PS_NT_EXISTS", "EXISTS"},
    {PS_NT_FULL_OUTER_JOIN, "PS_NT_FULL_OUTER_JOIN", "FULL OUTER JOIN"},
    {PS_NT_FUNC, "PS_NT_FUNC", "PS_NT_FUNC"},
    {PS_NT_GRANT_STATEMENT, "PS_NT_GRANT_STATEMENT", "GRANT"},
    {PS_NT_GRANTEE, "PS_NT_GRANTEE", "PS_NT_GRANTEE"},
    {PS_NT_GRANTEE_LIST, "PS_NT_GRANTEE_LIST", "PS_NT_GRANTEE_LIST"},
    {PS_NT_GREATER_THAN_OP, "PS_NT_GREATER_THAN_OP", ">"},
    {PS_NT_GREATER_THAN_OR_EQUALS_OP, "PS_NT_GREATER_THAN_OR_EQUALS_OP", ">="},
    {PS_NT_GROUP_BY, "PS_NT_GROUP_BY", "GROUP BY"},
    {PS_NT_GROUPBY_EXPRESSION_LIST, "PS_NT_GROUPBY_EXPRESSION_LIST", "PS_NT_GROUPBY_EXPRESSION_LIST"},
    {PS_NT_GUID_LITERAL, "PS_NT_GUID_LITERAL", "guid"},
    {PS_NT_HAVING, "PS_NT_HAVING", "HAVING"},
    {PS_NT_IN, "PS_NT_IN", "IN"},
    {PS_NT_INNER_JOIN, "PS_NT_INNER_JOIN", "INNER JOIN"},
    {PS_NT_INSERT_ACTION, "PS_NT_INSERT_ACTION", "PS_NT_INSERT_ACTION"},
    {PS_NT_INSERT_LIST, "PS_NT_INSERT_LIST", "PS_NT_INSERT_LIST"},
    {PS_NT_INSERT_STATEMENT, "PS_NT_INSERT_STATEMENT", "INSERT"},
    {PS_NT_INTERVAL_SECONDS_PRECISION, "PS_NT_INTERVAL_SECONDS_PRECISION",
     "PS_NT_INTERVAL_SECONDS_PRECISION"},
    {PS_NT_IS_OR_IS_NOT, "PS_NT_IS_OR_IS_NOT", "PS_NT_IS_OR_IS_NOT"},
    {PS_NT_LEFT_OUTER_JOIN, "PS_NT_LEFT_OUTER_JOIN", "LEFT OUTER JOIN"},
    {PS_NT_LESS_THAN_OP, "PS_NT_LESS_THAN_OP", "<"},
    {PS_NT_LESS_THAN_OR_EQUALS_OP, "PS_NT_LESS_THAN_OR_EQUALS_OP", "<="},
    {PS_NT_LIKE, "PS_NT_LIKE", "LIKE"},
    {PS_NT_LIMIT, "PS_NT_LIMIT", "LIMIT"},
    {PS_NT_MAX, "PS_NT_MAX", "MAX"},
    {PS_NT_MIN, "PS_NT_MIN", "MIN"},
    {PS_NT_MULTIPLICATION_SIGN, "PS_NT_MULTIPLICATION_SIGN", "*"},
    {PS_NT_NOT, "PS_NT_NOT", "NOT"},
    {PS_NT_NOT_EQUALS_OP, "PS_NT_NOT_EQUALS_OP", "!="},
    {PS_NT_NOT_NULL, "PS_NT_NOT_NULL", "NOT NULL"},
    {PS_NT_NULL, "PS_NT_NULL", "NULL"},
    {PS_NT_NULLIF, "PS_NT_NULLIF", "PS_NT_NULLIF"},
    {PS_NT_OR, "PS_NT_OR", "OR"},
    {PS_NT_ORDER_BY, "PS_NT_ORDER_BY", "ORDER BY"},
    {PS_NT_ORDER_COLUMN, "PS_NT_ORDER_COLUMN", "PS_NT_ORDER_COLUMN"},
    {PS_NT_ORDER_COLUMN_LIST, "PS_NT_ORDER_COLUMN_LIST", "PS_NT_ORDER_COLUMN_LIST"},
    {PS_NT_ORDERING_SPECIFICATION_OPT, "PS_NT_ORDERING_SPECIFICATION_OPT",
     "PS_NT_ORDERING_SPECIFICATION_OPT"},
    {PS_NT_OUTER_JOIN_VT, "PS_NT_OUTER_JOIN_VT", "OJ"},
    {PS_NT_PARAMETER, "PS_NT_PARAMETER", "?"},
    {PS_NT_PARAMETER_LIST, "PS_NT_PARAMETER_LIST", "PS_NT_PARAMETER_LIST"},
    {PS_NT_PRIVILEGES, "PS_NT_PRIVILEGES", "ALL PRIVILEGES"},
    {PS_NT_PROCEDURE, "PS_NT_PROCEDURE", "PS_NT_PROCEDURE"},
    {PS_NT_PROCEDURE_CALL, "PS_NT_PROCEDURE_CALL", "CALL"},
    {PS_NT_PROCEDURE_NAME, "PS_NT_PROCEDURE_NAME", "PS_NT_PROCEDURE_NAME"},
    {PS_NT_QUANTIFIED_COMPARISON_PREDICATE, "PS_NT_QUANTIFIED_COMPARISON_PREDICATE",
     "PS_NT_QUANTIFIED_COMPARISON_PREDICATE"},
    {PS_NT_QUANTIFIER, "PS_NT_QUANTIFIER", "PS_NT_QUANTIFIER"},
    {PS_NT_REFERENCES_ACTION, "PS_NT_REFERENCES_ACTION", "PS_NT_REFERENCES_ACTION"},
    {PS_NT_REFERENCES_SPECIFICATION, "PS_NT_REFERENCES_SPECIFICATION", "PS_NT_REFERENCES_SPECIFICATION"},
    {PS_NT_REFERENTIAL_CONSTRAINT_DEFINITION, "PS_NT_REFERENTIAL_CONSTRAINT_DEFINITION",
     "PS_NT_REFERENTIAL_CONSTRAINT_DEFINITION"},
    {PS_NT_REVOKE_STATEMENT, "PS_NT_REVOKE_STATEMENT", "REVOKE"},
    {PS_NT_OUTER_JOIN, "PS_NT_OUTER_JOIN", "RIGHT OUTER JOIN"},
    {PS_NT_ROW_VALUE_LIST, "PS_NT_ROW_VALUE_LIST", "PS_NT_ROW_VALUE_LIST"},
    {PS_NT_SCALAR_OR_AGGR_FN, "PS_NT_SCALAR_OR_AGGR_FN", "PS_NT_SCALAR_OR_AGGR_FN"},
    {PS_NT_SCHEMA_NAME, "PS_NT_SCHEMA_NAME", "PS_NT_SCHEMA_NAME"},
    {PS_NT_SEARCHED_CASE, "PS_NT_SEARCHED_CASE", "PS_NT_SEARCHED_CASE"},
    {PS_NT_SEARCHED_WHEN_CLAUSE, "PS_NT_SEARCHED_WHEN_CLAUSE", "PS_NT_SEARCHED_WHEN_CLAUSE"},
    {PS_NT_SEARCHED_WHEN_CLAUSE_LIST, "PS_NT_SEARCHED_WHEN_CLAUSE_LIST", "PS_NT_SEARCHED_WHEN_CLAUSE_LIST"},
    {PS_NT_SELECT_LIMIT, "PS_NT_SELECT_LIMIT", "PS_NT_SELECT_LIMIT"},
    {PS_NT_SELECT_LIST, "PS_NT_SELECT_LIST", "PS_NT_SELECT_LIST"},
    {PS_NT_SELECT_STATEMENT, "PS_NT_SELECT_STATEMENT", "SELECT"},
    {PS_NT_SET_CATALOG, "PS_NT_SET_CATALOG", "SET CATALOG"},
    {PS_NT_SET_CLAUSE_LIST, "PS_NT_SET_CLAUSE_LIST", "PS_NT_SET_CLAUSE_LIST"},
    {PS_NT_SET_SCHEMA, "PS_NT_SET_SCHEMA", "SET SCHEMA"},
    {PS_NT_SET_QUANTIFIER, "PS_NT_SET_QUANTIFIER", "PS_NT_SET_QUANTIFIER"},
    {PS_NT_SIMPLE_CASE, "PS_NT_SIMPLE_CASE", "PS_NT_SIMPLE_CASE"},
    {PS_NT_SIMPLE_WHEN_CLAUSE, "PS_NT_SIMPLE_WHEN_CLAUSE", "PS_NT_SIMPLE_WHEN_CLAUSE"},
    {PS_NT_SIMPLE_WHEN_CLAUSE_LIST, "PS_NT_SIMPLE_WHEN_CLAUSE_LIST", "PS_NT_SIMPLE_WHEN_CLAUSE_LIST"},
    {PS_NT_SORT_SPECIFICATION, "PS_NT_SORT_SPECIFICATION", "PS_NT_SORT_SPECIFICATION"},
    {PS_NT_SORT_SPECIFICATION_LIST, "PS_NT_SORT_SPECIFICATION_LIST", "PS_NT_SORT_SPECIFICATION_LIST"},
    {PS_NT_SORTED_SELECT_STATEMENT, "PS_NT_SORTED_SELECT_STATEMENT", "PS_NT_SORTED_SELECT_STATEMENT"},
    {PS_NT_STDDEV, "PS_NT_STDDEV", "STDDEV"},
    {PS_NT_STDDEV_POP, "PS_NT_STDDEV_POP", "STDDEV_POP"},
    {PS_NT_SUM, "PS_NT_SUM", "SUM"},
    {PS_NT_TABLE_CONSTRAINT_DEFINITION, "PS_NT_TABLE_CONSTRAINT_DEFINITION",
     "PS_NT_TABLE_CONSTRAINT_DEFINITION"},
    {PS_NT_TABLE_CONSTRAINT_DEFINITION_LIST, "PS_NT_TABLE_CONSTRAINT_DEFINITION_LIST",
     "PS_NT_TABLE_CONSTRAINT_DEFINITION_LIST"},
    {PS_NT_TABLE_NAME, "PS_NT_TABLE_NAME", "PS_NT_TABLE_NAME"},
    {PS_NT_TABLE_REFERENCE, "PS_NT_TABLE_REFERENCE", "PS_NT_TABLE_REFERENCE"},
    {PS_NT_TABLE_REFERENCE_LIST, "PS_NT_TABLE_REFERENCE_LIST", "PS_NT_TABLE_REFERENCE_LIST"},
    {PS_NT_TABLE_VALUE_LIST, "PS_NT_TABLE_VALUE_LIST", "VALUES"},
    {PS_NT_TIME_LITERAL, "PS_NT_TIME_LITERAL", "t"},
    {PS_NT_TIMESTAMP_LITERAL, "PS_NT_TIMESTAMP_LITERAL", "ts"},
    {PS_NT_TOP_LEVEL_SELECT_STATEMENT, "PS_NT_TOP_LEVEL_SELECT_STATEMENT",
     "PS_NT_TOP_LEVEL_SELECT_STATEMENT"},
    {PS_NT_UNARY_MINUS_SIGN, "PS_NT_UNARY_MINUS_SIGN", "-"},
    {PS_NT_UNARY_PLUS_SIGN, "PS_NT_UNARY_PLUS_SIGN", "+"},
    {PS_NT_UNION, "PS_NT_UNION", "UNION"},
    {PS_NT_UNION_ALL, "PS_NT_UNION_ALL", "UNION ALL"},
    {PS_NT_UNIQUE, "PS_NT_UNIQUE", "UNIQUE"},
    {PS_NT_UNIQUE_SPECIFICATION, "PS_NT_UNIQUE_SPECIFICATION", "PS_NT_UNIQUE_SPECIFICATION"},
    {PS_NT_UPDATE_ACTION, "PS_NT_UPDATE_ACTION", "UPDATE"},
    {PS_NT_UPDATE_STATEMENT_SEARCHED, "PS_NT_UPDATE_STATEMENT_SEARCHED", "PS_NT_UPDATE_STATEMENT_SEARCHED"},
    {PS_NT_VALUE, "PS_NT_VALUE", "PS_NT_VALUE"},
    {PS_NT_VALUE_LIST, "PS_NT_VALUE_LIST", "PS_NT_VALUE_LIST"},
    {PS_NT_VAR, "PS_NT_VAR", "VAR"},
    {PS_NT_VAR_POP, "PS_NT_VAR_POP", "VAR_POP"},
    {PS_NT_VS_PRED_LIST, "PS_NT_VS_PRED_LIST", "PS_NT_VS_PRED_LIST"},
    {PS_NT_WHERE_CLAUSE, "PS_NT_WHERE_CLAUSE", "WHERE"},
    {PS_NT_INTERSECT, "PS_NT_INTERSECT", "INTERSECT"},
    {PS_NT_INTERSECT_ALL, "PS_NT_INTERSECT_ALL", "INTERSECT ALL"},
};

// A std::map keeps its elements where they are when others are added, which the pointers held in
// the index arrays and given to callers depend on; a container that moves its elements would leave
// them dangling.
typedef std::map<PSNonTerminalType, orvel_wstring> NonTerminalMap;

// The function-local static is initialised once even if several threads arrive together, so
// calling this needs no lock; reading or changing the map does, until Initialize has filled it.
NonTerminalMap& NameMap()
{
    static NonTerminalMap* const s_map = new NonTerminalMap();
    return *s_map;
}

NonTerminalMap& TextMap()
{
    static NonTerminalMap* const s_map = new NonTerminalMap();
    return *s_map;
}

// Never destroyed: a parse may still run on another thread at process exit.
Support::CriticalSection& MapLock()
{
    static Support::CriticalSection* const s_lock = new Support::CriticalSection();
    return *s_lock;
}

// Set once both maps hold every row; lookups by type do not read it themselves, since each index
// slot tells whether its entry exists.
std::atomic<bool> s_built(false);

// Every node made looks up its type's name and text, by type value
// (PS_NT_INTERSECT_ALL is the highest). A type's entries are made at the
// first lookup of that type (a statement uses few of the types), or all at
// once by Initialize; entries are only added, under the lock, and never move.
constexpr int32_t TYPE_COUNT = PS_NT_INTERSECT_ALL + 1;
// Static storage starts these slots as null, which Find takes to mean that the entry is not made
// yet.
std::atomic<const orvel_wstring*> s_namesByType[TYPE_COUNT];
std::atomic<const orvel_wstring*> s_textsByType[TYPE_COUNT];

// The map's entry for the row's type, added and indexed when absent; under
// the lock.
const orvel_wstring* AddEntry(NonTerminalMap& map, std::atomic<const orvel_wstring*>* index,
                              const NonTerminalRow& row, const char* text)
{
    // The entry can be there already: two threads may both see a null slot for PS_NT_AND, and the
    // one that gets the lock second finds what the first added. It then stores the same pointer
    // again, which changes nothing for readers.
    auto entry = map.find(row.m_type);
    if (map.end() == entry)
    {
        entry = map.emplace(row.m_type, orvel_wstring::FromAscii(text)).first;
    }
    // The release store comes after the string is complete and pairs with the acquire load in
    // Find, so a thread that sees the pointer without taking the lock also sees the finished
    // string. The array has a slot for the row because no type exceeds PS_NT_INTERSECT_ALL; a
    // higher one would need TYPE_COUNT raised.
    index[row.m_type].store(&entry->second, std::memory_order_release);
    return &entry->second;
}

// The map, the index and the row member must belong together, all for names or all for texts: the
// first lookup stores the member's string for good, so a mixed call would keep a name among the
// texts. Returns null for a type without a row.
const orvel_wstring* Find(NonTerminalMap& map, std::atomic<const orvel_wstring*>* index, PSNonTerminalType type,
                          const char* NonTerminalRow::*text)
{
    if ((type < 0) || (TYPE_COUNT <= type))
    {
        return nullptr;
    }
    const orvel_wstring* found = index[type].load(std::memory_order_acquire);
    if (nullptr != found)
    {
        return found;
    }
    // Reached while a type's slot is still null, and on each lookup of a type without a row. The
    // slot is not read again under the lock, since AddEntry looks in the map first and so cannot
    // add a second entry.
    Support::CriticalSectionLock lock(MapLock());
    for (const NonTerminalRow& row : s_rows)
    {
        if (row.m_type == type)
        {
            return AddEntry(map, index, row, row.*text);
        }
    }
    // Types 123 and 131 end here. Nothing is recorded for a miss, so asking again takes the lock
    // and scans the table again.
    return nullptr;
}

} // namespace

// Running this is optional before FindName and FindText, which make what they need; it is required
// before a whole map is handed out. Once the maps are full, a further call returns at the first
// check.
void PSNonTerminalMaps::Initialize()
{
    if (s_built.load(std::memory_order_acquire))
    {
        return;
    }
    Support::CriticalSectionLock lock(MapLock());
    // Another thread may have filled the maps while this one waited for the lock. A relaxed load
    // is enough here because the lock itself orders this read after that thread's writes.
    if (s_built.load(std::memory_order_relaxed))
    {
        return;
    }
    for (const NonTerminalRow& row : s_rows)
    {
        // AddEntry is called directly because the lock is already held, whereas Find would take it
        // again. Entries made by earlier lookups are kept, so pointers given out before remain
        // valid.
        AddEntry(NameMap(), s_namesByType, row, row.m_name);
        AddEntry(TextMap(), s_textsByType, row, row.m_text);
    }
    // Must come last: a thread that reads true at the first check goes on to use the maps without
    // the lock, so each entry has to be in place by then.
    s_built.store(true, std::memory_order_release);
}

const orvel_wstring* PSNonTerminalMaps::FindName(PSNonTerminalType type)
{
    // For PS_NT_AND this gives "PS_NT_AND", where FindText gives "AND".
    return Find(NameMap(), s_namesByType, type, &NonTerminalRow::m_name);
}

const orvel_wstring* PSNonTerminalMaps::FindText(PSNonTerminalType type)
{
    return Find(TextMap(), s_textsByType, type, &NonTerminalRow::m_text);
}

const std::map<PSNonTerminalType, orvel_wstring>& PSNonTerminalMaps::GetNameMap()
{
    // The caller reads the returned map without the lock, which works only because it is full:
    // once each row has its entry, a later Find or Initialize adds nothing to it.
    Initialize();
    return NameMap();
}

const std::map<PSNonTerminalType, orvel_wstring>& PSNonTerminalMaps::GetTextMap()
{
    // Without this call the map would hold just the texts looked up so far, perhaps none.
    Initialize();
    return TextMap();
}

} // namespace SQLEngine
} // namespace Orvel
