/*
 * Answers left IN (value, ...) by fetching the left value once per evaluation and then each
 * element in list order into a second request, which a functor compares with the first. The
 * functor keeps pointers to both requests, so the loop passes it nothing. Open, Close and Reset go
 * to the left operand and to the list's elements alike.
 */
#include "SQLEngine/Executor/ETree/Boolean/ETInVLPredicate.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

ETInVLPredicate::ETInVLPredicate(Support::SqlTypeMetadata* comparisonType,
                                 Support::SharedPtr<ETValueExpr> left, Support::AutoPtr<ETValueList> values,
                                 Support::AutoPtr<IComparisonFunctor> functor)
    : ETBinaryExprT(std::move(left), std::move(values)), m_leftRequest(comparisonType, true),
      m_elementRequest(comparisonType, true), m_functor(std::move(functor))
{
    if (m_functor.IsNull())
    {
        RaiseInvalidArgument("ETInVLPredicate", "SQLEngine/Executor/ETree/Boolean/ETInVLPredicate.cpp",
                             __LINE__);
    }
    m_leftRequest.SetMaxSize(-1);
    m_elementRequest.SetMaxSize(-1);
    // The pointers stay good because the functor is declared after the requests and so is
    // destroyed before them.
    m_functor->m_leftRequest = &m_leftRequest;
    m_functor->m_rightRequest = &m_elementRequest;
}

void ETInVLPredicate::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitInVLPredicate(this);
}

Support::orvel_wstring ETInVLPredicate::GetLogString() const
{
    return Support::orvel_wstring(u"ETInVLPredicate");
}

void ETInVLPredicate::Open()
{
    GetLeftOperand()->Open();
    GetRightOperand()->OpenElements();
}

void ETInVLPredicate::Close()
{
    GetLeftOperand()->Close();
    GetRightOperand()->CloseElements();
}

void ETInVLPredicate::Reset()
{
    GetLeftOperand()->Reset();
    GetRightOperand()->ResetElements();
}

ETBoolean ETInVLPredicate::Evaluate()
{
    Support::SqlData* left = m_leftRequest.GetData();
    Support::SqlData* element = m_elementRequest.GetData();
    left->SetNull(false);
    left->SetLength(0);
    element->SetNull(false);
    element->SetLength(0);
    GetLeftOperand()->RetrieveData(m_leftRequest);
    ETValueList* values = GetRightOperand();
    ETBoolean result = ET_FALSE;
    for (uint64_t i = 0; i < values->GetChildCount(); ++i)
    {
        values->GetElement(i)->RetrieveData(m_elementRequest);
        if (left->IsNull() || element->IsNull())
        {
            // A NULL only lowers the answer from FALSE; the search goes on, as a later element may
            // still be equal. 5 IN (NULL, 5) is TRUE, 5 IN (NULL, 6) is UNKNOWN. An empty list
            // gives FALSE even for a NULL left value.
            result = ET_UNKNOWN;
            continue;
        }
        if (ET_TRUE == m_functor->Evaluate())
        {
            return ET_TRUE;
        }
    }
    return result;
}

} // namespace SQLEngine
} // namespace Orvel
