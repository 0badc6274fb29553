#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableNameBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Relational/AETableNameBuilder.cpp";

constexpr int32_t CONNECTION_PROPERTY_CATALOG_NAME_SEPARATOR = 10;

} // namespace

orvel_wstring AETableNameBuilder::QualifiedName(DSIExtDataEngineContext* context,
                                                const orvel_wstring& catalog, const orvel_wstring& schema,
                                                const orvel_wstring& name)
{
    const orvel_wstring* separator =
        context->GetConnectionProperty(CONNECTION_PROPERTY_CATALOG_NAME_SEPARATOR)->GetWStringValue();
    const orvel_wstring dot =
        ((nullptr == separator) || separator->IsNull()) ? orvel_wstring(u".") : *separator;
    orvel_wstring text(u"");
    text += catalog;
    text += dot;
    text += schema;
    text += dot;
    text += name;
    return text;
}

AETableNameBuilder::AETableNameBuilder(AEQueryScope* scope, DSIExtDataEngineContext* context,
                                       bool isRegisteredByCreator)
    : AEBuilderBaseT(scope), m_context(context), m_isRegisteredByCreator(isRegisteredByCreator)
{}

void AETableNameBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    if (2 != node->GetChildCount())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    const orvel_wstring table = IdentifierName(node->GetChild(1), m_context);
    orvel_wstring catalog;
    orvel_wstring schema;
    PSParseNode* qualifier = node->GetChild(0);
    // The parser gives an unqualified name a schema-name node of two absent
    // parts: the name counts as qualified only when a part is written.
    bool isQualified = false;
    if (PS_DT_NULL != qualifier->GetNodeType())
    {
        if (2 != qualifier->GetChildCount())
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        catalog = IdentifierName(qualifier->GetChild(0), m_context);
        schema = IdentifierName(qualifier->GetChild(1), m_context);
        isQualified = !catalog.IsNull() || !schema.IsNull();
    }
    m_context->ResolveCatalogAndSchema(catalog, schema, true);
    SharedPtr<DSIExtResultSet> opened = m_queryScope->GetDataEngine()->OpenTableByExactName(
        catalog, schema, table, m_queryScope->GetTableOpenMode());
    if (opened.IsNull())
    {
        opened = OpenAsWritten(node, catalog, schema, table);
    }
    if (opened.IsNull())
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(TableOrViewNotFound),
                                  {isQualified ? QualifiedName(m_context, catalog, schema, table) : table});
    }
    AutoPtr<AETable> result(new AETable(opened));
    if (!m_isRegisteredByCreator)
    {
        m_queryScope->GetTableSymbols().AddTable(result.Get());
    }
    m_result = std::move(result);
}

SharedPtr<DSIExtResultSet> AETableNameBuilder::OpenAsWritten(PSNonTerminalParseNode* node,
                                                             const orvel_wstring& foldedCatalog,
                                                             const orvel_wstring& foldedSchema,
                                                             const orvel_wstring& foldedTable)
{
    // A name whose folded form finds no table still finds a table named
    // exactly as written (a mixed-case table made through CQL), as before
    // names were folded.
    const orvel_wstring table = OptionalText(node->GetChild(1));
    orvel_wstring catalog;
    orvel_wstring schema;
    PSParseNode* qualifier = node->GetChild(0);
    if (PS_DT_NULL != qualifier->GetNodeType())
    {
        catalog = OptionalText(qualifier->GetChild(0));
        schema = OptionalText(qualifier->GetChild(1));
    }
    m_context->ResolveCatalogAndSchema(catalog, schema, true);
    if ((catalog == foldedCatalog) && (schema == foldedSchema) && (table == foldedTable))
    {
        return SharedPtr<DSIExtResultSet>();
    }
    return m_queryScope->GetDataEngine()->OpenTableByExactName(catalog, schema, table,
                                                               m_queryScope->GetTableOpenMode());
}

} // namespace SQLEngine
} // namespace Orvel
