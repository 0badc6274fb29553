#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExt/DSIExtProcedure.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtSqlDataEngine;

// The procedure of a procedure call, {[? =] CALL p(args)}: the data store's
// procedure found by catalog, schema and name, with its arguments built as
// values without any table in scope. The procedure node checks the call
// while it is made.
class AEProcedureBuilder : public AEBuilderBaseT<AEProcedure, Support::AutoPtr<AEProcedure>>
{
public:
    // The engine is not owned.
    explicit AEProcedureBuilder(DSIExtSqlDataEngine* dataEngine);

    // A PS_NT_PROCEDURE_CALL: 0 the return-value target or null, 1 the
    // PS_NT_PROCEDURE. "StoredProcedureNotFound" with the qualified or bare
    // name when the data engine has no such procedure.
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

    // What one build gathers about the call.
    struct ProcedureInfo
    {
        Support::SharedPtr<DSIExtProcedure> m_procedure;
        // In call order, the return-value target first.
        Support::AutoPtr<AEValueList> m_arguments;
        bool m_hasReturnValue = false;
    };

    // Finds the procedure of the call node and builds its arguments.
    void ResolveProcedure(ProcedureInfo& info, PSParseNode* callNode);
    // The arguments of the call; empty parentheses stand for a DEFAULT
    // argument in every declared parameter position but the return value's.
    void BuildArguments(PSParseNode* callNode, ProcedureInfo& info);

private:
    DSIExtSqlDataEngine* m_dataEngine;
};

} // namespace SQLEngine
} // namespace Orvel
