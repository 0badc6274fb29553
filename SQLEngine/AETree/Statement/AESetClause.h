#pragma once

#include <cstdint>

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AENodeListT.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtCustomBehaviorProvider;

// column = value of an UPDATE's SET list; shared through SharedPtr by its
// list.
class AESetClause : public AEBinaryExprT<AENode, AEColumn, AEValueExpr, Support::SharedPtr<AEColumn>,
                                         Support::SharedPtr<AEValueExpr>>
{
public:
    // A numeric literal takes a type that suits the column; a value the
    // column takes none of (by the SQL types or the data store's provider,
    // which may be null) is refused ("IncompatibleInsertType").
    AESetClause(Support::SharedPtr<AEColumn> column, Support::SharedPtr<AEValueExpr> value,
                const DSIExtCustomBehaviorProvider* provider = nullptr);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_SET_CLAUSE; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AESetClause, GetAsSetClause)

    void Retain() noexcept { ++m_refCount; }
    void Release();

private:
    using Template = AEBinaryExprT<AENode, AEColumn, AEValueExpr, Support::SharedPtr<AEColumn>,
                                   Support::SharedPtr<AEValueExpr>>;

    // Clones of both operands; a count of its own.
    AESetClause(const AESetClause& other) : Template(other) {}

    int64_t m_refCount = 0;
};

// The SET list of an UPDATE, in SET-list order.
class AESetClauseList : public AENodeListT<AENode, AESetClause>
{
public:
    AESetClauseList() = default;

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_SET_CLAUSE_LIST; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AESetClauseList, GetAsSetClauseList)
    // "DuplicatedUpdateColumnName" for the first column named twice (names
    // compared exactly), then the clauses' own checks.
    void ValidateSemantics() override;

private:
    AESetClauseList(const AESetClauseList& other) : AENodeListT<AENode, AESetClause>(other) {}
};

} // namespace SQLEngine
} // namespace Orvel
