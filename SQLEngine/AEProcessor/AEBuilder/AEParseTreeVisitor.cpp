/*
 * Supplies the default behaviour and the helpers of the parse-tree builders. Every Visit method
 * here forwards to DefaultVisit, which raises an invalid-parse-tree exception, so a builder
 * accepts just the node kinds whose Visit methods it replaces. The static helpers test the shape
 * of a node before a builder reads it, and IdentifierName turns an identifier into the case the
 * data store uses. Errors carry a source unit and line as their position.
 */
#include "SQLEngine/AEProcessor/AEBuilder/AEParseTreeVisitor.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"

#include <string>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/AEParseTreeVisitor.cpp";

constexpr int32_t CONNECTION_PROPERTY_IDENTIFIER_CASE = 57;
constexpr int32_t CONNECTION_PROPERTY_QUOTED_IDENTIFIER_CASE = 98;
// SQL_IC_UPPER and SQL_IC_LOWER: the data store keeps such names in that case.
constexpr uint16_t IDENTIFIER_CASE_UPPER = 1;
constexpr uint16_t IDENTIFIER_CASE_LOWER = 2;
} // namespace

// The two message parameters, in this order: source unit, then the line as decimal text.
std::vector<Support::orvel_wstring> MakeBuilderSourcePosition(const char* sourceUnit, int32_t line)
{
    return {Support::orvel_wstring::FromAscii(sourceUnit),
            Support::orvel_wstring::FromAscii(std::to_string(line))};
}

void AEParseTreeVisitor::RaiseInvalidParseTree(const char* sourceUnit, int32_t line)
{
    throw SEInvalidParseTreeException(MakeBuilderSourcePosition(sourceUnit, line));
}

// Defined outside the template so that Build needs neither the exception type nor this file's
// source unit name.
void RaiseNullBuildNode()
{
    throw SEInvalidArgumentException("Build", SOURCE_UNIT, __LINE__);
}

// An optional part of the syntax may be missing as a null pointer or as an explicit null node;
// both count as absent.
bool AEParseTreeVisitor::IsAbsent(const PSParseNode* node)
{
    return (nullptr == node) || (PS_DT_NULL == node->GetNodeType());
}

bool AEParseTreeVisitor::IsNonTerminal(const PSParseNode* node, PSNonTerminalType type)
{
    return (nullptr != node) && (PS_DT_NONTERMINAL == node->GetNodeType()) &&
           (type == node->GetNonTerminalType());
}

// True only for exactly count children with none of them absent. Unlike IsAbsent, it needs a
// non-null node.
bool AEParseTreeVisitor::HasChildren(const PSParseNode* node, uint64_t count)
{
    if (count != node->GetChildCount())
    {
        return false;
    }
    for (uint64_t i = 0; i < count; ++i)
    {
        if (IsAbsent(node->GetChild(i)))
        {
            return false;
        }
    }
    return true;
}

Support::orvel_wstring AEParseTreeVisitor::OptionalText(const PSParseNode* node)
{
    return IsAbsent(node) ? Support::orvel_wstring() : node->GetStringValue();
}

bool AEParseTreeVisitor::IsQuotedIdentifier(const PSParseNode* node)
{
    // The type test must come before the cast, as only an identifier node has a quote mark. A mark
    // of 0 means the name was written without quotes.
    return (nullptr != node) && (PS_DT_IDENTIFIER == node->GetNodeType()) &&
           (0 != static_cast<const PSIdentifierParseNode*>(node)->GetQuotedMark());
}

Support::orvel_wstring AEParseTreeVisitor::IdentifierName(const PSParseNode* node,
                                                          DSIExtDataEngineContext* context)
{
    Support::orvel_wstring name = OptionalText(node);
    // Only identifiers are folded; the text of other nodes, such as literals, is returned as
    // written.
    if (name.IsNull() || (PS_DT_IDENTIFIER != node->GetNodeType()))
    {
        return name;
    }
    const bool isQuoted = IsQuotedIdentifier(node);
    // Quoted and unquoted names follow separate connection properties, so the same spelling may be
    // folded in one form and kept in the other.
    const uint16_t identifierCase =
        context
            ->GetConnectionProperty(isQuoted ? CONNECTION_PROPERTY_QUOTED_IDENTIFIER_CASE
                                             : CONNECTION_PROPERTY_IDENTIFIER_CASE)
            ->GetUInt16Value();
    // With the value 2 an identifier MyCol becomes mycol, with 1 it becomes MYCOL, and any other
    // value leaves it as written.
    if (IDENTIFIER_CASE_LOWER == identifierCase)
    {
        name.ToLower();
    }
    else if (IDENTIFIER_CASE_UPPER == identifierCase)
    {
        name.ToUpper();
    }
    return name;
}

// Returns the scope it checked, so the check can stand inside an expression such as a
// constructor's initializer. The builder's name becomes the exception's argument.
AEQueryScope* AEParseTreeVisitor::RequireScope(AEQueryScope* scope, const char* builder)
{
    if (nullptr == scope)
    {
        throw SEInvalidArgumentException(builder, SOURCE_UNIT, __LINE__);
    }
    return scope;
}

// The position reported is this line, not that of the builder that met the node.
void AEParseTreeVisitor::DefaultVisit(PSParseNode*)
{
    RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
}

void AEParseTreeVisitor::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    DefaultVisit(node);
}

void AEParseTreeVisitor::VisitNullParseNode(PSNullParseNode* node)
{
    DefaultVisit(node);
}

void AEParseTreeVisitor::VisitFlagParseNode(PSFlagParseNode* node)
{
    DefaultVisit(node);
}

void AEParseTreeVisitor::VisitIdentifierParseNode(PSIdentifierParseNode* node)
{
    DefaultVisit(node);
}

void AEParseTreeVisitor::VisitParameterParseNode(PSParameterParseNode* node)
{
    DefaultVisit(node);
}

void AEParseTreeVisitor::VisitLiteralParseNode(PSLiteralParseNode* node)
{
    DefaultVisit(node);
}

void AEParseTreeVisitor::VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* node)
{
    DefaultVisit(node);
}

void AEParseTreeVisitor::VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode* node)
{
    DefaultVisit(node);
}

void AEParseTreeVisitor::VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode* node)
{
    DefaultVisit(node);
}

} // namespace SQLEngine
} // namespace Orvel
