/*
 * Answers IN over a list of values in one of two modes, settled at construction. In set mode the
 * elements, taken from literals or from value expressions, are read one by one into a request of
 * the comparison type and added to a set; a left value that is not NULL is then looked up there.
 * The set is built at the first evaluation after Open and again only once the values' listener is
 * invalidated. In the other mode a list of equality conditions is evaluated in turn. Open, Close
 * and Reset drive the operands in set mode and the equalities otherwise.
 */
#include "SQLEngine/Executor/ETree/Boolean/ETInListPredicate.h"

#include <sqlext.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Value/ETArithmeticExprFactory.h"
#include "SQLEngine/Executor/ETree/Value/ETConvertNodes.h"
#include "SQLEngine/Executor/ETree/Value/ETExactFloating.h"
#include "SQLEngine/Executor/ETree/Value/ETLiteralFactory.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Boolean/ETInListPredicate.cpp";

// Checks the range before the cast, since a narrowing cast would silently change the number: 200
// does not fit int8_t (at most 127), so the buffer stays untouched and the caller takes the slower
// way through a literal node.
template <typename T> bool PutNumber(int64_t number, void* buffer)
{
    if ((number < std::numeric_limits<T>::min()) || (number > std::numeric_limits<T>::max()))
    {
        return false;
    }
    const T value = static_cast<T>(number);
    std::memcpy(buffer, &value, sizeof(value));
    return true;
}

// Writes the number as a value of the type when the type is a signed integer
// that holds it; else false.
bool PutSignedInteger(int64_t number, const Support::SqlTypeMetadata& type, void* buffer)
{
    if (type.m_isUnsigned)
    {
        return false;
    }
    switch (type.GetSqlType())
    {
    case SQL_TINYINT:
        return PutNumber<int8_t>(number, buffer);
    case SQL_SMALLINT:
        return PutNumber<int16_t>(number, buffer);
    case SQL_INTEGER:
        return PutNumber<int32_t>(number, buffer);
    case SQL_BIGINT:
        return PutNumber<int64_t>(number, buffer);
    default:
        return false;
    }
}

} // namespace

// Set mode over value expressions: m_equalities stays empty, and both requests have the comparison
// type so that left value and elements can be matched in the set.
ETInListPredicate::ETInListPredicate(Support::SqlTypeMetadata* comparisonType,
                                     Support::SharedPtr<ETValueExpr> left, Support::AutoPtr<ETValueList> values,
                                     Support::AutoPtr<ICellComparator> comparator)
    : ETBinaryExprT(std::move(left), std::move(values)),
      m_set(new ETValueSet(*comparisonType, std::move(comparator))),
      m_leftRequest(comparisonType, true), m_elementRequest(comparisonType, true)
{
    m_leftRequest.SetMaxSize(-1);
    m_elementRequest.SetMaxSize(-1);
}

// Set mode over literals: an empty ETValueList stands as the right operand, so opening, closing
// and resetting the elements still have a list to work on, while BuildSet reads m_literals
// instead.
ETInListPredicate::ETInListPredicate(Support::SqlTypeMetadata* comparisonType,
                                     Support::SharedPtr<ETValueExpr> left,
                                     std::shared_ptr<const AELiteralList::Values> literals,
                                     Support::AutoPtr<ICellComparator> comparator,
                                     Support::IWarningListener* warningListener,
                                     IFunctorFactory* functorFactory)
    : ETInListPredicate(comparisonType, std::move(left), Support::AutoPtr<ETValueList>(new ETValueList()),
                        std::move(comparator))
{
    m_literals = std::move(literals);
    m_warningListener = warningListener;
    m_functorFactory = functorFactory;
}

ETInListPredicate::ETInListPredicate(Support::SharedPtr<ETValueExpr> left, Support::AutoPtr<ETValueList> values,
                                     std::vector<Support::AutoPtr<ETBooleanExpr>> equalities)
    : ETBinaryExprT(std::move(left), std::move(values)), m_equalities(std::move(equalities))
{
    // With no equalities EvaluateEqualities would answer FALSE without ever looking at the left
    // value.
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
    // Both caches are marked stale here, so the first evaluation after Open rebuilds the set and
    // fetches the left value.
    m_valuesListener.SetInvalidated(true);
    m_leftHold.Invalidate();
    if (UsesSet())
    {
        GetLeftOperand()->Open();
        GetRightOperand()->OpenElements();
        return;
    }
    // In this mode only the equalities are opened; neither operand is opened directly.
    for (Support::AutoPtr<ETBooleanExpr>& equality : m_equalities)
    {
        equality->Open();
    }
}

void ETInListPredicate::Close()
{
    if (UsesSet())
    {
        // The set can be given up because Open invalidates the listener, which makes the next
        // evaluation build it again before any lookup.
        m_set->Release();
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
    // A reset leaves the set and a held left value in place; only their listeners or a new Open
    // make them stale.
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

// Joins the answers as OR does: an UNKNOWN is remembered but does not end the loop, since a later
// TRUE outweighs it. So 5 IN (NULL, 5) is TRUE, while 5 IN (NULL, 3) is UNKNOWN.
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

void ETInListPredicate::AddLiterals()
{
    const AELiteralList::Values& literals = *m_literals;
    Support::SqlTypeMetadata* comparisonType = m_elementRequest.GetMetadata();
    // Integers compared as a signed integer type that holds them are read
    // from their texts at once.
    const bool areBigints = literals.AreBigints();
    m_set->Reserve(literals.GetCount());
    for (uint64_t index = 0; index < literals.GetCount(); ++index)
    {
        AEValueExpr* model = literals.GetModel(index);
        // PutSignedInteger writes the buffer alone, so a NULL flag left by the previous literal
        // would turn the next integer into a NULL.
        ClearRequest(m_elementRequest);
        // The second test of this chain also does work: when PutSignedInteger succeeds the element
        // is already in the holder and the branch below is skipped. Texts that are not all
        // bigints, and numbers the comparison type cannot hold, go through nodes.
        if (AE_NT_NULL == model->GetNodeType())
        {
            m_elementRequest.GetData()->SetNull(true);
        }
        else if (!areBigints || !PutSignedInteger(literals.GetBigint(index), *comparisonType,
                                                  m_elementRequest.GetData()->GetBuffer()))
        {
            Support::SqlTypeMetadata* type = model->GetMetadata();
            // The builder made sure each model's type has literal nodes; a
            // negated number is its number's literal under a minus.
            const bool isNegated = (AE_NT_NEGATE == model->GetNodeType());
            // For a negated model the first character, the minus, is cut off: "-5" becomes the
            // literal 5, which the unary node below negates again.
            const Support::orvel_wstring text = literals.GetText(index);
            Support::SharedPtr<ETValueExpr> value(
                MakeLiteralNode(isNegated ? text.Substr(1) : text, *type).Detach());
            if (isNegated)
            {
                value = Support::SharedPtr<ETValueExpr>(
                    ETArithmeticExprFactory::MakeNewUnaryArithmeticExpr(type, value, m_functorFactory));
            }
            Support::AutoPtr<Support::SqlTypeMetadata> own =
                ETComparisonFactory::MakeExactOperandType(*type, *comparisonType);
            // A non-null type means the literal must keep its own number type for an exact
            // comparison instead of being converted to the comparison type.
            if (!own.IsNull())
            {
                // A number compared in its own type enters the set as the
                // comparison takes it (a whole number a double cannot hold
                // as NaN, which the set leaves out).
                if (!type->IsEqual(*own))
                {
                    value = CreateConvertNode(type, value, m_warningListener);
                }
                value = Support::SharedPtr<ETValueExpr>(new ETExactFloating(own.Get(), value));
            }
            else if (!type->IsEqual(*comparisonType))
            {
                value = CreateConvertNode(type, value, m_warningListener);
            }
            RetrieveComparedValue(*value, m_elementRequest, *GetLeftOperand());
        }
        m_set->Add(*m_elementRequest.GetData());
    }
}

void ETInListPredicate::BuildSet()
{
    // A rebuild after an invalidation must start empty, or values no longer in the list would
    // still match.
    m_set->Clear();
    if (nullptr != m_literals)
    {
        AddLiterals();
        // Sealing follows the last Add and comes before the first Find, here and for value
        // expressions below.
        m_set->Seal();
        return;
    }
    ETValueList* values = GetRightOperand();
    const uint64_t count = values->GetChildCount();
    for (uint64_t index = 0; index < count; ++index)
    {
        RetrieveComparedValue(*values->GetElement(index), m_elementRequest, *GetLeftOperand());
        m_set->Add(*m_elementRequest.GetData());
    }
    m_set->Seal();
}

ETBoolean ETInListPredicate::EvaluateInSet()
{
    // The flag is cleared only after BuildSet returns, so if building throws, the next evaluation
    // starts it afresh rather than searching a half-filled set.
    if (m_valuesListener.IsInvalidated())
    {
        BuildSet();
        m_valuesListener.SetInvalidated(false);
    }
    // A left value that is not held is fetched at each evaluation; a held one is reused until
    // invalidated.
    if (!m_leftHold.IsStanding())
    {
        ClearRequest(m_leftRequest);
        GetLeftOperand()->RetrieveData(m_leftRequest);
        m_leftHold.MarkFetched();
    }
    const Support::SqlData& left = *m_leftRequest.GetData();
    // A NULL left value equals nothing and differs from nothing, so it is UNKNOWN without a
    // search.
    return left.IsNull() ? ET_UNKNOWN : m_set->Find(left);
}

} // namespace SQLEngine
} // namespace Orvel
