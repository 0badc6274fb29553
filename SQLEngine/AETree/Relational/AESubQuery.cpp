/*
 * Presents a query expression under a name, without columns of its own: column count, base columns
 * and data-needed marks are all answered by the operand at the same position. The name given at
 * construction is kept as the correlation name, which also serves as the table name.
 */
#include "SQLEngine/AETree/Relational/AESubQuery.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETreeWalker.h"

namespace Orvel {
namespace SQLEngine {

AESubQuery::AESubQuery(Support::AutoPtr<AERelationalExpr> operand, const Support::orvel_wstring& name,
                       bool isCorrelated, bool isDerivedTable)
    : AEUnaryExprT(std::move(operand)), m_isCorrelated(isCorrelated), m_isDerivedTable(isDerivedTable)
{
    SetCorrelationName(name);
}

void AESubQuery::Accept(AENodeVisitor* visitor)
{
    visitor->VisitSubQuery(this);
}

AENode* AESubQuery::Clone() const
{
    return new AESubQuery(*this);
}

Support::orvel_wstring AESubQuery::GetLogString() const
{
    Support::orvel_wstring text(u"AESubQuery: ");
    if (!GetCorrelationName().IsNull())
    {
        text += GetCorrelationName();
    }
    return text;
}

uint16_t AESubQuery::GetColumnCount() const
{
    return GetOperand()->GetColumnCount();
}

DSI::IColumn* AESubQuery::GetBaseColumn(uint16_t columnNumber)
{
    return GetOperand()->GetColumn(columnNumber);
}

void AESubQuery::SetDataNeeded(uint16_t columnNumber, bool isNeeded)
{
    GetOperand()->SetDataNeeded(columnNumber, isNeeded);
}

void AESubQuery::MarkRepeatedScans()
{
    // Without correlation the operand gives the same rows for each outer row, so one mark on its
    // top node is enough.
    if (!m_isCorrelated)
    {
        GetOperand()->SetRepeatedlyScanned(true);
        return;
    }
    AETreeWalker walker(GetOperand());
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        // A correlated operand may give other rows each time, so the marks go to the tables and
        // the operators between stay unmarked.
        if (AE_NT_TABLE == node->GetNodeType())
        {
            node->GetAsRelationalExpr()->SetRepeatedlyScanned(true);
        }
    }
}

} // namespace SQLEngine
} // namespace Orvel
