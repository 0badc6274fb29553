#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtDataEngineContext;
class DSIExtResultSet;

// A table name opened through the data engine (in the scope's table-open
// mode) into an AETable, entered into the scope's table symbols unless the
// creator enters it itself (after applying a correlation name).
class AETableNameBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
{
public:
    AETableNameBuilder(AEQueryScope* scope, DSIExtDataEngineContext* context, bool isRegisteredByCreator);

    // A PS_NT_TABLE_NAME: "TableOrViewNotFound" for a table the data engine
    // does not have.
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* node) override;

    // catalog, separator (connection property 10, "." by default), schema,
    // separator, name: the qualified name of error messages. An absent part
    // stays empty, so the text may begin with the separator.
    static Support::orvel_wstring QualifiedName(DSIExtDataEngineContext* context,
                                                const Support::orvel_wstring& catalog,
                                                const Support::orvel_wstring& schema,
                                                const Support::orvel_wstring& name);

private:
    struct TableName
    {
        Support::orvel_wstring m_catalog;
        Support::orvel_wstring m_schema;
        Support::orvel_wstring m_table;
        bool m_isQualified = false;
        // A schema written and not quoted: it may stand for the only schema
        // equal to it ignoring case.
        bool m_isSchemaUnquoted = false;
    };

    // The name's parts in their settled case (or as written), the catalog and
    // schema resolved against the connection's.
    TableName ReadName(PSNonTerminalParseNode* node, bool isSettled) const;
    // The opened table as the result, in the scope's symbols unless its
    // creator registers it.
    void AddTable(const Support::SharedPtr<DSIExtResultSet>& opened);

    DSIExtDataEngineContext* m_context;
    bool m_isRegisteredByCreator;
};

} // namespace SQLEngine
} // namespace Orvel
