#include "SQLEngine/AETree/Value/AELiteralList.h"

#include <sqlext.h>

#include <string>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AENull.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AELiteralList.cpp";

// Whether a value made from the model's kind and the value's text has the
// model's type.
bool IsOfModel(AEValueExpr* model, AEValueExpr* value)
{
    if (model->GetNodeType() != value->GetNodeType())
    {
        return false;
    }
    if (AE_NT_NULL == value->GetNodeType())
    {
        return true;
    }
    const AELiteral* modelLiteral = model->GetAsLiteral();
    const AELiteral* literal = value->GetAsLiteral();
    return (modelLiteral->GetLiteralType() == literal->GetLiteralType()) &&
           (modelLiteral->IsUnsigned() == literal->IsUnsigned()) &&
           model->GetMetadata()->IsEqual(*value->GetMetadata()) &&
           (model->GetColumnSize() == value->GetColumnSize());
}

} // namespace

orvel_wstring AELiteralList::Values::GetText(uint64_t index) const
{
    const uint32_t begin = (0 == index) ? 0 : m_ends[index - 1];
    return orvel_wstring(m_texts.data() + begin, static_cast<int32_t>(m_ends[index] - begin));
}

AELiteralList::AELiteralList() : m_values(std::make_shared<Values>()) {}

AELiteralList::AELiteralList(const AELiteralList& other)
    : AETerminalExprT<AENode>(other), m_values(other.m_values)
{}

void AELiteralList::Accept(AENodeVisitor* visitor)
{
    visitor->VisitLiteralList(this);
}

AENode* AELiteralList::Clone() const
{
    return new AELiteralList(*this);
}

orvel_wstring AELiteralList::GetLogString() const
{
    return orvel_wstring(u"AELiteralList: ") + orvel_wstring::FromAscii(std::to_string(m_values->GetCount()));
}

bool AELiteralList::IsNodeEqual(const AENode* other) const
{
    if (!AENode::IsNodeEqual(other))
    {
        return false;
    }
    const Values& ours = *m_values;
    const Values& theirs = static_cast<const AELiteralList*>(other)->GetValues();
    if (&ours == &theirs)
    {
        return true;
    }
    if ((ours.m_texts != theirs.m_texts) || (ours.m_ends != theirs.m_ends))
    {
        return false;
    }
    for (uint64_t i = 0; i < ours.GetCount(); ++i)
    {
        if (!IsOfModel(ours.GetModel(i), theirs.GetModel(i)))
        {
            return false;
        }
    }
    return true;
}

void AELiteralList::Add(const SharedPtr<AEValueExpr>& value)
{
    const AENodeType type = value.IsNull() ? AE_NT_VALUE_LIST : value->GetNodeType();
    // Values shared with a clone do not change.
    if (((AE_NT_LITERAL != type) && (AE_NT_NULL != type)) || (1 != m_values.use_count()))
    {
        RaiseInvalidArgument("Add", SOURCE_UNIT, __LINE__);
    }
    Values& values = *m_values;
    uint32_t model = values.m_lastModel;
    if ((model >= values.m_models.size()) || !IsOfModel(values.m_models[model].Get(), value.Get()))
    {
        model = 0;
        while ((model < values.m_models.size()) && !IsOfModel(values.m_models[model].Get(), value.Get()))
        {
            ++model;
        }
        if (model == values.m_models.size())
        {
            values.m_models.push_back(value);
        }
        values.m_lastModel = model;
    }
    if (AE_NT_LITERAL == type)
    {
        const orvel_wstring& text = value->GetAsLiteral()->GetLiteralValue();
        values.m_texts.append(text.GetConstBuffer(), static_cast<size_t>(text.GetLength()));
    }
    values.m_ends.push_back(static_cast<uint32_t>(values.m_texts.size()));
    values.m_modelOfValue.push_back(model);
}

void AELiteralList::Reserve(uint64_t count)
{
    m_values->m_ends.reserve(static_cast<size_t>(count));
    m_values->m_modelOfValue.reserve(static_cast<size_t>(count));
}

AutoPtr<AEValueList> AELiteralList::MakeValueList() const
{
    AutoPtr<AEValueList> list(new AEValueList());
    const Values& values = *m_values;
    for (uint64_t i = 0; i < values.GetCount(); ++i)
    {
        AEValueExpr* model = values.GetModel(i);
        if (AE_NT_NULL == model->GetNodeType())
        {
            list->AddNode(SharedPtr<AEValueExpr>(new AENull()));
            continue;
        }
        const AELiteral* literal = model->GetAsLiteral();
        const bool isWide = (SQL_WCHAR == model->GetMetadata()->GetSqlType());
        list->AddNode(SharedPtr<AEValueExpr>(new AELiteral(literal->GetLiteralType(), values.GetText(i),
                                                           isWide, literal->IsUnsigned(), false)));
    }
    return list;
}

} // namespace SQLEngine
} // namespace Orvel
