/*
 * Presents the columns of two relational operands as one sequence, the left ones first. Column
 * numbers are split at the left operand's column count, which is asked for anew on each call. The
 * joined-column helpers run RequireOperands before touching either operand, so a missing one ends
 * in an exception instead of a null dereference.
 */
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.cpp";
} // namespace

// The caller passes its own operation, unit and line, so the exception names the place of the call
// and not this helper.
void AEBinaryRelationalExpr::RequireOperands(const char* operation, const char* sourceUnit,
                                             int32_t line) const
{
    if ((nullptr == GetLeftOperand()) || (nullptr == GetRightOperand()))
    {
        throw AEInvalidAetException(Support::MakeSourcePositionParameters(operation, sourceUnit, line));
    }
}

uint16_t AEBinaryRelationalExpr::GetJoinedColumnCount() const
{
    RequireOperands("GetColumnCount", SOURCE_UNIT, __LINE__);
    return static_cast<uint16_t>(GetLeftOperand()->GetColumnCount() + GetRightOperand()->GetColumnCount());
}

DSI::IColumn* AEBinaryRelationalExpr::GetJoinedColumn(uint16_t columnNumber)
{
    RequireOperands("GetColumn", SOURCE_UNIT, __LINE__);
    const uint16_t leftCount = GetLeftOperand()->GetColumnCount();
    if (columnNumber < leftCount)
    {
        return GetLeftOperand()->GetColumn(columnNumber);
    }
    if (columnNumber >= GetJoinedColumnCount())
    {
        RaiseInvalidArgument("GetColumn", SOURCE_UNIT, __LINE__);
    }
    // With 3 columns on the left and 2 on the right, number 4 becomes column 1 of the right
    // operand, and number 5 has already been refused above.
    return GetRightOperand()->GetColumn(static_cast<uint16_t>(columnNumber - leftCount));
}

void AEBinaryRelationalExpr::SetJoinedDataNeeded(uint16_t columnNumber, bool isNeeded)
{
    RequireOperands("SetDataNeeded", SOURCE_UNIT, __LINE__);
    const uint16_t leftCount = GetLeftOperand()->GetColumnCount();
    if (columnNumber < leftCount)
    {
        GetLeftOperand()->SetDataNeeded(columnNumber, isNeeded);
    }
    else
    {
        // Shifts the number as GetJoinedColumn does but tests no upper bound, so the caller must
        // keep it below the joined count.
        GetRightOperand()->SetDataNeeded(static_cast<uint16_t>(columnNumber - leftCount), isNeeded);
    }
}

bool AEBinaryRelationalExpr::FindJoinedQColumn(const AEColumnName& name, bool caseSensitive,
                                               AEColumnInfo& columnInfo)
{
    if (name.m_columnName.IsEmpty())
    {
        RaiseInvalidArgument("FindQColumn", SOURCE_UNIT, __LINE__);
    }
    RequireOperands("FindQColumn", SOURCE_UNIT, __LINE__);
    // The right operand is not asked after a hit on the left, so a name present on both sides
    // resolves to the left column.
    return GetLeftOperand()->FindQColumn(name, caseSensitive, columnInfo) ||
           GetRightOperand()->FindQColumn(name, caseSensitive, columnInfo);
}

} // namespace SQLEngine
} // namespace Orvel
