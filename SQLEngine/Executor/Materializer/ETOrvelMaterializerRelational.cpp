// The relational operators of the engine's materializer: selections,
// projections, sorts, DISTINCT, unions, TOP, sub-queries, VALUES rows and
// procedure calls, and the push-down containers they hand down.

#include <sqlext.h>

#include <memory>

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Relational/AETopNSort.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExt/IFunctorFactory.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Relational/ETCachedTable.h"
#include "SQLEngine/Executor/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/Executor/ETree/Relational/ETDummyTable.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexUtils.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedResult.h"
#include "SQLEngine/Executor/ETree/Relational/ETProcedure.h"
#include "SQLEngine/Executor/ETree/Relational/ETProject.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalCache.h"
#include "SQLEngine/Executor/ETree/Relational/ETSelect.h"
#include "SQLEngine/Executor/ETree/Relational/ETSort.h"
#include "SQLEngine/Executor/ETree/Relational/ETSubQuery.h"
#include "SQLEngine/Executor/ETree/Relational/ETTop.h"
#include "SQLEngine/Executor/ETree/Relational/ETUnionAll.h"
#include "SQLEngine/Executor/ETree/Value/ETCachedValueExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "SQLEngine/Executor/Materializer/ETBooleanExprMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/Executor/Materializer/ETOrvelMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Executor/Materializer/ETPushDownFilter.h"
#include "SQLEngine/Executor/Materializer/ETRelationalExprMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETValueExprMaterializer.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

using Support::AutoPtr;
using Support::AutoVector;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETOrvelMaterializerRelational.cpp";

// Passes the caller's filters down, so that rows can be left out before they are sorted or
// projected. A null container means the caller has nothing to push. CreateTop and CreateUnionAll
// do not call this: a limit must count rows the filters have not yet thinned out, and a union's
// sides get containers of their own.
void TakeOverFilters(ETPushDownContainer& container, IPushDownContainer* given)
{
    if (nullptr != given)
    {
        container.AddFilters(given->GetFilters());
    }
}

// Passes on the order the caller asked for, if any; without one the container is left as it is.
// CreateSort never calls this, since it puts the rows into an order of its own.
void TakeOverSort(ETPushDownContainer& container, IPushDownContainer* given)
{
    if ((nullptr != given) && (nullptr != given->GetSort()))
    {
        container.SetSort(given->GetSort());
    }
}

// Detach gives up the ownership of the new column descriptions, and the returned pointer takes it
// over for the operator being built.
std::unique_ptr<DSI::IColumns> ColumnsOf(AEQueryOperation* node)
{
    return std::unique_ptr<DSI::IColumns>(node->CreateColumns().Detach());
}

// One type per column, in column order, so that index i is column i. The pointers are borrowed
// from the columns' metadata: the vector frees nothing and must not be used after the node is
// gone.
std::vector<SqlTypeMetadata*> ColumnTypesOf(AERelationalExpr* node)
{
    std::vector<SqlTypeMetadata*> types;
    const uint16_t count = node->GetColumnCount();
    types.reserve(count);
    for (uint16_t i = 0; i < count; ++i)
    {
        types.push_back(node->GetColumn(i)->GetMetadata());
    }
    return types;
}

} // namespace

// The keys go in and come out: MaterializeDistinct and MaterializeUnion pass an empty vector and
// hand the filled one to CreateDistinctMove. With isUnion the operand has to be an AEUnion,
// because it is read through GetAsUnion.
AutoPtr<ETRelationalExpr> ETOrvelMaterializer::CreateSort(IPushDownContainer* container,
                                                          AERelationalExpr* operand,
                                                          std::vector<AESortSpec>& keys, bool isUnion)
{
    ETPushDownContainer local(container);
    TakeOverFilters(local, container);
    // For an operand of three columns this gives the keys 0, 1 and 2, all ascending. Rows equal in
    // every column then come out next to each other, which the removal of duplicates relies on.
    if (keys.empty())
    {
        const uint16_t count = operand->GetColumnCount();
        for (uint16_t i = 0; i < count; ++i)
        {
            keys.push_back(AESortSpec{i, true});
        }
    }
    AutoPtr<ETRelationalExpr> input;
    if (isUnion)
    {
        // The union's sides are gathered directly. Materializing the union node itself would lead
        // back to MaterializeUnion, which calls this method again for a union without ALL, and so
        // on without end.
        AEUnion* unionNode = operand->GetAsUnion();
        input = CreateUnionAll(&local, unionNode);
        // Holds only for the time being: MaterializeUnion replaces it with the operator that
        // removes the duplicates.
        unionNode->SetExecutionNode(input.Get());
    }
    else
    {
        input = ETRelationalExprMaterializer(this, &local).Materialize(operand);
    }
    std::vector<ETSortColumn> sortColumns;
    sortColumns.reserve(keys.size());
    for (const AESortSpec& key : keys)
    {
        sortColumns.push_back(ETSortColumn{key.m_column, key.m_isAscending});
    }
    AutoPtr<ETSort> sort(new ETSort(std::move(input), ColumnsOf(operand), sortColumns, GetCancelFlag(),
                                    GetDataEngineContext()));
    // A move of an outer row the input depends on invalidates the sorted rows.
    for (AERelationalExpr* outer : local.GetOuterReferences())
    {
        // The outer references are collected while the input is materialized, so this loop has to
        // follow it. A reference that resolves to no row source is skipped.
        if (ETRelationalExpr* outerNode = ETMaterializerUtils::ResolveRowSource(outer))
        {
            outerNode->AddCacheInvalidationListener(sort.Get());
        }
    }
    // Detach hands the same object on, so the listener pointers registered above stay valid under
    // the new owner.
    return AutoPtr<ETRelationalExpr>(sort.Detach());
}

// Serves UNION ALL directly and UNION through CreateSort. It sets no execution node; each caller
// does that itself. Filters and a sort in the caller's container are not taken over for the sides.
AutoPtr<ETRelationalExpr> ETOrvelMaterializer::CreateUnionAll(IPushDownContainer* container, AEUnion* node)
{
    // The types come from the union node, not from either side. If the union's column is BIGINT
    // and the left side's is INTEGER, the left side is converted and a right side of BIGINT
    // already fits.
    const std::vector<SqlTypeMetadata*> types = ColumnTypesOf(node);
    AutoPtr<ETRelationalExpr> sides[2];
    AERelationalExpr* operands[2] = {node->GetLeftOperand(), node->GetRightOperand()};
    for (int side = 0; side < 2; ++side)
    {
        // Each side has a fresh container, so that what one side records while it is materialized
        // does not mix with the other's.
        ETPushDownContainer local(container);
        sides[side] = ETRelationalExprMaterializer(this, &local).Materialize(operands[side]);
        ETMaterializerUtils::ConvertRelationalOperand(types, operands[side], sides[side],
                                                      GetWarningListener());
    }
    return AutoPtr<ETRelationalExpr>(new ETUnionAll(std::move(sides[0]), std::move(sides[1])));
}

// The caller's filters are not taken over, because a filter below the limit would change the
// result. Over the rows 1 to 10, a limit of 3 under the filter "greater than 5" gives no row (1, 2
// and 3 all fail), whereas filtering first would give 6, 7 and 8.
AutoPtr<ETRelationalExpr> ETOrvelMaterializer::CreateTop(IPushDownContainer* container,
                                                         AERelationalExpr* operand, AEValueExpr* count,
                                                         bool isPercent, const std::vector<AESortSpec>* keys)
{
    ETPushDownContainer local(container);
    AutoPtr<ETRelationalExpr> input;
    if (nullptr != keys)
    {
        // CreateSort may fill in the keys it is given, so it works on a copy and the node's own
        // sort specifications stay unchanged.
        std::vector<AESortSpec> copy(*keys);
        input = CreateSort(&local, operand, copy, false);
    }
    else
    {
        TakeOverSort(local, container);
        input = ETRelationalExprMaterializer(this, &local).Materialize(operand);
    }
    SharedPtr<ETValueExpr> limit = ETValueExprMaterializer(this).Materialize(count);
    // A percentage is read as a double, so that a fraction such as 12.5 is kept; a number of rows
    // is read as a 64-bit integer. The count expression may have another type and is converted by
    // CoerceOperand.
    AutoPtr<SqlTypeMetadata> target = Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(
        isPercent ? SQL_DOUBLE : SQL_BIGINT, false, 0);
    limit = CoerceOperand(count, limit, target.Get());
    return AutoPtr<ETRelationalExpr>(new ETTop(std::move(input), limit, isPercent));
}

// Takes over the sorted input and puts the duplicate-removing operator on it. The keys must be the
// ones the input was sorted on, since equal rows are expected side by side.
AutoPtr<ETRelationalExpr> ETOrvelMaterializer::CreateDistinctMove(AEQueryOperation* node,
                                                                  AutoPtr<ETRelationalExpr> sort,
                                                                  const std::vector<AESortSpec>& keys,
                                                                  const char* operation)
{
    // With fewer keys than columns, rows that differ only outside the keys would fall together:
    // (1, a) and (1, b) would become one row under a key on the first column alone. The test
    // compares the counts only; CreateSort supplies each column once.
    if (keys.size() != node->GetColumnCount())
    {
        ETNode::RaiseInvalidOperation(operation, SOURCE_UNIT, __LINE__);
    }
    std::vector<uint16_t> keyColumns;
    keyColumns.reserve(keys.size());
    for (const AESortSpec& key : keys)
    {
        keyColumns.push_back(key.m_column);
    }
    std::unique_ptr<DSI::IColumns> keyDescriptions(node->CreateColumnsSubset(keyColumns).Detach());
    // Every column is a key: rows of equal keys are one output row.
    if (ET_NT_SORT == sort->GetNodeType())
    {
        static_cast<ETSort*>(sort.Get())->SetDroppingDuplicates(true);
    }
    return AutoPtr<ETRelationalExpr>(
        new ETDistinctMove(std::move(sort), std::move(keyDescriptions), keyColumns, GetDataEngineContext()));
}

AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeSort(AESort* node, IPushDownContainer* container)
{
    // A copy, because CreateSort takes the keys as a vector it may change.
    std::vector<AESortSpec> keys(node->GetSortSpecs());
    AutoPtr<ETRelationalExpr> result = CreateSort(container, node->GetOperand(), keys, false);
    // The tree node gets a plain pointer, while the ownership goes to the caller with the returned
    // result. The same holds for the other methods here that set an execution node.
    node->SetExecutionNode(result.Get());
    return result;
}

AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeTop(AETop* node, IPushDownContainer* container)
{
    // Null for the keys asks for the limit without a sort of its own.
    AutoPtr<ETRelationalExpr> result =
        CreateTop(container, node->GetOperand(), node->GetRowLimit(), node->IsPercent(), nullptr);
    node->SetExecutionNode(result.Get());
    return result;
}

AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeTopNSort(AETopNSort* node,
                                                                   IPushDownContainer* container)
{
    // One tree node becomes two operators, a sort under a limit. The limit is the one set as the
    // execution node, since its rows are the node's result.
    AutoPtr<ETRelationalExpr> result = CreateTop(container, node->GetOperand(), node->GetTopValue().Get(),
                                                 node->IsPercent(), &node->GetSortSpecs());
    node->SetExecutionNode(result.Get());
    return result;
}

// Duplicates are removed by sorting: the rows 2, 1, 2 become 1, 2, 2 and then 1, 2. The empty keys
// make CreateSort use every column.
AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeDistinct(AEDistinct* node,
                                                                   IPushDownContainer* container)
{
    std::vector<AESortSpec> keys;
    AutoPtr<ETRelationalExpr> sort = CreateSort(container, node->GetOperand(), keys, false);
    AutoPtr<ETRelationalExpr> result = CreateDistinctMove(node, std::move(sort), keys, "MaterializeDistinct");
    node->SetExecutionNode(result.Get());
    return result;
}

AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeUnion(AEUnion* node, IPushDownContainer* container)
{
    // With ALL the duplicates belong to the result, so neither the sort nor the duplicate removal
    // is built.
    if (node->IsAll())
    {
        AutoPtr<ETRelationalExpr> result = CreateUnionAll(container, node);
        node->SetExecutionNode(result.Get());
        return result;
    }
    std::vector<AESortSpec> keys;
    AutoPtr<ETRelationalExpr> sort = CreateSort(container, node, keys, true);
    AutoPtr<ETRelationalExpr> result = CreateDistinctMove(node, std::move(sort), keys, "MaterializeUnion");
    node->SetExecutionNode(result.Get());
    return result;
}

AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeExcept(AEExcept*, IPushDownContainer*)
{
    ETNode::RaiseInvalidOperation("MaterializeExcept", SOURCE_UNIT, __LINE__);
}

AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeIntersect(AEIntersect*, IPushDownContainer*)
{
    ETNode::RaiseInvalidOperation("MaterializeIntersect", SOURCE_UNIT, __LINE__);
}

// The condition is offered to the operand in parts, and only what the operand did not take is
// tested above it. The order of the steps matters: the operand is materialized first, then an
// index may replace it, and only then is the rest of the condition materialized over the final
// input.
AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeSelect(AESelect* node,
                                                                 IPushDownContainer* container)
{
    ETPushDownContainer local(container);
    TakeOverSort(local, container);
    TakeOverFilters(local, container);
    AEBooleanExpr* condition = node->GetSelectCond();
    AutoVector<IPushDownFilter> ownFilters;
    // Each conjunct becomes a filter of its own, so that the operand can take some and leave the
    // others. For "a = 1 AND f(b) = 2" it may take the first and leave the second to this
    // selection. These same filter objects tell afterwards whether they were passed down.
    ETMaterializerUtils::AddConjunctFilters(condition, ownFilters);
    for (IPushDownFilter* filter : ownFilters)
    {
        local.AddFilter(filter);
    }
    AutoPtr<ETRelationalExpr> input =
        ETRelationalExprMaterializer(this, &local).Materialize(node->GetOperand());
    std::vector<AEValueExpr*> probeExprs;
    std::vector<AEValueExpr*> keyExprs;
    ETCorrelatedRange range;
    // Has to come before the residual condition is materialized, because it may redirect the
    // table's column references to the indexed copy.
    const bool isIndexed = IndexCorrelatedScan(node, ownFilters, input, probeExprs, keyExprs, range);
    AutoPtr<ETBooleanExpr> residual = ETMaterializerUtils::MaterializeResidualCondition(
        this, condition, ownFilters, &local, "MaterializeSelect");
    // Nothing is left to test here, so the input itself stands for the selection and no ETSelect
    // is built.
    if (residual.IsNull())
    {
        node->SetExecutionNode(input.Get());
        return input;
    }
    AutoPtr<ETRelationalExpr> result;
    if (isIndexed)
    {
        // The cast holds because isIndexed is true only after IndexCorrelatedScan has put an
        // ETIndexedResult in place of the input. The keys are the table's side of each equality,
        // the probes the outer side, paired by position.
        ETIndexUtils::SetIndexedResultKeys(static_cast<ETIndexedResult*>(input.Get()), keyExprs);
        std::vector<ETValueExpr*> probes;
        std::vector<SqlTypeMetadata*> probeTypes;
        std::vector<const DSI::DSIColumnMetadata*> probeColumns;
        ETIndexUtils::GetValueExprsAndMetadata(probeExprs, probes, probeTypes, probeColumns);
        // Without a range only the equalities seek the rows. For "t.k = o.k AND t.d > o.d" and an
        // outer row of k 7 and d 10, the range also limits the rows of key 7 to those with d above
        // 10. The residual condition goes to the ETSelect in both cases.
        if (range.IsEmpty())
        {
            result = AutoPtr<ETRelationalExpr>(
                new ETSelect(std::move(input), std::move(residual), probes, probeTypes));
        }
        else
        {
            result = AutoPtr<ETRelationalExpr>(new ETSelect(std::move(input), std::move(residual), probes,
                                                            probeTypes, ETIndexUtils::GetIndexRange(range)));
        }
    }
    else
    {
        result = AutoPtr<ETRelationalExpr>(new ETSelect(std::move(input), std::move(residual)));
    }
    node->SetExecutionNode(result.Get());
    return result;
}

// Every test comes before the first change, so a false result leaves the input and the table's
// execution node untouched. On true the input has been replaced, and the caller must set the
// index's keys before the selection is used.
bool ETOrvelMaterializer::IndexCorrelatedScan(AESelect* node, const AutoVector<IPushDownFilter>& ownFilters,
                                              AutoPtr<ETRelationalExpr>& input,
                                              std::vector<AEValueExpr*>& probeExprs,
                                              std::vector<AEValueExpr*>& keyExprs, ETCorrelatedRange& range)
{
    // Only a table copied once for the whole execution (a correlated
    // sub-query's) and a condition materialized as it stands qualify: an
    // index over a table read again per outer row would cost more than the
    // scan.
    AERelationalExpr* table = node->GetOperand();
    // The order of these tests matters: the cast to ETCachedTable is reached only once the node
    // type is known to be that one.
    if ((AE_NT_TABLE != table->GetNodeType()) || (ET_NT_CACHED_TABLE != input->GetNodeType()) ||
        !static_cast<ETCachedTable*>(input.Get())->IsCaching())
    {
        return false;
    }
    for (IPushDownFilter* filter : ownFilters)
    {
        // One conjunct passed down is enough to give up the index, as the condition tested above
        // the table would then no longer be whole.
        if (filter->IsPassedDown())
        {
            return false;
        }
    }
    // The index keeps NULL apart from every value, which text whose NULL
    // equals the empty value does not; it orders by the comparison's type and
    // collation, which comparisons of the data store's own may not.
    const auto isIndexable = [this](AEComparison* comparison) {
        SqlTypeMetadata* type = comparison->GetMetadata();
        if (SE_COMP_EQ == comparison->GetComparisonOp())
        {
            // Where NULL counts as empty text, a probe with an empty string must also find the
            // NULL rows, which the index keeps elsewhere. Equalities on text are therefore refused
            // in that mode; other types are not affected.
            return !IsTreatNullAsEmpty() || !type->IsCharacterOrWide();
        }
        IFunctorFactory* factory = GetFunctorFactory();
        const DSI::DSIColumnMetadata* column = comparison->GetColumnMetadata();
        SharedPtr<DSI::ICollation> collation =
            (nullptr == column) ? SharedPtr<DSI::ICollation>() : column->GetCollation();
        // Comparisons other than equality need the index's order to agree with the comparison's.
        // The functor is created only to learn whether the data store has one of its own for this
        // operator, type and collation; it is dropped at once.
        return ETMaterializerUtils::AllowsValueSet(this, *type) &&
               ((nullptr == factory) ||
                factory->CreateComparisonFunctor(comparison->GetComparisonOp(), type, collation).IsNull());
    };
    // Fills the pairs of probe and key expressions and the range from the comparisons that
    // isIndexable accepts. When it finds nothing to seek by, the scan stays as it is.
    if (!ETIndexUtils::AnalyzeCorrelatedCondition(table, node->GetSelectCond(), probeExprs, keyExprs, range,
                                                  isIndexable))
    {
        return false;
    }
    DSIExtDataEngineContext* engineContext = GetDataEngineContext();
    std::unique_ptr<DSI::IColumns> columns(table->CreateColumns().Detach());
    // Moving the input away leaves it empty until the indexed result is assigned to it below. The
    // plain pointer is kept because the settings that follow need the derived type.
    ETIndexedResult* indexed =
        new ETIndexedResult(std::move(input), std::move(columns),
                            (nullptr == engineContext) ? nullptr : engineContext->GetCustomBehaviorProvider(),
                            table->IsOuterJoinOperand());
    input = AutoPtr<ETRelationalExpr>(indexed);
    // The rows do not depend on the outer row: read once, sought per row.
    indexed->KeepCompleteTable();
    // The condition reads the table's columns from the indexed copy.
    table->SetExecutionNode(indexed);
    // Done before MaterializeSelect materializes the condition, so that the column references
    // created there read the indexed rows and not the table underneath.
    table->SetColumnReferencesContext(indexed);
    return true;
}

// The caller's filters go on to the operand, but a sort asked for from above does not. The
// materialized expressions are copied into a second list, in which some are replaced, so the
// positions stay those of the projection list.
AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeProject(AEProject* node,
                                                                  IPushDownContainer* container)
{
    ETPushDownContainer local(container);
    TakeOverFilters(local, container);
    AERelationalExpr* operand = node->GetOperand();
    AutoPtr<ETRelationalExpr> input = ETRelationalExprMaterializer(this, &local).Materialize(operand);
    AEValueList* projection = node->GetProjectionList();
    AutoPtr<ETValueList> values = MaterializeValueList(projection);
    const AENodeType operandType = operand->GetNodeType();
    const bool overJoin = (AE_NT_JOIN == operandType) || (AE_NT_CROSS_JOIN == operandType);
    AutoPtr<ETValueList> columns(new ETValueList());
    for (uint64_t i = 0; i < values->GetChildCount(); ++i)
    {
        SharedPtr<ETValueExpr> value(values->GetElement(i));
        // A column of a relation inside the join reads the join's row, at the
        // relation's place among the join's columns.
        ETColumnRef* reference =
            (overJoin && (ET_NT_COLUMN_REF == value->GetNodeType())) ? value->GetAsColumnRef() : nullptr;
        uint16_t offset = 0;
        // If the column's relation is not part of the join, for example one of an outer query, no
        // offset is found and the reference stays as it is. If the left relation has three
        // columns, column 1 of the right one has offset 3 and is read as column 4 of the join's
        // row.
        if ((nullptr != reference) &&
            ETMaterializerUtils::FindRelationOffset(operand, reference->GetRelation(), offset))
        {
            value = SharedPtr<ETValueExpr>(
                new ETColumnRef(input.Get(), static_cast<uint16_t>(reference->GetColumnNumber() + offset)));
        }
        // A column drawn with RAND is computed once per row: a derived
        // table's row read twice, filtered or joined on holds one value.
        if (AEUtils::CallsRandom(projection->GetChild(i)))
        {
            value = SharedPtr<ETValueExpr>(new ETCachedValueExpr(std::move(value)));
        }
        columns->AddElement(value);
    }
    AutoPtr<ETRelationalExpr> result(new ETProject(std::move(input), std::move(columns), projection));
    node->SetExecutionNode(result.Get());
    return result;
}

AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeSubQuery(AESubQuery* node,
                                                                   IPushDownContainer* container)
{
    ETPushDownContainer local(container);
    // Holds the filters made for the sub-query's operand. It is declared out here so that they
    // live until the operand has been materialized.
    AutoVector<IPushDownFilter> wrappers;
    if (nullptr != container)
    {
        ETMaterializerUtils::PushDownThroughSubquery(GetExecutorContext()->GetCurrentStatement(), node,
                                                     container, local, wrappers);
    }
    AutoPtr<ETRelationalExpr> input =
        ETRelationalExprMaterializer(this, &local).Materialize(node->GetOperand());
    AutoPtr<ETRelationalExpr> result;
    // The outer references are complete only once the operand is materialized, so the choice is
    // made after it. They are tested besides the correlation flag because rows kept from one outer
    // row would be wrong for the next. Derived tables get an ETSubQuery even when they depend on
    // nothing outside.
    if (node->IsCorrelated() || node->IsDerivedTable() || !local.GetOuterReferences().empty())
    {
        result = AutoPtr<ETRelationalExpr>(new ETSubQuery(
            std::move(input), node->IsCorrelated(), node->IsOuterJoinOperand(), node->IsDerivedTable(),
            node->GetColumnCount()));
    }
    else
    {
        // Evaluated once; its rows are kept for every later scan.
        result = AutoPtr<ETRelationalExpr>(
            new ETRelationalCache(std::move(input), ColumnsOf(node), GetCancelFlag()));
    }
    node->SetExecutionNode(result.Get());
    return result;
}

// Builds a single row whose values keep their own types; MaterializeInsertionTable is the one that
// converts to column types. Filters from above are not looked at.
AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeTableConstructor(AETableConstructor* node,
                                                                           IPushDownContainer*)
{
    AutoPtr<ETRelationalExpr> result(new ETTableConstructor(MaterializeValueList(node->GetOperand())));
    node->SetExecutionNode(result.Get());
    return result;
}

AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeDummyTable(AEDummyTable*, IPushDownContainer*)
{
    return AutoPtr<ETRelationalExpr>(new ETDummyTable());
}

// Each row becomes a table constructor, and the rows are chained from the left: three rows give a
// union of (row 1 and row 2) with row 3. A single row stays a plain constructor without a union.
AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeInsertionTable(AEInsertionTable* node,
                                                                         IPushDownContainer*)
{
    const std::vector<SqlTypeMetadata*> types = ColumnTypesOf(node);
    AutoPtr<ETRelationalExpr> result;
    for (uint64_t row = 0; row < node->GetNumChildren(); ++row)
    {
        AEValueList* items = node->GetChild(row)->GetAsValueList();
        AutoPtr<ETValueList> values(new ETValueList());
        // The loop runs over the target columns, so each row must have at least as many items as
        // there are columns.
        for (uint64_t i = 0; i < types.size(); ++i)
        {
            AEValueExpr* item = items->GetChild(i)->GetAsValueExpr();
            SharedPtr<ETValueExpr> value = ETValueExprMaterializer(this).Materialize(item);
            const ETNodeType type = value->GetNodeType();
            // DEFAULT and NULL hold no value to convert and reach the insertion as the nodes they
            // are. Every other item is converted to the type of the column at its position.
            if ((ET_NT_DEFAULT != type) && (ET_NT_NULL != type))
            {
                value = CoerceOperand(item, value, types[i]);
            }
            values->AddElement(value);
        }
        AutoPtr<ETRelationalExpr> constructor(new ETTableConstructor(std::move(values)));
        result = result.IsNull()
                     ? std::move(constructor)
                     : AutoPtr<ETRelationalExpr>(new ETUnionAll(std::move(result), std::move(constructor)));
    }
    // Reached only when the node has no rows, since the first row already sets the result.
    if (result.IsNull())
    {
        ETNode::RaiseInvalidOperation("MaterializeInsertionTable", SOURCE_UNIT, __LINE__);
    }
    return result;
}

AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeProcedure(AEProcedure* node)
{
    AEValueList* arguments = node->GetArguments();
    // A call without arguments, whether the list is null or empty, gets an empty value list, so
    // the ETProcedure always receives one. Otherwise the arguments are materialized against the
    // metadata the procedure expects.
    AutoPtr<ETValueList> values =
        ((nullptr != arguments) && (0 < arguments->GetNumChildren()))
            ? ETMaterializerUtils::MaterializeArgumentList(this, arguments, node->GetExpectedArgMetadata())
            : AutoPtr<ETValueList>(new ETValueList());
    return AutoPtr<ETRelationalExpr>(new ETProcedure(node->GetProcedure(), &node->GetExpectedArgTypes(),
                                                     std::move(values), node->HasReturnPlaceholder()));
}

} // namespace SQLEngine
} // namespace Orvel
