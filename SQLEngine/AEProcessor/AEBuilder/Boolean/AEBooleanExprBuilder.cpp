#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprBuilder.cpp";
} // namespace

AutoPtr<AEBooleanExpr> AEBooleanExprBuilder::BuildChild(PSParseNode* node)
{
    AEBooleanExprBuilder builder(m_queryScope);
    return builder.Build(node);
}

AutoPtr<AEValueList> AEBooleanExprBuilder::BuildRowValue(PSParseNode* node)
{
    if ((PS_DT_NONTERMINAL != node->GetNodeType()) || (PS_NT_ROW_VALUE_LIST != node->GetNonTerminalType()))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AutoPtr<AEValueList> row(new AEValueList());
    for (uint64_t i = 0; i < node->GetChildCount(); ++i)
    {
        AEValueExprBuilder builder(m_queryScope);
        row->AddNode(builder.Build(node->GetChild(i)));
    }
    return row;
}

void AEBooleanExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    const PSNonTerminalType type = node->GetNonTerminalType();
    switch (type)
    {
    case PS_NT_AND:
    case PS_NT_OR:
    {
        if (2 != node->GetChildCount())
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        AutoPtr<AEBooleanExpr> left = BuildChild(node->GetChild(0));
        AutoPtr<AEBooleanExpr> right = BuildChild(node->GetChild(1));
        if (PS_NT_AND == type)
        {
            m_result.Reset(new AEAnd(std::move(left), std::move(right)));
        }
        else
        {
            m_result.Reset(new AEOr(std::move(left), std::move(right)));
        }
        return;
    }
    case PS_NT_NOT:
        if (1 != node->GetChildCount())
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        m_result.Reset(new AENot(BuildChild(node->GetChild(0))));
        return;
    case PS_NT_EQUALS_OP:
    case PS_NT_NOT_EQUALS_OP:
    case PS_NT_GREATER_THAN_OP:
    case PS_NT_GREATER_THAN_OR_EQUALS_OP:
    case PS_NT_LESS_THAN_OP:
    case PS_NT_LESS_THAN_OR_EQUALS_OP:
    {
        if (2 != node->GetChildCount())
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        AutoPtr<AEValueList> left = BuildRowValue(node->GetChild(0));
        AutoPtr<AEValueList> right = BuildRowValue(node->GetChild(1));
        m_result.Reset(new AEComparison(m_queryScope->GetDataEngine()->GetContext(),
                                        AEUtils::GetComparisonOperator(type), std::move(left),
                                        std::move(right)));
        return;
    }
    default:
        throw SESqlErrorException(SEUtils::MakeErrorInfo(FeatureNotSupported),
                                  {orvel_wstring(u"This predicate")});
    }
}

} // namespace SQLEngine
} // namespace Orvel
