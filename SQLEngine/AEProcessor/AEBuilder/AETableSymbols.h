#pragma once

#include <vector>

#include "SQLEngine/AETree/AEColumnName.h"

namespace Orvel {
namespace SQLEngine {

class AEColumnInfo;
class AENamedRelationalExpr;

// The tables and derived tables of one FROM clause that a column reference
// can name, in the order they were entered (not owned), and the case rule
// names compare with.
class AETableSymbols
{
public:
    explicit AETableSymbols(bool isCaseSensitive) : m_isCaseSensitive(isCaseSensitive) {}

    // Enters a table: "TableOrCorNameNotUnique" for a name already entered,
    // "NoColumnNameSpecified" for an unnamed column, "DuplicatedColumnName"
    // for two columns of exactly the same name; a null table is
    // "InvalidArgument".
    void AddTable(AENamedRelationalExpr* table);
    // Fills the owner and column number when exactly one table has the
    // column (AEQueryOperation::FindColumn). A qualified name whose table lacks the column, or a qualifier
    // without its table part, is "MultiPartColNameNotBound"; a column of two
    // tables is "NonUniqueColRef".
    bool FindColumn(const AEColumnName& name, AEColumnInfo& info);

    const std::vector<AENamedRelationalExpr*>& GetTables() const noexcept { return m_tables; }
    bool IsCaseSensitive() const noexcept { return m_isCaseSensitive; }

private:
    std::vector<AENamedRelationalExpr*> m_tables;
    bool m_isCaseSensitive;
};

} // namespace SQLEngine
} // namespace Orvel
