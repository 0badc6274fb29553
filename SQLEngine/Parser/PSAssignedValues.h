#pragma once

#include <vector>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class PSParseNode;
class PSParseResult;

// The values an INSERT's VALUES rows or an UPDATE's SET clauses assign, as
// the parse tree holds them.
class PSAssignedValues
{
public:
    // Puts NULL in place of every value the statement assigns to the column
    // (named as the statement names it, else in any case): in each VALUES
    // row under an INSERT's column list, or in the SET clause. True when a
    // value other than NULL was replaced.
    static bool SetNullForColumn(PSParseResult& parsed, const Support::orvel_wstring& column);
    // The same for every assigned value that calls the function (any case).
    static bool SetNullWhereCalled(PSParseResult& parsed, const Support::orvel_wstring& function);
    // Whether the node computes a value without reading a row: arithmetic,
    // a concatenation, a function, CASE, COALESCE, NULLIF or a date, time,
    // timestamp or GUID literal, over no column, parameter or query.
    static bool IsComputedWithoutRows(const PSParseNode* node);
    // A column of the table a searched UPDATE or DELETE writes, or a query
    // of one table reads, and a value computed without rows (see
    // IsComputedWithoutRows) that the statement compares with it in its
    // WHERE (=, <>, <, <=, >, >=, IN, BETWEEN) or that an UPDATE's SET value
    // holds.
    struct ComparedValue
    {
        PSParseNode* m_table;
        PSParseNode* m_column;
        PSParseNode* m_value;
    };
    static std::vector<ComparedValue> CollectComparedValues(const PSParseResult& parsed);
    // Puts the compared value's table, column and value in place of those of
    // the parsed "INSERT INTO t (c) VALUES (NULL)", which then writes the
    // value into the column; they stay owned by their own parse result.
    // False when this is no such statement.
    static bool InsertInPlace(PSParseResult& insert, const ComparedValue& compared);
    // Puts the value in place of the NULL the parsed "SELECT NULL" selects;
    // the value stays owned by its own parse result, which must outlive this
    // one's use. False when this is no such statement.
    static bool SelectInPlaceOfNull(PSParseResult& select, PSParseNode* value);
};

} // namespace SQLEngine
} // namespace Orvel
