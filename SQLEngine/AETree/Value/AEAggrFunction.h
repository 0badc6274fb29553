#pragma once

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"

namespace Orvel {
namespace SQLEngine {

// ALL or DISTINCT of an aggregate.
enum SESetQuantifier : int32_t
{
    SE_SET_QUANTIFIER_ALL = 0,
    SE_SET_QUANTIFIER_DISTINCT = 1,
};

// AVG, COUNT, MAX, MIN, STDDEV, STDDEV_POP, SUM, VAR or VAR_POP over one
// operand. The type is set when the node is built, by rules per function,
// and again when a bound parameter changes the operand's.
class AEAggrFunction : public AEUnaryValueExpr
{
public:
    // A kind without a name is "InvalidArgument"; no operand is
    // "InvalidOperation" ("InitializeMetadata"); an operand type the function
    // does not take is "InvalidOperandTypeForSetFn".
    AEAggrFunction(SEAggrFunctionKind kind, SESetQuantifier quantifier, Support::SharedPtr<AEValueExpr> operand);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_AGGR_FUNCTION; }
    // "AEAggrFunction: ", the name, " " and "ALL" or "DISTINCT".
    Support::orvel_wstring GetLogString() const override;
    // The same kind and quantifier.
    bool IsNodeEqual(const AENode* other) const override;
    // The operand's type is one the function takes; the operand is not entered.
    void ValidateSemantics() override;
    AE_ANSWER_DOWNCAST(AEAggrFunction, GetAsAggrFunction)

    // The node's own type and attributes, not the operand's.
    uint64_t GetColumnSize() override;
    Support::SqlTypeMetadata* GetMetadata() override;
    DSI::DSIColumnMetadata* GetColumnMetadata() override;
    // The function's own: a count is never NULL, whatever its operand.
    int32_t IsNullable() override;
    // Derives the type again from the operand's.
    bool UpdateMetadata(DSIExtDataEngineContext* context) override;

    SEAggrFunctionKind GetKind() const noexcept { return m_kind; }
    SESetQuantifier GetSetQuantifier() const noexcept { return m_quantifier; }
    const Support::orvel_wstring& GetFunctionName() const noexcept { return m_name; }

private:
    AEAggrFunction(const AEAggrFunction& other) = default;

    void InitializeMetadata();

    SEAggrFunctionKind m_kind;
    Support::orvel_wstring m_name;
    SESetQuantifier m_quantifier;
};

// The log word of a set quantifier; "LogicError" for another value.
Support::orvel_wstring GetSetQuantifierName(int32_t quantifier, const char* sourceUnit, int32_t line);

// COUNT(*): a signed BIGINT.
class AECountStarAggrFunction : public AETerminalExprT<AEValueExpr>
{
public:
    AECountStarAggrFunction();

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_COUNT_STAR_AGGR_FUNCTION; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AECountStarAggrFunction, GetAsCountStarAggrFunction)

private:
    AECountStarAggrFunction(const AECountStarAggrFunction& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
