#pragma once

#include "SQLEngine/Executor/ETDataRequest.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace Orvel {
namespace SQLEngine {

class ETValueExpr;

// One argument of a data store's procedure: a request that owns a copy of the
// parameter's type and a holder for its value (all of it: maximum size -1),
// the expression that computes it (none for a placeholder), the type id
// folded to one per family and the DEFAULT mark.
class DSIExtInputParameterValue
{
public:
    DSIExtInputParameterValue(Support::SqlTypeMetadata* parameterType, ETValueExpr* argument, bool isDefault);
    // A copy of a value whose request owns its holder gets a fresh, empty
    // holder of the same type: the value is read again from the argument.
    DSIExtInputParameterValue(const DSIExtInputParameterValue& other);
    DSIExtInputParameterValue& operator=(const DSIExtInputParameterValue&) = delete;
    virtual ~DSIExtInputParameterValue() = default;

    ETDataRequest& GetRequest() noexcept { return m_request; }
    ETValueExpr* GetArgument() const noexcept { return m_argument; }
    Support::TDWType GetValueType() const noexcept { return m_valueType; }
    bool IsDefault() const noexcept { return m_isDefault; }

    // VARCHAR and LONGVARCHAR to CHAR, the wide and binary families likewise,
    // DECIMAL to NUMERIC, FLOAT to DOUBLE; other ids unchanged.
    static Support::TDWType FoldType(Support::TDWType type) noexcept;

private:
    ETDataRequest m_request;
    ETValueExpr* m_argument;
    Support::TDWType m_valueType;
    bool m_isDefault;
};

// The form a procedure node hands to the data store.
class DSIExtParameterValue : public DSIExtInputParameterValue
{
public:
    using DSIExtInputParameterValue::DSIExtInputParameterValue;
};

} // namespace SQLEngine
} // namespace Orvel
