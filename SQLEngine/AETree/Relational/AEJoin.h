#pragma once

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"

namespace Orvel {
namespace SQLEngine {

enum AEJoinType : int32_t
{
    AE_INNER_JOIN = 0,
    AE_LEFT_OUTER_JOIN = 1,
    AE_RIGHT_OUTER_JOIN = 2,
    AE_FULL_OUTER_JOIN = 3,
};

// A join with its type and ON condition. An outer join is built without its
// condition, which the builder sets once it is built.
class AEJoin : public AEBinaryRelationalExpr
{
public:
    // Without condition; a type outside 0 to 3 is refused.
    AEJoin(AEJoinType joinType, Support::AutoPtr<AERelationalExpr> left,
           Support::AutoPtr<AERelationalExpr> right);
    // An inner join with the (required) condition.
    AEJoin(Support::AutoPtr<AERelationalExpr> left, Support::AutoPtr<AERelationalExpr> right,
           Support::AutoPtr<AEBooleanExpr> condition);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_JOIN; }
    // "AEJoin: " and the join type's name.
    Support::orvel_wstring GetLogString() const override;
    // Joins of different types mean different things.
    bool IsNodeEqual(const AENode* other) const override;
    // "InvalidAET" while an operand or the condition is missing.
    void ValidateSemantics() override;
    AE_ANSWER_DOWNCAST(AEJoin, GetAsJoin)

    // 0 left, 1 right, 2 the condition (null while missing).
    uint64_t GetNumChildren() const override { return 3; }
    const AENode* GetChild(uint64_t index) const override;
    AENode* GetChild(uint64_t index) override;

    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t columnNumber) override;
    bool FindQColumn(const AEColumnName& name, bool caseSensitive, AEColumnInfo& columnInfo) override;
    void SetDataNeeded(uint16_t columnNumber, bool isNeeded) override;
    // A right outer join rescans its left operand, every other its right one.
    void MarkRepeatedScans() override;

    AEJoinType GetJoinType() const noexcept { return m_joinType; }
    AEBooleanExpr* GetJoinCond() const noexcept { return m_condition.Get(); }
    void SetJoinCond(Support::AutoPtr<AEBooleanExpr> condition);
    Support::AutoPtr<AEBooleanExpr> TakeJoinCond();

    // "AE_INNER_JOIN" ... "AE_FULL_OUTER_JOIN"; "InvalidArgument" otherwise.
    static Support::orvel_wstring JoinTypeToString(int32_t joinType);

protected:
    AEJoin(const AEJoin& other);

private:
    AEJoinType m_joinType;
    Support::AutoPtr<AEBooleanExpr> m_condition;
};

// The comma join and CROSS JOIN.
class AECrossJoin : public AEBinaryRelationalExpr
{
public:
    AECrossJoin(Support::AutoPtr<AERelationalExpr> left, Support::AutoPtr<AERelationalExpr> right);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_CROSS_JOIN; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AECrossJoin, GetAsCrossJoin)

    // "InvalidAET" while an operand is missing.
    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t columnNumber) override;
    bool FindQColumn(const AEColumnName& name, bool caseSensitive, AEColumnInfo& columnInfo) override;
    void SetDataNeeded(uint16_t columnNumber, bool isNeeded) override;
    // The right operand is rescanned.
    void MarkRepeatedScans() override;

protected:
    AECrossJoin(const AECrossJoin& other) : AEBinaryRelationalExpr(other) {}
};

} // namespace SQLEngine
} // namespace Orvel
