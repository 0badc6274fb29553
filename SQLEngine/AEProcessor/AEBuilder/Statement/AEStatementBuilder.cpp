/*
 * Turns the root of a parse tree into a statement tree by switching on the root's type and handing
 * the same node to a builder for that kind of statement. Every delegate works on the same data
 * engine, and its result is moved into m_result. A VALUES list also takes the query path, followed
 * by a pass over the finished tree that names the union columns. Types the engine does not carry
 * out, and types that are no statement, end in an error.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEStatementBuilder.h"

#include <utility>

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AEProcedureBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEDdlStatementBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEDmlStatementBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEQueryBuilder.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParser.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Statement/AEStatementBuilder.cpp";

// Names the unnamed result columns of every union of the tree.
void NameUnionColumns(AENode* root, AEQueryScope& names)
{
    AETreeWalker walker(root);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (AE_NT_UNION != node->GetNodeType())
        {
            continue;
        }
        AERelationalExpr* unionNode = node->GetAsRelationalExpr();
        for (uint16_t i = 0; i < unionNode->GetColumnCount(); ++i)
        {
            DSI::DSIColumnMetadata* metadata = unionNode->GetColumn(i)->GetColumnMetadata();
            // Names count the columns that needed one, not their positions: with columns unnamed,
            // named, unnamed, the first becomes EXPR_1 and the third EXPR_2.
            if (metadata->m_unnamed)
            {
                metadata->m_label = names.GenerateColumnName();
                metadata->m_name = metadata->m_label;
                // With the flag cleared, metadata that the walk reaches a second time keeps its
                // first name.
                metadata->m_unnamed = false;
            }
        }
    }
}

} // namespace

AutoPtr<AEStatement> BuildAEStatement(PSParseNode* root, DSIExtSqlDataEngine* dataEngine)
{
    AEStatementBuilder builder(dataEngine);
    return builder.Build(root);
}

void AEStatementBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    switch (node->GetNonTerminalType())
    {
    case PS_NT_CREATE_INDEX_STATEMENT:
    case PS_NT_CREATE_TABLE_STATEMENT:
    case PS_NT_DROP_INDEX_STATEMENT:
    case PS_NT_DROP_TABLE_STATEMENT:
    {
        AEDdlStatementBuilder builder(GetDataEngine());
        m_result = builder.Build(node);
        return;
    }
    case PS_NT_DELETE_STATEMENT_SEARCHED:
    case PS_NT_INSERT_STATEMENT:
    case PS_NT_UPDATE_STATEMENT_SEARCHED:
    {
        AEDmlStatementBuilder builder(GetDataEngine());
        m_result = builder.Build(node);
        return;
    }
    // Whether there is an ORDER BY or a set operation is left to AEQueryBuilder, which tells the
    // cases apart by the same node type.
    case PS_NT_SELECT_STATEMENT:
    case PS_NT_TOP_LEVEL_SELECT_STATEMENT:
    case PS_NT_UNION:
    case PS_NT_UNION_ALL:
    case PS_NT_EXCEPT:
    case PS_NT_EXCEPT_ALL:
    case PS_NT_INTERSECT:
    case PS_NT_INTERSECT_ALL:
    {
        AEQueryBuilder builder(GetDataEngine());
        m_result = builder.Build(node);
        return;
    }
    case PS_NT_TABLE_VALUE_LIST:
        BuildValuesStatement(node);
        return;
    case PS_NT_PROCEDURE_CALL:
    {
        AEProcedureBuilder builder(GetDataEngine());
        AutoPtr<AEProcedure> procedure = builder.Build(node);
        // The procedure builder returns an AEProcedure, not a statement, so it is wrapped here;
        // the other delegates' results are taken as they are.
        m_result.Reset(new AEProcedureCall(std::move(procedure)));
        return;
    }
    // Statements the grammar reads but the engine does not carry out: the
    // application is told which.
    case PS_NT_ALTER_TABLE_STATEMENT:
    case PS_NT_CREATE_VIEW_STATEMENT:
    case PS_NT_DROP_VIEW_STATEMENT:
    case PS_NT_GRANT_STATEMENT:
    case PS_NT_REVOKE_STATEMENT:
        // No return follows because the call is expected to throw; if it came back, control would
        // run into the default case.
        PSParser::RaiseUnsupportedStatement(node->GetNonTerminalType());
    default:
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
}

void AEStatementBuilder::BuildValuesStatement(PSNonTerminalParseNode* node)
{
    AEQueryBuilder builder(GetDataEngine());
    AutoPtr<AEStatement> statement = builder.Build(node);
    // A fresh scope that only supplies names: the root scope used for the query was local to the
    // query builder's visit and is gone by now.
    AEQueryScope names(GetDataEngine());
    NameUnionColumns(statement.Get(), names);
    m_result = std::move(statement);
}

} // namespace SQLEngine
} // namespace Orvel
