#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class AEValueExpr;
class DSIExtAbstractProjectionHandler;

// Sends one select-list value to the projection handler's operation of its
// kind and keeps the answer; a column of the handler's table is told to the
// data store and given the next output column. Other node kinds take the
// default visit's error.
class DSIExtProjectValPassdownVisitor : public AENodeVisitor
{
public:
    // The handler is not owned; the visitor reads and writes its table,
    // next output column and column map.
    explicit DSIExtProjectValPassdownVisitor(DSIExtAbstractProjectionHandler* handler) : m_handler(handler) {}

    bool GetAnswer() const noexcept { return m_answer; }

    // Makes the data store deliver every column of the handler's table that
    // the expression uses and that has no output column yet, so that the
    // engine can compute the expression itself.
    void PassdownColumnsOf(AEValueExpr* expression);

    void VisitAdd(AEAdd* node) override;
    void VisitAggrFunction(AEAggrFunction* node) override;
    void VisitColumn(AEColumn* node) override;
    void VisitCountStarAggrFunction(AECountStarAggrFunction* node) override;
    void VisitCustomScalarFn(AECustomScalarFn* node) override;
    void VisitDefault(AEDefault* node) override;
    void VisitDivide(AEDivide* node) override;
    void VisitLiteral(AELiteral* node) override;
    void VisitIntervalLiteral(AEIntervalLiteral* node) override;
    void VisitMultiply(AEMultiply* node) override;
    void VisitNegate(AENegate* node) override;
    void VisitNull(AENull* node) override;
    // A parameter whose value cannot be read now is left to the engine.
    void VisitParameter(AEParameter* node) override;
    // Answers for the renamed value; when it is refused, its columns are
    // delivered.
    void VisitRename(AERename* node) override;
    void VisitScalarFn(AEScalarFn* node) override;
    void VisitSearchedCase(AESearchedCase* node) override;
    void VisitSearchedWhenClause(AESearchedWhenClause* node) override;
    void VisitSimpleCase(AESimpleCase* node) override;
    void VisitSimpleWhenClause(AESimpleWhenClause* node) override;
    void VisitSubtract(AESubtract* node) override;
    void VisitValueSubQuery(AEValueSubQuery* node) override;

private:
    // The AS name when the value stands directly under a rename.
    static const Support::orvel_wstring* GetAlias(AEValueExpr* value, Support::orvel_wstring& alias);

    // Calls the operation with the value's alias and keeps the answer.
    template <typename Node>
    void Offer(Node* node,
               bool (DSIExtAbstractProjectionHandler::*operation)(Node*, const Support::orvel_wstring*));

    DSIExtAbstractProjectionHandler* m_handler;
    bool m_answer = false;
};

} // namespace SQLEngine
} // namespace Orvel
