/*
 * Derives the result columns of a union from its two operands, pair by pair, and keeps them as its
 * own list. Construction and copying build the list through MakeColumns; UpdateColumns runs the
 * same computation again and writes the results into the existing column objects. NULL columns are
 * recognised first, by looking through nested unions, DISTINCT and renames, so that they borrow
 * the type of the other side.
 */
#include "SQLEngine/AETree/Relational/AEUnion.h"

#include "DSI/Client/DSIResultColumn.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExt/ICoercionHandler.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AEUnion.cpp";

// Whether only NULLs make the operand's column at the position: a NULL
// (named or not) of a select list, through DISTINCT and the operands of the
// unions within.
bool IsNullColumn(AERelationalExpr* operand, uint16_t position)
{
    switch (operand->GetNodeType())
    {
    case AE_NT_UNION:
        // Both sides must be NULL at the position: NULL united with an INTEGER column is already
        // typed.
        return IsNullColumn(operand->GetAsUnion()->GetLeftOperand(), position) &&
               IsNullColumn(operand->GetAsUnion()->GetRightOperand(), position);
    case AE_NT_DISTINCT:
        return IsNullColumn(operand->GetAsUnaryRelationalExpr()->GetOperand(), position);
    case AE_NT_PROJECT:
    {
        AENode* value = AEUnion::GetSelectedValue(operand, position);
        return (nullptr != value) && (AE_NT_NULL == value->GetNodeType());
    }
    // Other operands count as typed, even if their rows happen to hold only NULLs.
    default:
        return false;
    }
}
} // namespace

AEUnion::AEUnion(ICoercionHandler* handler, AutoPtr<AERelationalExpr> left, AutoPtr<AERelationalExpr> right,
                 bool isAll)
    : AESetOperation(std::move(left), std::move(right), isAll), m_handler(handler)
{
    if (nullptr == handler)
    {
        RaiseInvalidArgument("AEUnion", SOURCE_UNIT, __LINE__);
    }
    // Needs the handler and both operands in place, so it comes after the null check and the base
    // constructor.
    m_columns = MakeColumns();
}

AEUnion::AEUnion(const AEUnion& other) : AESetOperation(other), m_handler(other.m_handler)
{
    // Computed from the copy's own operands, so the two unions share no column objects.
    m_columns = MakeColumns();
}

AutoPtr<DSI::DSIResultSetColumns> AEUnion::MakeColumns()
{
    AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns());
    AERelationalExpr* left = GetLeftOperand();
    AERelationalExpr* right = GetRightOperand();
    // The left operand sets the number of columns; the right one must have at least as many.
    for (uint16_t i = 0; i < left->GetColumnCount(); ++i)
    {
        DSI::IColumn* l = left->GetColumn(i);
        DSI::IColumn* r = right->GetColumn(i);
        // A NULL has no type of its own: the other operand's column gives
        // it, as to a CASE's NULL branch.
        DSI::IColumn* typedLeft = IsNullColumn(left, i) ? r : l;
        // Left NULL and right INTEGER gives the right column twice; left INTEGER and right NULL
        // gives the left column twice. If both are NULL, both stand for the right column, so the
        // pair is never left half typed.
        DSI::IColumn* typedRight = IsNullColumn(right, i) ? typedLeft : r;
        AutoPtr<SqlTypeMetadata> type =
            m_handler->GetUnionResultMetadata(typedLeft->GetMetadata(), typedRight->GetMetadata(),
                                              typedLeft->GetColumnSize(), typedRight->GetColumnSize());
        // A null answer means the handler has no type for this pair, and the engine's rule
        // decides.
        if (type.IsNull())
        {
            type = AEMetadataUtils::GetUnionMetadata(typedLeft->GetMetadata(), typedRight->GetMetadata());
        }
        AutoPtr<DSI::DSIColumnMetadata> column(new DSI::DSIColumnMetadata());
        l->GetName(column->m_name);
        column->m_label = column->m_name;
        column->m_unnamed = false;
        column->m_columnLength = static_cast<uint32_t>(
            type->GetColumnSize(static_cast<uint32_t>(type->m_lengthOrIntervalPrecision)));
        AEMetadataUtils::MergeColumnMetadata(AEMetadataUtils::OP_UNION, l->GetColumnMetadata(),
                                             r->GetColumnMetadata(), column.Get());
        // Runs after the merge, so the handler sees the merged values and can adjust them.
        m_handler->UpdateUnionColumnMetadata(l->GetColumnMetadata(), r->GetColumnMetadata(), column.Get());
        columns->AddColumn(new DSI::DSIResultColumn(std::move(type), std::move(column)));
    }
    return columns;
}

AENode* AEUnion::GetSelectedValue(AERelationalExpr* operand, uint16_t position)
{
    if (AE_NT_PROJECT != operand->GetNodeType())
    {
        return nullptr;
    }
    AEValueList* list = operand->GetAsProject()->GetProjectionList();
    if (position >= list->GetNumChildren())
    {
        return nullptr;
    }
    AENode* value = list->GetChild(position);
    // Renames can be nested, so the loop goes down to the first other node; this is how NULL AS a
    // is still found to be a NULL.
    while (AE_NT_RENAME == value->GetNodeType())
    {
        value = value->GetChild(0);
    }
    return value;
}

// Reads the operands' current columns, so with nested unions the inner one has to be updated
// before the outer one.
void AEUnion::UpdateColumns()
{
    // Made whole before any column changes: a pair without a common type
    // leaves the columns as they were.
    AutoPtr<DSI::DSIResultSetColumns> columns = MakeColumns();
    for (uint16_t i = 0; i < columns->GetColumnCount(); ++i)
    {
        // Contents are assigned into the old objects because callers may hold pointers to them;
        // swapping the list would leave those dangling. The operands must still have the column
        // count they had at construction.
        DSI::IColumn* column = m_columns->GetColumn(i);
        *column->GetMetadata() = *columns->GetColumn(i)->GetMetadata();
        *column->GetColumnMetadata() = *columns->GetColumn(i)->GetColumnMetadata();
    }
}

void AEUnion::Accept(AENodeVisitor* visitor)
{
    visitor->VisitUnion(this);
}

AENode* AEUnion::Clone() const
{
    return new AEUnion(*this);
}

orvel_wstring AEUnion::GetLogString() const
{
    return orvel_wstring(u"AEUnion");
}

uint16_t AEUnion::GetColumnCount() const
{
    // Answered from the stored list, not from the operands.
    return m_columns->GetColumnCount();
}

DSI::IColumn* AEUnion::GetColumn(uint16_t columnNumber)
{
    if (columnNumber >= GetColumnCount())
    {
        RaiseInvalidArgument("GetColumn", SOURCE_UNIT, __LINE__);
    }
    return m_columns->GetColumn(columnNumber);
}

} // namespace SQLEngine
} // namespace Orvel
