/*
 * Builds the value expressions for CASE, COALESCE and NULLIF, each ending as an AESearchedCase or
 * AESimpleCase in m_result. The visit picks a build method by node type; that method checks the
 * shape of its node, then has the value, row-value and WHEN-list builders make the parts, all on
 * the same query scope. In the two shorthands one parameter marker can become two parameter nodes,
 * and TypeLike then copies the type from the node built first to the one built second. When that
 * copy happens, before or after the CASE is made, matters and differs between the two.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Value/AECaseExprBuilder.h"

#include <utility>
#include <vector>

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AERowValueListBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEWhenClauseListBuilder.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Value/AECaseExprBuilder.cpp";
} // namespace

AECaseExprBuilder::AECaseExprBuilder(AEQueryScope* scope) : AEBuilderBaseT(scope) {}

ICoercionHandler* AECaseExprBuilder::GetCoercionHandler() const
{
    return m_queryScope->GetDataEngine()->GetContext()->GetCustomBehaviorProvider()->GetCoercionHandler();
}

SharedPtr<AEValueExpr> AECaseExprBuilder::BuildValue(PSParseNode* node)
{
    AEValueExprBuilder builder(m_queryScope);
    return builder.Build(node);
}

// AEComparison and AENullPredicate take their operands as lists, so an argument to be tested or
// compared is built with this and not with BuildValue.
AutoPtr<AEValueList> AECaseExprBuilder::BuildRowValue(PSParseNode* node)
{
    AERowValueListBuilder builder(m_queryScope);
    return builder.Build(node);
}

AutoPtr<AEValueList> AECaseExprBuilder::BuildWhenList(PSParseNode* node)
{
    AEWhenClauseListBuilder builder(m_queryScope);
    return builder.Build(node);
}

SharedPtr<AEValueExpr> AECaseExprBuilder::BuildElse(PSParseNode* node)
{
    // An absent ELSE is valid and gives a null pointer, which the CASE node receives as it is. A
    // node that is present but is no ELSE clause means a broken parse tree.
    if (IsAbsent(node))
    {
        return SharedPtr<AEValueExpr>();
    }
    if (!IsNonTerminal(node, PS_NT_ELSE_CLAUSE) || !HasChildren(node, 1))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    return BuildValue(node->GetChild(0));
}

void AECaseExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    switch (node->GetNonTerminalType())
    {
    case PS_NT_SEARCHED_CASE:
        BuildSearchedCase(node);
        return;
    case PS_NT_SIMPLE_CASE:
        BuildSimpleCase(node);
        return;
    case PS_NT_COALESCE:
        BuildCoalesce(node);
        return;
    case PS_NT_NULLIF:
        BuildNullIf(node);
        return;
    default:
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
}

void AECaseExprBuilder::BuildSearchedCase(PSNonTerminalParseNode* node)
{
    // A missing ELSE still takes up a child: CASE WHEN a = 1 THEN b END must arrive with two
    // children, the second one absent.
    if ((2 != node->GetChildCount()) || IsAbsent(node->GetChild(0)))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AutoPtr<AEValueList> whenList = BuildWhenList(node->GetChild(0));
    SharedPtr<AEValueExpr> elseValue = BuildElse(node->GetChild(1));
    m_result = SharedPtr<AEValueExpr>(
        new AESearchedCase(std::move(whenList), std::move(elseValue), GetCoercionHandler()));
}

void AECaseExprBuilder::BuildSimpleCase(PSNonTerminalParseNode* node)
{
    if ((3 != node->GetChildCount()) || IsAbsent(node->GetChild(0)) || IsAbsent(node->GetChild(1)))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    // The parts are built in separate statements to fix their order as operand, WHEN list, ELSE;
    // as arguments of the constructor call they could be built in any order.
    SharedPtr<AEValueExpr> operand = BuildValue(node->GetChild(0));
    AutoPtr<AEValueList> whenList = BuildWhenList(node->GetChild(1));
    SharedPtr<AEValueExpr> elseValue = BuildElse(node->GetChild(2));
    m_result = SharedPtr<AEValueExpr>(new AESimpleCase(std::move(operand), std::move(whenList),
                                                       std::move(elseValue), GetCoercionHandler()));
}

void AECaseExprBuilder::BuildCoalesce(PSNonTerminalParseNode* node)
{
    if (!HasChildren(node, 1))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    PSParseNode* arguments = node->GetChild(0);
    AutoPtr<AEValueList> whenList(new AEValueList());
    // The two nodes of each argument: its NULL test's and its THEN value.
    std::vector<std::pair<AEValueExpr*, AEValueExpr*>> twins;
    for (uint64_t i = 0; i < arguments->GetChildCount(); ++i)
    {
        PSParseNode* argument = arguments->GetChild(i);
        if (IsAbsent(argument) || (argument->GetChildCount() < 1))
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        // The THEN value first: a parameter's first node is the one the
        // statement describes, and the THEN value is the one handed back.
        SharedPtr<AEValueExpr> thenValue = BuildValue(argument->GetChild(0));
        // The NULL test is built from the whole argument node, the THEN value from its first
        // child, so the two share no tree node.
        AutoPtr<AEValueList> tested = BuildRowValue(argument);
        // Taken as a raw pointer before the list is moved into the NULL test. The pairs in twins
        // own nothing and rely on the CASE keeping both nodes alive until the loop after it is
        // done.
        AEValueExpr* testedValue = tested->GetChild(0)->GetAsValueExpr();
        AutoPtr<AEBooleanExpr> isNotNull(
            new AENot(AutoPtr<AEBooleanExpr>(new AENullPredicate(std::move(tested)))));
        twins.emplace_back(testedValue, thenValue.Get());
        whenList->AddNode(
            SharedPtr<AEValueExpr>(new AESearchedWhenClause(std::move(isNotNull), std::move(thenValue))));
    }
    // There is no ELSE: if all arguments are NULL, no WHEN holds and the CASE yields NULL, as
    // COALESCE must. COALESCE(NULL, 7) fails the first test and returns 7 from the second.
    SharedPtr<AEValueExpr> coalesce(
        new AESearchedCase(std::move(whenList), SharedPtr<AEValueExpr>(), GetCoercionHandler()));
    // A parameter argument is typed by the CASE as its THEN value; its NULL
    // test reads the same bound value and takes the same type.
    for (const auto& twin : twins)
    {
        // This has to follow the construction of the CASE; earlier, the THEN value would not yet
        // have the type the CASE gives it.
        TypeLike(twin.first, twin.second);
    }
    m_result = coalesce;
}

void AECaseExprBuilder::TypeLike(AEValueExpr* parameter, AEValueExpr* model)
{
    if ((AE_NT_PARAMETER == parameter->GetNodeType()) && (AE_NT_PARAMETER == model->GetNodeType()))
    {
        // The metadata is copied, so the two parameters have equal types but no common object, and
        // a later change to one leaves the other alone. Pairs that are not both parameters are
        // left untouched, so callers need not test first.
        parameter->GetAsParameter()->SetMetadata(new SqlTypeMetadata(*model->GetMetadata()));
    }
}

void AECaseExprBuilder::BuildNullIf(PSNonTerminalParseNode* node)
{
    // The first argument needs a child of its own because the ELSE value is built from it further
    // down.
    if (!HasChildren(node, 2) || (node->GetChild(0)->GetChildCount() < 1))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    DSIExtDataEngineContext* context = m_queryScope->GetDataEngine()->GetContext();
    AutoPtr<AEValueList> left = BuildRowValue(node->GetChild(0));
    AEValueExpr* comparedValue = left->GetChild(0)->GetAsValueExpr();
    AutoPtr<AEValueList> right = BuildRowValue(node->GetChild(1));
    // With NULLIF(c, 5), a c of 5 makes this true and the result NULL; a c of 8 falls through to
    // the ELSE and returns 8. If c is NULL the comparison is unknown, and the ELSE hands back that
    // NULL.
    AutoPtr<AEBooleanExpr> isEqual(new AEComparison(context, SE_COMP_EQ, std::move(left), std::move(right)));
    AutoPtr<AEValueList> whenList(new AEValueList());
    whenList->AddNode(SharedPtr<AEValueExpr>(
        new AESearchedWhenClause(std::move(isEqual), SharedPtr<AEValueExpr>(new AENull()))));
    // Here the compared value was built first and is the model for the type; in COALESCE the THEN
    // value comes first and is the model.
    SharedPtr<AEValueExpr> elseValue = BuildValue(node->GetChild(0)->GetChild(0));
    // A parameter as the first argument: the ELSE reads the same bound value
    // as the compared one and takes its type, unless nothing typed that one
    // (NULLIF(?, ?)): the ELSE is then typed by where the CASE stands, as
    // COALESCE(?, ?)'s values are (NULLIF(?, ?) + 1: any number).
    const bool isComparedUntyped = (AE_NT_PARAMETER == comparedValue->GetNodeType()) &&
                                   (nullptr != comparedValue->GetMetadata()) &&
                                   comparedValue->GetAsParameter()->TakesAnyValue();
    if (!isComparedUntyped)
    {
        // The type is copied before the CASE is made, so that the CASE sees a typed ELSE when it
        // unites its branches. COALESCE copies afterwards because there the CASE itself supplies
        // the type.
        TypeLike(elseValue.Get(), comparedValue);
    }
    m_result = SharedPtr<AEValueExpr>(
        new AESearchedCase(std::move(whenList), std::move(elseValue), GetCoercionHandler()));
}

} // namespace SQLEngine
} // namespace Orvel
