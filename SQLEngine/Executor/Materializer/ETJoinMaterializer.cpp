#include "SQLEngine/Executor/Materializer/ETJoinMaterializer.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Relational/ETCachedTable.h"
#include "SQLEngine/Executor/ETree/Relational/ETCrossJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETFullOuterJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndex.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexUtils.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedInnerJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedLeftOuterJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedResult.h"
#include "SQLEngine/Executor/ETree/Relational/ETPartitionedTable.h"
#include "SQLEngine/Executor/ETree/Relational/ETSelect.h"
#include "SQLEngine/Executor/ETree/Relational/ETInnerJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETLeftOuterJoin.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalCache.h"
#include "SQLEngine/Executor/ETree/Value/ETBinaryArithmeticExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Executor/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/Executor/Materializer/ETOrvelMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Executor/Materializer/ETPushDownFilter.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ITemporaryIndex.h"

namespace Orvel {
namespace SQLEngine {

using Support::AutoPtr;
using Support::AutoVector;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETJoinMaterializer.cpp";

// The relation whose current row the value reads when it is a column of the
// outer operand's row, converted or not; null otherwise.
ETRelationalExpr* OuterRowSource(ETNode* value, ETRelationalExpr* outer)
{
    while (ET_NT_CONVERT == value->GetNodeType())
    {
        value = value->GetChild(0);
    }
    if (ET_NT_COLUMN_REF != value->GetNodeType())
    {
        return nullptr;
    }
    ETRelationalExpr* relation = static_cast<ETColumnRef*>(value)->GetRelation();
    return ETIndexUtils::IsInTree(outer, relation) ? relation : nullptr;
}

// Each comparison and arithmetic of the condition (outside subqueries) keeps
// an operand that reads the outer row alone until the relation it reads
// moves, rather than read it again for every inner row.
void HoldOuterRowOperands(ETNode* condition, ETRelationalExpr* outer)
{
    if ((nullptr == condition) || condition->IsRelationalExpr())
    {
        return;
    }
    ETComparison* comparison =
        (ET_NT_COMPARISON == condition->GetNodeType()) ? static_cast<ETComparison*>(condition) : nullptr;
    ETBinaryArithmeticExpr* arithmetic = dynamic_cast<ETBinaryArithmeticExpr*>(condition);
    if ((nullptr != arithmetic) && !arithmetic->CanHoldOperands())
    {
        arithmetic = nullptr;
    }
    for (const bool isLeft : {true, false})
    {
        if ((nullptr == comparison) && (nullptr == arithmetic))
        {
            break;
        }
        const bool isHeld =
            (nullptr != comparison) ? comparison->IsOperandHeld(isLeft) : arithmetic->IsOperandHeld(isLeft);
        ETRelationalExpr* source = isHeld ? nullptr : OuterRowSource(condition->GetChild(isLeft ? 0 : 1), outer);
        if (nullptr != source)
        {
            source->AddCacheInvalidationListener((nullptr != comparison) ? comparison->HoldOperand(isLeft)
                                                                         : arithmetic->HoldOperand(isLeft));
        }
    }
    for (uint64_t i = 0; i < condition->GetChildCount(); ++i)
    {
        HoldOuterRowOperands(condition->GetChild(i), outer);
    }
}

// Engine property: indexed joins allowed.
constexpr int32_t INDEXED_JOINS_ALLOWED = 1;

std::vector<Support::orvel_wstring> SourcePosition(int32_t line)
{
    return {Support::orvel_wstring::FromAscii(SOURCE_UNIT),
            Support::orvel_wstring::FromAscii(std::to_string(line))};
}

// Whether the conjunct reads a column or proxy column of one of the
// relations.
bool ReadsAny(AEBooleanExpr* conjunct, const std::set<AERelationalExpr*>& relations)
{
    for (AETreeWalker walker(conjunct); walker.HasMore();)
    {
        AERelationalExpr* relation = ETMaterializerUtils::GetColumnRelation(walker.GetNext());
        if ((nullptr != relation) && (0 != relations.count(relation)))
        {
            return true;
        }
    }
    return false;
}

// Puts the filters that read the inner operand first; returns where the
// others start.
std::vector<IPushDownFilter*>::iterator PartitionByInner(std::vector<IPushDownFilter*>& filters,
                                                         const std::set<AERelationalExpr*>& innerRelations)
{
    return std::partition(filters.begin(), filters.end(), [&innerRelations](IPushDownFilter* filter) {
        return ReadsAny(filter->GetFilter(), innerRelations);
    });
}

// The filters an operand is offered without those that read it alone and
// may raise while another conjunct of their conjunction (a guard, which may
// raise itself when written before them) reads the other operand: evaluated
// in the operand, they would run before that guard; they stay at the join,
// where the others are evaluated first.
std::vector<IPushDownFilter*> WithoutUnguarded(std::vector<IPushDownFilter*> offered,
                                               const std::vector<IPushDownFilter*>& conjunction,
                                               const std::set<AERelationalExpr*>& otherRelations)
{
    const bool isGuardedAcross =
        std::any_of(conjunction.begin(), conjunction.end(), [&otherRelations](IPushDownFilter* filter) {
            return ReadsAny(filter->GetFilter(), otherRelations);
        });
    if (isGuardedAcross)
    {
        offered.erase(std::remove_if(offered.begin(), offered.end(),
                                     [&otherRelations](IPushDownFilter* filter) {
                                         return !ReadsAny(filter->GetFilter(), otherRelations) &&
                                                AEUtils::MayRaise(filter->GetFilter());
                                     }),
                      offered.end());
    }
    return offered;
}

AERelationalExpr* Operand(AENode* node, uint64_t index)
{
    AENode* child = node->GetChild(index);
    if ((nullptr == child) || !child->IsRelationalExpr())
    {
        throw AEInvalidAetException(SourcePosition(__LINE__));
    }
    return child->GetAsRelationalExpr();
}

// The join container: the caller's container as parent, the caller's
// filters to distribute, both operands' relations in its scope.
void PrepareJoinContainer(ETPushDownContainer& container, IPushDownContainer* caller,
                          const std::set<AERelationalExpr*>& left, const std::set<AERelationalExpr*>& right)
{
    if (nullptr != caller)
    {
        container.AddFilters(caller->GetFilters());
    }
    for (AERelationalExpr* relation : left)
    {
        container.AddLocalRelation(relation);
    }
    for (AERelationalExpr* relation : right)
    {
        container.AddLocalRelation(relation);
    }
}

// A plain table read for every outer row would run its source's query again
// each time: it is read once and kept for the execution (the cached table
// reads tables that can seek by bookmark directly). Columns the statement
// reads are marked first, as the cache copies only those.
void KeepInnerTable(AERelationalExpr* inner, AutoPtr<ETRelationalExpr>& node, AEStatement* statement)
{
    if ((AE_NT_TABLE != inner->GetNodeType()) || node.IsNull() || (ET_NT_TABLE != node->GetNodeType()) ||
        (nullptr == statement))
    {
        return;
    }
    AETable* table = inner->GetAsTable();
    statement->GetReferencedTables();
    AutoPtr<ETRelationalExpr> cached(new ETCachedTable(table->GetTable(), table->IsOuterJoinOperand()));
    table->SetExecutionNode(cached.Get());
    node = std::move(cached);
}

// Whether the join's rows go to the query's result through selections,
// projections and a grouping alone, none of which asks for their order (a
// grouping's sort writes the joined rows once, as partitions leave them). A
// sort or DISTINCT above takes its memory from the rows of the join's spilled
// index, and a TOP or an enclosing join wants the first rows early: those
// keep the join reading rows.
bool IsReadByResultAlone(AENode* join)
{
    for (AENode* node = join->GetParent(); nullptr != node; node = node->GetParent())
    {
        switch (node->GetNodeType())
        {
        case AE_NT_PROJECT:
        case AE_NT_SELECT:
        case AE_NT_AGGREGATE:
            continue;
        case AE_NT_QUERY:
            return true;
        default:
            return false;
        }
    }
    return true;
}

// The outer plain table of an indexed inner join goes by partitions when
// the inner side outgrows memory: a table node of its own over the same rows,
// in place before the condition and the columns above refer to it.
ETPartitionedTable* PartitionOuterTable(AEJoin* join, AERelationalExpr* outer, AutoPtr<ETRelationalExpr>& node)
{
    if ((AE_NT_TABLE != outer->GetNodeType()) || node.IsNull() || (ET_NT_TABLE != node->GetNodeType()) ||
        outer->IsOuterJoinNullable() || outer->GetAsTable()->IsOuterJoinOperand() || !IsReadByResultAlone(join))
    {
        return nullptr;
    }
    AETable* table = outer->GetAsTable();
    ETPartitionedTable* partitioned = new ETPartitionedTable(table->GetTable());
    AutoPtr<ETRelationalExpr> replacement(partitioned);
    table->SetExecutionNode(partitioned);
    node = std::move(replacement);
    return partitioned;
}

// Whether the indexed inner side of a partitioned join partitions the rows
// the outer table would: its operand a plain table scanning the same rows,
// and each hashed key the same column as its probe, so that a probe hashes
// an outer row as the key hashes that row on the inner side.
bool IsSameRowsAsOuter(AERelationalExpr* outer, AERelationalExpr* inner, ETIndexedResult& indexed,
                       const std::vector<AEValueExpr*>& probeExprs, const std::vector<AEValueExpr*>& keyExprs)
{
    if ((AE_NT_TABLE != inner->GetNodeType()) || (ET_NT_TABLE != indexed.GetOperand()->GetNodeType()) ||
        (0 == indexed.GetHashedKeyCount()) || (indexed.GetHashedKeyCount() > keyExprs.size()) ||
        (probeExprs.size() != keyExprs.size()) ||
        !outer->GetAsTable()->GetTable()->ScansSameRowsAs(*inner->GetAsTable()->GetTable()))
    {
        return false;
    }
    for (size_t j = 0; j < indexed.GetHashedKeyCount(); ++j)
    {
        if ((AE_NT_COLUMN != probeExprs[j]->GetNodeType()) || (AE_NT_COLUMN != keyExprs[j]->GetNodeType()))
        {
            return false;
        }
        const AEColumn* probe = probeExprs[j]->GetAsColumn();
        const AEColumn* key = keyExprs[j]->GetAsColumn();
        if ((probe->GetNamedRelationalExpr() != outer) || (key->GetNamedRelationalExpr() != inner) ||
            (probe->GetColumnNum() != key->GetColumnNum()))
        {
            return false;
        }
    }
    return true;
}

// Whether the operand's rows are kept in the engine once made, so that a
// Reset replays them without reading the data store.
bool IsKept(const ETRelationalExpr& node)
{
    switch (node.GetNodeType())
    {
    case ET_NT_CACHED_TABLE:
    case ET_NT_RELATIONAL_CACHE:
    case ET_NT_INDEXED_RESULT:
    case ET_NT_SORT:
    case ET_NT_DISTINCT_MOVE:
    case ET_NT_TABLE_CONSTRUCTOR:
    case ET_NT_DUMMY_TABLE:
        return true;
    default:
        return false;
    }
}

// The inner operand of a nested loop that reads no outer row gives the same
// rows for every outer row: a plain table is kept as above; anything else
// (a filtered or sought table, a join, an outer join, a derived table, a
// grouping) is computed once per execution and its rows replayed, so that no
// outer row sends the data store a query again or computes the operand
// anew. The cache reads as NULL where an outer join NULL-extends it: the
// columns above read it, and the joins mark it as they mark any operand.
void KeepInnerOperand(AERelationalExpr* inner, AutoPtr<ETRelationalExpr>& node, AEStatement* statement,
                      const std::atomic<bool>* cancelFlag)
{
    if ((AE_NT_TABLE == inner->GetNodeType()) && !node.IsNull() && (ET_NT_TABLE == node->GetNodeType()))
    {
        KeepInnerTable(inner, node, statement);
        return;
    }
    if (node.IsNull() || IsKept(*node) || (nullptr == statement))
    {
        return;
    }
    // The cache copies only the columns the statement reads, marked first.
    statement->GetReferencedTables();
    std::unique_ptr<DSI::IColumns> columns(inner->CreateColumns().Detach());
    AutoPtr<ETRelationalExpr> cache(new ETRelationalCache(std::move(node), std::move(columns), cancelFlag,
                                                          ETRelationalCache::CopiedColumns::NEEDED));
    inner->SetExecutionNode(cache.Get());
    inner->SetColumnReferencesContext(cache.Get());
    node = std::move(cache);
}

// The most rows the operand reads (UINT64_MAX: no bound known): a table's
// limit the data store took, under selections and projections; the product
// of an inner join's operands.
uint64_t MostRowsRead(AENode* operand)
{
    switch (operand->GetNodeType())
    {
    case AE_NT_TABLE:
        return operand->GetAsRelationalExpr()->GetAsTable()->GetTable()->GetMostRows();
    case AE_NT_SELECT:
    case AE_NT_PROJECT:
        return MostRowsRead(operand->GetChild(0));
    case AE_NT_JOIN:
    case AE_NT_CROSS_JOIN:
    {
        if ((AE_NT_JOIN == operand->GetNodeType()) &&
            (AE_INNER_JOIN != operand->GetAsRelationalExpr()->GetAsJoin()->GetJoinType()))
        {
            return UINT64_MAX;
        }
        const uint64_t left = MostRowsRead(operand->GetChild(0));
        const uint64_t right = MostRowsRead(operand->GetChild(1));
        return ((0 != right) && (left > UINT64_MAX / right)) ? UINT64_MAX : left * right;
    }
    default:
        return UINT64_MAX;
    }
}

// A key-lookup index the inner operand reads (under a selection of its own
// or not) looks ahead along the outer operand's rows.
void LookAheadAlong(ETRelationalExpr* inner, ETRelationalExpr* outer)
{
    if ((nullptr != inner) && (ET_NT_SELECT == inner->GetNodeType()))
    {
        inner = static_cast<ETSelect*>(inner)->GetLeftOperand();
    }
    if ((nullptr != inner) && (nullptr != outer) && (ET_NT_INDEX == inner->GetNodeType()))
    {
        static_cast<ETIndex*>(inner)->SetLookAhead(outer);
    }
}

} // namespace

ETJoinMaterializer::ETJoinMaterializer(ETOrvelMaterializer* materializer) : m_materializer(materializer)
{
    if (nullptr == materializer)
    {
        ETNode::RaiseInvalidArgument("ETJoinMaterializer", SOURCE_UNIT, __LINE__);
    }
}

ETJoinMaterializer::Operands
ETJoinMaterializer::MaterializeJoinOperands(ETPushDownContainer& joinContainer, int32_t joinType,
                                            AERelationalExpr* outer,
                                            const std::set<AERelationalExpr*>& outerRelations,
                                            AERelationalExpr* inner,
                                            const std::set<AERelationalExpr*>& innerRelations,
                                            AEBooleanExpr* condition)
{
    AutoVector<IPushDownFilter> conditionFilters;
    if (nullptr != condition)
    {
        ETMaterializerUtils::AddConjunctFilters(condition, conditionFilters);
    }
    std::vector<IPushDownFilter*> ownFilters(conditionFilters.begin(), conditionFilters.end());
    std::vector<IPushDownFilter*> parentFilters = joinContainer.GetFilters();
    const auto parentOthers = PartitionByInner(parentFilters, innerRelations);
    const auto ownOthers = PartitionByInner(ownFilters, innerRelations);

    ETPushDownContainer outerContainer(&joinContainer);
    ETPushDownContainer innerContainer(&joinContainer);
    for (AERelationalExpr* relation : outerRelations)
    {
        outerContainer.AddLocalRelation(relation);
    }
    for (AERelationalExpr* relation : innerRelations)
    {
        innerContainer.AddLocalRelation(relation);
    }
    switch (joinType)
    {
    case AE_INNER_JOIN:
    {
        std::vector<IPushDownFilter*> conjunction(parentFilters);
        conjunction.insert(conjunction.end(), ownFilters.begin(), ownFilters.end());
        std::vector<IPushDownFilter*> outerOffered(parentOthers, parentFilters.end());
        outerOffered.insert(outerOffered.end(), ownOthers, ownFilters.end());
        std::vector<IPushDownFilter*> innerOffered(parentFilters.begin(), parentOthers);
        innerOffered.insert(innerOffered.end(), ownFilters.begin(), ownOthers);
        outerContainer.AddFilters(WithoutUnguarded(outerOffered, conjunction, innerRelations));
        innerContainer.AddFilters(WithoutUnguarded(innerOffered, conjunction, outerRelations));
        break;
    }
    case AE_LEFT_OUTER_JOIN:
    case AE_RIGHT_OUTER_JOIN:
        // A WHERE conjunct never filters the NULL-supplying operand, an ON
        // conjunct never the preserved one.
        outerContainer.AddFilters(
            WithoutUnguarded(std::vector<IPushDownFilter*>(parentOthers, parentFilters.end()), parentFilters,
                             innerRelations));
        innerContainer.AddFilters(
            WithoutUnguarded(std::vector<IPushDownFilter*>(ownFilters.begin(), ownOthers), ownFilters,
                             outerRelations));
        break;
    case AE_FULL_OUTER_JOIN:
        break;
    default:
        throw AEInvalidAetException(SourcePosition(__LINE__));
    }

    Operands result;
    result.m_outer = m_materializer->MaterializeRelationalExpr(outer, &outerContainer);
    AERelationalExpr* innerTable = (AE_NT_SELECT == inner->GetNodeType()) ? Operand(inner, 0) : inner;
    if ((AE_FULL_OUTER_JOIN != joinType) && (AE_NT_TABLE == innerTable->GetNodeType()))
    {
        // An index nested loop: for each outer row the inner table (under a
        // selection of its own or not) is looked up by the key its join
        // columns give, when they give its whole key (the index reads the
        // table once when the outer rows prove many); otherwise it is read
        // as ever.
        m_materializer->SetKeyLookupTable(innerTable->GetAsTable());
        innerTable->GetAsTable()->GetTable()->ExpectSeeks(MostRowsRead(outer));
    }
    try
    {
        result.m_inner = m_materializer->MaterializeRelationalExpr(inner, &innerContainer);
    }
    catch (...)
    {
        m_materializer->SetKeyLookupTable(nullptr);
        throw;
    }
    m_materializer->SetKeyLookupTable(nullptr);
    result.m_innerOuterReferences = innerContainer.GetOuterReferences();
    if (!result.m_innerOuterReferences.empty())
    {
        // Seeks of values that read no outer row (an IN list) are one.
        LookAheadAlong(result.m_inner.Get(), result.m_outer.Get());
    }

    ETPushDownContainer decided;
    decided.AddFilters(std::vector<IPushDownFilter*>(conditionFilters.begin(), conditionFilters.end()));
    result.m_residual = ETMaterializerUtils::BuildResidualCondition(condition, &decided);
    return result;
}

AutoPtr<ETRelationalExpr> ETJoinMaterializer::MaterializeCrossJoin(AECrossJoin* node,
                                                                   IPushDownContainer* container)
{
    if (nullptr == node)
    {
        ETNode::RaiseInvalidArgument("MaterializeCrossJoin", SOURCE_UNIT, __LINE__);
    }
    AERelationalExpr* left = Operand(node, 0);
    AERelationalExpr* right = Operand(node, 1);
    const std::set<AERelationalExpr*> leftRelations = CollectRelationalExprs(left);
    const std::set<AERelationalExpr*> rightRelations = CollectRelationalExprs(right);
    ETPushDownContainer joinContainer(container);
    PrepareJoinContainer(joinContainer, container, leftRelations, rightRelations);
    Operands operands =
        MaterializeJoinOperands(joinContainer, AE_INNER_JOIN, left, leftRelations, right, rightRelations, nullptr);
    if (operands.m_innerOuterReferences.empty())
    {
        KeepInnerOperand(right, operands.m_inner,
                         m_materializer->GetExecutorContext()->GetCurrentStatement(),
                         m_materializer->GetCancelFlag());
    }
    AutoPtr<ETRelationalExpr> result(new ETCrossJoin(std::move(operands.m_outer), std::move(operands.m_inner)));
    node->SetExecutionNode(result.Get());
    return result;
}

AutoPtr<ETRelationalExpr> ETJoinMaterializer::MaterializeJoin(AEJoin* node, IPushDownContainer* container)
{
    if (nullptr == node)
    {
        ETNode::RaiseInvalidArgument("MaterializeJoin", SOURCE_UNIT, __LINE__);
    }
    const int32_t joinType = node->GetJoinType();
    if ((joinType < AE_INNER_JOIN) || (joinType > AE_FULL_OUTER_JOIN))
    {
        throw AEInvalidAetException(SourcePosition(__LINE__));
    }
    AERelationalExpr* left = Operand(node, 0);
    AERelationalExpr* right = Operand(node, 1);
    const bool isExchanged = (AE_RIGHT_OUTER_JOIN == joinType);
    AERelationalExpr* outer = isExchanged ? right : left;
    AERelationalExpr* inner = isExchanged ? left : right;
    const std::set<AERelationalExpr*> outerRelations = CollectRelationalExprs(outer);
    const std::set<AERelationalExpr*> innerRelations = CollectRelationalExprs(inner);
    ETPushDownContainer joinContainer(container);
    PrepareJoinContainer(joinContainer, container, outerRelations, innerRelations);
    Operands operands = MaterializeJoinOperands(joinContainer, joinType, outer, outerRelations, inner,
                                                innerRelations, node->GetJoinCond());

    AutoPtr<ETRelationalExpr> result;
    if (operands.m_residual.IsNull())
    {
        if (AE_INNER_JOIN == joinType)
        {
            // Nothing left to test: every pair of rows joins.
            if (operands.m_innerOuterReferences.empty())
            {
                KeepInnerOperand(inner, operands.m_inner,
                                 m_materializer->GetExecutorContext()->GetCurrentStatement(),
                                 m_materializer->GetCancelFlag());
            }
            AutoPtr<ETRelationalExpr> cross(
                new ETCrossJoin(std::move(operands.m_outer), std::move(operands.m_inner)));
            node->SetExecutionNode(cross.Get());
            return cross;
        }
        // An outer join still needs a condition to tell matched rows.
        operands.m_residual = AutoPtr<AEBooleanExpr>(new AEBooleanTrue());
    }

    AEStatement* statement = m_materializer->GetExecutorContext()->GetCurrentStatement();
    if (nullptr == statement)
    {
        throw SELogicErrorException(SourcePosition(__LINE__));
    }
    AEBooleanExpr* residual = operands.m_residual.Get();
    // The execution condition points into the residual tree: the statement
    // keeps it as long as the execution tree lives.
    statement->AddOwnedNode(operands.m_residual.Detach());

    std::vector<AEValueExpr*> probeExprs;
    std::vector<AEValueExpr*> keyExprs;
    uint32_t seekKind = ITemporaryIndex::SEEK_EQUAL;
    bool isIndexed = false;
    if (operands.m_innerOuterReferences.empty() && (AE_FULL_OUTER_JOIN != joinType) &&
        m_materializer->IsEnginePropertySet(INDEXED_JOINS_ALLOWED))
    {
        // The indexed result copies only the columns its operand reports as
        // needed: every column the statement reads is marked first.
        statement->GetReferencedTables();
        DSIExtDataEngineContext* engineContext = m_materializer->GetDataEngineContext();
        operands.m_inner = ETIndexUtils::MakeIndexedResult(
            node, residual, std::move(operands.m_inner), outer, inner,
            (nullptr == engineContext) ? nullptr : engineContext->GetCustomBehaviorProvider(), probeExprs,
            keyExprs, seekKind, isIndexed);
    }

    if (!isIndexed && operands.m_innerOuterReferences.empty())
    {
        KeepInnerOperand(inner, operands.m_inner, statement, m_materializer->GetCancelFlag());
    }
    ETPartitionedTable* partitionedOuter =
        (isIndexed && (AE_INNER_JOIN == joinType)) ? PartitionOuterTable(node, outer, operands.m_outer) : nullptr;
    AutoPtr<ETBooleanExpr> condition = m_materializer->MaterializeBooleanExpr(residual);

    std::vector<ETValueExpr*> probes;
    std::vector<Support::SqlTypeMetadata*> probeTypes;
    if (isIndexed)
    {
        ETIndexUtils::SetIndexedResultKeys(static_cast<ETIndexedResult*>(operands.m_inner.Get()), keyExprs);
        std::vector<const DSI::DSIColumnMetadata*> probeColumns;
        ETIndexUtils::GetValueExprsAndMetadata(probeExprs, probes, probeTypes, probeColumns);
    }
    const int32_t seekMode = static_cast<int32_t>(seekKind);
    switch (joinType)
    {
    case AE_INNER_JOIN:
        result = isIndexed ? AutoPtr<ETRelationalExpr>(new ETIndexedInnerJoin(
                                 std::move(operands.m_outer), std::move(operands.m_inner), std::move(condition),
                                 probes, probeTypes, seekMode))
                           : AutoPtr<ETRelationalExpr>(new ETInnerJoin(
                                 std::move(operands.m_outer), std::move(operands.m_inner), std::move(condition)));
        break;
    case AE_LEFT_OUTER_JOIN:
        result = isIndexed ? AutoPtr<ETRelationalExpr>(new ETIndexedLeftOuterJoin(
                                 std::move(operands.m_outer), std::move(operands.m_inner), std::move(condition),
                                 probes, probeTypes, seekMode))
                           : AutoPtr<ETRelationalExpr>(new ETLeftOuterJoin(
                                 std::move(operands.m_outer), std::move(operands.m_inner), std::move(condition)));
        break;
    case AE_RIGHT_OUTER_JOIN:
        // The written order: the inner operand is the left one.
        result = isIndexed ? AutoPtr<ETRelationalExpr>(new ETIndexedRightOuterJoin(
                                 std::move(operands.m_inner), std::move(operands.m_outer), std::move(condition),
                                 probes, probeTypes, seekMode))
                           : AutoPtr<ETRelationalExpr>(new ETRightOuterJoin(
                                 std::move(operands.m_inner), std::move(operands.m_outer), std::move(condition)));
        break;
    default:
        result = AutoPtr<ETRelationalExpr>(new ETFullOuterJoin(std::move(operands.m_outer),
                                                               std::move(operands.m_inner), std::move(condition)));
        break;
    }
    if (nullptr != partitionedOuter)
    {
        ETIndexedInnerJoin* join = static_cast<ETIndexedInnerJoin*>(result.Get());
        join->SetPartitionedOuter(
            partitionedOuter, m_materializer->GetCancelFlag(),
            IsSameRowsAsOuter(outer, inner, *static_cast<ETIndexedResult*>(join->GetRightOperand()), probeExprs, keyExprs));
    }
    if (isIndexed)
    {
        // Each row a seek finds is tested only with what the seek leaves open.
        std::vector<ETBooleanExpr*> conjuncts;
        DSIExtDataEngineContext* engineContext = m_materializer->GetDataEngineContext();
        // A seek for greater keys also decides its inequality: the rows it
        // finds and those after them in key order are past the probe.
        const bool isUpwardRange =
            (ITemporaryIndex::SEEK_GREATER == seekKind) || (ITemporaryIndex::SEEK_GREATER_OR_EQUAL == seekKind);
        if (ETIndexUtils::GetResidualConjuncts(
                residual, (nullptr == engineContext) ? nullptr : engineContext->GetCustomBehaviorProvider(),
                probeExprs, isUpwardRange, conjuncts))
        {
            ETIndexedJoinProbe& probe = (AE_INNER_JOIN == joinType)
                                            ? static_cast<ETIndexedInnerJoin*>(result.Get())->GetProbe()
                                            : static_cast<ETIndexedLeftOuterJoin*>(result.Get())->GetProbe();
            probe.SetResidual(conjuncts);
        }
    }
    if ((AE_INNER_JOIN == joinType) || (AE_LEFT_OUTER_JOIN == joinType))
    {
        ETJoin* join = static_cast<ETJoin*>(result.Get());
        HoldOuterRowOperands(join->GetCondition(), join->GetLeftOperand());
    }
    node->SetExecutionNode(result.Get());
    return result;
}

} // namespace SQLEngine
} // namespace Orvel
