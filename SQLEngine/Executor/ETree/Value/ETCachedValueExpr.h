#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// Evaluates its operand once and serves repeated retrievals from the copy
// until the copy is invalidated (Reset, or Invalidate by its owner, the
// simple CASE expression, after each of its evaluations). A request is served
// from the copy when the copy starts at or before its offset and holds what
// it asks for; otherwise the operand is evaluated anew for it. Visitors see
// the operand, not the cache.
class ETCachedValueExpr final : public ETValueExpr
{
public:
    explicit ETCachedValueExpr(Support::SharedPtr<ETValueExpr> operand);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_CACHED_VALUE_EXPR; }
    uint64_t GetChildCount() const override { return 1; }
    // Index 0 only; another raises "InvalidArgument".
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;
    void Close() override { m_operand->Close(); }
    bool IsOpen() const override { return m_operand->IsOpen(); }
    void Reset() override;
    void Open() override { m_operand->Open(); }
    bool RetrieveData(ETDataRequest& request) override;
    ETParameter* GetAsParameter() override { return m_operand->GetAsParameter(); }
    const ETParameter* GetAsParameter() const override
    {
        return static_cast<const ETValueExpr&>(*m_operand).GetAsParameter();
    }
    ETColumnRef* GetAsColumnRef() override { return m_operand->GetAsColumnRef(); }
    const ETColumnRef* GetAsColumnRef() const override
    {
        return static_cast<const ETValueExpr&>(*m_operand).GetAsColumnRef();
    }

    // The copy may no longer be served: the next retrieval evaluates anew.
    void Invalidate() noexcept { m_valid = false; }
    bool IsValid() const noexcept { return m_valid; }

private:
    bool CanServe(int64_t offset, int64_t maxSize) const;

    ETDataRequest m_request;
    bool m_valid = false;
    bool m_moreData = false;
    int64_t m_cachedOffset = 0;
    Support::SharedPtr<ETValueExpr> m_operand;
};

} // namespace SQLEngine
} // namespace Orvel
