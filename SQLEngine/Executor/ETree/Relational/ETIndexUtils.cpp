#include "SQLEngine/Executor/ETree/Relational/ETIndexUtils.h"

#include "SQLEngine/AETree/AEUtils.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "DSI/MemoryManager.h"
#include "SQLEngine/AEProcessor/Indexes/AEIndexUtilities.h"
#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/ICellComparatorFactory.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedJoinProbe.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedResult.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Executor/ETree/Value/ETConvert.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ITemporaryIndex.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETIndexUtils.cpp";

// The sides an expression's columns come from.
enum : uint32_t
{
    SIDE_NONE = 0,
    SIDE_PROBE = 1,
    SIDE_INDEXED = 2,
};

// An inequality between the sides: its operator with the probe expression on
// its left.
struct JoinInequality
{
    AEValueExpr* m_probe;
    AEValueExpr* m_key;
    SEComparisonType m_op;
};

// The join condition taken apart while it is examined.
struct JoinKeyAnalysis
{
    std::vector<AERelationalExpr*> m_probeRelations;
    std::vector<AERelationalExpr*> m_indexedRelations;
    std::vector<AEValueExpr*> m_probeEqualities;
    std::vector<AEValueExpr*> m_indexedEqualities;
    // In the condition's order.
    std::vector<JoinInequality> m_inequalities;
    // Whether every conjunct compares the sides as a key.
    bool m_isAllKeys = true;
};

bool Contains(const std::vector<AERelationalExpr*>& relations, const AERelationalExpr* relation)
{
    return relations.end() != std::find(relations.begin(), relations.end(), relation);
}

uint32_t SidesOf(const AENode* node, const JoinKeyAnalysis& analysis)
{
    if (nullptr == node)
    {
        return SIDE_NONE;
    }
    uint32_t sides = SIDE_NONE;
    if (AE_NT_COLUMN == node->GetNodeType())
    {
        const AERelationalExpr* owner = static_cast<const AEColumn*>(node)->GetNamedRelationalExpr();
        if (Contains(analysis.m_probeRelations, owner))
        {
            sides |= SIDE_PROBE;
        }
        else if (Contains(analysis.m_indexedRelations, owner))
        {
            sides |= SIDE_INDEXED;
        }
    }
    for (uint64_t i = 0; i < node->GetNumChildren(); ++i)
    {
        sides |= SidesOf(node->GetChild(i), analysis);
    }
    return sides;
}

// Whether the comparison holds a side in a type of its own (an integer or a
// decimal against a floating value, compared exactly) and so cannot be
// sought in an index of the comparison's type, which holds the number
// rounded. An equality can: rounding keeps equal values equal, so a seek
// finds every row that equals the probe (next to 2^53, a few more), and the
// whole condition, tested on every row found, keeps only the exact ones. A
// range can when the probe is the number: it is read as the floating value
// where the keys that satisfy the range start or end (see
// ETMaterializerUtils::MakeRangeProbe), and the bound becomes inclusive
// (see RelaxedForRoundedProbe). Not when the key is: keys rounded to the
// probe may fall on either side of it.
bool IsComparedApart(AEComparison& comparison, AEValueExpr& key)
{
    return (SE_COMP_EQ != comparison.GetComparisonOp()) &&
           ETComparisonFactory::IsComparedInOwnType(*key.GetMetadata(), *comparison.GetMetadata());
}

// The range operator an index seeks with: inclusive where the probe is
// held in its own type and read as the floating value at the range's edge.
SEComparisonType RelaxedForRoundedProbe(AEComparison& comparison, AEValueExpr& probe, SEComparisonType op)
{
    if (!ETComparisonFactory::IsComparedInOwnType(*probe.GetMetadata(), *comparison.GetMetadata()))
    {
        return op;
    }
    switch (op)
    {
    case SE_COMP_LT:
        return SE_COMP_LE;
    case SE_COMP_GT:
        return SE_COMP_GE;
    default:
        return op;
    }
}

// Adds the comparison's keys when each of its element pairs compares an
// expression of the probe side with one of the indexed side; any other
// comparison is left to the condition (false).
bool AnalyzeComparison(AEComparison* comparison, JoinKeyAnalysis& analysis)
{
    const SEComparisonType op = comparison->GetComparisonOp();
    AEValueList* left = comparison->GetLeftOperand();
    AEValueList* right = comparison->GetRightOperand();
    const bool isEquality = (SE_COMP_EQ == op);
    if ((SE_COMP_NE == op) || (left->GetNumChildren() != right->GetNumChildren()) ||
        (!isEquality && (1 != left->GetNumChildren())))
    {
        // A row-value inequality orders lexicographically: no seek follows it.
        return false;
    }
    std::vector<AEValueExpr*> probes;
    std::vector<AEValueExpr*> keys;
    bool isMirrored = false;
    for (uint64_t i = 0; i < left->GetNumChildren(); ++i)
    {
        AEValueExpr* leftExpr = left->GetChild(i)->GetAsValueExpr();
        AEValueExpr* rightExpr = right->GetChild(i)->GetAsValueExpr();
        const uint32_t leftSides = SidesOf(leftExpr, analysis);
        const uint32_t rightSides = SidesOf(rightExpr, analysis);
        if (AEUtils::CallsRandom(leftExpr) || AEUtils::CallsRandom(rightExpr))
        {
            // A key or probe is computed once per row of its side; RAND is
            // drawn for each pair the condition tests.
            return false;
        }
        if ((SIDE_PROBE == leftSides) && (SIDE_INDEXED == rightSides))
        {
            isMirrored = false;
        }
        else if ((SIDE_INDEXED == leftSides) && (SIDE_PROBE == rightSides))
        {
            isMirrored = true;
        }
        else
        {
            return false;
        }
        probes.push_back(isMirrored ? rightExpr : leftExpr);
        keys.push_back(isMirrored ? leftExpr : rightExpr);
        if (IsComparedApart(*comparison, *keys.back()))
        {
            return false;
        }
    }
    if (isEquality)
    {
        analysis.m_probeEqualities.insert(analysis.m_probeEqualities.end(), probes.begin(), probes.end());
        analysis.m_indexedEqualities.insert(analysis.m_indexedEqualities.end(), keys.begin(), keys.end());
        return true;
    }
    analysis.m_inequalities.push_back(
        {probes[0], keys[0],
         RelaxedForRoundedProbe(*comparison, *probes[0], isMirrored ? AEIndexUtilities::FlipComparisonOp(op) : op)});
    return true;
}

void AnalyzeCondition(AEBooleanExpr* condition, JoinKeyAnalysis& analysis)
{
    switch (condition->GetNodeType())
    {
    case AE_NT_AND:
    {
        AEBinaryBooleanExpr* conjunction = condition->GetAsBinaryBooleanExpr();
        AnalyzeCondition(conjunction->GetLeftOperand(), analysis);
        AnalyzeCondition(conjunction->GetRightOperand(), analysis);
        return;
    }
    case AE_NT_COMPARISON:
        analysis.m_isAllKeys = AnalyzeComparison(condition->GetAsComparison(), analysis) && analysis.m_isAllKeys;
        return;
    default:
        // NOT, OR and the other predicates select no key range: the
        // condition tests them on the rows the keys find.
        analysis.m_isAllKeys = false;
        return;
    }
}

// The seek kind of the inequality "probe op key".
uint32_t InequalitySeekKind(SEComparisonType op)
{
    switch (op)
    {
    case SE_COMP_LT:
        return ITemporaryIndex::SEEK_GREATER;
    case SE_COMP_LE:
        return ITemporaryIndex::SEEK_GREATER_OR_EQUAL;
    default:
        return ITemporaryIndex::SEEK_FIRST_NOT_NULL;
    }
}

// Whether the expression is computed from outer references alone, the
// same for every row of the sub-query's table; at least one outer column
// sets hasOuterColumn. Division is left out: it may fail where the scan
// would not have evaluated it.
bool IsOuterProbe(const AENode* node, bool& hasOuterColumn)
{
    switch (node->GetNodeType())
    {
    case AE_NT_COLUMN:
        hasOuterColumn = hasOuterColumn || static_cast<const AEColumn*>(node)->IsOuterReference();
        return static_cast<const AEColumn*>(node)->IsOuterReference();
    case AE_NT_LITERAL:
    case AE_NT_PARAMETER:
        return true;
    case AE_NT_ADD:
    case AE_NT_SUBTRACT:
    case AE_NT_MULTIPLY:
    case AE_NT_NEGATE:
        break;
    default:
        return false;
    }
    for (uint64_t i = 0; i < node->GetNumChildren(); ++i)
    {
        const AENode* child = node->GetChild(i);
        if ((nullptr == child) || !IsOuterProbe(child, hasOuterColumn))
        {
            return false;
        }
    }
    return true;
}

bool IsColumnOf(const AENode* node, const AERelationalExpr* table)
{
    return (AE_NT_COLUMN == node->GetNodeType()) && !static_cast<const AEColumn*>(node)->IsOuterReference() &&
           (table == static_cast<const AEColumn*>(node)->GetNamedRelationalExpr());
}

// A comparison between a column of the table (the key, on the left) and
// outer references.
struct CorrelatedComparison
{
    AEColumn* m_key;
    AEValueExpr* m_probe;
    SEComparisonType m_op;
    const Support::SqlTypeMetadata* m_type;
};

void CollectCorrelatedComparisons(AEBooleanExpr* condition, const AERelationalExpr* table,
                                  const std::function<bool(AEComparison*)>& isIndexable,
                                  std::vector<CorrelatedComparison>& comparisons)
{
    if (AE_NT_AND == condition->GetNodeType())
    {
        AEBinaryBooleanExpr* conjunction = condition->GetAsBinaryBooleanExpr();
        CollectCorrelatedComparisons(conjunction->GetLeftOperand(), table, isIndexable, comparisons);
        CollectCorrelatedComparisons(conjunction->GetRightOperand(), table, isIndexable, comparisons);
        return;
    }
    if (AE_NT_COMPARISON != condition->GetNodeType())
    {
        return;
    }
    AEComparison* comparison = condition->GetAsComparison();
    AEValueList* left = comparison->GetLeftOperand();
    AEValueList* right = comparison->GetRightOperand();
    SEComparisonType op = comparison->GetComparisonOp();
    if ((SE_COMP_NE == op) || (1 != left->GetNumChildren()) || (1 != right->GetNumChildren()))
    {
        return;
    }
    AEValueExpr* key = left->GetChild(0)->GetAsValueExpr();
    AEValueExpr* probe = right->GetChild(0)->GetAsValueExpr();
    if (!IsColumnOf(key, table))
    {
        std::swap(key, probe);
        op = (SE_COMP_EQ == op) ? op : AEIndexUtilities::FlipComparisonOp(op);
    }
    bool hasOuterColumn = false;
    if (!IsColumnOf(key, table) || !IsOuterProbe(probe, hasOuterColumn) || !hasOuterColumn)
    {
        return;
    }
    // The scan converts each side to the comparison's type only where it
    // evaluates the comparison; the index converts every row's key and
    // every outer row's probe, so neither conversion may fail.
    const Support::SqlTypeMetadata* common = comparison->GetMetadata();
    if ((nullptr == common) || !ETIndexUtils::ConvertsWithoutFailure(*key->GetMetadata(), *common) ||
        !ETIndexUtils::ConvertsWithoutFailure(*probe->GetMetadata(), *common) ||
        IsComparedApart(*comparison, *key) || !isIndexable(comparison))
    {
        return;
    }
    comparisons.push_back({static_cast<AEColumn*>(key), probe, RelaxedForRoundedProbe(*comparison, *probe, op), common});
}

bool IsSameColumn(const AEColumn* left, const AEColumn* right)
{
    return (left->GetNamedRelationalExpr() == right->GetNamedRelationalExpr()) &&
           (left->GetColumnNum() == right->GetColumnNum());
}

// Sets the bound the comparison gives (key op probe), unless it is set.
bool SetRangeBound(const CorrelatedComparison& comparison, ETCorrelatedRange& range)
{
    const bool isLower = (SE_COMP_GT == comparison.m_op) || (SE_COMP_GE == comparison.m_op);
    AEValueExpr*& bound = isLower ? range.m_lower : range.m_upper;
    if (nullptr != bound)
    {
        return false;
    }
    bound = comparison.m_probe;
    const bool isInclusive = (SE_COMP_GE == comparison.m_op) || (SE_COMP_LE == comparison.m_op);
    (isLower ? range.m_isLowerInclusive : range.m_isUpperInclusive) = isInclusive;
    return true;
}

// Whether an index seek finds exactly the rows for which the comparison is
// TRUE: its key cells hold the values the comparison compares, in its type,
// and the index's comparator finds equal (or, for the range a seek starts,
// orders) what the comparison does. Long values are sought by a prefix;
// rounded or hashed keys are re-tested; text ranges may order apart.
bool IsSoughtExactly(AEComparison& comparison, DSIExtCustomBehaviorProvider* customBehavior, bool isRange)
{
    AEValueList* left = comparison.GetLeftOperand();
    AEValueList* right = comparison.GetRightOperand();
    ETBooleanExpr* compiled = comparison.GetExecutionNode();
    const Support::SqlTypeMetadata* common = comparison.GetMetadata();
    if (((SE_COMP_EQ == comparison.GetComparisonOp()) == isRange) || (SE_COMP_NE == comparison.GetComparisonOp()) ||
        (1 != left->GetNumChildren()) ||
        (1 != right->GetNumChildren()) || (nullptr == compiled) || (ET_NT_COMPARISON != compiled->GetNodeType()) ||
        (nullptr == common) || common->m_isLong)
    {
        return false;
    }
    for (uint64_t i = 0; i < 2; ++i)
    {
        if (ET_NT_EXACT_FLOATING == compiled->GetChild(i)->GetNodeType())
        {
            return false;
        }
    }
    for (AEValueList* side : {left, right})
    {
        if (ETComparisonFactory::IsComparedInOwnType(*side->GetChild(0)->GetAsValueExpr()->GetMetadata(), *common))
        {
            return false;
        }
    }
    ICellComparatorFactory* factory = (nullptr == customBehavior) ? nullptr : customBehavior->GetCellComparatorFactory();
    if ((nullptr != factory) && !factory->CreateCellComparator(*common).IsNull())
    {
        return false;
    }
    switch (common->m_sqlType)
    {
    case -6: // TINYINT
    case 5:  // SMALLINT
    case 4:  // INTEGER
    case -5: // BIGINT
        return true;
    case 1:  // CHAR
    case 12: // VARCHAR
    case -8: // WCHAR
    case -9: // WVARCHAR
        return !isRange;
    default:
        return false;
    }
}

// The comparisons a seek's keys come from, and which of them is its range.
struct SoughtComparisons
{
    std::set<const AENode*> m_comparisons;
    const AENode* m_range = nullptr;
};

// False when a conjunct is not compiled.
bool CollectResidual(AEBooleanExpr* condition, DSIExtCustomBehaviorProvider* customBehavior,
                     const SoughtComparisons& sought, std::vector<ETBooleanExpr*>& residual, bool& hasDropped)
{
    if (AE_NT_AND == condition->GetNodeType())
    {
        AEBinaryBooleanExpr* conjunction = condition->GetAsBinaryBooleanExpr();
        return CollectResidual(conjunction->GetLeftOperand(), customBehavior, sought, residual, hasDropped) &&
               CollectResidual(conjunction->GetRightOperand(), customBehavior, sought, residual, hasDropped);
    }
    if ((AE_NT_COMPARISON == condition->GetNodeType()) && (0 != sought.m_comparisons.count(condition)) &&
        IsSoughtExactly(*condition->GetAsComparison(), customBehavior, condition == sought.m_range))
    {
        hasDropped = true;
        return true;
    }
    ETBooleanExpr* compiled = condition->GetExecutionNode();
    if (nullptr == compiled)
    {
        return false;
    }
    residual.push_back(compiled);
    return true;
}

} // namespace

bool ETIndexUtils::GetResidualConjuncts(AEBooleanExpr* condition, DSIExtCustomBehaviorProvider* customBehavior,
                                        const std::vector<AEValueExpr*>& probeExprs, bool isUpwardRange,
                                        std::vector<ETBooleanExpr*>& residual)
{
    residual.clear();
    bool hasDropped = false;
    SoughtComparisons sought;
    const AENode* comparison = nullptr;
    for (const AEValueExpr* probe : probeExprs)
    {
        const AENode* list = probe->GetParent();
        comparison = (nullptr == list) ? nullptr : list->GetParent();
        sought.m_comparisons.insert(comparison);
    }
    // The range is the last key.
    sought.m_range = isUpwardRange ? comparison : nullptr;
    if ((nullptr == condition) || !CollectResidual(condition, customBehavior, sought, residual, hasDropped) ||
        !hasDropped)
    {
        residual.clear();
        return false;
    }
    return true;
}

bool ETIndexUtils::AnalyzeCorrelatedCondition(AERelationalExpr* table, AEBooleanExpr* condition,
                                              std::vector<AEValueExpr*>& probeExprs,
                                              std::vector<AEValueExpr*>& keyExprs, ETCorrelatedRange& range,
                                              const std::function<bool(AEComparison*)>& isIndexable)
{
    probeExprs.clear();
    keyExprs.clear();
    range = ETCorrelatedRange();
    if ((nullptr == table) || (nullptr == condition))
    {
        return false;
    }
    std::vector<CorrelatedComparison> comparisons;
    CollectCorrelatedComparisons(condition, table, isIndexable, comparisons);
    std::vector<const AEColumn*> equalColumns;
    for (const CorrelatedComparison& comparison : comparisons)
    {
        if (SE_COMP_EQ == comparison.m_op)
        {
            probeExprs.push_back(comparison.m_probe);
            keyExprs.push_back(comparison.m_key);
            equalColumns.push_back(comparison.m_key);
        }
    }
    // The range's key column is the first bound's: the key reads its
    // conversion to that comparison's type, which the other bound shares.
    const CorrelatedComparison* first = nullptr;
    for (const CorrelatedComparison& comparison : comparisons)
    {
        const auto isEqualColumn = [&comparison](const AEColumn* column) {
            return IsSameColumn(column, comparison.m_key);
        };
        if ((SE_COMP_EQ == comparison.m_op) ||
            std::any_of(equalColumns.begin(), equalColumns.end(), isEqualColumn))
        {
            continue;
        }
        if (nullptr == first)
        {
            first = &comparison;
            SetRangeBound(comparison, range);
        }
        else if (IsSameColumn(first->m_key, comparison.m_key) && first->m_type->IsEqual(*comparison.m_type) &&
                 SetRangeBound(comparison, range))
        {
            break;
        }
    }
    if (nullptr != first)
    {
        keyExprs.push_back(first->m_key);
    }
    return !keyExprs.empty();
}

bool ETIndexUtils::ConvertsWithoutFailure(const Support::SqlTypeMetadata& source,
                                          const Support::SqlTypeMetadata& target)
{
    return AEUtils::ConvertsWithoutFailure(source, target);
}

ETIndexUtils::Reading ETIndexUtils::ReadsOnly(ETNode* node, const ETRelationalExpr* relation)
{
    switch (node->GetNodeType())
    {
    case ET_NT_COLUMN_REF:
        return (static_cast<ETColumnRef*>(node)->GetRelation() == relation) ? Reading::ONLY : Reading::OTHER;
    case ET_NT_CONVERT:
    {
        const ETConvert* convert = static_cast<ETConvert*>(node);
        if (!convert->IsPassingDecided())
        {
            return Reading::UNKNOWN;
        }
        return convert->PassesValueUnchanged() ? ReadsOnly(node->GetChild(0), relation) : Reading::OTHER;
    }
    default:
        return Reading::OTHER;
    }
}

bool ETIndexUtils::IsInTree(ETNode* node, const ETNode* target)
{
    if (node == target)
    {
        return true;
    }
    for (uint64_t i = 0; (nullptr != node) && (i < node->GetChildCount()); ++i)
    {
        if (IsInTree(node->GetChild(i), target))
        {
            return true;
        }
    }
    return false;
}

void ETIndexUtils::CollectRelations(AERelationalExpr* node, std::vector<AERelationalExpr*>& relations)
{
    if (nullptr == node)
    {
        return;
    }
    switch (node->GetNodeType())
    {
    case AE_NT_TABLE:
    case AE_NT_SUBQUERY:
    case AE_NT_JOIN:
    case AE_NT_CROSS_JOIN:
        relations.push_back(node);
        break;
    default:
        break;
    }
    for (uint64_t i = 0; i < node->GetNumChildren(); ++i)
    {
        AENode* child = node->GetChild(i);
        if ((nullptr != child) && child->IsRelationalExpr())
        {
            CollectRelations(child->GetAsRelationalExpr(), relations);
        }
    }
}

bool ETIndexUtils::AnalyzeJoinCondition(AERelationalExpr* probeSide, AERelationalExpr* indexedSide,
                                        AEBooleanExpr* condition, std::vector<AEValueExpr*>& probeExprs,
                                        std::vector<AEValueExpr*>& keyExprs, uint32_t& seekKind)
{
    probeExprs.clear();
    keyExprs.clear();
    JoinKeyAnalysis analysis;
    CollectRelations(probeSide, analysis.m_probeRelations);
    CollectRelations(indexedSide, analysis.m_indexedRelations);
    if (analysis.m_probeRelations.empty() || analysis.m_indexedRelations.empty() || (nullptr == condition))
    {
        return false;
    }
    AnalyzeCondition(condition, analysis);
    // A range's matches end at the first row in key order that the
    // condition rejects: it is sought only when the condition holds nothing
    // else. After equal key columns the rows of a downward range do not
    // start at the first entry of the index: only an upward one is sought
    // there.
    const bool hasEqualities = !analysis.m_probeEqualities.empty();
    const JoinInequality* range = nullptr;
    if (analysis.m_isAllKeys && (1 == analysis.m_inequalities.size()) &&
        (!hasEqualities ||
         (ITemporaryIndex::SEEK_FIRST_NOT_NULL != InequalitySeekKind(analysis.m_inequalities[0].m_op))))
    {
        range = &analysis.m_inequalities[0];
    }
    if (!hasEqualities && (nullptr == range))
    {
        return false;
    }
    probeExprs = analysis.m_probeEqualities;
    keyExprs = analysis.m_indexedEqualities;
    seekKind = ITemporaryIndex::SEEK_EQUAL;
    if (nullptr != range)
    {
        probeExprs.push_back(range->m_probe);
        keyExprs.push_back(range->m_key);
        seekKind = InequalitySeekKind(range->m_op);
    }
    return true;
}

Support::AutoPtr<ETRelationalExpr>
ETIndexUtils::MakeIndexedResult(AEJoin* join, AEBooleanExpr* condition, Support::AutoPtr<ETRelationalExpr> operand,
                                AERelationalExpr* probeSide, AERelationalExpr* indexedSide,
                                DSIExtCustomBehaviorProvider* customBehavior, std::vector<AEValueExpr*>& probeExprs,
                                std::vector<AEValueExpr*>& keyExprs, uint32_t& seekKind, bool& indexed)
{
    indexed = false;
    if ((nullptr == join) || (nullptr == indexedSide) || operand.IsNull())
    {
        throw SEInvalidArgumentException("MakeIndexedResult", SOURCE_UNIT, __LINE__);
    }
    // The join tests what the seek leaves open on every row it finds.
    const AEJoinType joinType = join->GetJoinType();
    if (!AnalyzeJoinCondition(probeSide, indexedSide, condition, probeExprs, keyExprs, seekKind))
    {
        return operand;
    }
    const bool isOuterJoinOperand = (AE_LEFT_OUTER_JOIN == joinType) || (AE_RIGHT_OUTER_JOIN == joinType);
    std::unique_ptr<DSI::IColumns> columns(indexedSide->CreateColumns().Detach());
    ETIndexedResult* result =
        new ETIndexedResult(std::move(operand), std::move(columns), customBehavior, isOuterJoinOperand);
    // The join seeks its equal columns equal; a last one, after them, may
    // be sought by a range.
    result->SetHashedKeyCount(
        static_cast<uint16_t>(keyExprs.size() - ((ITemporaryIndex::SEEK_EQUAL == seekKind) ? 0 : 1)));
    indexedSide->SetExecutionNode(result);
    indexedSide->SetColumnReferencesContext(result);
    indexed = true;
    return Support::AutoPtr<ETRelationalExpr>(result);
}

void ETIndexUtils::GetValueExprsAndMetadata(const std::vector<AEValueExpr*>& exprs,
                                            std::vector<ETValueExpr*>& valueExprs,
                                            std::vector<Support::SqlTypeMetadata*>& types,
                                            std::vector<const DSI::DSIColumnMetadata*>& columnMetadata)
{
    for (AEValueExpr* expr : exprs)
    {
        if ((nullptr == expr) || (nullptr == expr->GetExecutionNode()))
        {
            throw SEInvalidOperationException("GetValueExprsAndMetadata", SOURCE_UNIT, __LINE__);
        }
        ETValueExpr* value = expr->GetExecutionNode();
        AENode* list = expr->GetParent();
        AENode* holder = (nullptr == list) ? nullptr : list->GetParent();
        if ((nullptr == holder) || (AE_NT_COMPARISON != holder->GetNodeType()))
        {
            valueExprs.push_back(value);
            types.push_back(expr->GetMetadata());
            columnMetadata.push_back(expr->GetColumnMetadata());
            continue;
        }
        AEComparison* comparison = holder->GetAsBooleanExpr()->GetAsComparison();
        ETBooleanExpr* compiled = comparison->GetExecutionNode();
        if ((nullptr != compiled) && (ET_NT_COMPARISON == compiled->GetNodeType()) &&
            (1 == list->GetNumChildren()))
        {
            ETNode* operand = compiled->GetChild((list == comparison->GetLeftOperand()) ? 0 : 1);
            if ((ET_NT_CONVERT == operand->GetNodeType()) || (ET_NT_EXACT_FLOATING == operand->GetNodeType()))
            {
                value = static_cast<ETValueExpr*>(operand);
            }
        }
        valueExprs.push_back(value);
        types.push_back(comparison->GetMetadata());
        columnMetadata.push_back(comparison->GetColumnMetadata());
    }
}

ETIndexRange ETIndexUtils::GetIndexRange(const ETCorrelatedRange& range)
{
    ETIndexRange bounds;
    std::vector<ETValueExpr*> values;
    std::vector<Support::SqlTypeMetadata*> types;
    std::vector<const DSI::DSIColumnMetadata*> columnMetadata;
    if (nullptr != range.m_lower)
    {
        GetValueExprsAndMetadata({range.m_lower}, values, types, columnMetadata);
        bounds.m_lower = values.back();
        bounds.m_lowerType = types.back();
        bounds.m_isLowerInclusive = range.m_isLowerInclusive;
    }
    if (nullptr != range.m_upper)
    {
        GetValueExprsAndMetadata({range.m_upper}, values, types, columnMetadata);
        bounds.m_upper = values.back();
        bounds.m_upperType = types.back();
        bounds.m_isUpperInclusive = range.m_isUpperInclusive;
    }
    return bounds;
}

void ETIndexUtils::SetIndexedResultKeys(ETIndexedResult* result, const std::vector<AEValueExpr*>& keyExprs)
{
    std::vector<ETValueExpr*> valueExprs;
    std::vector<Support::SqlTypeMetadata*> types;
    std::vector<const DSI::DSIColumnMetadata*> columnMetadata;
    GetValueExprsAndMetadata(keyExprs, valueExprs, types, columnMetadata);
    result->SetKeyInfo(valueExprs, std::vector<const Support::SqlTypeMetadata*>(types.begin(), types.end()),
                       columnMetadata);
}

Support::AutoPtr<ETIndexedTemporaryTable> ETIndexUtils::MakeIndexedTemporaryTable(DSI::IColumns* columns,
                                                                                  ETRelationalExpr* source,
                                                                                  bool reuseSourceForLongData,
                                                                                  DSI::MemoryManager* manager,
                                                                                  uint64_t blockSize)
{
    manager = (nullptr != manager) ? manager : DSI::MemoryManager::GetInstance();
    std::unique_ptr<ETTemporaryTableInfo> info(
        new ETTemporaryTableInfo(columns, source, !reuseSourceForLongData, manager));
    // Resident while the manager allows (no limit by count), swapped out
    // beyond.
    std::unique_ptr<ISwapAssistant> assistant(new ETMSSwapAssistant(0, manager));
    // The table takes the info and the assistant, also when it fails.
    return Support::AutoPtr<ETIndexedTemporaryTable>(
        new ETIndexedTemporaryTable(info.release(), source, assistant.release(), manager, blockSize));
}

} // namespace SQLEngine
} // namespace Orvel
