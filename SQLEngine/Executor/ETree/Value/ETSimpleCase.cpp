/*
 * Evaluates a simple CASE by turning each WHEN value into a boolean condition at construction,
 * then taking the first condition that is TRUE on each retrieval. The operand sits behind one
 * cache node that the conditions share, and the cache is dropped after the branch has been read.
 * Conditions and WHEN clauses are parallel lists: condition i decides whether clause i supplies
 * the result. Opening, closing and resetting must reach the operand, the clauses, the ELSE and the
 * conditions alike.
 */
#include "SQLEngine/Executor/ETree/Value/ETSimpleCase.h"

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/Executor/ETree/Boolean/ETNullPredicate.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Value/ETConvertNodes.h"
#include "SQLEngine/Executor/ETree/Value/ETNull.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETSimpleCase.cpp";
} // namespace

ETSimpleCase::ETSimpleCase(Support::SharedPtr<ETValueExpr> operand, Support::AutoPtr<ETValueList> whenClauses,
                           Support::SharedPtr<ETValueExpr> elseValue, Support::IWarningListener* listener,
                           IFunctorFactory* functorFactory, bool treatNullAsEmpty,
                           Support::SqlTypeMetadata* operandType,
                           const std::vector<Support::SqlTypeMetadata*>& comparisonTypes,
                           std::vector<Support::SharedPtr<DSI::ICollation>> collations,
                           const std::vector<Support::SqlTypeMetadata*>& whenTypes)
    : m_else(std::move(elseValue)), m_whenClauses(std::move(whenClauses)), m_cache(nullptr)
{
    // Checked before anything is built, because the loop below indexes these lists by clause
    // position. Three WHEN clauses need three comparison types, three collations and either three
    // WHEN types or none.
    if (operand.IsNull() || m_whenClauses.IsNull() || (nullptr == operandType) ||
        (comparisonTypes.size() != m_whenClauses->GetChildCount()) ||
        (collations.size() != comparisonTypes.size()) ||
        (!whenTypes.empty() && (whenTypes.size() != comparisonTypes.size())))
    {
        RaiseInvalidArgument("ETSimpleCase", SOURCE_UNIT, __LINE__);
    }
    // m_cachedOperand shares ownership of the cache node; m_cache is a plain pointer to the same
    // node, through which RetrieveData calls Invalidate.
    m_cache = new ETCachedValueExpr(std::move(operand));
    m_cachedOperand = m_cache;
    // Every pass adds exactly one condition, the NULL case included, which keeps m_conditions in
    // step with the clause list.
    for (uint64_t i = 0; i < m_whenClauses->GetChildCount(); ++i)
    {
        ETSimpleWhenClause* clause = ClauseAt(i);
        Support::SqlTypeMetadata* type = comparisonTypes[i];
        ETValueExpr* whenValue = clause->GetWhenValue();
        // An equality with NULL is UNKNOWN in SQL and would not match, so a NULL node gets a null
        // test instead. A WHEN expression that merely evaluates to NULL at run time still goes
        // through the comparison.
        if (ET_NT_NULL == whenValue->GetNodeType())
        {
            // WHEN NULL takes the branch of a NULL operand.
            m_conditions.emplace_back(new ETNullPredicate(type, m_cachedOperand, false));
            continue;
        }
        // The operand is read converted when its type is not the one it is
        // compared in.
        Support::AutoPtr<Support::SqlTypeMetadata> leftType =
            ETComparisonFactory::MakeExactOperandType(*operandType, *type);
        // Stays null when the caller gave no WHEN types, and the factory then receives a null
        // right type.
        Support::AutoPtr<Support::SqlTypeMetadata> rightType =
            whenTypes.empty() ? Support::AutoPtr<Support::SqlTypeMetadata>()
                              : ETComparisonFactory::MakeExactOperandType(*whenTypes[i], *type);
        // A null leftType means the operand is compared in the common type. A conversion is placed
        // on top of the cache, not below it, so clauses with different comparison types still
        // share one reading of the operand.
        Support::SharedPtr<ETValueExpr> left =
            operandType->IsEqual(leftType.IsNull() ? *type : *leftType)
                ? m_cachedOperand
                : CreateConvertNode(operandType, m_cachedOperand, listener);
        m_conditions.emplace_back(ETComparisonFactory::MakeNewComparison(
                                      SE_COMP_EQ, type, collations[i], left,
                                      Support::SharedPtr<ETValueExpr>(whenValue), functorFactory,
                                      treatNullAsEmpty, leftType.Get(), rightType.Get())
                                      .Detach());
    }
    if (m_else.IsNull())
    {
        m_else = new ETNull();
    }
}

ETSimpleCase::~ETSimpleCase() {}

// The type test here is also what rejects a list with a foreign element while the constructor
// runs, hence the constructor's name in the error.
ETSimpleWhenClause* ETSimpleCase::ClauseAt(uint64_t index) const
{
    ETSimpleWhenClause* clause = dynamic_cast<ETSimpleWhenClause*>(m_whenClauses->GetElement(index));
    if (nullptr == clause)
    {
        RaiseInvalidArgument("ETSimpleCase", SOURCE_UNIT, __LINE__);
    }
    return clause;
}

void ETSimpleCase::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitSimpleCase(this);
}

ETNode* ETSimpleCase::GetChild(uint64_t index)
{
    return (0 == index) ? static_cast<ETNode*>(m_whenClauses.Get()) : m_else.Get();
}

Support::orvel_wstring ETSimpleCase::GetLogString() const
{
    return Support::orvel_wstring(u"ETSimpleCase");
}

// The conditions come last, after the operand and the clauses whose values they compare.
void ETSimpleCase::Open()
{
    m_cachedOperand->Open();
    m_whenClauses->OpenElements();
    m_else->Open();
    for (Support::AutoPtr<ETBooleanExpr>& condition : m_conditions)
    {
        condition->Open();
    }
}

void ETSimpleCase::Close()
{
    m_cachedOperand->Close();
    m_whenClauses->CloseElements();
    m_else->Close();
    for (Support::AutoPtr<ETBooleanExpr>& condition : m_conditions)
    {
        condition->Close();
    }
}

void ETSimpleCase::Reset()
{
    m_cachedOperand->Reset();
    m_whenClauses->ResetElements();
    m_else->Reset();
    for (Support::AutoPtr<ETBooleanExpr>& condition : m_conditions)
    {
        condition->Reset();
    }
}

bool ETSimpleCase::IsOpen() const
{
    // A clause and its condition have the same index, so one loop covers both lists.
    for (uint64_t i = 0; i < m_conditions.size(); ++i)
    {
        if (!ClauseAt(i)->IsOpen() || !m_conditions[i]->IsOpen())
        {
            return false;
        }
    }
    return m_cachedOperand->IsOpen() && m_else->IsOpen();
}

bool ETSimpleCase::RetrieveData(ETDataRequest& request)
{
    // The ELSE stands unless a condition replaces it. For an operand of 2 against WHEN 1, WHEN 2,
    // the first condition is FALSE, the second is TRUE, and clause 1 (counting from 0) becomes the
    // branch.
    ETValueExpr* branch = m_else.Get();
    for (uint64_t i = 0; i < m_conditions.size(); ++i)
    {
        if (ET_TRUE == m_conditions[i]->Evaluate())
        {
            branch = ClauseAt(i);
            break;
        }
    }
    const bool hasMore = branch->RetrieveData(request);
    // The next retrieval reads the operand again.
    m_cache->Invalidate();
    return hasMore;
}

} // namespace SQLEngine
} // namespace Orvel
