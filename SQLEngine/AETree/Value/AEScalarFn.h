#pragma once

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"

namespace Orvel {
namespace SQLEngine {

// A call of a built-in scalar function (76: a name that is none of them),
// with the result metadata and the metadata expected of each argument that
// the function's typing rules gave.
class AEScalarFn : public AEValueExpr
{
public:
    static constexpr ScalarFnId UNKNOWN_FUNCTION = 76;
    static constexpr ScalarFnId RAND_FUNCTION = 60;
    static constexpr ScalarFnId RAND_SEEDED_FUNCTION = 61;

    // Takes the records; the caller's argument-metadata vector is emptied.
    AEScalarFn(const Support::orvel_wstring& name, ScalarFnId id,
               Support::AutoPtr<Support::SqlTypeMetadata> resultMetadata,
               Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata,
               Support::AutoPtr<AEValueList> arguments,
               Support::AutoVector<Support::SqlTypeMetadata>& argumentMetadata);
    ~AEScalarFn() override;

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_SCALAR_FN; }
    // "AEScalarFn: " and the name.
    Support::orvel_wstring GetLogString() const override;
    // Same function id; two unknown functions by their names, ignoring case.
    bool IsNodeEqual(const AENode* other) const override;
    AE_ANSWER_DOWNCAST(AEScalarFn, GetAsScalarFn)

    // 1 with an argument list, else 0.
    uint64_t GetNumChildren() const override;
    const AENode* GetChild(uint64_t index) const override;
    AENode* GetChild(uint64_t index) override;

    // Retypes from the arguments; true when the SQL type, signedness or
    // length changed (then the records are replaced).
    bool UpdateMetadata(DSIExtDataEngineContext* context) override;

    // The node takes the list; an occupied slot is refused.
    void SetArguments(Support::AutoPtr<AEValueList> arguments);
    AEValueList* GetArguments() const noexcept { return m_arguments.Get(); }
    const Support::AutoVector<Support::SqlTypeMetadata>& GetArgumentMetadata() const noexcept
    {
        return m_argumentMetadata;
    }
    ScalarFnId GetScalarFnId() const noexcept { return m_id; }
    // RAND draws a new value at each evaluation.
    bool IsRandom() const noexcept { return (RAND_FUNCTION == m_id) || (RAND_SEEDED_FUNCTION == m_id); }
    using AEValueExpr::GetName;
    const Support::orvel_wstring& GetName() const noexcept { return m_name; }

protected:
    AEScalarFn(const AEScalarFn& other);

private:
    // Unnamed, no name, the result's length as column length.
    void MarkColumnMetadata();

    Support::orvel_wstring m_name;
    ScalarFnId m_id;
    Support::AutoPtr<AEValueList> m_arguments;
    Support::AutoVector<Support::SqlTypeMetadata> m_argumentMetadata;
};

} // namespace SQLEngine
} // namespace Orvel
