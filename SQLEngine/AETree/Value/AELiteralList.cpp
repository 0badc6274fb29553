/*
 * Stores a long list of literals compactly and can expand it back into nodes. Add appends a
 * value's text to a shared buffer, records where it ends and links it to a model node of the same
 * type, keeping the node itself if no model matches. GetText and GetBigint read the slices back,
 * and MakeValueList combines slice and model into fresh nodes. Copies share one Values object, so
 * adding has to be finished before the list is cloned or its values are shared.
 */
#include "SQLEngine/AETree/Value/AELiteralList.h"

#include <sqlext.h>

#include <cstdint>
#include <limits>
#include <string>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AELiteralList.cpp";

// The literal of a value the list takes (under its minus for a negated
// number); null for a NULL.
const AELiteral* LiteralOf(AEValueExpr* value)
{
    // The negation case follows the operand without checks, so callers must pass values that
    // IsListed accepts.
    switch (value->GetNodeType())
    {
    case AE_NT_LITERAL:
        return value->GetAsLiteral();
    case AE_NT_NEGATE:
        return value->GetAsUnaryValueExpr()->GetOperand()->GetAsLiteral();
    default:
        return nullptr;
    }
}

// Whether a value made from the model's kind and the value's text has the
// model's type.
bool IsOfModel(AEValueExpr* model, AEValueExpr* value)
{
    // Equal node types come first: past the NULL case both values are then literals or negated
    // literals, so LiteralOf gives non-null results for both.
    if (model->GetNodeType() != value->GetNodeType())
    {
        return false;
    }
    if (AE_NT_NULL == value->GetNodeType())
    {
        return true;
    }
    const AELiteral* modelLiteral = LiteralOf(model);
    const AELiteral* literal = LiteralOf(value);
    return (modelLiteral->GetLiteralType() == literal->GetLiteralType()) &&
           (modelLiteral->IsUnsigned() == literal->IsUnsigned()) &&
           model->GetMetadata()->IsEqual(*value->GetMetadata()) &&
           (model->GetColumnSize() == value->GetColumnSize());
}

} // namespace

orvel_wstring AELiteralList::Values::GetText(uint64_t index) const
{
    // A value starts where the previous one ends. For 1 and -23 the buffer is "1-23" with ends 1
    // and 4, so index 1 covers positions 1 to 4. A NULL has an empty slice.
    const uint32_t begin = (0 == index) ? 0 : m_ends[index - 1];
    return orvel_wstring(m_texts.data() + begin, static_cast<int32_t>(m_ends[index] - begin));
}

int64_t AELiteralList::Values::GetBigint(uint64_t index) const
{
    // The text is digits, after a minus for a negated number; BIGINT holds
    // its magnitude.
    uint32_t at = (0 == index) ? 0 : m_ends[index - 1];
    const bool isNegative = (at < m_ends[index]) && (u'-' == m_texts[at]);
    uint64_t magnitude = 0;
    for (at += isNegative ? 1 : 0; at < m_ends[index]; ++at)
    {
        magnitude = magnitude * 10 + static_cast<uint64_t>(m_texts[at] - u'0');
    }
    // For "-23" the loop goes 2, 23 and the result is -23. IsBigint admits magnitudes up to the
    // int64_t maximum, so neither the cast nor the negation overflows.
    const int64_t value = static_cast<int64_t>(magnitude);
    return isNegative ? -value : value;
}

AELiteralList::AELiteralList() : m_values(std::make_shared<Values>()) {}

// Copying the pointer raises the use count, which makes Add refuse on both lists for as long as
// both exist.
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
    // The ends are needed as well as the texts: 12, 3 and 1, 23 have the same buffer. Equal ends
    // also mean equal counts, so the loop below can index both lists.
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

bool AELiteralList::IsListed(AEValueExpr& value)
{
    switch (value.GetNodeType())
    {
    case AE_NT_LITERAL:
    case AE_NT_NULL:
        return true;
    case AE_NT_NEGATE:
        // Going through GetNumberLiteral refuses a negated string or a double negation, which
        // LiteralOf could not handle.
        return nullptr != AELiteral::GetNumberLiteral(&value);
    default:
        return false;
    }
}

bool AELiteralList::IsBigint(AEValueExpr& value)
{
    if (AE_NT_NULL == value.GetNodeType())
    {
        return true;
    }
    // The literal's text is its magnitude.
    const AELiteral* literal = IsListed(value) ? LiteralOf(&value) : nullptr;
    // The sign is ignored, so 9223372036854775808 is rejected even under a minus, although BIGINT
    // could hold that negative value.
    return (nullptr != literal) && (PS_LT_USINT == literal->GetLiteralType()) &&
           (NumberConverter::ConvertWStringToUInt64(literal->GetLiteralValue()) <=
            static_cast<uint64_t>(std::numeric_limits<int64_t>::max()));
}

void AELiteralList::Add(const SharedPtr<AEValueExpr>& value)
{
    // Values shared with a clone do not change.
    if (value.IsNull() || !IsListed(*value) || (1 != m_values.use_count()))
    {
        RaiseInvalidArgument("Add", SOURCE_UNIT, __LINE__);
    }
    Values& values = *m_values;
    uint32_t model = values.m_lastModel;
    // Runs of one type avoid the search below by trying the last model first. The size test covers
    // the empty list, where index 0 has no model yet.
    if ((model >= values.m_models.size()) || !IsOfModel(values.m_models[model].Get(), value.Get()))
    {
        model = 0;
        while ((model < values.m_models.size()) && !IsOfModel(values.m_models[model].Get(), value.Get()))
        {
            ++model;
        }
        // A failed search leaves model equal to the old size, which is exactly the index the
        // appended node receives.
        if (model == values.m_models.size())
        {
            values.m_models.push_back(value);
        }
        values.m_lastModel = model;
    }
    const AELiteral* literal = LiteralOf(value.Get());
    if (nullptr != literal)
    {
        if (AE_NT_NEGATE == value->GetNodeType())
        {
            values.m_texts.push_back(u'-');
        }
        const orvel_wstring& text = literal->GetLiteralValue();
        values.m_texts.append(text.GetConstBuffer(), static_cast<size_t>(text.GetLength()));
    }
    // Once false this stays false, and later values are no longer converted to check them.
    values.m_areBigints = values.m_areBigints && IsBigint(*value);
    // Pushed after the text so that it marks the slice's end. A NULL adds no text but still gets
    // an entry here and in m_modelOfValue, which must stay equally long.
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
        const AELiteral* literal = LiteralOf(model);
        const bool isWide = (SQL_WCHAR == model->GetMetadata()->GetSqlType());
        if (AE_NT_NEGATE == model->GetNodeType())
        {
            // The stored text includes the minus, which Substr(1) removes because the AENegate
            // node supplies it again.
            const orvel_wstring text = values.GetText(i);
            SharedPtr<AEValueExpr> operand(new AELiteral(literal->GetLiteralType(), text.Substr(1), isWide,
                                                         literal->IsUnsigned(), false));
            list->AddNode(SharedPtr<AEValueExpr>(new AENegate(operand)));
            continue;
        }
        // Stored texts had their quotes removed already, hence isQuoted false: otherwise an empty
        // string would raise and quotes belonging to the value could be stripped.
        list->AddNode(SharedPtr<AEValueExpr>(new AELiteral(literal->GetLiteralType(), values.GetText(i),
                                                           isWide, literal->IsUnsigned(), false)));
    }
    return list;
}

} // namespace SQLEngine
} // namespace Orvel
