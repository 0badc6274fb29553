/*
 * Lets a node copy a column's cell from an indexed join's current row directly into its holder.
 * Decide looks once through an optional conversion for a column of an ETIndexedResult and records
 * the relation, the table column and the widening. Read then calls ReadCell for each row, and a
 * false result sends the caller back to the nodes for that row.
 */
#include "SQLEngine/Executor/ETree/ETInPlaceOperand.h"

#include <algorithm>
#include <cstring>

#include "DSI/IColumn.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedResult.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Executor/ETree/Value/ETConvert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// The bytes of a signed integer type narrower than BIGINT; 0 for others.
uint8_t WidenedIntegerBytes(Support::TDWType type)
{
    const int32_t rank = AEUtils::GetSignedIntegerRank(type);
    // Ranks 1, 2 and 3 give 1, 2 and 4 bytes; rank 4 would need no widening and yields 0.
    return ((rank > 0) && (rank < 4)) ? static_cast<uint8_t>(1 << (rank - 1)) : 0;
}

} // namespace

void ETInPlaceOperand::Decide(ETValueExpr& operand, const Support::SqlData& holder)
{
    if (m_isDecided)
    {
        return;
    }
    // Set before the checks, so an operand that fails one of them is not examined again and stays
    // with the nodes.
    m_isDecided = true;
    ETValueExpr* value = &operand;
    uint8_t widenedBytes = 0;
    if (ET_NT_CONVERT == value->GetNodeType())
    {
        const ETConvert* convert = static_cast<ETConvert*>(value);
        if (!convert->PassesValueUnchanged())
        {
            // Only a widening that every value survives as it is.
            if (convert->IsCast() || (Support::TDW_SQL_SBIGINT != holder.GetMetadata()->GetTDWType()))
            {
                return;
            }
            widenedBytes = WidenedIntegerBytes(convert->GetSourceMetadata()->GetTDWType());
            if (0 == widenedBytes)
            {
                return;
            }
        }
        value = convert->GetOperand();
    }
    // Once per operand: a cast that refuses nodes standing in for a column.
    const ETColumnRef* column = dynamic_cast<const ETColumnRef*>(value);
    if ((nullptr == column) || (ET_NT_INDEXED_RESULT != column->GetRelation()->GetNodeType()))
    {
        return;
    }
    ETIndexedResult* relation = static_cast<ETIndexedResult*>(column->GetRelation());
    uint16_t tableColumn = 0;
    // For a widening, the cell's own type must be as wide as the conversion's source, or ReadCell
    // would take the wrong number of bytes from the cell.
    if (!relation->GetTableColumn(column->GetColumnNumber(), tableColumn) ||
        ((0 != widenedBytes) &&
         (widenedBytes != WidenedIntegerBytes(relation->GetColumn(column->GetColumnNumber())
                                                  ->GetMetadata()
                                                  ->GetTDWType()))))
    {
        return;
    }
    // A non-null relation is what switches Read on, so it is stored only after every check has
    // passed.
    m_relation = relation;
    m_tableColumn = tableColumn;
    m_widenedBytes = widenedBytes;
}

bool ETInPlaceOperand::ReadCell(Support::SqlData& holder) const
{
    const unsigned char* bytes = nullptr;
    uint32_t length = 0;
    // A null-extended row has no cell to read, so the operand is NULL.
    if (m_relation->IsNullExtended())
    {
        bytes = nullptr;
    }
    else if (!m_relation->ReadCurrentValue(m_tableColumn, bytes, length) ||
             ((0 != m_widenedBytes) && (nullptr != bytes) && (length < m_widenedBytes)))
    {
        // Leaves before any change to the holder, as Read promises. A cell shorter than the
        // widened type also goes back to the nodes.
        return false;
    }
    if (nullptr == bytes)
    {
        holder.SetNull(true);
        holder.SetLength(0);
        return true;
    }
    holder.SetNull(false);
    if (0 == m_widenedBytes)
    {
        holder.SetLength(length);
        // The copy is bounded by the length the holder reports after SetLength.
        std::memcpy(holder.GetBuffer(), bytes, std::min(length, holder.GetLength()));
        return true;
    }
    int64_t value = 0;
    switch (m_widenedBytes)
    {
    case 1:
        // The signed cast keeps negative values: the byte 0xFF becomes -1, not 255.
        value = static_cast<int8_t>(bytes[0]);
        break;
    case 2:
    {
        int16_t narrow = 0;
        std::memcpy(&narrow, bytes, sizeof(narrow));
        value = narrow;
        break;
    }
    default:
    {
        int32_t narrow = 0;
        std::memcpy(&narrow, bytes, sizeof(narrow));
        value = narrow;
        break;
    }
    }
    // Writes eight bytes, which fits because Decide accepts a widening only for a BIGINT holder.
    std::memcpy(holder.GetBuffer(), &value, sizeof(value));
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
