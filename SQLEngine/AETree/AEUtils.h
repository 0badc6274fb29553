#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/AETree/AEColumnName.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class AEBooleanExpr;
class AEValueExpr;
class PSParseNode;

// Stateless helpers of the AE tree: type compatibility and dominance, the
// mapping of parse-tree codes to the tree's own, qualified names, quotes,
// node search and metadata copies.
class AEUtils
{
public:
    // Whether a value of the source type may go into the target type.
    // "InvalidSqlDataType" (HY004) naming the unknown type, except that an
    // unknown target accepts an equal source.
    static bool AreTypesCompatible(int16_t targetType, int16_t sourceType);
    // The first of the two in the engine's dominance order; A when neither is
    // in it (CHAR and the binary types are not).
    static int16_t GetDominantType(int16_t typeA, int16_t typeB);
    // True unless the type is an integer type and one side is signed.
    static bool IsResultUnsigned(int16_t sqlType, bool leftUnsigned, bool rightUnsigned);
    // The width order of the signed integer types, TINYINT 1 to BIGINT 4; 0
    // for every other type.
    static int32_t GetSignedIntegerRank(Support::TDWType type);

    // PS_NT_EQUALS_OP ... PS_NT_LESS_THAN_OR_EQUALS_OP; "InvalidArgument" otherwise.
    static SEComparisonType GetComparisonOperator(int32_t nonTerminalType);
    // ALL gives 0, ANY 1; "InvalidArgument" otherwise.
    static int32_t GetQuantifier(int32_t flagValue);
    // The DISTINCT flag of an aggregate: 0 when the quantifier child is the
    // null node or ALL, 1 for DISTINCT; "InvalidParseTree" for another flag.
    static int32_t GetSetQuantifier(PSParseNode* node, uint64_t childIndex);

    // catalog.schema.table with empty parts left out (c..t without schema).
    static Support::orvel_wstring FormatQualifier(const AEColumnName& name);
    // The qualifier, "." and the column; an empty column is "InvalidArgument".
    static Support::orvel_wstring FormatQualifiedName(const AEColumnName& name);
    static Support::orvel_wstring GetQualifiedColumnName(AEValueExpr* expression);

    // One pair of enclosing quotes removed; a lone quote gives the empty text.
    static Support::orvel_wstring RemoveQuotes(const Support::orvel_wstring& text,
                                               const Support::orvel_wstring& quote);
    // The first node of the type in pre-order from the root, or null.
    static AENode* FindNodeOfType(AENode* root, AENodeType type);
    // A parameter, or a negation directly over one.
    static bool IsParameterOrNegatedParameter(const AENode* node);
    // Whether every value of the source type converts to the target type
    // without an error: the same type; a signed integer to a wider one, to a
    // floating type or to a decimal with room for its digits; a floating
    // type to DOUBLE or FLOAT; narrow text to text; wide text to wide text.
    static bool ConvertsWithoutFailure(const Support::SqlTypeMetadata& source,
                                       const Support::SqlTypeMetadata& target);
    // Whether the condition may raise an error on some row rather than give
    // TRUE, FALSE or UNKNOWN: it holds a division, a function other than
    // those that take any value (case, trimming, length, the clock), a sum,
    // difference, product or negation of a row's values that may overflow
    // its type, or a comparison that converts a row's value to the compared
    // type with a possible failure; sub-queries are looked into.
    static bool MayRaise(AEBooleanExpr* condition);
    // Whether the expression calls RAND: drawn anew at each evaluation, it
    // is bound to the rows it stands on and is evaluated for each of them.
    static bool CallsRandom(AENode* expression);
    // The leaves of the AND tree in the order they are evaluated: those that
    // cannot raise first, then those that may, each in tree order, so that
    // the others keep a failing conjunct from the rows they reject.
    static std::vector<AEBooleanExpr*> ConjunctsInEvaluationOrder(AEBooleanExpr* condition);
    // A copy of the type's signedness, length, scale, precision, encoding
    // and octet length.
    static Support::AutoPtr<Support::SqlTypeMetadata>
    CloneSqlTypeMetadata(const Support::SqlTypeMetadata* source);
};

} // namespace SQLEngine
} // namespace Orvel
