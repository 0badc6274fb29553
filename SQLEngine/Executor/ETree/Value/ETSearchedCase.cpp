/*
 * Evaluates a searched CASE: the WHEN conditions are tried in list order, and the request goes to
 * the first clause whose condition is TRUE, or to the ELSE when there is none. Opening, closing
 * and resetting go to the clause list and the ELSE together, whichever branch a row will take, so
 * a retrieval can move to another branch without preparing it. The constructors settle what the
 * other methods rely on: operands that are present, a list of the right clause type and an ELSE
 * that exists.
 */
#include "SQLEngine/Executor/ETree/Value/ETSearchedCase.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Value/ETNull.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETSearchedCase.cpp";

ETSearchedWhenClause* ClauseAt(ETValueList& list, uint64_t index)
{
    // The constructor has tested every element with dynamic_cast, so the unchecked cast is enough
    // as long as the list keeps its elements.
    return static_cast<ETSearchedWhenClause*>(list.GetElement(index));
}

} // namespace

ETSearchedWhenClause::ETSearchedWhenClause(Support::AutoPtr<ETBooleanExpr> condition,
                                           Support::SharedPtr<ETValueExpr> result)
    : m_condition(std::move(condition)), m_result(std::move(result))
{
    if (m_condition.IsNull() || m_result.IsNull())
    {
        RaiseInvalidArgument("ETSearchedWhenClause", SOURCE_UNIT, __LINE__);
    }
}

void ETSearchedWhenClause::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitSearchedWhenClause(this);
}

ETNode* ETSearchedWhenClause::GetChild(uint64_t index)
{
    // The operands have different pointer types, so one is cast to the common base to give the
    // conditional a single type. An index other than 0 yields the result.
    return (0 == index) ? static_cast<ETNode*>(m_condition.Get()) : m_result.Get();
}

Support::orvel_wstring ETSearchedWhenClause::GetLogString() const
{
    return Support::orvel_wstring(u"ETSearchedWhenClause");
}

void ETSearchedWhenClause::Open()
{
    m_condition->Open();
    m_result->Open();
}

void ETSearchedWhenClause::Close()
{
    m_condition->Close();
    m_result->Close();
}

void ETSearchedWhenClause::Reset()
{
    m_condition->Reset();
    m_result->Reset();
}

bool ETSearchedWhenClause::IsOpen() const
{
    return m_condition->IsOpen() && m_result->IsOpen();
}

ETSearchedCase::ETSearchedCase(Support::AutoPtr<ETValueList> whenClauses,
                               Support::SharedPtr<ETValueExpr> elseValue)
    : m_whenClauses(std::move(whenClauses)), m_else(std::move(elseValue))
{
    if (m_whenClauses.IsNull())
    {
        RaiseInvalidArgument("ETSearchedCase", SOURCE_UNIT, __LINE__);
    }
    for (uint64_t i = 0; i < m_whenClauses->GetChildCount(); ++i)
    {
        if (nullptr == dynamic_cast<ETSearchedWhenClause*>(m_whenClauses->GetElement(i)))
        {
            RaiseInvalidArgument("ETSearchedCase", SOURCE_UNIT, __LINE__);
        }
    }
    // With a NULL node in place, the other methods use m_else without testing it.
    if (m_else.IsNull())
    {
        m_else = new ETNull();
    }
}

void ETSearchedCase::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitSearchedCase(this);
}

ETNode* ETSearchedCase::GetChild(uint64_t index)
{
    switch (index)
    {
    case 0:
        return m_whenClauses.Get();
    case 1:
        return m_else.Get();
    default:
        RaiseInvalidOperation("GetChild", SOURCE_UNIT, __LINE__);
    }
}

Support::orvel_wstring ETSearchedCase::GetLogString() const
{
    return Support::orvel_wstring(u"ETSearchedCase");
}

void ETSearchedCase::Open()
{
    m_whenClauses->OpenElements();
    m_else->Open();
}

void ETSearchedCase::Close()
{
    m_whenClauses->CloseElements();
    m_else->Close();
}

void ETSearchedCase::Reset()
{
    m_whenClauses->ResetElements();
    m_else->Reset();
}

bool ETSearchedCase::IsOpen() const
{
    return m_whenClauses->AreElementsOpen() && m_else->IsOpen();
}

bool ETSearchedCase::RetrieveData(ETDataRequest& request)
{
    // With conditions FALSE, UNKNOWN, TRUE, TRUE the third clause delivers the result and the
    // fourth condition is not evaluated. A value fetched in parts has its conditions evaluated
    // again for each part.
    for (uint64_t i = 0; i < m_whenClauses->GetChildCount(); ++i)
    {
        ETSearchedWhenClause* clause = ClauseAt(*m_whenClauses, i);
        if (ET_TRUE == clause->GetCondition()->Evaluate())
        {
            return clause->RetrieveData(request);
        }
    }
    return m_else->RetrieveData(request);
}

} // namespace SQLEngine
} // namespace Orvel
