#pragma once

namespace Orvel {
namespace SQLEngine {

class AEBooleanExpr;
class AENode;
class AEPassdownState;
class AESubQuery;
class AEValueList;
class AEValueSubQuery;

// Passes down the bodies of the uncorrelated sub-queries inside a condition
// or a projection list, each independently of the query around it. A
// correlated body depends on the outer row and stays.
class AEPassdownSubQuery
{
public:
    explicit AEPassdownSubQuery(AEPassdownState* state) : m_state(state) {}
    virtual ~AEPassdownSubQuery() = default;

    AEPassdownSubQuery(const AEPassdownSubQuery&) = delete;
    AEPassdownSubQuery& operator=(const AEPassdownSubQuery&) = delete;

    // The outermost sub-queries and value sub-queries of the condition.
    void PassdownConditionSubQueries(AEBooleanExpr* condition);
    // The outermost value sub-queries of the list.
    void PassdownProjectionSubQueries(AEValueList* projectionList);

    void PassdownSubQuery(AESubQuery* subQuery);
    void PassdownValueSubQuery(AEValueSubQuery* subQuery);

private:
    void PassdownNested(AENode* root, bool withPredicateSubQueries);

    AEPassdownState* m_state;
};

} // namespace SQLEngine
} // namespace Orvel
