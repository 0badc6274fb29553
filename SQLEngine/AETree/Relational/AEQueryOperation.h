#pragma once

#include <cstdint>
#include <vector>

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AETree/AEColumnName.h"
#include "SQLEngine/AETree/AENode.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AESort;
class AETopNSort;

// Whatever can be the body of a query statement: it has result columns, and
// finds them by name and shows them as a result-set column list.
class AEQueryOperation : public AENode
{
public:
    bool IsQueryOperation() const override { return true; }
    AE_ANSWER_DOWNCAST(AEQueryOperation, GetAsQueryOperation)

    virtual uint16_t GetColumnCount() const = 0;
    // The result column (not owned by the caller).
    virtual DSI::IColumn* GetColumn(uint16_t columnNumber) = 0;
    AE_DECLARE_DOWNCAST(AESort, GetAsSort)
    AE_DECLARE_DOWNCAST(AETopNSort, GetAsTopNSort)

    // The result column a reference's column part names (AEColumnNameMatcher);
    // an empty column part raises "InvalidArgument", a NULL column name never
    // matches.
    bool FindColumn(const AEColumnName& name, uint16_t& columnNumber, bool caseSensitive);

    // One holder per result column, in column order. The list must not
    // outlive this tree: the holders show the tree's own columns.
    Support::AutoPtr<DSI::DSIResultSetColumns> CreateColumns();
    // One holder per listed column number, in list order (repeats allowed).
    Support::AutoPtr<DSI::DSIResultSetColumns>
    CreateColumnsSubset(const std::vector<uint16_t>& columnNumbers);

protected:
    AEQueryOperation() = default;
    AEQueryOperation(const AEQueryOperation& other) : AENode(other) {}
};

} // namespace SQLEngine
} // namespace Orvel
