/*
 * Keeps the value and the result of one WHEN branch and passes opening, closing and resetting on
 * to both. Construction fails when either is absent, so the other methods use them untested.
 * Matching is not done here: the value is only handed out, and a retrieval delivers the result
 * whether or not the value matched.
 */
#include "SQLEngine/Executor/ETree/Value/ETSimpleWhenClause.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

ETSimpleWhenClause::ETSimpleWhenClause(Support::SharedPtr<ETValueExpr> whenValue,
                                       Support::SharedPtr<ETValueExpr> result)
    : m_whenValue(std::move(whenValue)), m_result(std::move(result))
{
    if (m_whenValue.IsNull() || m_result.IsNull())
    {
        RaiseInvalidArgument("ETSimpleWhenClause", "SQLEngine/Executor/ETree/Value/ETSimpleWhenClause.cpp",
                             __LINE__);
    }
}

void ETSimpleWhenClause::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitSimpleWhenClause(this);
}

Support::orvel_wstring ETSimpleWhenClause::GetLogString() const
{
    return Support::orvel_wstring(u"ETSimpleWhenClause");
}

void ETSimpleWhenClause::Open()
{
    m_whenValue->Open();
    m_result->Open();
}

void ETSimpleWhenClause::Close()
{
    m_whenValue->Close();
    m_result->Close();
}

void ETSimpleWhenClause::Reset()
{
    m_whenValue->Reset();
    m_result->Reset();
}

} // namespace SQLEngine
} // namespace Orvel
