#include "SQLEngine/AEProcessor/AEBuilder/Relational/AESetOperationBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Relational/AESetOperationBuilder.cpp";

} // namespace

AESetOperationBuilder::AESetOperationBuilder(AEQueryScope* scope, bool isNewScope)
    : AEBuilderBaseT(RequireScope(scope, "AESetOperationBuilder")), m_isNewScope(isNewScope),
      m_hasOuterReference(false)
{}

AutoPtr<AERelationalExpr> AESetOperationBuilder::BuildRightOperand(PSParseNode* node)
{
    // The left operand's scope is a child of this scope, or this scope itself.
    AEQueryScope* parent = m_isNewScope ? m_queryScope : m_queryScope->GetParentScope();
    if (nullptr != parent)
    {
        AERelationalExprBuilder builder(parent, true);
        AutoPtr<AERelationalExpr> operand = builder.Build(node);
        m_hasOuterReference = m_hasOuterReference || builder.HasOuterReference();
        return operand;
    }
    AEQueryScope sibling(m_queryScope->GetDataEngine());
    AERelationalExprBuilder builder(&sibling, false);
    AutoPtr<AERelationalExpr> operand = builder.Build(node);
    m_hasOuterReference = m_hasOuterReference || builder.HasOuterReference();
    return operand;
}

void AESetOperationBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    if (!HasChildren(node, 2))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    const PSNonTerminalType type = node->GetNonTerminalType();
    // The engine runs neither EXCEPT nor INTERSECT: refused when prepared,
    // as the statements it does not run are.
    if ((PS_NT_EXCEPT == type) || (PS_NT_EXCEPT_ALL == type))
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(FeatureNotSupported), {orvel_wstring(u"EXCEPT")});
    }
    if ((PS_NT_INTERSECT == type) || (PS_NT_INTERSECT_ALL == type))
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(FeatureNotSupported), {orvel_wstring(u"INTERSECT")});
    }
    if ((PS_NT_UNION != type) && (PS_NT_UNION_ALL != type))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    m_hasOuterReference = false;
    AERelationalExprBuilder leftBuilder(m_queryScope, m_isNewScope);
    AutoPtr<AERelationalExpr> left = leftBuilder.Build(node->GetChild(0));
    m_hasOuterReference = leftBuilder.HasOuterReference();
    AutoPtr<AERelationalExpr> right = BuildRightOperand(node->GetChild(1));

    AESemantics::CheckSetOperationColumns(left.Get(), right.Get(), orvel_wstring(u"UNION"));
    ICoercionHandler* handler =
        m_queryScope->GetDataEngine()->GetContext()->GetCustomBehaviorProvider()->GetCoercionHandler();
    m_result.Reset(new AEUnion(handler, std::move(left), std::move(right), PS_NT_UNION_ALL == type));
}

} // namespace SQLEngine
} // namespace Orvel
