#pragma once

#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// A value over one shared operand that has the operand's type and column
// attributes; the names, updatability and unnamed flag are its own.
class AEUnaryValueExpr
    : public AEUnaryExprT<AEValueExpr, AEValueExpr, Support::SharedPtr<AEValueExpr>>
{
public:
    bool IsUnaryValueExpr() const override { return true; }
    AE_ANSWER_DOWNCAST(AEUnaryValueExpr, GetAsUnaryValueExpr)

    // Each raises "InvalidOperation" naming itself while the operand is taken.
    uint64_t GetColumnSize() override;
    int32_t GetSearchable() override;
    Support::SqlTypeMetadata* GetMetadata() override;
    DSI::DSIColumnMetadata* GetColumnMetadata() override;
    bool IsAutoUnique() override;
    bool IsCaseSensitive() override;
    int32_t IsNullable() override;
    int32_t GetCollatingCoercibility() override;
    Support::SharedPtr<DSI::ICollation> GetCollation() override;

protected:
    explicit AEUnaryValueExpr(Support::SharedPtr<AEValueExpr> operand) : AEUnaryExprT(std::move(operand)) {}
    AEUnaryValueExpr(const AEUnaryValueExpr& other) = default;

private:
    AEValueExpr* GetPresentOperand(const char* operation);
};

} // namespace SQLEngine
} // namespace Orvel
