#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/AETree/AEColumnName.h"
#include "SQLEngine/AETree/Relational/AEQueryOperation.h"
#include "SQLEngine/DSIExt/DSIExtIndexMetadataList.h"

namespace Orvel {
namespace SQLEngine {

class ETRelationalExpr;
class AEColumn;
class AEColumnInfo;
class AEBinaryRelationalExpr;
class AEUnaryRelationalExpr;
class AENamedRelationalExpr;
class AEAggregate;
class AECrossJoin;
class AEDistinct;
class AEDummyTable;
class AEExcept;
class AEIntersect;
class AEJoin;
class AEProcedure;
class AEProject;
class AESelect;
class AESubQuery;
class AETable;
class AETableConstructor;
class AETop;
class AEUnion;
class AEInsertionTable;

// The base of every relational (row-set) node: outer-join flags, the link to
// its execution node, the node it was copied from, and the registry of the
// column references (AEColumn nodes) that name its columns.
class AERelationalExpr : public AEQueryOperation
{
public:
    // Clears the registered flag of every column still in the registry, so
    // that a column outliving this expression never unregisters from freed
    // memory.
    ~AERelationalExpr() override;

    bool IsRelationalExpr() const override { return true; }
    AE_ANSWER_DOWNCAST(AERelationalExpr, GetAsRelationalExpr)

    virtual bool IsBinaryRelationalExpr() const;
    AE_DECLARE_DOWNCAST(AEBinaryRelationalExpr, GetAsBinaryRelationalExpr)
    virtual bool IsUnaryRelationalExpr() const;
    AE_DECLARE_DOWNCAST(AEUnaryRelationalExpr, GetAsUnaryRelationalExpr)
    virtual bool IsNamedRelationalExpr() const;
    AE_DECLARE_DOWNCAST(AENamedRelationalExpr, GetAsNamedRelationalExpr)
    virtual void SetOuterJoinOperand(bool isOuterJoinOperand);
    virtual bool IsOuterJoinOperand() const;
    virtual void UpdateOuterJoinNullability();
    // Raises "InvalidOperation" here; named expressions and joins answer.
    virtual bool FindQColumn(const AEColumnName& name, bool caseSensitive, AEColumnInfo& columnInfo);
    virtual IIndexMetadataList* GetIndexMetadataList();
    AE_DECLARE_DOWNCAST(AEAggregate, GetAsAggregate)
    AE_DECLARE_DOWNCAST(AECrossJoin, GetAsCrossJoin)
    AE_DECLARE_DOWNCAST(AEDistinct, GetAsDistinct)
    AE_DECLARE_DOWNCAST(AEDummyTable, GetAsDummyTable)
    AE_DECLARE_DOWNCAST(AEExcept, GetAsExcept)
    AE_DECLARE_DOWNCAST(AEIntersect, GetAsIntersect)
    AE_DECLARE_DOWNCAST(AEJoin, GetAsJoin)
    AE_DECLARE_DOWNCAST(AEProcedure, GetAsProcedure)
    AE_DECLARE_DOWNCAST(AEProject, GetAsProject)
    AE_DECLARE_DOWNCAST(AESelect, GetAsSelect)
    AE_DECLARE_DOWNCAST(AESubQuery, GetAsSubQuery)
    AE_DECLARE_DOWNCAST(AETable, GetAsTable)
    AE_DECLARE_DOWNCAST(AETableConstructor, GetAsTableConstructor)
    AE_DECLARE_DOWNCAST(AETop, GetAsTop)
    AE_DECLARE_DOWNCAST(AEUnion, GetAsUnion)
    AE_DECLARE_DOWNCAST(AEInsertionTable, GetAsInsertionTable)
    virtual void AddColumnReference(AEColumn* column);
    virtual const std::vector<AEColumn*>& GetColumnReferences() const;
    // Removes the first entry of that column; an unknown column changes nothing.
    virtual void RemoveColumnReference(AEColumn* column);
    // Whether the data of a result column must be retrieved.
    virtual void SetDataNeeded(uint16_t columnNumber, bool isNeeded) = 0;
    // Stores the context in every registered column, then in every
    // relational child.
    virtual void SetColumnReferencesContext(ETRelationalExpr* context);

    // Flags the inputs that execution scans repeatedly (the optimizer calls
    // it on every relational node); nothing here.
    virtual void MarkRepeatedScans();
    // Sets the repeatedly-scanned flag of this node and of its relational
    // children (not of relational expressions inside values).
    void SetRepeatedlyScanned(bool isRepeatedlyScanned);
    bool IsRepeatedlyScanned() const noexcept { return m_isRepeatedlyScanned; }

    // Sets the outer-join nullability of this expression and of its relational
    // descendants (not of sub-queries inside conditions or values).
    void SetOuterJoinNullable(bool isNullable);
    bool IsOuterJoinNullable() const noexcept { return m_isOuterJoinNullable; }
    // Whether an enclosing outer join may extend this expression's rows with
    // NULLs: going up through relational parents only (a sub-query inside a
    // value or condition is its own query), it lies on a LEFT join's right
    // side, a RIGHT join's left side or either side of a FULL join. Read from
    // the tree as it stands, unlike the flag above (an optimizer setting).
    bool IsOnOuterJoinNullSide() const;

    ETRelationalExpr* GetExecutionNode() const noexcept { return m_executionNode; }
    void SetExecutionNode(ETRelationalExpr* node) noexcept { m_executionNode = node; }
    // The node this one is a copy of; null unless made by copying.
    const AERelationalExpr* GetClonedFrom() const noexcept { return m_clonedFrom; }

protected:
    AERelationalExpr() = default;
    // Keeps both outer-join flags and points back at the source; no parent,
    // execution node or registered columns, a fresh empty index list.
    AERelationalExpr(const AERelationalExpr& other);

private:
    DSIExtIndexMetadataList m_indexMetadataList;
    bool m_isOuterJoinNullable = false;
    ETRelationalExpr* m_executionNode = nullptr;
    const AERelationalExpr* m_clonedFrom = nullptr;
    std::vector<AEColumn*> m_columnReferences;
    bool m_isOuterJoinOperand = false;
    bool m_isRepeatedlyScanned = false;
};

} // namespace SQLEngine
} // namespace Orvel
