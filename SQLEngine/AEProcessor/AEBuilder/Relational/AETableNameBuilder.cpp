/*
 * Finds the table that a name in the statement stands for, by trying looser and looser readings
 * until one opens. The settled name comes first, then the name as written, then a schema found
 * ignoring case, and last a table found ignoring case. ReadName supplies the first two readings,
 * and a schema found on the way is kept for the table search after it. Whichever attempt succeeds
 * ends in AddTable, which sets the result; when none does, the error shows the name as the
 * statement wrote it.
 */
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
    // A property that holds no string and one that holds a null string both fall back to the dot.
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

// The context is kept as a plain pointer, so it must outlive the builder.
AETableNameBuilder::AETableNameBuilder(AEQueryScope* scope, DSIExtDataEngineContext* context,
                                       bool isRegisteredByCreator)
    : AEBuilderBaseT(scope), m_context(context), m_isRegisteredByCreator(isRegisteredByCreator)
{}

// Called with isSettled true for the first lookup and false for the second. The node has two
// children: 0 the qualifier (0 catalog, 1 schema) and 1 the table identifier.
AETableNameBuilder::TableName AETableNameBuilder::ReadName(PSNonTerminalParseNode* node, bool isSettled) const
{
    if (2 != node->GetChildCount())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    const auto nameOf = [&](const PSParseNode* part) {
        return isSettled ? IdentifierName(part, m_context) : OptionalText(part);
    };
    TableName name;
    name.m_table = nameOf(node->GetChild(1));
    PSParseNode* qualifier = node->GetChild(0);
    // The parser gives an unqualified name a schema-name node of two absent
    // parts: the name counts as qualified only when a part is written.
    if (PS_DT_NULL != qualifier->GetNodeType())
    {
        if (2 != qualifier->GetChildCount())
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        name.m_catalog = nameOf(qualifier->GetChild(0));
        name.m_schema = nameOf(qualifier->GetChild(1));
        // Both flags are taken before ResolveCatalogAndSchema runs, because they must tell what
        // the statement wrote, not what the connection filled in.
        name.m_isQualified = !name.m_catalog.IsNull() || !name.m_schema.IsNull();
        name.m_isSchemaUnquoted = !name.m_schema.IsNull() && !IsQuotedIdentifier(qualifier->GetChild(1));
    }
    m_context->ResolveCatalogAndSchema(name.m_catalog, name.m_schema, true);
    return name;
}

void AETableNameBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    DSIExtSqlDataEngine* engine = m_queryScope->GetDataEngine();
    const int32_t openMode = m_queryScope->GetTableOpenMode();
    // Not const, unlike the written name: the schema may be replaced below.
    TableName settled = ReadName(node, true);
    SharedPtr<DSIExtResultSet> opened =
        engine->OpenTableByExactName(settled.m_catalog, settled.m_schema, settled.m_table, openMode);
    if (!opened.IsNull())
    {
        AddTable(opened);
        return;
    }
    // A name whose settled form finds no table still finds a table named
    // exactly as written (a mixed-case table made through CQL), as before
    // names were folded.
    const TableName written = ReadName(node, false);
    // When both readings agree, a second open would only repeat the one that has just failed.
    if ((written.m_catalog != settled.m_catalog) || (written.m_schema != settled.m_schema) ||
        (written.m_table != settled.m_table))
    {
        opened = engine->OpenTableByExactName(written.m_catalog, written.m_schema, written.m_table, openMode);
    }
    if (opened.IsNull() && !m_queryScope->IsCaseSensitive() && settled.m_isSchemaUnquoted)
    {
        // An unquoted schema stands for the only schema equal to it ignoring
        // case, as an unquoted table name does for its table.
        const std::vector<orvel_wstring> schemas =
            engine->FindSchemasIgnoringCase(settled.m_catalog, settled.m_schema);
        // A lone match equal to the settled schema has been tried already. With several matches
        // the schema is left as it was and no error is raised here. A replaced schema stays in
        // place even if this open finds nothing, so the table search below looks in the schema
        // that exists.
        if ((1 == schemas.size()) && (schemas[0] != settled.m_schema))
        {
            settled.m_schema = schemas[0];
            opened = engine->OpenTableByExactName(settled.m_catalog, settled.m_schema, settled.m_table, openMode);
        }
    }
    // A quoted table name skips this step, since quoting asks for the exact case.
    if (opened.IsNull() && !m_queryScope->IsCaseSensitive() && !IsQuotedIdentifier(node->GetChild(1)))
    {
        // An unquoted name stands for the only table equal to it ignoring
        // case, as it does for a column.
        const std::vector<orvel_wstring> names =
            engine->FindTablesIgnoringCase(settled.m_catalog, settled.m_schema, settled.m_table);
        if (1 == names.size())
        {
            opened = engine->OpenTableByExactName(settled.m_catalog, settled.m_schema, names[0], openMode);
        }
        else if (names.size() > 1)
        {
            // Several candidates are an error rather than a silent choice: for the settled name
            // ORDERS with tables Orders and orders, the message lists "Orders, orders".
            orvel_wstring list(u"");
            for (const orvel_wstring& name : names)
            {
                list += orvel_wstring(list.IsEmpty() ? u"" : u", ");
                list += name;
            }
            throw SESqlErrorException(SEUtils::MakeErrorInfo(AmbiguousTableName), {settled.m_table, list});
        }
    }
    if (opened.IsNull())
    {
        // The catalog and schema are shown only if the statement wrote at least one of them; the
        // other may then come from the connection.
        throw SESqlErrorException(
            SEUtils::MakeErrorInfo(TableOrViewNotFound),
            {written.m_isQualified
                 ? QualifiedName(m_context, written.m_catalog, written.m_schema, written.m_table)
                 : written.m_table});
    }
    AddTable(opened);
}

// With a correlation name, AETableRefBuilder enters the table itself after renaming it, so
// entering it here as well would add it twice. The symbols are handed a pointer, while ownership
// goes to m_result.
void AETableNameBuilder::AddTable(const SharedPtr<DSIExtResultSet>& opened)
{
    AutoPtr<AETable> result(new AETable(opened));
    if (!m_isRegisteredByCreator)
    {
        m_queryScope->GetTableSymbols().AddTable(result.Get());
    }
    m_result = std::move(result);
}

} // namespace SQLEngine
} // namespace Orvel
