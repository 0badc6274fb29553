#pragma once

#include <cstdint>

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtCustomAggregateFn;
class DSIExtCustomScalarFn;
class DSIExtDataEngineContext;

// A function call written as a name and a parenthesised argument list (also
// inside the {fn ...} escape). The name resolves first against the data
// store's scalar functions, then, for one argument, its aggregates, then the
// engine's built-in scalar functions: a data-store function hides a built-in
// one of the same name and argument count. A call with a set quantifier names
// a data-store aggregate only ("InvalidSetFn" when there is none).
//
// The built-in aggregates, COALESCE and NULLIF have parse nodes of their own
// and are built elsewhere.
class AEScalarOrAggrFnBuilder : public AEBuilderBaseT<AEValueExpr, Support::SharedPtr<AEValueExpr>>
{
public:
    explicit AEScalarOrAggrFnBuilder(AEQueryScope* scope);

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

    // The built-in function of the name (case-insensitive), or
    // AEScalarFn::UNKNOWN_FUNCTION for a name that is none. The count matters
    // only for the names with forms by argument count (CURRENT_TIME,
    // CURRENT_TIMESTAMP, LOCATE, RAND, SUBSTRING): another count raises
    // "InvalidScalarFnArgCount" with the upper-case name.
    static ScalarFnId GetScalarFnId(const Support::orvel_wstring& name, uint64_t argumentCount);
    // A call of the built-in function without an argument list: CURRENT_DATE,
    // CURRENT_TIME and CURRENT_TIMESTAMP as SQL-92 writes them.
    static Support::SharedPtr<AEValueExpr> BuildWithoutArguments(AEQueryScope* scope,
                                                                 const Support::orvel_wstring& name);

private:
    DSIExtDataEngineContext* GetContext() const;

    // The built arguments; none (not an empty list) for an absent list. CAST
    // and CONVERT take their target type as a type-name literal (argument 1)
    // and the type's declared parameters as integer literals after it.
    Support::AutoPtr<AEValueList> BuildArguments(PSParseNode* list, ScalarFnId id);
    Support::SharedPtr<AEValueExpr> BuildConversionTarget(PSParseNode* target, ScalarFnId id);

    void BuildScalarFn(PSParseNode* function, const Support::orvel_wstring& name, uint64_t argumentCount);
    // The node of the call with its built arguments (none: null).
    void MakeScalarFn(const Support::orvel_wstring& name, ScalarFnId id, Support::AutoPtr<AEValueList> arguments);
    void BuildCustomScalarFn(Support::SharedPtr<DSIExtCustomScalarFn> function, PSParseNode* list);
    void BuildCustomAggregateFn(Support::SharedPtr<DSIExtCustomAggregateFn> function, PSParseNode* list);
};

} // namespace SQLEngine
} // namespace Orvel
