/*
 * Offers the value expressions of a select list to a projection handler, one visit method per node
 * type, and leaves the outcome in m_answer. Most visits go through Offer, which adds the alias and
 * stores the handler's reply. Columns are handled here instead: the visitor records in the
 * handler's m_columnMap which output column each table column got. When a renamed expression is
 * refused, the table columns inside it are passed down on their own, using that same map to avoid
 * repeats.
 */
#include "SQLEngine/DSIExt/DSIExtProjectValPassdownVisitor.h"

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AECustomScalarFn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/DSIExt/DSIExtAbstractProjectionHandler.h"
#include "SQLEngine/DSIExt/DSIExtColumnReference.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

// Only the direct parent counts: in (a + b) AS total the sum has the alias total, but a and b have
// none. The result is null or points at the caller's string, so that string must live as long as
// the pointer is used.
const orvel_wstring* DSIExtProjectValPassdownVisitor::GetAlias(AEValueExpr* value, orvel_wstring& alias)
{
    AENode* parent = value->GetParent();
    if ((nullptr == parent) || (AE_NT_RENAME != parent->GetNodeType()))
    {
        return nullptr;
    }
    parent->GetAsValueExpr()->GetName(alias);
    return &alias;
}

// Node is deduced from both arguments, so a visit method can only be paired with a handler
// operation that takes exactly its node type. The handler's reply replaces whatever m_answer held.
template <typename Node>
void DSIExtProjectValPassdownVisitor::Offer(
    Node* node, bool (DSIExtAbstractProjectionHandler::*operation)(Node*, const orvel_wstring*))
{
    orvel_wstring alias;
    m_answer = (m_handler->*operation)(node, GetAlias(node, alias));
}

void DSIExtProjectValPassdownVisitor::VisitColumn(AEColumn* node)
{
    DSIExtColumnReference reference;
    // Only a column of the very table object the handler works on.
    if (!GetColumnReference(node, reference) || reference.m_table.IsNull() ||
        (reference.m_table.Get() != m_handler->m_table.Get()))
    {
        // Leaves m_answer as it was, so a refusal shows only if the answer was false before the
        // visit.
        return;
    }
    orvel_wstring alias;
    m_handler->PassdownColumn(node, GetAlias(node, alias));
    // The map goes from table column to output column. If the counter stands at 0 and columns 3
    // and 5 are visited, the map holds 3 to 0 and 5 to 1, and the counter ends at 2. Visiting
    // column 3 again would take output column 2 and replace its entry.
    m_handler->m_columnMap[static_cast<uint16_t>(reference.m_columnIndex)] = m_handler->m_nextOutputColumn;
    ++m_handler->m_nextOutputColumn;
    m_answer = true;
}

void DSIExtProjectValPassdownVisitor::VisitParameter(AEParameter* node)
{
    if (node->IsPassdownInProgress())
    {
        // A parameter already being passed down is not offered again, and m_answer stays
        // unchanged.
        return;
    }
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownParameter);
}

// Offers the operand rather than the rename itself; the operand's visit finds the alias through
// its parent.
void DSIExtProjectValPassdownVisitor::VisitRename(AERename* node)
{
    // Reset first because some visits return without setting an answer, and an earlier
    // expression's true would then be taken for this one's.
    m_answer = false;
    AEValueExpr* operand = node->GetOperand();
    operand->Accept(this);
    if (!m_answer)
    {
        // The columns are offered through other visitors, so m_answer stays false: the expression
        // remains refused even when all its columns are taken.
        PassdownColumnsOf(operand);
    }
}

// Passes down the columns that a refused expression reads. For (a + b) AS total that means a and
// b, each without an alias.
void DSIExtProjectValPassdownVisitor::PassdownColumnsOf(AEValueExpr* expression)
{
    // A bare column has just been offered and refused by VisitRename, so a second try would change
    // nothing.
    if (AE_NT_COLUMN == expression->GetNodeType())
    {
        return;
    }
    AETreeWalker walker(expression);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (AE_NT_COLUMN != node->GetNodeType())
        {
            continue;
        }
        AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
        DSIExtColumnReference reference;
        // Skips a column that already has an output column, so a + a takes one and not two. The
        // map is keyed by column number alone; a column of another table with the same number is
        // skipped too, which loses nothing since VisitColumn would refuse it.
        if (GetColumnReference(column, reference) &&
            (0 != m_handler->m_columnMap.count(static_cast<uint16_t>(reference.m_columnIndex))))
        {
            continue;
        }
        // A column of another table is answered no and needs nothing more.
        DSIExtProjectValPassdownVisitor columnVisitor(m_handler);
        // A visitor of its own keeps this column's answer apart from that of the whole expression.
        column->Accept(&columnVisitor);
    }
}

// The handler gets the whole sum and judges its operands itself; they are not visited from here.
// The same holds for the other compound expressions below.
void DSIExtProjectValPassdownVisitor::VisitAdd(AEAdd* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownAdd);
}

// If the handler refuses SUM(x) AS s, VisitRename falls back to passing down x alone.
void DSIExtProjectValPassdownVisitor::VisitAggrFunction(AEAggrFunction* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownAggrFunction);
}

void DSIExtProjectValPassdownVisitor::VisitCountStarAggrFunction(AECountStarAggrFunction* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownCountStarAggrFunction);
}

void DSIExtProjectValPassdownVisitor::VisitCustomScalarFn(AECustomScalarFn* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownCustomScalarFn);
}

void DSIExtProjectValPassdownVisitor::VisitDefault(AEDefault* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownDefault);
}

void DSIExtProjectValPassdownVisitor::VisitDivide(AEDivide* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownDivide);
}

void DSIExtProjectValPassdownVisitor::VisitLiteral(AELiteral* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownLiteral);
}

void DSIExtProjectValPassdownVisitor::VisitIntervalLiteral(AEIntervalLiteral* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownIntervalLiteral);
}

void DSIExtProjectValPassdownVisitor::VisitMultiply(AEMultiply* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownMultiply);
}

void DSIExtProjectValPassdownVisitor::VisitNegate(AENegate* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownNegate);
}

void DSIExtProjectValPassdownVisitor::VisitNull(AENull* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownNull);
}

void DSIExtProjectValPassdownVisitor::VisitScalarFn(AEScalarFn* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownScalarFn);
}

// Offers the CASE as one node; its WHEN clauses reach their own visit methods only when they are
// visited themselves.
void DSIExtProjectValPassdownVisitor::VisitSearchedCase(AESearchedCase* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownSearchedCase);
}

void DSIExtProjectValPassdownVisitor::VisitSearchedWhenClause(AESearchedWhenClause* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownSearchedWhenClause);
}

void DSIExtProjectValPassdownVisitor::VisitSimpleCase(AESimpleCase* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownSimpleCase);
}

void DSIExtProjectValPassdownVisitor::VisitSimpleWhenClause(AESimpleWhenClause* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownSimpleWhenClause);
}

void DSIExtProjectValPassdownVisitor::VisitSubtract(AESubtract* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownSubtract);
}

// The subquery is offered whole. After a refusal under a rename, columns found in it that belong
// to other tables are turned down by VisitColumn.
void DSIExtProjectValPassdownVisitor::VisitValueSubQuery(AEValueSubQuery* node)
{
    Offer(node, &DSIExtAbstractProjectionHandler::PassdownValueSubQuery);
}

} // namespace SQLEngine
} // namespace Orvel
