#pragma once

#include <memory>
#include <vector>

#include "SQLEngine/AETree/Value/AELiteralList.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Boolean/ETValueSet.h"
#include "SQLEngine/Executor/ETree/ETBinaryExprT.h"
#include "SQLEngine/Executor/ETree/ETHeldOperand.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "SQLEngine/Executor/TemporaryTable/ICellComparator.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class IFunctorFactory;

// left IN (value, ...) evaluated by the engine, however long the list: no
// operation recurses over the elements. TRUE when an element equals the left
// value, else UNKNOWN when the left value or an element is NULL, else FALSE.
//
// Two ways, chosen by the builder. With a comparator (elements that read no
// row, a type whose order agrees with its equality) the elements' values go
// into a sorted set whenever they may have changed (the values listener,
// marked at each Open and by the parameters it is registered with), and a
// row costs one search. Otherwise each row tries the equalities in list
// order, as ORed comparisons would.
//
// The set way also serves a long list of literals kept as texts: the set is
// then filled from the texts, each value made into a node, converted and
// dropped in turn, so that no node per value outlives the filling.
class ETInListPredicate : public ETBinaryExprT<ETBooleanExpr, ETValueExpr, ETValueList,
                                               Support::SharedPtr<ETValueExpr>, Support::AutoPtr<ETValueList>>
{
public:
    // The set way: left and the elements are of the comparison type.
    ETInListPredicate(Support::SqlTypeMetadata* comparisonType, Support::SharedPtr<ETValueExpr> left,
                      Support::AutoPtr<ETValueList> values, Support::AutoPtr<ICellComparator> comparator);
    // The set way over literals; each literal's model (an AELiteral, an
    // AENegate or an AENull) gives its type, and can be made into a literal
    // node (under a minus made with the functor factory, which may be null).
    ETInListPredicate(Support::SqlTypeMetadata* comparisonType, Support::SharedPtr<ETValueExpr> left,
                      std::shared_ptr<const AELiteralList::Values> literals,
                      Support::AutoPtr<ICellComparator> comparator,
                      Support::IWarningListener* warningListener, IFunctorFactory* functorFactory);
    // The equalities way: "left = element" for each element, in list order.
    ETInListPredicate(Support::SharedPtr<ETValueExpr> left, Support::AutoPtr<ETValueList> values,
                      std::vector<Support::AutoPtr<ETBooleanExpr>> equalities);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_IN_LIST_PREDICATE; }
    Support::orvel_wstring GetLogString() const override;
    void Open() override;
    void Close() override;
    void Reset() override;
    bool IsOpen() const override { return GetLeftOperand()->IsOpen(); }
    ETBoolean Evaluate() override;

    // Registered by the builder with what the elements' values depend on.
    ETCacheInvalidationListener* GetValuesListener() noexcept { return &m_valuesListener; }
    // The set way holds the left value across rows (the equalities hold
    // their own operands); the listener is to be registered with whatever
    // the value depends on.
    ETCacheInvalidationListener* HoldLeftOperand() noexcept { return m_leftHold.Hold(); }
    bool IsLeftHeld() const noexcept { return m_leftHold.IsHeld(); }
    bool UsesSet() const noexcept { return nullptr != m_set; }
    // The equalities way's comparisons, in list order (none for the set way).
    const std::vector<Support::AutoPtr<ETBooleanExpr>>& GetEqualities() const noexcept
    {
        return m_equalities;
    }

private:
    void BuildSet();
    void AddLiterals();
    ETBoolean EvaluateInSet();
    ETBoolean EvaluateEqualities();

    std::vector<Support::AutoPtr<ETBooleanExpr>> m_equalities;
    // The distinct non-NULL values of the elements (the set way).
    std::unique_ptr<ETValueSet> m_set;
    ETDataRequest m_leftRequest;
    ETDataRequest m_elementRequest;
    ETCacheInvalidationListener m_valuesListener;
    ETHeldOperand m_leftHold;
    std::shared_ptr<const AELiteralList::Values> m_literals;
    Support::IWarningListener* m_warningListener = nullptr;
    IFunctorFactory* m_functorFactory = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
