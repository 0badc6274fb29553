#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprRewriter.h"

namespace Orvel {
namespace SQLEngine {

// The composition of a value expression of a grouped query (its select
// list, ORDER BY keys and HAVING condition) in the query's own scope: a
// subexpression equal to a grouping expression becomes the grouping
// expression's proxy, an aggregate is entered in the scope's aggregate list
// and becomes its proxy, and a column of the query that is neither grouped
// nor inside an aggregate is "NonGroupingColInSelList".
class AEValueExprComposer : public AEValueExprRewriter
{
public:
    explicit AEValueExprComposer(AEQueryScope* scope);

    // Every element replaced by its composed form; an empty list is
    // "InvalidArgument".
    static void ComposeValueList(AEValueList* list, AEQueryScope* scope);
    static Support::SharedPtr<AEValueExpr> ComposeValueExpr(Support::SharedPtr<AEValueExpr> expression,
                                                            AEQueryScope* scope);

    void VisitColumn(AEColumn* node) override;
    void VisitAggrFunction(AEAggrFunction* node) override;
    void VisitCustomAggregateFn(AECustomAggregateFn* node) override;
    void VisitCountStarAggrFunction(AECountStarAggrFunction* node) override;
    void VisitProxyColumn(AEProxyColumn* node) override;

protected:
    bool IsGroupingScope(AEQueryScope* scope) const override;
    Support::SharedPtr<AEValueExpr> RewriteOperand(Support::SharedPtr<AEValueExpr> operand) override;
    void RewriteList(AEValueList* list) override;
    void WalkCondition(AEBooleanExpr* condition) override;

private:
    void ComposeAggregate(AEValueExpr* aggregate);
};

} // namespace SQLEngine
} // namespace Orvel
