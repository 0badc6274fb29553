#pragma once

#include <cstdint>
#include <vector>

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class AEValueExpr;
class AEValueList;
class DSIExtDataEngineContext;

// The per-function tables of the scalar-function typing rules and the
// helpers they share; AEScalarFnMetadataFactory dispatches into them. Most
// functions are rows of two tables (result rule, argument check); the few
// whose rules do not fit a row have a function of their own named in the row.
namespace AEScalarFnRules {

// One call being typed or checked. The name is as the caller wrote it.
struct FunctionCall
{
    DSIExtDataEngineContext* m_context;
    const Support::orvel_wstring& m_name;
    ScalarFnId m_id;
    AEValueList* m_arguments;
};

// The three in-out records of a result rule.
struct RuleOutputs
{
    Support::AutoPtr<Support::SqlTypeMetadata>& m_result;
    Support::AutoPtr<DSI::DSIColumnMetadata>& m_column;
    Support::AutoVector<Support::SqlTypeMetadata>& m_arguments;
};

// The id must be 0 to 75.
void RunResultRule(const FunctionCall& call, RuleOutputs& outputs);
void RunArgumentCheck(const FunctionCall& call);

// Shared helpers.
[[noreturn]] void RaiseSqlError(int32_t sqlError, const std::vector<Support::orvel_wstring>& parameters);
// New metadata of the type with its defaults (signed, owned buffer).
Support::AutoPtr<Support::SqlTypeMetadata> NewType(int16_t sqlType);
// Default collation and attributes, collating coercibility 0.
Support::AutoPtr<DSI::DSIColumnMetadata> MakeNewColumnMetadata();
uint64_t GetArgumentCount(const AEValueList* arguments);
// Argument i (0-based); "InvalidArgument" when there is none.
AEValueExpr* GetArgument(AEValueList* arguments, uint64_t index);
bool IsIntervalWithSeconds(int16_t sqlType);
int16_t SaturateToInt16(int64_t value);
// The function's display name; EXTRACT (30) has none in the engine's
// name table and is named here.
Support::orvel_wstring GetDisplayName(ScalarFnId id);

} // namespace AEScalarFnRules

} // namespace SQLEngine
} // namespace Orvel
