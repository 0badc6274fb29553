/*
 * Turns the parse node of a procedure call into an AEProcedure node. The visit checks the node's
 * shape and passes one ProcedureInfo through the build: ResolveProcedure opens the procedure
 * through the data engine, then BuildArguments fills the argument list. That order matters,
 * because empty parentheses are expanded from the opened procedure's declared parameters. The
 * visit then moves the gathered arguments into the result.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AEProcedureBuilder.h"

#include <vector>

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableNameBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Relational/AEProcedureBuilder.cpp";

// The parameter type of a procedure's return value.
constexpr int32_t PARAMETER_RETURN_VALUE = 5;

} // namespace

// The base class gets a null scope because a call stands outside a query; BuildArguments makes its
// own scope from the engine instead.
AEProcedureBuilder::AEProcedureBuilder(DSIExtSqlDataEngine* dataEngine)
    : AEBuilderBaseT(nullptr), m_dataEngine(dataEngine)
{
    if (nullptr == dataEngine)
    {
        throw SEInvalidArgumentException("AEProcedureBuilder", SOURCE_UNIT, __LINE__);
    }
}

void AEProcedureBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    if ((2 != node->GetChildCount()) || IsAbsent(node->GetChild(1)))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    ProcedureInfo info;
    ResolveProcedure(info, node);
    m_result.Reset(new AEProcedure(info.m_procedure, std::move(info.m_arguments), info.m_hasReturnValue));
}

// Child 1 of the call node must be present: the visit checks this, while here only the count is
// tested again, so a direct caller has to ensure it.
void AEProcedureBuilder::ResolveProcedure(ProcedureInfo& info, PSParseNode* callNode)
{
    if (2 != callNode->GetChildCount())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    // The procedure: 0 its name; the name: 0 the qualifier (null, or 0
    // catalog and 1 schema), 1 the identifier.
    PSParseNode* procedure = callNode->GetChild(1);
    PSParseNode* nameNode = (procedure->GetChildCount() > 0) ? procedure->GetChild(0) : nullptr;
    if (IsAbsent(nameNode) || (2 != nameNode->GetChildCount()))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    const orvel_wstring name = OptionalText(nameNode->GetChild(1));
    orvel_wstring catalog;
    orvel_wstring schema;
    PSParseNode* qualifier = nameNode->GetChild(0);
    // Without a two-part qualifier both names stay empty and go to the context that way. The
    // lookup below uses the strings as that call leaves them.
    if (!IsAbsent(qualifier) && (2 == qualifier->GetChildCount()))
    {
        catalog = OptionalText(qualifier->GetChild(0));
        schema = OptionalText(qualifier->GetChild(1));
    }
    DSIExtDataEngineContext* context = m_dataEngine->GetContext();
    context->ResolveCatalogAndSchema(catalog, schema, true);
    info.m_procedure = m_dataEngine->OpenProcedure(catalog, schema, name);
    if (info.m_procedure.IsNull())
    {
        // The schema is tested after it was resolved, so the bare name appears only when there is
        // still no schema.
        throw SESqlErrorException(
            SEUtils::MakeErrorInfo(StoredProcedureNotFound),
            {schema.IsEmpty() ? name : AETableNameBuilder::QualifiedName(context, catalog, schema, name)});
    }
    BuildArguments(callNode, info);
}

void AEProcedureBuilder::BuildArguments(PSParseNode* callNode, ProcedureInfo& info)
{
    // Flag and list are set afresh, so the list is never null afterwards, even for a call without
    // arguments.
    info.m_hasReturnValue = false;
    info.m_arguments.Reset(new AEValueList());
    // Arguments see no table.
    AEQueryScope scope(m_dataEngine);
    AEValueExprBuilder builder(&scope);
    PSParseNode* target = callNode->GetChild(0);
    // The target takes index 0 of the list: {? = CALL p(a, b)} yields three values, the target, a
    // and b.
    if (!IsAbsent(target))
    {
        info.m_hasReturnValue = true;
        info.m_arguments->AddNode(builder.Build(target));
    }
    PSParseNode* procedure = callNode->GetChild(1);
    PSParseNode* arguments = (procedure->GetChildCount() > 1) ? procedure->GetChild(1) : nullptr;
    // No argument node at all adds nothing, unlike an argument node without children, which is
    // expanded to defaults below.
    if (IsAbsent(arguments))
    {
        return;
    }
    if (arguments->GetChildCount() > 0)
    {
        for (uint64_t i = 0; i < arguments->GetChildCount(); ++i)
        {
            info.m_arguments->AddNode(builder.Build(arguments->GetChild(i)));
        }
        return;
    }
    // Empty parentheses: DEFAULT in every position of a declared parameter,
    // numbered by its place in the declared list.
    std::vector<DSIExtProcedureParameter>* declared = info.m_procedure->GetParameters();
    // No declared list, or one holding just the return value, leaves nothing to default.
    if ((nullptr == declared) ||
        ((1 == declared->size()) && (PARAMETER_RETURN_VALUE == declared->front().GetParameterType())))
    {
        return;
    }
    DSIExtDataEngineContext* context = m_dataEngine->GetContext();
    for (size_t i = 0; i < declared->size(); ++i)
    {
        if (PARAMETER_RETURN_VALUE == (*declared)[i].GetParameterType())
        {
            continue;
        }
        // The number counts the return value's place too: with a return value declared first and
        // two parameters after it, i = 0 is skipped and the defaults are numbered 2 and 3.
        AEParameter* parameter = new AEParameter(static_cast<uint16_t>(i + 1), true, context);
        info.m_arguments->AddNode(SharedPtr<AEValueExpr>(parameter));
        context->RegisterParameter(parameter);
    }
}

} // namespace SQLEngine
} // namespace Orvel
