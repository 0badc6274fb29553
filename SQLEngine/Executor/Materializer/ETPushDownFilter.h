#pragma once

namespace Orvel {
namespace SQLEngine {

class AEBooleanExpr;

// One WHERE or ON conjunct carried down the tree during materialization. The
// operator that decides the conjunct itself (a table read through an index)
// marks it, and the operator that owns the condition then evaluates only
// the conjuncts nobody marked. The mark only goes from false to true.
class IPushDownFilter
{
public:
    virtual ~IPushDownFilter() = default;

    virtual AEBooleanExpr* GetFilter() = 0;
    virtual void SetPassedDown() = 0;
    virtual bool IsPassedDown() const = 0;
};

// A conjunct of the tree itself (not owned: it stays part of the tree).
class ETPushDownFilter : public IPushDownFilter
{
public:
    // A null conjunct raises "InvalidArgument".
    explicit ETPushDownFilter(AEBooleanExpr* filter);

    AEBooleanExpr* GetFilter() override { return m_filter; }
    void SetPassedDown() override { m_isPassedDown = true; }
    bool IsPassedDown() const override { return m_isPassedDown; }

private:
    AEBooleanExpr* m_filter;
    bool m_isPassedDown = false;
};

} // namespace SQLEngine
} // namespace Orvel
