#pragma once

#include <cstdint>
#include <map>

#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "SQLEngine/DSIExt/IProjectionHandler.h"
#include "Support/SharedPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class AEAdd;
class AENamedRelationalExpr;
class AEValueExpr;
class AEAggrFunction;
class AEColumn;
class AECountStarAggrFunction;
class AECustomScalarFn;
class AEDefault;
class AEDivide;
class AEIntervalLiteral;
class AELiteral;
class AEMultiply;
class AENegate;
class AENull;
class AEParameter;
class AEProxyColumn;
class AERename;
class AEScalarFn;
class AESearchedCase;
class AESearchedWhenClause;
class AESimpleCase;
class AESimpleWhenClause;
class AESubtract;
class AEValueSubQuery;

// The base of a data store's projection handler. Passdown offers each value
// of the select list to the operation of its kind; the data store either
// takes a value whole or is told, through PassdownColumn, the columns of
// its table the engine needs to compute it. The replacement table's columns
// are numbered in the order values and columns were taken.
//
// Each operation receives the value's alias (the AS name when the value
// stands directly under a rename, else null) and answers whether the data
// store takes the value; all refuse by default.
class DSIExtAbstractProjectionHandler : public IProjectionHandler
{
public:
    DSIExtAbstractProjectionHandler() = default;

    DSIExtAbstractProjectionHandler(const DSIExtAbstractProjectionHandler&) = delete;
    DSIExtAbstractProjectionHandler& operator=(const DSIExtAbstractProjectionHandler&) = delete;

    // The new table when every value was taken; null when nothing was taken
    // (tree unchanged) or part of it (the select list is then rewritten over
    // the new table, which becomes the projection's operand).
    Support::AutoPtr<AERelationalExpr> Passdown(AEProject* projection) override;

    // The table delivering, in output-column order, the values taken and the
    // columns told; null when nothing was taken.
    virtual Support::SharedPtr<DSIExtResultSet> CreateResult() = 0;

    virtual bool PassdownAdd(AEAdd*, const Support::orvel_wstring*) { return false; }
    virtual bool PassdownAggrFunction(AEAggrFunction*, const Support::orvel_wstring*) { return false; }
    // A column of the handler's table that the data store must deliver; it
    // always counts as taken.
    virtual void PassdownColumn(AEColumn* column, const Support::orvel_wstring* alias) = 0;
    virtual bool PassdownCountStarAggrFunction(AECountStarAggrFunction*, const Support::orvel_wstring*)
    {
        return false;
    }
    virtual bool PassdownCustomScalarFn(AECustomScalarFn*, const Support::orvel_wstring*) { return false; }
    virtual bool PassdownDefault(AEDefault*, const Support::orvel_wstring*) { return false; }
    virtual bool PassdownDivide(AEDivide*, const Support::orvel_wstring*) { return false; }
    virtual bool PassdownIntervalLiteral(AEIntervalLiteral*, const Support::orvel_wstring*) { return false; }
    virtual bool PassdownLiteral(AELiteral*, const Support::orvel_wstring*) { return false; }
    virtual bool PassdownMultiply(AEMultiply*, const Support::orvel_wstring*) { return false; }
    virtual bool PassdownNegate(AENegate*, const Support::orvel_wstring*) { return false; }
    virtual bool PassdownNull(AENull*, const Support::orvel_wstring*) { return false; }
    virtual bool PassdownParameter(AEParameter*, const Support::orvel_wstring*) { return false; }
    // Proxy columns never reach a projection over a table:
    // "InvalidOperation" ("PassdownProxyColumn").
    virtual bool PassdownProxyColumn(AEProxyColumn* column, const Support::orvel_wstring* alias);
    // Renames are seen through: no visit calls it.
    virtual bool PassdownRename(AERename*, const Support::orvel_wstring*) { return false; }
    virtual bool PassdownScalarFn(AEScalarFn*, const Support::orvel_wstring*) { return false; }
    virtual bool PassdownSearchedCase(AESearchedCase*, const Support::orvel_wstring*) { return false; }
    virtual bool PassdownSearchedWhenClause(AESearchedWhenClause*, const Support::orvel_wstring*)
    {
        return false;
    }
    virtual bool PassdownSimpleCase(AESimpleCase*, const Support::orvel_wstring*) { return false; }
    virtual bool PassdownSimpleWhenClause(AESimpleWhenClause*, const Support::orvel_wstring*)
    {
        return false;
    }
    virtual bool PassdownSubtract(AESubtract*, const Support::orvel_wstring*) { return false; }
    virtual bool PassdownValueSubQuery(AEValueSubQuery*, const Support::orvel_wstring*) { return false; }

protected:
    // The projection's base table; null until Passdown records it.
    DSIExtResultSet* GetTable() const noexcept { return m_table.Get(); }

private:
    friend class DSIExtProjectValPassdownVisitor;

    // Replaces the columns of the stored table inside the value by columns
    // of the new table, as the column map places them.
    void RewriteColumns(AEValueExpr* value, AENamedRelationalExpr* newTable);

    // The replacement table's column for the next value or column taken.
    uint16_t m_nextOutputColumn = 0;
    // Base-table column -> output column.
    std::map<uint16_t, uint16_t> m_columnMap;
    // Select-list position of a value taken whole -> output column.
    std::map<uint16_t, uint16_t> m_valueMap;
    Support::SharedPtr<DSIExtResultSet> m_table;
};

} // namespace SQLEngine
} // namespace Orvel
