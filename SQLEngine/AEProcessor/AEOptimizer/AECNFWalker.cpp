/*
 * Steps through the non-AND subtrees of a condition from left to right and cuts chosen ones out by
 * relinking the tree in place. Each step looks up the following clause before it returns, so
 * cutting the current one leaves the cursor usable. The walker points at the caller's handle and
 * not at a node, because a cut at the top replaces or empties what that handle holds. No stack is
 * kept: the way onward is found through parent links, which therefore have to be right after every
 * cut.
 */
#include "SQLEngine/AEProcessor/AEOptimizer/AECNFWalker.h"

#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEOptimizer/AECNFWalker.cpp";

bool IsAnd(const AENode* node)
{
    return AE_NT_AND == node->GetNodeType();
}

} // namespace

AECNFWalker::AECNFWalker(AutoPtr<AEBooleanExpr>* condition) : m_condition(condition)
{
    if ((nullptr == condition) || condition->IsNull())
    {
        throw SEInvalidArgumentException("AECNFWalker", SOURCE_UNIT, __LINE__);
    }
    Reset();
}

void AECNFWalker::Reset()
{
    m_curClause = nullptr;
    // The handle may be empty here, once the last clause has been cut; the walk then has nothing
    // to give.
    m_nextClause = m_condition->IsNull() ? nullptr : LeftmostClause(m_condition->Get());
}

AEBooleanExpr* AECNFWalker::LeftmostClause(AEBooleanExpr* expression)
{
    while (IsAnd(expression))
    {
        expression = expression->GetAsAnd()->GetLeftOperand();
    }
    return expression;
}

AEBooleanExpr* AECNFWalker::GetNextClause()
{
    if (nullptr == m_nextClause)
    {
        throw SEInvalidOperationException("GetNextClause", SOURCE_UNIT, __LINE__);
    }
    m_curClause = m_nextClause;
    FindNextClause();
    return m_curClause;
}

void AECNFWalker::FindNextClause()
{
    // For AND(AND(A, B), C): from A the inner AND gives B; from B the climb passes the inner AND
    // and the outer one gives C; from C it reaches the root and the next clause stays null.
    m_nextClause = nullptr;
    // The climb must stop at this node, since what holds the condition need not be an AND and the
    // casts below would not fit it.
    const AENode* root = m_condition->Get();
    AENode* node = m_curClause;
    // Up through the ANDs whose right operand the node is; the first one it
    // is the left operand of has the following clause on its right.
    while (node != root)
    {
        AEAnd* parent = node->GetParent()->GetAsBooleanExpr()->GetAsAnd();
        if (parent->GetRightOperand() != node)
        {
            m_nextClause = LeftmostClause(parent->GetRightOperand());
            return;
        }
        node = parent;
    }
}

AutoPtr<AEBooleanExpr> AECNFWalker::RemoveCurClause()
{
    if (nullptr == m_curClause)
    {
        throw SEInvalidOperationException("RemoveCurClause", SOURCE_UNIT, __LINE__);
    }
    AEBooleanExpr* clause = m_curClause;
    // Cleared before the cut, so a second removal needs a GetNextClause in between.
    m_curClause = nullptr;
    if (clause == m_condition->Get())
    {
        return std::move(*m_condition);
    }
    AEAnd* parent = clause->GetParent()->GetAsBooleanExpr()->GetAsAnd();
    const bool isLeft = (parent->GetLeftOperand() == clause);
    if (parent == m_condition->Get())
    {
        // The sibling is moved, not copied, so a next clause inside it keeps its address.
        AutoPtr<AEBooleanExpr> removed = isLeft ? parent->TakeLeftOperand() : parent->TakeRightOperand();
        AutoPtr<AEBooleanExpr> sibling = isLeft ? parent->TakeRightOperand() : parent->TakeLeftOperand();
        // The new root answers to whatever held the old one.
        sibling->SetParent(parent->GetParent());
        *m_condition = std::move(sibling);
        return removed;
    }
    // The parent is below the root and only ANDs lie above a clause, so this is an AND too.
    // Cutting B from AND(AND(A, B), C) leaves AND(A, C) and returns the inner AND with only B in
    // it.
    AEAnd* grandparent = parent->GetParent()->GetAsBooleanExpr()->GetAsAnd();
    AutoPtr<AEBooleanExpr> sibling = isLeft ? parent->TakeRightOperand() : parent->TakeLeftOperand();
    AutoPtr<AEBooleanExpr> removed;
    if (grandparent->GetLeftOperand() == parent)
    {
        removed = grandparent->TakeLeftOperand();
        grandparent->SetLeftOperand(std::move(sibling));
    }
    else
    {
        removed = grandparent->TakeRightOperand();
        grandparent->SetRightOperand(std::move(sibling));
    }
    return removed;
}

uint64_t AECNFWalker::GetClauseCount() const
{
    return m_condition->IsNull() ? 0 : CountClauses(m_condition->Get());
}

uint64_t AECNFWalker::CountClauses(const AEBooleanExpr* expression)
{
    if (!IsAnd(expression))
    {
        return 1;
    }
    const AEAnd* conjunction = expression->GetAsAnd();
    return CountClauses(conjunction->GetLeftOperand()) + CountClauses(conjunction->GetRightOperand());
}

void AECNFWalker::RemoveClauses(const std::vector<uint64_t>& clauseNumbers)
{
    if (clauseNumbers.size() == GetClauseCount())
    {
        m_condition->Reset();
        m_curClause = nullptr;
        m_nextClause = nullptr;
        return;
    }
    // Positions count the clauses of the condition before the first cut: the
    // next clause survives every cut.
    uint64_t position = 0;
    // Counting starts at the cursor, so the walker must still stand before the first clause. With
    // A, B, C, D and the list 1, 3: A is skipped and B cut with position at 2, then C is skipped
    // and D cut with position at 4. A repeated number would cut the clause after it, and one past
    // the end makes GetNextClause throw after the earlier cuts are done.
    for (uint64_t number : clauseNumbers)
    {
        GetNextClause();
        while (++position <= number)
        {
            GetNextClause();
        }
        RemoveCurClause();
    }
}

} // namespace SQLEngine
} // namespace Orvel
