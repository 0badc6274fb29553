/*
 * Supplies what relational nodes share: a registry of the columns that refer to them, flags handed
 * down the tree, and a walk up the tree that looks for outer joins. The downward setters store a
 * value in this node, then recurse through GetChild into relational children only. Columns
 * register and unregister themselves by raw pointer, so the registry and the columns' registered
 * flags have to stay in step.
 */
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"

#include <algorithm>

#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Value/AEColumn.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AERelationalExpr.cpp";
} // namespace

// The registry is left out of the initializers and so starts empty, because the source's columns
// refer to the source and not to the copy. The back pointer names the direct source: if B is
// copied from A and C from B, C points to B. It is not owned.
AERelationalExpr::AERelationalExpr(const AERelationalExpr& other)
    : AEQueryOperation(other), m_isOuterJoinNullable(other.m_isOuterJoinNullable), m_executionNode(nullptr),
      m_clonedFrom(&other), m_isOuterJoinOperand(other.m_isOuterJoinOperand),
      m_isRepeatedlyScanned(other.m_isRepeatedlyScanned)
{}

AERelationalExpr::~AERelationalExpr()
{
    // The columns are not owned and are not deleted here. Each pointer is dereferenced, though, so
    // a column destroyed before this node must have been removed from the registry first.
    for (AEColumn* column : m_columnReferences)
    {
        column->SetRegistered(false);
    }
}

bool AERelationalExpr::IsBinaryRelationalExpr() const
{
    return false;
}

bool AERelationalExpr::IsUnaryRelationalExpr() const
{
    return false;
}

bool AERelationalExpr::IsNamedRelationalExpr() const
{
    return false;
}

AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AEBinaryRelationalExpr, GetAsBinaryRelationalExpr, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AEUnaryRelationalExpr, GetAsUnaryRelationalExpr, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AENamedRelationalExpr, GetAsNamedRelationalExpr, SOURCE_UNIT)

void AERelationalExpr::SetOuterJoinOperand(bool isOuterJoinOperand)
{
    m_isOuterJoinOperand = isOuterJoinOperand;
}

bool AERelationalExpr::IsOuterJoinOperand() const
{
    return m_isOuterJoinOperand;
}

// Does nothing by default; a derived node overrides it when it has nullability to work out.
void AERelationalExpr::UpdateOuterJoinNullability() {}

bool AERelationalExpr::FindQColumn(const AEColumnName&, bool, AEColumnInfo&)
{
    RaiseInvalidOperation("FindQColumn", SOURCE_UNIT, __LINE__);
}

IIndexMetadataList* AERelationalExpr::GetIndexMetadataList()
{
    // The list is a member, so the pointer is valid only as long as this node. AEProject and
    // AESelect override this to hand out their operand's list instead.
    return &m_indexMetadataList;
}

AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AEAggregate, GetAsAggregate, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AECrossJoin, GetAsCrossJoin, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AEDistinct, GetAsDistinct, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AEDummyTable, GetAsDummyTable, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AEExcept, GetAsExcept, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AEIntersect, GetAsIntersect, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AEJoin, GetAsJoin, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AEProcedure, GetAsProcedure, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AEProject, GetAsProject, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AESelect, GetAsSelect, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AESubQuery, GetAsSubQuery, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AETable, GetAsTable, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AETableConstructor, GetAsTableConstructor, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AETop, GetAsTop, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AEUnion, GetAsUnion, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AERelationalExpr, AEInsertionTable, GetAsInsertionTable, SOURCE_UNIT)

void AERelationalExpr::AddColumnReference(AEColumn* column)
{
    if (m_columnReferences.empty())
    {
        // One allocation for the references of a usual statement.
        m_columnReferences.reserve(8);
    }
    // Duplicates are not filtered: a column added twice has two entries and needs two calls of
    // RemoveColumnReference to disappear.
    m_columnReferences.push_back(column);
}

const std::vector<AEColumn*>& AERelationalExpr::GetColumnReferences() const
{
    return m_columnReferences;
}

void AERelationalExpr::RemoveColumnReference(AEColumn* column)
{
    const auto found = std::find(m_columnReferences.begin(), m_columnReferences.end(), column);
    if (m_columnReferences.end() != found)
    {
        m_columnReferences.erase(found);
    }
}

void AERelationalExpr::SetColumnReferencesContext(ETRelationalExpr* context)
{
    for (AEColumn* column : m_columnReferences)
    {
        column->SetResolutionContext(context);
    }
    for (uint64_t i = 0; i < GetNumChildren(); ++i)
    {
        AENode* child = GetChild(i);
        // A child can be null, as with an AESelect whose condition is taken away. Value lists and
        // conditions are skipped, so columns inside them get the context only through the registry
        // of the expression they refer to.
        if ((nullptr != child) && child->IsRelationalExpr())
        {
            child->GetAsRelationalExpr()->SetColumnReferencesContext(context);
        }
    }
}

void AERelationalExpr::MarkRepeatedScans() {}

void AERelationalExpr::SetRepeatedlyScanned(bool isRepeatedlyScanned)
{
    // The value overwrites the flag in the whole relational subtree, so the order of calls
    // matters: passing false to an ancestor clears what was set earlier on a node below it.
    m_isRepeatedlyScanned = isRepeatedlyScanned;
    for (uint64_t i = 0; i < GetNumChildren(); ++i)
    {
        AENode* child = GetChild(i);
        if ((nullptr != child) && child->IsRelationalExpr())
        {
            child->GetAsRelationalExpr()->SetRepeatedlyScanned(isRepeatedlyScanned);
        }
    }
}

void AERelationalExpr::SetOuterJoinNullable(bool isNullable)
{
    m_isOuterJoinNullable = isNullable;
    for (uint64_t i = 0; i < GetNumChildren(); ++i)
    {
        AENode* child = GetChild(i);
        if ((nullptr != child) && child->IsRelationalExpr())
        {
            child->GetAsRelationalExpr()->SetOuterJoinNullable(isNullable);
        }
    }
}

bool AERelationalExpr::IsOnOuterJoinNullSide() const
{
    // child trails one step behind parent, so that at a join it is the join's direct operand
    // through which the walk came up, not necessarily this node.
    const AENode* child = this;
    for (const AENode* parent = GetParent(); (nullptr != parent) && parent->IsRelationalExpr();
         child = parent, parent = parent->GetParent())
    {
        if (AE_NT_JOIN != parent->GetNodeType())
        {
            // The loop header still advances both pointers after this, so filters, projections and
            // other nodes are simply climbed through.
            continue;
        }
        const AEJoinType joinType = parent->GetAsRelationalExpr()->GetAsJoin()->GetJoinType();
        // The side is told by pointer identity with child 0. For a table under an AESelect that is
        // the right operand of a LEFT join, child is the AESelect, isLeft is false and the result
        // is true. As the left operand of that join it would not match, and the walk would go on
        // to joins further up.
        const bool isLeft = (parent->GetChild(0) == child);
        if ((AE_FULL_OUTER_JOIN == joinType) ||
            (isLeft ? (AE_RIGHT_OUTER_JOIN == joinType) : (AE_LEFT_OUTER_JOIN == joinType)))
        {
            return true;
        }
    }
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
