#pragma once

#include "SQLEngine/Executor/ETree/ETBinaryExprT.h"
#include "SQLEngine/Executor/ETree/ETUnaryExprT.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// The operand holders of the relational operators.

// One owned relational operand, whose rows' bookmarks it answers with by
// default.
class ETUnaryRelationalExpr
    : public ETUnaryExprT<ETRelationalExpr, ETRelationalExpr, Support::AutoPtr<ETRelationalExpr>>
{
public:
    bool IsBookmarkable() override { return GetOperand()->IsBookmarkable(); }
    uint32_t GetBookmarkSize() override { return GetOperand()->GetBookmarkSize(); }
    void GetBookmark(unsigned char* bookmark) override { GetOperand()->GetBookmark(bookmark); }
    bool GotoBookmark(const unsigned char* bookmark) override { return GetOperand()->GotoBookmark(bookmark); }

protected:
    explicit ETUnaryRelationalExpr(Support::AutoPtr<ETRelationalExpr> operand)
        : ETUnaryExprT(std::move(operand))
    {}
};

// Two owned relational operands: the base of UNION ALL and the joins.
class ETBinaryRelationalExpr
    : public ETBinaryExprT<ETRelationalExpr, ETRelationalExpr, ETRelationalExpr,
                           Support::AutoPtr<ETRelationalExpr>, Support::AutoPtr<ETRelationalExpr>>
{
protected:
    ETBinaryRelationalExpr(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<ETRelationalExpr> right)
        : ETBinaryExprT(std::move(left), std::move(right))
    {}
};

// An owned relational left operand and an owned right operand of another
// kind (a condition for a select, a value list for a projection).
template <typename Right>
class ETBinaryLeftRelationalExprT
    : public ETBinaryExprT<ETRelationalExpr, ETRelationalExpr, Right, Support::AutoPtr<ETRelationalExpr>,
                           Support::AutoPtr<Right>>
{
protected:
    ETBinaryLeftRelationalExprT(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<Right> right)
        : ETBinaryExprT<ETRelationalExpr, ETRelationalExpr, Right, Support::AutoPtr<ETRelationalExpr>,
                        Support::AutoPtr<Right>>(std::move(left), std::move(right))
    {}
};

} // namespace SQLEngine
} // namespace Orvel
