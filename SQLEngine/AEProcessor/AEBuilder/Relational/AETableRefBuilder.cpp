/*
 * Builds one item of a FROM list and makes its name known to the scope. A joined table goes to
 * AEJoinedTableBuilder; a table reference has its primary built first, as a named table or as a
 * query in a child scope. The correlation name and column list are then applied, and only the
 * finished item enters the table symbols. A table name without a correlation name is the
 * exception: AETableNameBuilder has entered it by then.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableRefBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AEJoinedTableBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AETableNameBuilder.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Relational/AETableRefBuilder.cpp";

} // namespace

AETableRefBuilder::AETableRefBuilder(AEQueryScope* scope)
    : AEBuilderBaseT(RequireScope(scope, "AETableRefBuilder"))
{}

void AETableRefBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    if (PS_NT_TABLE_REFERENCE == node->GetNonTerminalType())
    {
        BuildTableReference(node);
        return;
    }
    // A joined table: its named operands enter the symbols as they are built.
    AEJoinedTableBuilder builder(m_queryScope);
    m_result = builder.Build(node);
}

void AETableRefBuilder::BuildTableReference(PSNonTerminalParseNode* node)
{
    // The children are 0 the table name or query, 1 the correlation name or a null node, 2 the
    // derived column list or a null node.
    if (3 != node->GetChildCount())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    PSParseNode* primary = node->GetChild(0);
    PSParseNode* correlation = node->GetChild(1);
    PSParseNode* columnList = node->GetChild(2);
    const bool hasCorrelationName = (PS_DT_NULL != correlation->GetNodeType());
    const bool isFromClause = (AE_CLAUSE_FROM == m_queryScope->GetCurrentClause());

    AutoPtr<AERelationalExpr> result;
    if ((PS_DT_NONTERMINAL == primary->GetNodeType()) && (PS_NT_TABLE_NAME == primary->GetNonTerminalType()))
    {
        // The last argument tells the builder to leave the registration to this method when a
        // correlation name follows.
        AETableNameBuilder builder(m_queryScope, m_queryScope->GetDataEngine()->GetContext(),
                                   hasCorrelationName);
        result = builder.Build(primary);
    }
    else
    {
        // The child scope keeps the query's own tables out of this scope's symbols.
        AERelationalExprBuilder builder(m_queryScope, true);
        AutoPtr<AERelationalExpr> query = builder.Build(primary);
        const orvel_wstring name = hasCorrelationName ? correlation->GetStringValue() : orvel_wstring(u"");
        // HasOuterReference has its answer only after Build, so the query must be built before
        // this line.
        result.Reset(new AESubQuery(std::move(query), name, builder.HasOuterReference(), isFromClause));
    }

    if (!hasCorrelationName)
    {
        // A derived table without a name is not entered: its columns cannot
        // be referenced.
        if (PS_DT_NULL != columnList->GetNodeType())
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        m_result = std::move(result);
        return;
    }
    // The name comes first, so that errors of the column list name the table
    // as the statement knows it.
    const orvel_wstring correlationName = correlation->GetStringValue();
    // An expression that cannot carry a name itself is wrapped in an AESubQuery, so the cast below
    // has a named expression to work on.
    if (result->IsNamedRelationalExpr())
    {
        result->GetAsNamedRelationalExpr()->SetCorrelationName(correlationName);
    }
    else
    {
        result.Reset(new AESubQuery(std::move(result), correlationName, false, isFromClause));
    }
    AENamedRelationalExpr* named = result->GetAsNamedRelationalExpr();
    if (!IsAbsent(columnList))
    {
        named->SetDerivedColumnList(ReadColumnNameList(columnList), m_queryScope->IsCaseSensitive());
    }
    // Entered last, so that the symbols receive the table with its final name and columns, and a
    // column list that fails leaves no entry behind.
    m_queryScope->GetTableSymbols().AddTable(named);
    m_result = std::move(result);
}

// A null pointer is reported as a caller's mistake, a node of the wrong kind as a malformed parse
// tree. The names keep their written order; duplicates are not looked for here.
std::vector<orvel_wstring> AETableRefBuilder::ReadColumnNameList(PSParseNode* node)
{
    if (nullptr == node)
    {
        throw SEInvalidArgumentException("ReadColumnNameList", SOURCE_UNIT, __LINE__);
    }
    if ((PS_DT_NONTERMINAL != node->GetNodeType()) || (PS_NT_COLUMN_NAME_LIST != node->GetNonTerminalType()))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    std::vector<orvel_wstring> names;
    for (uint64_t i = 0; i < node->GetChildCount(); ++i)
    {
        PSParseNode* child = node->GetChild(i);
        if (PS_DT_IDENTIFIER != child->GetNodeType())
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        names.push_back(child->GetStringValue());
    }
    return names;
}

} // namespace SQLEngine
} // namespace Orvel
