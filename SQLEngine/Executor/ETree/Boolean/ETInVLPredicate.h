#pragma once

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Boolean/IComparisonFunctor.h"
#include "SQLEngine/Executor/ETree/ETBinaryExprT.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// left IN (value, ...) through a data store's equality functor: TRUE at the
// first equal element (later ones are not read), UNKNOWN when none is equal
// and the left value or an element was NULL, else FALSE. Made only when the
// data store supplies the functor.
class ETInVLPredicate : public ETBinaryExprT<ETBooleanExpr, ETValueExpr, ETValueList,
                                             Support::SharedPtr<ETValueExpr>, Support::AutoPtr<ETValueList>>
{
public:
    // Both requests are for the list's comparison type; the functor reads
    // them. Absent operands or functor raise "InvalidArgument".
    ETInVLPredicate(Support::SqlTypeMetadata* comparisonType, Support::SharedPtr<ETValueExpr> left,
                    Support::AutoPtr<ETValueList> values, Support::AutoPtr<IComparisonFunctor> functor);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_IN_VL_PREDICATE; }
    Support::orvel_wstring GetLogString() const override;
    void Open() override;
    void Close() override;
    void Reset() override;
    // The left operand's state.
    bool IsOpen() const override { return GetLeftOperand()->IsOpen(); }
    ETBoolean Evaluate() override;

private:
    ETDataRequest m_leftRequest;
    ETDataRequest m_elementRequest;
    Support::AutoPtr<IComparisonFunctor> m_functor;
};

} // namespace SQLEngine
} // namespace Orvel
