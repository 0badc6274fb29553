#pragma once

#include <vector>

#include "DSI/ICollation.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETCachedValueExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETSimpleWhenClause.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace Support {
class IWarningListener;
}
namespace SQLEngine {

class IFunctorFactory;

// CASE operand WHEN value THEN result ... [ELSE ...] END: the result of the
// first WHEN whose value equals the operand (WHEN NULL takes a NULL operand),
// else the ELSE (NULL when none was given). The operand is read once per
// retrieval through a cache, whatever the number of WHEN values. Child 0 the
// WHEN list, child 1 the ELSE.
class ETSimpleCase : public ETValueExpr
{
public:
    // The list holds simple WHEN clauses; per clause, the type in which the
    // operand is compared with its value and that comparison's collation,
    // and, when given, the WHEN value's own type (an integer against a
    // floating value compares exactly, each in its own type). The listener,
    // the functor factory and treat-null-as-empty are the statement's.
    // Mismatched lists raise "InvalidArgument".
    ETSimpleCase(Support::SharedPtr<ETValueExpr> operand, Support::AutoPtr<ETValueList> whenClauses,
                 Support::SharedPtr<ETValueExpr> elseValue, Support::IWarningListener* listener,
                 IFunctorFactory* functorFactory, bool treatNullAsEmpty,
                 Support::SqlTypeMetadata* operandType,
                 const std::vector<Support::SqlTypeMetadata*>& comparisonTypes,
                 std::vector<Support::SharedPtr<DSI::ICollation>> collations,
                 const std::vector<Support::SqlTypeMetadata*>& whenTypes = {});
    ~ETSimpleCase() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_SEARCHED_CASE; }
    uint64_t GetChildCount() const override { return 2; }
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;
    void Open() override;
    void Close() override;
    void Reset() override;
    bool IsOpen() const override;
    bool RetrieveData(ETDataRequest& request) override;

private:
    ETSimpleWhenClause* ClauseAt(uint64_t index) const;

    Support::SharedPtr<ETValueExpr> m_cachedOperand;
    std::vector<Support::AutoPtr<ETBooleanExpr>> m_conditions;
    Support::SharedPtr<ETValueExpr> m_else;
    Support::AutoPtr<ETValueList> m_whenClauses;
    ETCachedValueExpr* m_cache;
};

} // namespace SQLEngine
} // namespace Orvel
