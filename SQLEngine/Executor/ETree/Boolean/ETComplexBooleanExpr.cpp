/*
 * Runs the steps shared by conditions that test a value against a sub-query's rows.
 * BeginEvaluation rewinds the rows and supplies the left value; after it, DecideForNullLeft
 * settles a NULL by one move, while FetchNextRow feeds the quantifiers row by row. Open drops a
 * held left value, Reset does not.
 */
#include "SQLEngine/Executor/ETree/Boolean/ETComplexBooleanExpr.h"

#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"

namespace Orvel {
namespace SQLEngine {

ETComplexBooleanExpr::ETComplexBooleanExpr(Support::SqlTypeMetadata* metadata,
                                           Support::SharedPtr<ETValueExpr> left,
                                           Support::AutoPtr<ETRelationalExpr> subQuery,
                                           Support::SqlTypeMetadata* leftType, Support::SqlTypeMetadata* rightType)
    : ETBinaryExprT(std::move(left), std::move(subQuery)),
      m_leftRequest((nullptr == leftType) ? metadata : leftType, true),
      m_rightRequest((nullptr == rightType) ? metadata : rightType, true)
{
    m_leftRequest.SetMaxSize(-1);
    m_rightRequest.SetMaxSize(-1);
}

void ETComplexBooleanExpr::Open()
{
    // A value held from an earlier Open may be stale, so the next FetchLeft must read the operand
    // again.
    m_leftHold.Invalidate();
    GetLeftOperand()->Open();
    GetRightOperand()->Open(0u);
}

void ETComplexBooleanExpr::Close()
{
    GetLeftOperand()->Close();
    GetRightOperand()->Close();
}

void ETComplexBooleanExpr::Reset()
{
    GetLeftOperand()->Reset();
    GetRightOperand()->Reset();
}

bool ETComplexBooleanExpr::IsOpen() const
{
    return GetLeftOperand()->IsOpen() && GetRightOperand()->IsOpen();
}

bool ETComplexBooleanExpr::BeginEvaluation()
{
    ClearRequest(m_rightRequest);
    // Without the rewind a second evaluation would go on from where the previous one stopped,
    // often mid-way after an early answer.
    GetRightOperand()->Reset();
    FetchLeft();
    return m_leftRequest.GetData()->IsNull();
}

void ETComplexBooleanExpr::FetchLeft()
{
    if (m_leftHold.IsStanding())
    {
        return;
    }
    ClearRequest(m_leftRequest);
    GetLeftOperand()->RetrieveData(m_leftRequest);
    m_leftHold.MarkFetched();
}

ETBoolean ETComplexBooleanExpr::DecideForNullLeft(ETBoolean emptyResult)
{
    // A NULL compares as UNKNOWN with whatever the row holds, so one row is enough; over no rows
    // ANY is FALSE and ALL is TRUE, which the caller passes in.
    return GetRightOperand()->Move(m_moveRequest) ? ET_UNKNOWN : emptyResult;
}

bool ETComplexBooleanExpr::FetchNextRow()
{
    ETRelationalExpr* subQuery = GetRightOperand();
    if (!subQuery->Move(m_moveRequest))
    {
        return false;
    }
    ClearRequest(m_rightRequest);
    subQuery->RetrieveData(0, m_rightRequest);
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
