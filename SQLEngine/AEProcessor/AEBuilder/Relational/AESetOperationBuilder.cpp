#include "SQLEngine/AEProcessor/AEBuilder/Relational/AESetOperationBuilder.h"

#include <algorithm>
#include <vector>

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Relational/AESetOperationBuilder.cpp";

// Whether the value is a parameter or NULL; gathers the parameter.
bool IsParameterOrNull(AENode* value, std::vector<AEParameter*>& parameters)
{
    if (AE_NT_PARAMETER == value->GetNodeType())
    {
        parameters.push_back(value->GetAsValueExpr()->GetAsParameter());
        return true;
    }
    return AE_NT_NULL == value->GetNodeType();
}

// Whether nothing but parameters and NULL make the operand's column at the
// position: a select list's item (renamed or not), or the results of a
// searched CASE that is one (CASE WHEN c THEN ? ELSE ? END), through DISTINCT
// and the operands of the set operations within. Gathers the parameters, and
// the nodes over them (CASE, set operations) after their operands.
bool IsMadeOfParameters(AERelationalExpr* operand, uint16_t position, std::vector<AEParameter*>& parameters,
                        std::vector<AENode*>& above)
{
    switch (operand->GetNodeType())
    {
    case AE_NT_UNION:
    {
        AEUnion* both = operand->GetAsUnion();
        if (!IsMadeOfParameters(both->GetLeftOperand(), position, parameters, above) ||
            !IsMadeOfParameters(both->GetRightOperand(), position, parameters, above))
        {
            return false;
        }
        above.push_back(both);
        return true;
    }
    case AE_NT_DISTINCT:
        return IsMadeOfParameters(operand->GetAsUnaryRelationalExpr()->GetOperand(), position, parameters,
                                  above);
    case AE_NT_PROJECT:
    {
        AENode* value = AEUnion::GetSelectedValue(operand, position);
        if (nullptr == value)
        {
            return false;
        }
        if (AE_NT_SEARCHED_CASE != value->GetNodeType())
        {
            return IsParameterOrNull(value, parameters);
        }
        AENode* whenList = value->GetChild(0);
        for (uint64_t i = 0; i < whenList->GetNumChildren(); ++i)
        {
            if (!IsParameterOrNull(whenList->GetChild(i)->GetChild(1), parameters))
            {
                return false;
            }
        }
        if ((value->GetNumChildren() > 1) && !IsParameterOrNull(value->GetChild(1), parameters))
        {
            return false;
        }
        above.push_back(value);
        return true;
    }
    default:
        return false;
    }
}

// The parameters that make up a column of one operand, typed by nothing
// where they stand (each was built before the set operation), take their
// type from the other operand's column; columns made of parameters on both
// sides are left to the set operation's own place.
void TypeParameterColumns(AERelationalExpr* left, AERelationalExpr* right, DSIExtDataEngineContext* context)
{
    const uint16_t count = std::min(left->GetColumnCount(), right->GetColumnCount());
    for (uint16_t i = 0; i < count; ++i)
    {
        for (AERelationalExpr* operand : {left, right})
        {
            AERelationalExpr* other = (left == operand) ? right : left;
            std::vector<AEParameter*> parameters;
            std::vector<AENode*> above;
            std::vector<AEParameter*> otherParameters;
            std::vector<AENode*> otherAbove;
            if (!IsMadeOfParameters(operand, i, parameters, above) ||
                IsMadeOfParameters(other, i, otherParameters, otherAbove))
            {
                continue;
            }
            bool isRetyped = false;
            for (AEParameter* parameter : parameters)
            {
                isRetyped = parameter->TakeSetOperationColumnType(other->GetColumn(i)) || isRetyped;
            }
            if (isRetyped)
            {
                // The nodes over them, inner ones first, unite the new types.
                for (AENode* node : above)
                {
                    if (AE_NT_UNION == node->GetNodeType())
                    {
                        node->GetAsRelationalExpr()->GetAsUnion()->UpdateColumns();
                    }
                    else
                    {
                        node->GetAsValueExpr()->UpdateMetadata(context);
                    }
                }
            }
        }
    }
}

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

    TypeParameterColumns(left.Get(), right.Get(), m_queryScope->GetDataEngine()->GetContext());
    AESemantics::CheckSetOperationColumns(left.Get(), right.Get(), orvel_wstring(u"UNION"));
    ICoercionHandler* handler =
        m_queryScope->GetDataEngine()->GetContext()->GetCustomBehaviorProvider()->GetCoercionHandler();
    m_result.Reset(new AEUnion(handler, std::move(left), std::move(right), PS_NT_UNION_ALL == type));
}

} // namespace SQLEngine
} // namespace Orvel
