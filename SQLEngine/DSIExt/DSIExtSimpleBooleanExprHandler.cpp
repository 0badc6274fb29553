/*
 * Reduces comparison, IN, NOT and NULL predicates to columns and literal records and passes them
 * to the data store's simple operations. A tested operand must first be the single value of its
 * list and is then read as a literal or a column. The first step that fails returns false, so the
 * data store is asked only about shapes that fit completely. Its answer is returned unchanged, and
 * nothing is kept between calls.
 */
#include "SQLEngine/DSIExt/DSIExtSimpleBooleanExprHandler.h"

#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// Whether the value is a literal or a negated literal; fills the record.
bool GetLiteralValue(AEValueExpr* value, DSIExtLiteralValue& literal)
{
    if (AE_NT_LITERAL == value->GetNodeType())
    {
        literal.m_literal = value->GetAsLiteral();
        literal.m_isNegated = false;
        return true;
    }
    // One level of negation is unwrapped: -(5) gives the literal 5 with m_isNegated true, while
    // -(-(5)) matches neither branch and is refused. The record is written only on success.
    if (AE_NT_NEGATE == value->GetNodeType())
    {
        AEValueExpr* operand = static_cast<AENegate*>(value)->GetOperand();
        if ((nullptr != operand) && (AE_NT_LITERAL == operand->GetNodeType()))
        {
            literal.m_literal = operand->GetAsLiteral();
            literal.m_isNegated = true;
            return true;
        }
    }
    return false;
}

} // namespace

AEValueExpr* DSIExtSimpleBooleanExprHandler::SingleValue(AEValueList* list)
{
    // A row value such as (a, b) has two children and gives null, which the callers turn into a
    // refusal.
    if ((nullptr == list) || (1 != list->GetNumChildren()))
    {
        return nullptr;
    }
    return list->GetChild(0)->GetAsValueExpr();
}

SEComparisonType DSIExtSimpleBooleanExprHandler::Mirror(SEComparisonType comparisonOp)
{
    // Swaps the sides, it does not negate: 5 < c becomes c > 5, so LT maps to GT and not to GE.
    // Operators other than these four come back unchanged, as equality reads the same both ways.
    switch (comparisonOp)
    {
    case SE_COMP_GT:
        return SE_COMP_LT;
    case SE_COMP_GE:
        return SE_COMP_LE;
    case SE_COMP_LT:
        return SE_COMP_GT;
    case SE_COMP_LE:
        return SE_COMP_GE;
    default:
        return comparisonOp;
    }
}

// The base-table column of a NULL predicate's single operand.
static bool GetNullPredicateColumn(AENullPredicate* node, DSIExtColumnReference& column)
{
    AEValueExpr* value = DSIExtSimpleBooleanExprHandler::SingleValue(node->GetOperand());
    return (nullptr != value) && GetColumnReference(value, column);
}

bool DSIExtSimpleBooleanExprHandler::PassdownComparison(AEComparison* node)
{
    AEValueExpr* left = SingleValue(node->GetLeftOperand());
    AEValueExpr* right = SingleValue(node->GetRightOperand());
    if ((nullptr == left) || (nullptr == right))
    {
        return false;
    }
    DSIExtLiteralValue literal;
    DSIExtColumnReference leftColumn;
    DSIExtColumnReference rightColumn;
    // With 5 < c the literal is found here and the data store gets c > 5. When this test fails the
    // record is still unwritten, so the right side can use it below.
    if (GetLiteralValue(left, literal))
    {
        return GetColumnReference(right, rightColumn) &&
               PassdownSimpleComparison(rightColumn, literal, Mirror(node->GetComparisonOp()));
    }
    if (!GetColumnReference(left, leftColumn))
    {
        return false;
    }
    if (GetLiteralValue(right, literal))
    {
        return PassdownSimpleComparison(leftColumn, literal, node->GetComparisonOp());
    }
    return GetColumnReference(right, rightColumn) &&
           PassdownSimpleColumnComparison(leftColumn, rightColumn, node->GetComparisonOp());
}

bool DSIExtSimpleBooleanExprHandler::PassdownInPredicate(AEInPredicate* node)
{
    AEValueExpr* left = SingleValue(node->GetLeftOperand());
    AENode* right = node->GetRightOperand();
    if ((nullptr == left) || (nullptr == right) || (AE_NT_SUBQUERY == right->GetNodeType()))
    {
        return false;
    }
    DSIExtColumnReference column;
    // Checked before GetValueList, so that no list is made into nodes for a left side that is
    // refused anyway.
    if (!GetColumnReference(left, column))
    {
        return false;
    }
    // The values go to the data store one by one: a literal list is made
    // into nodes.
    AEValueList* list = node->GetValueList();
    if (nullptr == list)
    {
        return false;
    }
    std::vector<DSIExtLiteralValue> values;
    values.reserve(list->GetNumChildren());
    for (uint64_t i = 0; i < list->GetNumChildren(); ++i)
    {
        DSIExtLiteralValue literal;
        // One value that is not a literal, as in c IN (1, d), refuses the whole predicate; passing
        // on only the 1 would lose rows that match d alone.
        if (!GetLiteralValue(list->GetChild(i)->GetAsValueExpr(), literal))
        {
            return false;
        }
        values.push_back(literal);
    }
    return PassdownSimpleInPredicate(column, values);
}

bool DSIExtSimpleBooleanExprHandler::PassdownNot(AENot* node)
{
    AEBooleanExpr* operand = node->GetOperand();
    // The node type has to be settled before the cast below. NOT over any other kind of node, a
    // second NOT included, is refused.
    if ((nullptr == operand) || (AE_NT_NULL_PREDICATE != operand->GetNodeType()) ||
        (1 != operand->GetNumChildren()))
    {
        return false;
    }
    DSIExtColumnReference column;
    return GetNullPredicateColumn(static_cast<AENullPredicate*>(operand), column) &&
           PassdownSimpleNullPredicate(column, false);
}

bool DSIExtSimpleBooleanExprHandler::PassdownNullPredicate(AENullPredicate* node)
{
    DSIExtColumnReference column;
    return GetNullPredicateColumn(node, column) && PassdownSimpleNullPredicate(column, true);
}

} // namespace SQLEngine
} // namespace Orvel
