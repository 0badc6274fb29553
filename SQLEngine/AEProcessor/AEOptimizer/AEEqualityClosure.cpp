/*
 * Adds equalities that follow from those a statement already states, so that more tables can be
 * filtered by a constant or by their own columns. Adjoining selections, inner joins and cross
 * joins form a block whose conjuncts all hold for its rows; their equalities are merged into
 * classes of equal columns, each with at most one constant. What the classes imply but nobody
 * wrote is added at the block's top node. One-sided outer joins end a block and get their own
 * classes from their ON condition, helped by the constants of the block above, and gain conditions
 * on the null-supplying side only.
 */
#include "SQLEngine/AEProcessor/AEOptimizer/AEEqualityClosure.h"

#include <algorithm>

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/ICollation.h"
#include "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;

namespace {

bool IsOfType(const AENode* node, AENodeType type)
{
    return (nullptr != node) && (type == node->GetNodeType());
}

bool IsInnerJoin(const AENode* node)
{
    return IsOfType(node, AE_NT_JOIN) &&
           (AE_INNER_JOIN == const_cast<AENode*>(node)->GetAsRelationalExpr()->GetAsJoin()->GetJoinType());
}

bool IsOneSidedOuterJoin(const AENode* node)
{
    if (!IsOfType(node, AE_NT_JOIN))
    {
        return false;
    }
    const AEJoinType type = const_cast<AENode*>(node)->GetAsRelationalExpr()->GetAsJoin()->GetJoinType();
    return (AE_LEFT_OUTER_JOIN == type) || (AE_RIGHT_OUTER_JOIN == type);
}

// A selection (not a HAVING: its rows are groups), an inner join or a cross
// join: each passes on only rows meeting its conjuncts and its operands'.
bool IsBlockMember(const AENode* node)
{
    if (IsOfType(node, AE_NT_SELECT))
    {
        return !IsOfType(node->GetChild(0), AE_NT_AGGREGATE);
    }
    return IsInnerJoin(node) || IsOfType(node, AE_NT_CROSS_JOIN);
}

// Splits nested ANDs from left to right. The pointers refer to nodes still owned by the tree, and
// a missing condition adds nothing.
void CollectConjuncts(AEBooleanExpr* condition, std::vector<AEBooleanExpr*>& conjuncts)
{
    if (nullptr == condition)
    {
        return;
    }
    if (IsOfType(condition, AE_NT_AND))
    {
        CollectConjuncts(condition->GetChild(0)->GetAsBooleanExpr(), conjuncts);
        CollectConjuncts(condition->GetChild(1)->GetAsBooleanExpr(), conjuncts);
        return;
    }
    conjuncts.push_back(condition);
}

// A column of this query's own tables.
AEColumn* AsOwnColumn(AEValueExpr* value)
{
    if (!IsOfType(value, AE_NT_COLUMN))
    {
        return nullptr;
    }
    AEColumn* column = value->GetAsColumn();
    return (column->IsOuterReference() || (nullptr == column->GetNamedRelationalExpr())) ? nullptr : column;
}

// A value the same for every row: a literal, a negated literal or an input
// parameter.
bool IsConstant(AEValueExpr* value)
{
    // Only a minus directly over a literal counts; a negated column or parameter is refused.
    if (IsOfType(value, AE_NT_NEGATE))
    {
        return IsOfType(value->GetChild(0), AE_NT_LITERAL);
    }
    return IsOfType(value, AE_NT_LITERAL) ||
           (IsOfType(value, AE_NT_PARAMETER) &&
            (AEParameter::PARAM_INPUT == value->GetAsParameter()->GetParameterType()));
}

// Whether a = b and b = c give a = c, and a = k gives b = k as b = a and
// a = k compare: the same type, signedness and collation.
bool ComparesAsOwnKind(AEColumn* left, AEColumn* right)
{
    Support::SqlTypeMetadata* leftType = left->GetMetadata();
    Support::SqlTypeMetadata* rightType = right->GetMetadata();
    if (!leftType->IsEqual(*rightType) || (leftType->m_isUnsigned != rightType->m_isUnsigned))
    {
        return false;
    }
    DSI::DSIColumnMetadata* leftColumn = left->GetColumnMetadata();
    DSI::DSIColumnMetadata* rightColumn = right->GetColumnMetadata();
    const DSI::ICollation* leftCollation =
        (nullptr == leftColumn) ? nullptr : leftColumn->GetCollation().Get();
    const DSI::ICollation* rightCollation =
        (nullptr == rightColumn) ? nullptr : rightColumn->GetCollation().Get();
    // With a collation missing on one side the columns do not match; with both missing they do, as
    // the two null pointers are equal.
    if ((nullptr == leftCollation) || (nullptr == rightCollation))
    {
        return leftCollation == rightCollation;
    }
    return leftCollation->Equals(*rightCollation);
}

// Collects by identity, the node itself included, which lets column keys be tested for the side of
// a join they come from.
std::set<const AENode*> NamedRelationsUnder(AENode* node)
{
    std::set<const AENode*> relations;
    for (AETreeWalker walker(node); walker.HasMore();)
    {
        AENode* current = walker.GetNext();
        if (current->IsRelationalExpr() && current->GetAsRelationalExpr()->IsNamedRelationalExpr())
        {
            relations.insert(current);
        }
    }
    return relations;
}

// ANDs the condition into the node's own condition.
void AddCondition(AENode* node, AutoPtr<AEBooleanExpr> condition)
{
    if (IsOfType(node, AE_NT_SELECT))
    {
        AETreeManipulator::PushToSelect(std::move(condition), node->GetAsRelationalExpr());
        return;
    }
    if (IsOfType(node, AE_NT_CROSS_JOIN))
    {
        // A new selection over the cross join takes it.
        AETreeManipulator::PushToCrossJoin(condition.Detach(), node->GetAsRelationalExpr());
        // The first derived condition creates the selection; later ones for the same cross join go
        // into it.
        return;
    }
    AEJoin* join = node->GetAsRelationalExpr()->GetAsJoin();
    AEBooleanExpr* old = join->GetJoinCond();
    // A TRUE condition adds nothing to a conjunction, so it is dropped and not kept as an operand.
    if ((nullptr == old) || IsOfType(old, AE_NT_BOOLEAN_TRUE))
    {
        if (nullptr != old)
        {
            join->TakeJoinCond();
        }
        join->SetJoinCond(std::move(condition));
        return;
    }
    join->SetJoinCond(AutoPtr<AEBooleanExpr>(new AEAnd(std::move(condition), join->TakeJoinCond())));
}

} // namespace

// Finds the representative of a class, then points each key on the way straight at it: with c
// under b under a, c ends up directly under a. The column must have been added before, because
// looking up an unknown key would insert an empty entry.
AEEqualityClosure::ColumnKey AEEqualityClosure::Classes::Find(ColumnKey column)
{
    ColumnKey root = column;
    while (m_parent[root] != root)
    {
        root = m_parent[root];
    }
    while (m_parent[column] != root)
    {
        ColumnKey next = m_parent[column];
        m_parent[column] = root;
        column = next;
    }
    return root;
}

void AEEqualityClosure::Classes::Add(AEColumn* column)
{
    const ColumnKey key(column->GetNamedRelationalExpr(), column->GetColumnNum());
    // The first mention of a column supplies the node that is cloned later, and its place in
    // m_order. That order, and not the pointer values in the keys, decides the order of the
    // derived conditions.
    if (m_parent.emplace(key, key).second)
    {
        m_nodes[key] = column;
        m_order.push_back(key);
    }
}

void AEEqualityClosure::Derive(AEStatement* statement)
{
    // The walk finishes before any condition is added, because adding one can put new selections
    // into the tree being walked.
    std::vector<AENode*> roots;
    std::vector<AERelationalExpr*> outerJoins;
    for (AETreeWalker walker(statement); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        // A member whose parent is not a member is the top of its block; members below it are
        // reached by CollectBlock.
        if (IsBlockMember(node) && !IsBlockMember(node->GetParent()))
        {
            roots.push_back(node);
        }
        else if (IsOneSidedOuterJoin(node))
        {
            outerJoins.push_back(node->GetAsRelationalExpr());
        }
    }
    std::set<AERelationalExpr*> done;
    for (AENode* root : roots)
    {
        std::vector<AEBooleanExpr*> conjuncts;
        std::vector<AERelationalExpr*> leaves;
        CollectBlock(root, conjuncts, leaves);
        Classes classes;
        for (AEBooleanExpr* conjunct : conjuncts)
        {
            AddEquality(conjunct, classes);
        }
        for (AERelationalExpr* join : leaves)
        {
            // The join sits directly under this block, so the constants the block demands apply to
            // its rows.
            DeriveOuterJoin(join, &classes);
            done.insert(join);
        }
        for (AutoPtr<AEBooleanExpr>& derived : MakeDerived(classes, nullptr))
        {
            AddCondition(root, std::move(derived));
        }
    }
    for (AERelationalExpr* join : outerJoins)
    {
        // Joins not reached from a block, such as one nested in another outer join, have only
        // their own ON condition to draw on.
        if (0 == done.count(join))
        {
            DeriveOuterJoin(join, nullptr);
        }
    }
}

void AEEqualityClosure::CollectBlock(AENode* node, std::vector<AEBooleanExpr*>& conjuncts,
                                     std::vector<AERelationalExpr*>& outerJoins)
{
    // The descent ends here: the ON condition of an outer join does not hold for its null-extended
    // rows, so its equalities must not join the block's.
    if (IsOneSidedOuterJoin(node))
    {
        outerJoins.push_back(node->GetAsRelationalExpr());
        return;
    }
    if (!IsBlockMember(node))
    {
        return;
    }
    if (IsOfType(node, AE_NT_SELECT))
    {
        CollectConjuncts(node->GetAsRelationalExpr()->GetAsSelect()->GetSelectCond(), conjuncts);
        CollectBlock(node->GetChild(0), conjuncts, outerJoins);
        return;
    }
    if (IsOfType(node, AE_NT_JOIN))
    {
        CollectConjuncts(node->GetAsRelationalExpr()->GetAsJoin()->GetJoinCond(), conjuncts);
    }
    CollectBlock(node->GetChild(0), conjuncts, outerJoins);
    CollectBlock(node->GetChild(1), conjuncts, outerJoins);
}

void AEEqualityClosure::AddEquality(AEBooleanExpr* conjunct, Classes& classes)
{
    if (!IsOfType(conjunct, AE_NT_COMPARISON))
    {
        return;
    }
    AEComparison* comparison = conjunct->GetAsComparison();
    // Only single values on both sides are taken; a comparison of longer lists is left alone.
    if ((SE_COMP_EQ != comparison->GetComparisonOp()) ||
        (1 != comparison->GetLeftOperand()->GetNumChildren()) ||
        (1 != comparison->GetRightOperand()->GetNumChildren()))
    {
        return;
    }
    AEValueExpr* left = comparison->GetLeftOperand()->GetChild(0)->GetAsValueExpr();
    AEValueExpr* right = comparison->GetRightOperand()->GetChild(0)->GetAsValueExpr();
    AEColumn* leftColumn = AsOwnColumn(left);
    AEColumn* rightColumn = AsOwnColumn(right);
    if ((nullptr != leftColumn) && (nullptr != rightColumn))
    {
        // Without this check a chain of equalities through differing types or collations could
        // yield an equality that does not hold.
        if (!ComparesAsOwnKind(leftColumn, rightColumn))
        {
            return;
        }
        classes.Add(leftColumn);
        classes.Add(rightColumn);
        const ColumnKey a(leftColumn->GetNamedRelationalExpr(), leftColumn->GetColumnNum());
        const ColumnKey b(rightColumn->GetNamedRelationalExpr(), rightColumn->GetColumnNum());
        // Stored as an ordered pair, so a = b and b = a are one entry. It is recorded before the
        // roots are compared: with a = b, b = c and a = c written, the last one merges nothing but
        // must still not be derived again.
        classes.m_written.insert(std::minmax(a, b));
        const ColumnKey rootA = classes.Find(a);
        const ColumnKey rootB = classes.Find(b);
        if (rootA == rootB)
        {
            return;
        }
        classes.m_parent[rootB] = rootA;
        auto constant = classes.m_constants.find(rootB);
        if (classes.m_constants.end() != constant)
        {
            // A constant belongs to the root, so it moves along with the merge. If both classes
            // have one, that of rootA stays: for a = 1, b = 2 and a = b it is 1, which is still
            // implied by the conjuncts.
            classes.m_constants.emplace(rootA, constant->second);
            classes.m_constants.erase(constant);
        }
        return;
    }
    AEColumn* column = (nullptr != leftColumn) ? leftColumn : rightColumn;
    AEValueExpr* value = (nullptr != leftColumn) ? right : left;
    // The other side may also be an expression or a column of an outer query, from which nothing
    // is derived.
    if ((nullptr == column) || !IsConstant(value))
    {
        return;
    }
    classes.Add(column);
    const ColumnKey key(column->GetNamedRelationalExpr(), column->GetColumnNum());
    // Marks the column itself as already compared with a constant, while the constant is kept for
    // its whole class; the first one found stays.
    classes.m_fixed.insert(key);
    classes.m_constants.emplace(classes.Find(key), value);
}

// Derives conditions for the ON clause. For t1 LEFT JOIN t2 ON t1.a = t2.b under a selection with
// t1.a = 5, the class of t1.a and t2.b receives 5 and the join gains t2.b = 5. The block is null
// when no block stands directly above.
void AEEqualityClosure::DeriveOuterJoin(AERelationalExpr* join, const Classes* block)
{
    const bool isLeft = (AE_LEFT_OUTER_JOIN == join->GetAsJoin()->GetJoinType());
    const std::set<const AENode*> preserved = NamedRelationsUnder(join->GetChild(isLeft ? 0 : 1));
    const std::set<const AENode*> nullSupplying = NamedRelationsUnder(join->GetChild(isLeft ? 1 : 0));
    std::vector<AEBooleanExpr*> conjuncts;
    CollectConjuncts(join->GetAsJoin()->GetJoinCond(), conjuncts);
    Classes classes;
    for (AEBooleanExpr* conjunct : conjuncts)
    {
        AddEquality(conjunct, classes);
    }
    if (nullptr != block)
    {
        // Every row the block gives has the preserved column at the constant:
        // rows of the join that have it otherwise never reach the block's top.
        Classes& facts = const_cast<Classes&>(*block);
        for (const ColumnKey& key : facts.m_order)
        {
            auto constant = facts.m_constants.find(facts.Find(key));
            // The column has to come from the preserved side, occur in an ON equality and have a
            // constant in the block. The middle test also keeps Find from being called with an
            // unknown key.
            if ((0 == preserved.count(key.first)) || (0 == classes.m_parent.count(key)) ||
                (facts.m_constants.end() == constant))
            {
                continue;
            }
            // A constant from the ON condition takes precedence, as emplace does not overwrite.
            classes.m_constants.emplace(classes.Find(key), constant->second);
        }
    }
    // Limited to null-supplying tables: t1.a = 5 in the example is not repeated in the ON
    // condition.
    for (AutoPtr<AEBooleanExpr>& derived : MakeDerived(classes, &nullSupplying))
    {
        AddCondition(join, std::move(derived));
    }
}

// Builds the missing equalities as new nodes without touching the tree. A null table set means a
// block, where every column counts; otherwise only constants for columns of the given tables are
// produced.
std::vector<AutoPtr<AEBooleanExpr>> AEEqualityClosure::MakeDerived(Classes& classes,
                                                                    const std::set<const AENode*>* tables)
{
    std::vector<AutoPtr<AEBooleanExpr>> derived;
    for (size_t i = 0; i < classes.m_order.size(); ++i)
    {
        const ColumnKey key = classes.m_order[i];
        const ColumnKey root = classes.Find(key);
        auto constant = classes.m_constants.find(root);
        if (classes.m_constants.end() != constant)
        {
            if ((0 == classes.m_fixed.count(key)) && ((nullptr == tables) || (0 != tables->count(key.first))))
            {
                derived.push_back(MakeEquality(classes.m_nodes[key], constant->second));
            }
            // Once every column of the class equals the constant, comparing its columns with each
            // other would filter nothing more.
            continue;
        }
        if (nullptr != tables)
        {
            continue;
        }
        // Looking only at earlier columns gives each pair once. For t1.a = t2.x and t2.x = t1.b
        // the order is a, x, b, and at b the pair t1.a = t1.b is found; t1.a with t2.x is passed
        // over as it spans two tables.
        for (size_t j = 0; j < i; ++j)
        {
            const ColumnKey other = classes.m_order[j];
            // Between tables the written equalities already meet where the
            // tables do: only a table's own pair filters its rows sooner.
            if ((other.first == key.first) && (classes.Find(other) == root) &&
                (0 == classes.m_written.count(std::minmax(other, key))))
            {
                derived.push_back(MakeEquality(classes.m_nodes[other], classes.m_nodes[key]));
            }
        }
    }
    return derived;
}

// Both sides are cloned because the originals stay in the conditions they came from, and a node
// can have only one owner. Each value gets a list of its own, the form AddEquality reads.
AutoPtr<AEBooleanExpr> AEEqualityClosure::MakeEquality(AEValueExpr* left, AEValueExpr* right)
{
    AutoPtr<AEValueList> leftList(new AEValueList());
    leftList->AddNode(SharedPtr<AEValueExpr>(left->Clone()->GetAsValueExpr()));
    AutoPtr<AEValueList> rightList(new AEValueList());
    rightList->AddNode(SharedPtr<AEValueExpr>(right->Clone()->GetAsValueExpr()));
    return AutoPtr<AEBooleanExpr>(
        new AEComparison(m_context, SE_COMP_EQ, std::move(leftList), std::move(rightList)));
}

} // namespace SQLEngine
} // namespace Orvel
