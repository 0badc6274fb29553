#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprRewriter.h"

namespace Orvel {
namespace SQLEngine {

// The outer-reference pass over a value expression of a sub-query: a
// reference to an enclosing query that groups must denote one of its
// grouping expressions (and becomes its proxy); an aggregate over the
// enclosing query's columns only is moved into that query's aggregate list
// (and becomes its proxy). A query counts as grouping for a reference while
// it builds HAVING, or its select list or ORDER BY with aggregation already
// recorded; a reference made while it builds its select list or ORDER BY
// before anything is recorded is noted as a non-grouped column, for the
// query to refuse should it aggregate after all.
class AEValueExprOuterRefProcessor : public AEValueExprRewriter
{
public:
    explicit AEValueExprOuterRefProcessor(AEQueryScope* scope);

    // Every element replaced by its processed form; an empty list is
    // "InvalidArgument".
    static void ProcessValueList(AEValueList* list, AEQueryScope* scope);
    static Support::SharedPtr<AEValueExpr> ProcessValueExpr(Support::SharedPtr<AEValueExpr> expression,
                                                            AEQueryScope* scope);

    void VisitColumn(AEColumn* node) override;
    void VisitAggrFunction(AEAggrFunction* node) override;
    void VisitCustomAggregateFn(AECustomAggregateFn* node) override;
    void VisitCountStarAggrFunction(AECountStarAggrFunction* node) override;

    // Whether the enclosing scope groups, seen from a reference.
    static bool IsGroupedForReference(AEQueryScope* scope);

protected:
    bool IsGroupingScope(AEQueryScope* scope) const override;
    Support::SharedPtr<AEValueExpr> RewriteOperand(Support::SharedPtr<AEValueExpr> operand) override;
    void RewriteList(AEValueList* list) override;
    void WalkCondition(AEBooleanExpr* condition) override;

private:
    void ProcessAggregate(AEValueExpr* aggregate, AENode* operand);
};

} // namespace SQLEngine
} // namespace Orvel
