/*
 * Builds the value list of a select list in the order the items are written. The visit creates
 * m_result first and then adds to it item by item: a star is expanded through a column iterator
 * from the query scope, while any other item becomes one value with an optional alias. Both paths
 * append to the same list, so a single item can add several columns.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Value/AESelectListBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEColumnIterator.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Value/AESelectListBuilder.cpp";

} // namespace

void AESelectListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    m_result.Reset(new AEValueList());
    for (uint64_t i = 0; i < node->GetChildCount(); ++i)
    {
        PSParseNode* item = node->GetChild(i);
        // A leaf item is not asked for a non-terminal type; PS_NT_VALUE takes its place and leads
        // to the error branch below.
        const PSNonTerminalType type =
            (PS_DT_NONTERMINAL == item->GetNodeType()) ? item->GetNonTerminalType() : PS_NT_VALUE;
        // A bare column reference at this level is a star; any other value comes inside a
        // PS_NT_DERIVED_COLUMN node.
        if (PS_NT_COLUMN_REFERENCE == type)
        {
            AddStarColumns(item);
        }
        else if (PS_NT_DERIVED_COLUMN == type)
        {
            m_result->AddNode(BuildDerivedColumn(item));
        }
        else
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
    }
    // Also catches a star that expanded to no columns, not just a node without children.
    if (0 == m_result->GetNumChildren())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
}

void AESelectListBuilder::AddStarColumns(PSParseNode* node)
{
    if (4 != node->GetChildCount())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    // Child 2 is the table. Without it a catalog or schema has nothing to qualify, so only a plain
    // * may pass.
    if (IsAbsent(node->GetChild(2)))
    {
        if (!IsAbsent(node->GetChild(0)) || !IsAbsent(node->GetChild(1)))
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        AEColumnIterator columns = m_queryScope->GetAllColumns();
        AddColumns(columns);
        return;
    }
    AEColumnName qualifier;
    qualifier.m_catalogName = OptionalText(node->GetChild(0));
    qualifier.m_schemaName = OptionalText(node->GetChild(1));
    m_queryScope->GetDataEngine()->GetContext()->ResolveCatalogAndSchema(qualifier.m_catalogName,
                                                                         qualifier.m_schemaName, false);
    qualifier.m_tableName = node->GetChild(2)->GetStringValue();
    AEColumnIterator columns = m_queryScope->GetColumnsOf(qualifier);
    AddColumns(columns);
}

void AESelectListBuilder::AddColumns(AEColumnIterator& columns)
{
    while (columns.HasMore())
    {
        AEColumnInfo info = columns.Next();
        // The column is tied to the block being built, so it is no outer reference.
        info.m_queryScope = m_queryScope;
        info.m_isOuterReference = false;
        m_result->AddNode(SharedPtr<AEValueExpr>(new AEColumn(info)));
    }
}

SharedPtr<AEValueExpr> AESelectListBuilder::BuildDerivedColumn(PSParseNode* node)
{
    if (2 != node->GetChildCount())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AEValueExprBuilder builder(m_queryScope);
    SharedPtr<AEValueExpr> value = builder.Build(node->GetChild(0));
    PSParseNode* alias = node->GetChild(1);
    if (IsAbsent(alias))
    {
        return value;
    }
    return SharedPtr<AEValueExpr>(new AERename(value, alias->GetStringValue()));
}

} // namespace SQLEngine
} // namespace Orvel
