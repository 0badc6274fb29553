/*
 * Evaluates a scalar sub-query in one of two modes fixed at construction. Uncorrelated, Open runs
 * the query and keeps the value in m_value, from which RetrieveData then serves every read.
 * Correlated, Open does nothing and RetrieveData reruns the query, writing straight into the
 * caller's request.
 */
#include "SQLEngine/Executor/ETree/Value/ETValueSubQuery.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

ETValueSubQuery::ETValueSubQuery(Support::AutoPtr<ETRelationalExpr> subQuery,
                                 Support::SqlTypeMetadata* valueType, bool isCorrelated)
    : ETUnaryExprT(std::move(subQuery)), m_value(valueType, true), m_isCorrelated(isCorrelated)
{
    // The held value is read whole, since later reads are cut from it by the caller's own offset
    // and size.
    m_value.SetMaxSize(-1);
    if (m_isCorrelated)
    {
        GetOperand()->RetainCaches();
    }
}

void ETValueSubQuery::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitValueSubQuery(this);
}

Support::orvel_wstring ETValueSubQuery::GetLogString() const
{
    return Support::orvel_wstring(u"ETValueSubQuery");
}

void ETValueSubQuery::CheckNoSecondRow()
{
    // This moves the operand off the row just read, so it may only be called after the value has
    // been retrieved.
    if (GetOperand()->Move(ETMoveRequest()))
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidValueSubQuery), {});
    }
}

void ETValueSubQuery::Open()
{
    if (m_isCorrelated)
    {
        return;
    }
    ETRelationalExpr* subQuery = GetOperand();
    subQuery->Open(0u);
    Support::SqlData* value = m_value.GetData();
    if (!subQuery->Move(ETMoveRequest()))
    {
        value->SetNull(true);
        return;
    }
    // An earlier Open may have left a NULL or a longer value in the holder.
    value->SetLength(0);
    value->SetNull(false);
    subQuery->RetrieveData(0, m_value);
    CheckNoSecondRow();
}

void ETValueSubQuery::Reset()
{
    if (!m_isCorrelated)
    {
        // The held value is left as it is; only the operand is reset.
        GetOperand()->Reset();
    }
}

bool ETValueSubQuery::RetrieveData(ETDataRequest& request)
{
    Support::SqlData* target = request.GetData();
    if (m_isCorrelated)
    {
        ETRelationalExpr* subQuery = GetOperand();
        // Closing first makes the query start afresh with the current outer row.
        subQuery->Close();
        subQuery->Open(0u);
        if (!subQuery->Move(ETMoveRequest()))
        {
            target->SetNull(true);
            return false;
        }
        const bool hasMore = subQuery->RetrieveData(0, request);
        CheckNoSecondRow();
        return hasMore;
    }
    const Support::SqlData* value = m_value.GetData();
    target->SetNull(value->IsNull());
    if (value->IsNull())
    {
        return false;
    }
    return request.WriteValue(value->GetBuffer(), value->GetLength());
}

} // namespace SQLEngine
} // namespace Orvel
