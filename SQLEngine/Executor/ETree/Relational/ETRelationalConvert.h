#pragma once

#include <memory>
#include <vector>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Relational/ETUnaryRelationalExpr.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToSqlConverter.h"

namespace Orvel {
namespace Support {
class IWarningListener;
}
namespace SQLEngine {

// Passes its operand's rows through, converting the values of chosen columns
// into the type the reader asks for; each column's converter is made at its
// first conversion. Conversion warnings go to the listener, errors are
// raised. A character or binary value read in pieces is converted whole once
// per row and served from the converted copy: the reader's offsets count
// the target's bytes, which an encoding change moves.
class ETRelationalConvert : public ETUnaryRelationalExpr
{
public:
    // One entry per output column: the operand's type of a converted column
    // (not owned), or null for a column that passes unconverted. With
    // isExactFloating, BIGINT and decimal columns read as a floating type
    // are delivered as they compare with it (see DeliverExactFloating); the
    // types are then copied.
    ETRelationalConvert(Support::AutoPtr<ETRelationalExpr> operand,
                        const std::vector<Support::SqlTypeMetadata*>& sourceTypes,
                        Support::IWarningListener* listener, bool isExactFloating = false);
    ~ETRelationalConvert() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_RELATIONAL_CONVERT; }
    Support::orvel_wstring GetLogString() const override;
    void Open(uint32_t cursorType) override { GetOperand()->Open(cursorType); }
    void Close() override { GetOperand()->Close(); }
    bool IsOpen() const override { return GetOperand()->IsOpen(); }
    void Reset() override { GetOperand()->Reset(); }
    DSI::IColumn* GetColumn(uint16_t column) override { return GetOperand()->GetColumn(column); }
    // "InvalidOperation".
    DSI::IColumns* GetColumns() override;
    uint16_t GetColumnCount() override { return static_cast<uint16_t>(m_sourceRequests.size()); }
    bool IsDataNeeded(uint16_t column) override { return GetOperand()->IsDataNeeded(column); }
    int64_t GetRowCount() override { return GetOperand()->GetRowCount(); }
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;

protected:
    bool DoMove(const ETMoveRequest& request) override;

private:
    // The column's value read whole and converted into the holder; the
    // result of the conversion, null when clean.
    Support::AutoPtr<Support::ConversionResult> ConvertInto(uint16_t column, Support::SqlData& target);

    std::vector<std::unique_ptr<ETDataRequest>> m_sourceRequests;
    // The whole converted value of each column read in pieces, and whether
    // it is the current row's.
    std::vector<std::unique_ptr<ETDataRequest>> m_convertedValues;
    std::vector<bool> m_isConvertedValid;
    std::vector<Support::AutoPtr<Support::ISqlToSqlConverter>> m_converters;
    Support::IWarningListener* m_listener;
    bool m_isExactFloating;
};

} // namespace SQLEngine
} // namespace Orvel
