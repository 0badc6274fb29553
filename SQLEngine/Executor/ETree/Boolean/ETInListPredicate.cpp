#include "SQLEngine/Executor/ETree/Boolean/ETInListPredicate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Boolean/ETInListPredicate.cpp";

void Clear(ETDataRequest& request)
{
    request.GetData()->SetNull(false);
    request.GetData()->SetLength(0);
}

} // namespace

ETInListPredicate::ETInListPredicate(Support::SqlTypeMetadata* comparisonType,
                                     Support::SharedPtr<ETValueExpr> left, Support::AutoPtr<ETValueList> values,
                                     Support::AutoPtr<ICellComparator> comparator)
    : ETBinaryExprT(std::move(left), std::move(values)), m_comparator(std::move(comparator)),
      m_leftRequest(comparisonType, true), m_elementRequest(comparisonType, true)
{
    if (m_comparator.IsNull())
    {
        RaiseInvalidArgument("ETInListPredicate", SOURCE_UNIT, __LINE__);
    }
    m_leftRequest.SetMaxSize(-1);
    m_elementRequest.SetMaxSize(-1);
}

ETInListPredicate::ETInListPredicate(Support::SharedPtr<ETValueExpr> left, Support::AutoPtr<ETValueList> values,
                                     std::vector<Support::AutoPtr<ETBooleanExpr>> equalities)
    : ETBinaryExprT(std::move(left), std::move(values)), m_equalities(std::move(equalities))
{
    if (m_equalities.empty())
    {
        RaiseInvalidArgument("ETInListPredicate", SOURCE_UNIT, __LINE__);
    }
}

void ETInListPredicate::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitInListPredicate(this);
}

Support::orvel_wstring ETInListPredicate::GetLogString() const
{
    return Support::orvel_wstring(UsesSet() ? u"ETInListPredicate: set" : u"ETInListPredicate: equalities");
}

void ETInListPredicate::Open()
{
    m_valuesListener.SetInvalidated(true);
    if (UsesSet())
    {
        GetLeftOperand()->Open();
        GetRightOperand()->OpenElements();
        return;
    }
    for (Support::AutoPtr<ETBooleanExpr>& equality : m_equalities)
    {
        equality->Open();
    }
}

void ETInListPredicate::Close()
{
    std::string().swap(m_bytes);
    std::vector<SetEntry>().swap(m_set);
    if (UsesSet())
    {
        GetLeftOperand()->Close();
        GetRightOperand()->CloseElements();
        return;
    }
    for (Support::AutoPtr<ETBooleanExpr>& equality : m_equalities)
    {
        equality->Close();
    }
}

void ETInListPredicate::Reset()
{
    if (UsesSet())
    {
        GetLeftOperand()->Reset();
        GetRightOperand()->ResetElements();
        return;
    }
    for (Support::AutoPtr<ETBooleanExpr>& equality : m_equalities)
    {
        equality->Reset();
    }
}

ETBoolean ETInListPredicate::Evaluate()
{
    return UsesSet() ? EvaluateInSet() : EvaluateEqualities();
}

ETBoolean ETInListPredicate::EvaluateEqualities()
{
    ETBoolean result = ET_FALSE;
    for (Support::AutoPtr<ETBooleanExpr>& equality : m_equalities)
    {
        const ETBoolean answer = equality->Evaluate();
        if (ET_TRUE == answer)
        {
            return ET_TRUE;
        }
        if (ET_UNKNOWN == answer)
        {
            result = ET_UNKNOWN;
        }
    }
    return result;
}

bool ETInListPredicate::IsNaN(const Support::SqlData& value) const
{
    switch (m_elementRequest.GetMetadata()->GetSqlType())
    {
    case 7: // REAL
    {
        float number = 0;
        std::memcpy(&number, value.GetBuffer(), sizeof(number));
        return std::isnan(number);
    }
    case 6: // FLOAT
    case 8: // DOUBLE
    {
        double number = 0;
        std::memcpy(&number, value.GetBuffer(), sizeof(number));
        return std::isnan(number);
    }
    default:
        return false;
    }
}

int32_t ETInListPredicate::Compare(const SetEntry& left, const SetEntry& right)
{
    return m_comparator->Compare(m_bytes.data() + left.m_offset, static_cast<int32_t>(left.m_length),
                                 m_bytes.data() + right.m_offset, static_cast<int32_t>(right.m_length));
}

void ETInListPredicate::BuildSet()
{
    m_bytes.clear();
    m_set.clear();
    m_hasNullElement = false;
    ETValueList* values = GetRightOperand();
    const uint64_t count = values->GetChildCount();
    m_set.reserve(static_cast<size_t>(count));
    const Support::SqlData& element = *m_elementRequest.GetData();
    for (uint64_t index = 0; index < count; ++index)
    {
        Clear(m_elementRequest);
        values->GetElement(index)->RetrieveData(m_elementRequest);
        if (element.IsNull())
        {
            m_hasNullElement = true;
            continue;
        }
        if (IsNaN(element))
        {
            continue;
        }
        m_set.push_back(SetEntry{m_bytes.size(), element.GetLength()});
        m_bytes.append(static_cast<const char*>(element.GetBuffer()), element.GetLength());
    }
    std::sort(m_set.begin(), m_set.end(),
              [this](const SetEntry& left, const SetEntry& right) { return Compare(left, right) < 0; });
    m_set.erase(std::unique(m_set.begin(), m_set.end(),
                            [this](const SetEntry& left, const SetEntry& right) { return 0 == Compare(left, right); }),
                m_set.end());
}

ETBoolean ETInListPredicate::EvaluateInSet()
{
    if (m_valuesListener.IsInvalidated())
    {
        BuildSet();
        m_valuesListener.SetInvalidated(false);
    }
    Clear(m_leftRequest);
    GetLeftOperand()->RetrieveData(m_leftRequest);
    const Support::SqlData& left = *m_leftRequest.GetData();
    if (left.IsNull())
    {
        return ET_UNKNOWN;
    }
    const ETBoolean missing = m_hasNullElement ? ET_UNKNOWN : ET_FALSE;
    if (IsNaN(left))
    {
        return missing;
    }
    const void* leftBytes = left.GetBuffer();
    const int32_t leftLength = static_cast<int32_t>(left.GetLength());
    auto found = std::lower_bound(m_set.begin(), m_set.end(), 0, [&](const SetEntry& entry, int) {
        return m_comparator->Compare(m_bytes.data() + entry.m_offset, static_cast<int32_t>(entry.m_length),
                                     leftBytes, leftLength) < 0;
    });
    if ((m_set.end() != found) &&
        (0 == m_comparator->Compare(m_bytes.data() + found->m_offset, static_cast<int32_t>(found->m_length),
                                    leftBytes, leftLength)))
    {
        return ET_TRUE;
    }
    return missing;
}

} // namespace SQLEngine
} // namespace Orvel
