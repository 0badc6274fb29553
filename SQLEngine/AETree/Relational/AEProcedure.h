#pragma once

#include <vector>

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtProcedure;

// A call of a data store's stored procedure, {[? =] CALL p(args)}. It derives
// the type each argument is expected to have from the procedure's parameter
// descriptions (indexed by position, 0 the return value), checks the call
// when it is built, and shows the columns of the procedure's one result set.
class AEProcedure : public AERelationalExpr
{
public:
    // The arguments may be null (no list). Raises the procedure's description
    // errors and the call's count, output and DEFAULT errors.
    AEProcedure(Support::SharedPtr<DSIExtProcedure> procedure, Support::AutoPtr<AEValueList> arguments,
                bool hasReturnPlaceholder);
    ~AEProcedure() override;

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_PROCEDURE; }
    Support::orvel_wstring GetLogString() const override;
    // Calls of different procedures, or with and without a placeholder, differ.
    bool IsNodeEqual(const AENode* other) const override;
    void ValidateSemantics() override;
    AE_ANSWER_DOWNCAST(AEProcedure, GetAsProcedure)

    uint64_t GetNumChildren() const override;
    const AENode* GetChild(uint64_t index) const override;
    AENode* GetChild(uint64_t index) override;

    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t columnNumber) override;
    void SetDataNeeded(uint16_t, bool) override {}

    AEValueList* GetArguments() const;
    DSIExtProcedure* GetProcedure() const;
    const Support::AutoVector<Support::SqlTypeMetadata>& GetExpectedArgMetadata() const noexcept
    {
        return m_expectedArgMetadata;
    }
    // The same types as a plain view (not owning), for the execution node.
    const std::vector<Support::SqlTypeMetadata*>& GetExpectedArgTypes() const noexcept
    {
        return m_expectedArgTypes;
    }
    bool HasReturnPlaceholder() const noexcept { return m_hasReturnPlaceholder; }

protected:
    // Shares the procedure, clones the arguments; not validated again.
    AEProcedure(const AEProcedure& other);

private:
    void SetArguments(Support::AutoPtr<AEValueList> arguments);
    void InitializeExpectedArgMetadata();
    DSI::IColumns* GetSelectColumns() const;

    Support::AutoPtr<AEValueList> m_arguments;
    Support::SharedPtr<DSIExtProcedure> m_procedure;
    Support::AutoVector<Support::SqlTypeMetadata> m_expectedArgMetadata;
    std::vector<Support::SqlTypeMetadata*> m_expectedArgTypes;
    bool m_hasReturnPlaceholder;
};

} // namespace SQLEngine
} // namespace Orvel
