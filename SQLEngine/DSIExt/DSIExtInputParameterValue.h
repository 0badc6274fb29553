#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace Orvel {
namespace Support {
class SqlTypeMetadata;
}
namespace SQLEngine {

class ETValueExpr;

// The value of one argument of a data store's scalar function or procedure
// call: a request for the argument's type (no size limit), the execution
// expression that computes it, and the argument's TDW SQL type with
// variable-length and near types folded into one representative (VARCHAR
// into CHAR, DECIMAL into NUMERIC, FLOAT into DOUBLE ...).
class DSIExtInputParameterValue
{
public:
    // The type and the source stay the caller's; the source is null for a
    // procedure's return value. The flag is the creator's (see GetFlag).
    DSIExtInputParameterValue(Support::SqlTypeMetadata* argumentType, ETValueExpr* source, bool flag);
    virtual ~DSIExtInputParameterValue() = default;

    // A copy has a request of its own for the same type.
    DSIExtInputParameterValue(const DSIExtInputParameterValue& other);
    DSIExtInputParameterValue& operator=(const DSIExtInputParameterValue& other);

    ETDataRequest& GetDataRequest() noexcept { return m_request; }
    ETValueExpr* GetSource() const noexcept { return m_source; }
    Support::TDWType GetSqlType() const noexcept { return m_sqlType; }
    bool GetStateFlag() const noexcept { return m_stateFlag; }
    void SetStateFlag(bool stateFlag) noexcept { m_stateFlag = stateFlag; }
    // False for a custom function's arguments; for a procedure call true for
    // the return value and, for a parameter marker, its parameter's flag.
    bool GetFlag() const noexcept { return m_flag; }

private:
    void SetUpRequest(Support::SqlTypeMetadata* argumentType);

    ETDataRequest m_request;
    ETValueExpr* m_source;
    Support::TDWType m_sqlType;
    bool m_stateFlag = false;
    bool m_flag;
};

} // namespace SQLEngine
} // namespace Orvel
