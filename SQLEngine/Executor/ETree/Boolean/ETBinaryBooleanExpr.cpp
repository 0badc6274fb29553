/*
 * Evaluates AND and OR in three-valued logic, skipping the right operand when the left one settles
 * the result. Both connectives get their left value through EvaluateLeft, which may consult the
 * right operand early when the left one fails, and then combine the two values themselves.
 * Operands must be open before Evaluate.
 */
#include "SQLEngine/Executor/ETree/Boolean/ETBinaryBooleanExpr.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace SQLEngine {

using Support::AutoPtr;

ETBinaryBooleanExpr::ETBinaryBooleanExpr(AutoPtr<ETBooleanExpr> left, AutoPtr<ETBooleanExpr> right)
    : ETBinaryExprT(std::move(left), std::move(right))
{}

void ETBinaryBooleanExpr::Open()
{
    GetLeftOperand()->Open();
    GetRightOperand()->Open();
}

void ETBinaryBooleanExpr::Close()
{
    GetLeftOperand()->Close();
    GetRightOperand()->Close();
}

void ETBinaryBooleanExpr::Reset()
{
    GetLeftOperand()->Reset();
    GetRightOperand()->Reset();
}

bool ETBinaryBooleanExpr::IsOpen() const
{
    return GetLeftOperand()->IsOpen() && GetRightOperand()->IsOpen();
}

// Decides tells whether a value settles the connective alone. When isDecided comes back true, the
// returned value is the right operand's, and the caller must not evaluate that operand again.
template <typename Decides>
ETBoolean ETBinaryBooleanExpr::EvaluateLeft(bool& isDecided, Decides decides)
{
    isDecided = false;
    try
    {
        return GetLeftOperand()->Evaluate();
    }
    catch (const Support::ErrorException& failure)
    {
        if (!Support::IsDataExceptionState(failure.GetDiagState()))
        {
            throw;
        }
        // With a left side that divides by zero and a FALSE right side, AND yields FALSE. If the
        // right operand raises too, its exception is the one that leaves.
        const ETBoolean right = GetRightOperand()->Evaluate();
        if (!decides(right))
        {
            throw;
        }
        isDecided = true;
        return right;
    }
}

ETAnd::ETAnd(AutoPtr<ETBooleanExpr> left, AutoPtr<ETBooleanExpr> right, bool isFilter)
    : ETBinaryBooleanExpr(std::move(left), std::move(right)), m_isFilter(isFilter)
{}

void ETAnd::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitAnd(this);
}

Support::orvel_wstring ETAnd::GetLogString() const
{
    return Support::orvel_wstring(u"ETAnd");
}

ETBoolean ETAnd::Evaluate()
{
    const auto decides = [this](ETBoolean value) {
        return (ET_FALSE == value) || (m_isFilter && (ET_UNKNOWN == value));
    };
    bool isDecided = false;
    const ETBoolean left = EvaluateLeft(isDecided, decides);
    if (isDecided || decides(left))
    {
        return left;
    }
    const ETBoolean right = GetRightOperand()->Evaluate();
    if (ET_TRUE == left)
    {
        return right;
    }
    // The left value is UNKNOWN here and this is no filter, as other cases have returned: only
    // FALSE on the right settles it.
    return (ET_FALSE == right) ? ET_FALSE : ET_UNKNOWN;
}

ETOr::ETOr(AutoPtr<ETBooleanExpr> left, AutoPtr<ETBooleanExpr> right)
    : ETBinaryBooleanExpr(std::move(left), std::move(right))
{}

void ETOr::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitOr(this);
}

Support::orvel_wstring ETOr::GetLogString() const
{
    return Support::orvel_wstring(u"ETOr");
}

ETBoolean ETOr::Evaluate()
{
    bool isDecided = false;
    const ETBoolean left = EvaluateLeft(isDecided, [](ETBoolean value) { return ET_TRUE == value; });
    if (isDecided || (ET_TRUE == left))
    {
        return ET_TRUE;
    }
    const ETBoolean right = GetRightOperand()->Evaluate();
    if (ET_FALSE == left)
    {
        return right;
    }
    // The left value is UNKNOWN here: OR with TRUE is TRUE, with FALSE or UNKNOWN it stays
    // UNKNOWN.
    return (ET_TRUE == right) ? ET_TRUE : ET_UNKNOWN;
}

} // namespace SQLEngine
} // namespace Orvel
