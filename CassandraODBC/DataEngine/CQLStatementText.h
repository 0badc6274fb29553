#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Orvel {
namespace CassandraODBC {

// One term of a SELECT list.
struct CQLSelectedTerm
{
    // The table column the term shows, under any alias; empty for anything
    // else (a function, an aggregate, a literal).
    std::string m_column;
    // A count (COUNT(*), COUNT(c)): never NULL.
    bool m_isCount = false;
};

// What a column's type means to sending a write to it again.
enum class CQLColumnKind
{
    UNKNOWN, // not in the schema
    LIST,    // a list that is not frozen: its elements are keyed by the time of each write
    COUNTER,
    OTHER
};

// The kind of a column: keyspace (empty: the current one), table, column,
// each as Cassandra names it.
using CQLColumnKindLookup =
    std::function<CQLColumnKind(const std::string& keyspace, const std::string& table, const std::string& column)>;

// The changes the data engine makes to an application's statement text
// (UTF-8) before it goes to Cassandra. Each one works on the text outside
// string literals ('...' and $$...$$), quoted identifiers ("...") and
// comments (--, // and /* */): what is inside those is never changed.
class CQLStatementText
{
public:
    // Removes every statement terminator (";").
    static std::string RemoveTerminators(const std::string& text);
    // The same in place: the text's room stays as it was.
    static void EraseTerminators(std::string& text);

    // Replaces the catalog qualifier "Cassandra." (any letter case) by one
    // blank where "Cassandra" stands as a word of its own that is not itself
    // qualified (ks.cassandra.c keeps its name).
    static std::string RemoveCatalogQualifiers(const std::string& text);
    // The same in place.
    static void EraseCatalogQualifiers(std::string& text);

    // Trims leading blanks and tabs; then, when the text begins with the
    // words TRUNCATE TABLE (any letter case), drops TABLE: "TRUNCATE " and
    // the rest follow. A word that only starts with TABLE (TRUNCATE tablex)
    // names a table and is kept. True when the text was rewritten.
    static bool ApplyTruncateRule(std::string& text);

    // The terms of a SELECT's list, in order (SELECT JSON: its one text
    // term). False when the text is no SELECT or its list cannot be read term
    // by term; SELECT * gives true, no terms and isStar set. A name without
    // quotes is lower-cased, as Cassandra folds it.
    static bool GetSelectedTerms(const std::string& text, std::vector<CQLSelectedTerm>& terms, bool& isStar);

    // Where the first word of the text starts: past blanks (spaces and
    // control characters 9 to 13) and comments; the text's size when none.
    static size_t StartOfCode(const std::string& text);

    // Whether the text holds a bind marker (?) outside literals, quoted
    // names and comments.
    static bool HasMarker(const std::string& text);

    // Whether Cassandra applies the statement alike however often it
    // arrives, so that it may be sent again once a node may have it: a
    // SELECT; an INSERT, UPDATE or DELETE without a condition (IF), without a
    // function call (now(), uuid() differ at every execution) and without a
    // write to a list (set whole, appended, prepended, or an element by its
    // position: a list's elements are keyed by the time of each write) or a
    // counter; a batch of such writes (not a COUNTER batch). A value whose
    // column could be a list (a bind marker, a [...] literal, + or -) asks
    // kindOf; an unknown column is taken for a list. Anything else (JSON
    // inserts, DDL, text that cannot be read) is not.
    static bool IsIdempotent(const std::string& text, const CQLColumnKindLookup& kindOf);
};

} // namespace CassandraODBC
} // namespace Orvel
