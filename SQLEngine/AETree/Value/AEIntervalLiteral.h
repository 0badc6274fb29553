#pragma once

#include <cstdint>

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Parser/PSLiteralType.h"

namespace Orvel {
namespace SQLEngine {

// An interval literal as written; its text is not parsed here.
class AEIntervalLiteral : public AETerminalExprT<AEValueExpr>
{
public:
    // kind: PS_LT_INTERVAL_YEAR ... PS_LT_INTERVAL_SECOND, else
    // "InvalidArgument", as for an empty text; precisions out of range raise
    // BadPrecisionException.
    AEIntervalLiteral(int32_t kind, const Support::orvel_wstring& text, int32_t leadingPrecision,
                      int32_t fractionalPrecision);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_INTERVAL_LITERAL; }
    // "AEIntervalLiteral: ", the text, "; " and the kind's label.
    Support::orvel_wstring GetLogString() const override;
    // The same kind and text.
    bool IsNodeEqual(const AENode* other) const override;
    AE_ANSWER_DOWNCAST(AEIntervalLiteral, GetAsIntervalLiteral)
    uint64_t GetColumnSize() override;

    int32_t GetKind() const noexcept { return m_kind; }
    const Support::orvel_wstring& GetText() const noexcept { return m_text; }

private:
    AEIntervalLiteral(const AEIntervalLiteral& other) = default;

    int32_t m_kind;
    Support::orvel_wstring m_text;
};

} // namespace SQLEngine
} // namespace Orvel
