/*
 * Each method passes its node to the handler's matching operation and stores the bool, which
 * GetAnswer returns afterwards. No method goes down into child nodes: for a = 1 AND b = 2 only
 * PassdownAnd is called, and the handler reaches the two comparisons through that node. A second
 * visit overwrites the first answer, and a visitor that has visited nothing answers false.
 */
#include "SQLEngine/DSIExt/DSIExtBooleanExprPassdownVisitor.h"

#include "SQLEngine/DSIExt/DSIExtAbstractBooleanExprHandler.h"

namespace Orvel {
namespace SQLEngine {

void DSIExtBooleanExprPassdownVisitor::VisitAnd(AEAnd* node)
{
    m_answer = m_handler->PassdownAnd(node);
}

void DSIExtBooleanExprPassdownVisitor::VisitComparison(AEComparison* node)
{
    m_answer = m_handler->PassdownComparison(node);
}

void DSIExtBooleanExprPassdownVisitor::VisitExistsPredicate(AEExistsPredicate* node)
{
    m_answer = m_handler->PassdownExistsPredicate(node);
}

void DSIExtBooleanExprPassdownVisitor::VisitInPredicate(AEInPredicate* node)
{
    m_answer = m_handler->PassdownInPredicate(node);
}

void DSIExtBooleanExprPassdownVisitor::VisitLikePredicate(AELikePredicate* node)
{
    m_answer = m_handler->PassdownLikePredicate(node);
}

void DSIExtBooleanExprPassdownVisitor::VisitNot(AENot* node)
{
    m_answer = m_handler->PassdownNot(node);
}

void DSIExtBooleanExprPassdownVisitor::VisitNullPredicate(AENullPredicate* node)
{
    m_answer = m_handler->PassdownNullPredicate(node);
}

void DSIExtBooleanExprPassdownVisitor::VisitOr(AEOr* node)
{
    m_answer = m_handler->PassdownOr(node);
}

void DSIExtBooleanExprPassdownVisitor::VisitQuantifiedComparison(AEQuantifiedComparison* node)
{
    m_answer = m_handler->PassdownQuantifiedComparison(node);
}

} // namespace SQLEngine
} // namespace Orvel
