#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "SQLEngine/Executor/Materializer/ETMaterializer.h"
#include "Support/AutoVector.h"

namespace Orvel {
namespace Support {
class IWarningListener;
class SqlTypeMetadata;
} // namespace Support
namespace SQLEngine {

class AEQueryOperation;
class AETable;
class DSIExtDataEngineContext;
class DSIExtExecutorContext;
class IFunctorFactory;
class IPushDownFilter;
struct AESortSpec;
struct ETCorrelatedRange;

// The engine's materializer, which turns an optimized statement into an
// execution tree. A result factory makes one per materialization run
// through the query executor; one instance serves the whole statement and
// keeps no state between operations beyond the context it reads.
//
// The data store's own scalar functions go through one entry of their own
// below, which refuses them as not supported until their builder is part of
// the engine.
class ETOrvelMaterializer : public ETMaterializer
{
public:
    // The context is not owned; null raises "InvalidArgument". The data
    // store's functor factory is read once here.
    explicit ETOrvelMaterializer(DSIExtExecutorContext* context);

    ETOrvelMaterializer(const ETOrvelMaterializer&) = delete;
    ETOrvelMaterializer& operator=(const ETOrvelMaterializer&) = delete;

    DSIExtExecutorContext* GetExecutorContext() const override { return m_context; }
    DSIExtDataEngineContext* GetDataEngineContext() const;
    // May be null: no functor of the data store's own.
    IFunctorFactory* GetFunctorFactory() const noexcept { return m_functorFactory; }
    Support::IWarningListener* GetWarningListener() const;
    // Polled by the sorting, caching and aggregating operators.
    const std::atomic<bool>* GetCancelFlag() const;
    // Zero-length values count as NULL in NULL tests, LIKE and comparisons.
    bool IsTreatNullAsEmpty() const;
    // Whether the data engine's property holds exactly "Y" (false without a
    // data-engine context).
    bool IsEnginePropertySet(int32_t propertyId) const;
    // The table a join's inner side looks up by key for each outer row when
    // the join columns give its whole key, also under a selection of its
    // own; taken by the table's materialization (null: none).
    AETable* TakeKeyLookupTable(const AETable* table) noexcept
    {
        AETable* taken = (table == m_keyLookupTable) ? m_keyLookupTable : nullptr;
        m_keyLookupTable = nullptr;
        return taken;
    }
    void SetKeyLookupTable(AETable* table) noexcept { m_keyLookupTable = table; }

    // A separate materializer for a sub-query, from the same query executor;
    // the caller owns it.
    Support::AutoPtr<ETOrvelMaterializer> CreateSubQueryMaterializer() const;

    // The operand's node as its consumer needs it: unchanged when the target
    // type equals the operand's own type, else under a conversion that reads
    // the operand in its own type.
    Support::SharedPtr<ETValueExpr> CoerceOperand(AEValueExpr* operand, Support::SharedPtr<ETValueExpr> node,
                                                  Support::SqlTypeMetadata* target) const;
    // The node that reads a parameter's value over its data node: the bound
    // value read into the parameter's own type when it is bound as another.
    // Every reading of a bound value goes through it, so that the check of a
    // set's values at execution converts them as the statement will.
    static Support::SharedPtr<ETValueExpr> ReadParameterValue(AEParameter* node,
                                                              Support::SharedPtr<ETValueExpr> parameter,
                                                              Support::IWarningListener* listener);
    // Whether an execution reads the parameter's bound value into its own
    // type before it runs (a number bound as another type; text and bytes
    // take any value and are cut later where they must be).
    static bool IsReadAtExecution(AEParameter* node);

    Support::AutoPtr<ETBooleanExpr> MaterializeAnd(AEAnd* node) override;
    Support::AutoPtr<ETBooleanExpr> MaterializeBooleanTrue(AEBooleanTrue* node) override;
    Support::AutoPtr<ETBooleanExpr> MaterializeComparison(AEComparison* node) override;
    Support::AutoPtr<ETBooleanExpr> MaterializeExistsPredicate(AEExistsPredicate* node) override;
    Support::AutoPtr<ETBooleanExpr> MaterializeInPredicate(AEInPredicate* node) override;
    Support::AutoPtr<ETBooleanExpr> MaterializeLikePredicate(AELikePredicate* node) override;
    Support::AutoPtr<ETBooleanExpr> MaterializeNot(AENot* node) override;
    Support::AutoPtr<ETBooleanExpr> MaterializeNullPredicate(AENullPredicate* node) override;
    Support::AutoPtr<ETBooleanExpr> MaterializeOr(AEOr* node) override;
    Support::AutoPtr<ETBooleanExpr> MaterializeQuantifiedComparison(AEQuantifiedComparison* node) override;

    Support::AutoPtr<ETRelationalExpr> MaterializeAggregate(AEAggregate* node,
                                                            IPushDownContainer* container) override;
    Support::AutoPtr<ETRelationalExpr> MaterializeCrossJoin(AECrossJoin* node,
                                                            IPushDownContainer* container) override;
    Support::AutoPtr<ETRelationalExpr> MaterializeDistinct(AEDistinct* node,
                                                           IPushDownContainer* container) override;
    Support::AutoPtr<ETRelationalExpr> MaterializeDummyTable(AEDummyTable* node,
                                                             IPushDownContainer* container) override;
    Support::AutoPtr<ETRelationalExpr> MaterializeExcept(AEExcept* node,
                                                         IPushDownContainer* container) override;
    Support::AutoPtr<ETRelationalExpr> MaterializeIntersect(AEIntersect* node,
                                                            IPushDownContainer* container) override;
    Support::AutoPtr<ETRelationalExpr> MaterializeJoin(AEJoin* node, IPushDownContainer* container) override;
    Support::AutoPtr<ETRelationalExpr> MaterializeProject(AEProject* node,
                                                          IPushDownContainer* container) override;
    Support::AutoPtr<ETRelationalExpr> MaterializeSelect(AESelect* node,
                                                         IPushDownContainer* container) override;
    Support::AutoPtr<ETRelationalExpr> MaterializeSort(AESort* node, IPushDownContainer* container) override;
    Support::AutoPtr<ETRelationalExpr> MaterializeSubQuery(AESubQuery* node,
                                                           IPushDownContainer* container) override;
    Support::AutoPtr<ETRelationalExpr> MaterializeTable(AETable* node,
                                                        IPushDownContainer* container) override;
    Support::AutoPtr<ETRelationalExpr> MaterializeTableConstructor(AETableConstructor* node,
                                                                   IPushDownContainer* container) override;
    Support::AutoPtr<ETRelationalExpr> MaterializeTop(AETop* node, IPushDownContainer* container) override;
    Support::AutoPtr<ETRelationalExpr> MaterializeTopNSort(AETopNSort* node,
                                                           IPushDownContainer* container) override;
    Support::AutoPtr<ETRelationalExpr> MaterializeUnion(AEUnion* node,
                                                        IPushDownContainer* container) override;
    Support::AutoPtr<ETRelationalExpr> MaterializeInsertionTable(AEInsertionTable* node,
                                                                 IPushDownContainer* container) override;

    Support::SharedPtr<ETValueExpr> MaterializeAdd(AEAdd* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeAggrFunction(AEAggrFunction* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeColumn(AEColumn* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeCountStarAggrFunction(AECountStarAggrFunction* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeCustomAggregateFn(AECustomAggregateFn* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeCustomScalarFn(AECustomScalarFn* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeDefault(AEDefault* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeDivide(AEDivide* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeLiteral(AELiteral* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeIntervalLiteral(AEIntervalLiteral* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeMultiply(AEMultiply* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeNegate(AENegate* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeNull(AENull* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeParameter(AEParameter* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeProxyColumn(AEProxyColumn* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeRename(AERename* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeScalarFn(AEScalarFn* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeSearchedCase(AESearchedCase* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeSearchedWhenClause(AESearchedWhenClause* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeSimpleCase(AESimpleCase* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeSimpleWhenClause(AESimpleWhenClause* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeSubtract(AESubtract* node) override;
    Support::SharedPtr<ETValueExpr> MaterializeValueSubQuery(AEValueSubQuery* node) override;

    Support::AutoPtr<ETRelationalExpr> MaterializeProcedure(AEProcedure* node) override;
    Support::SharedPtr<ETSetClause> MaterializeSetClause(AESetClause* node) override;

private:
    // The pending entries, one per family of operations built elsewhere; each
    // raises "FeatureNotSupported" naming the construct.
    [[noreturn]] static void MaterializeScalarFunction(const char* construct);

    // The operand sorted on the keys, under a container that takes over the
    // caller's filters. No keys means every column, ascending: the keys are
    // filled in then. With isUnion the operand is a union, whose rows are
    // gathered without removing duplicates first.
    Support::AutoPtr<ETRelationalExpr> CreateSort(IPushDownContainer* container, AERelationalExpr* operand,
                                                  std::vector<AESortSpec>& keys, bool isUnion);
    // The operand's first rows (sorted first when keys are given); the
    // caller's filters stay above the limit.
    Support::AutoPtr<ETRelationalExpr> CreateTop(IPushDownContainer* container, AERelationalExpr* operand,
                                                 AEValueExpr* count, bool isPercent,
                                                 const std::vector<AESortSpec>* keys);
    // For a selection over a table that a correlated sub-query reads once
    // per execution (a caching ETCachedTable, with none of the selection's
    // conjuncts taken by the data store): when the condition has equalities
    // or a range between the table's columns and outer references
    // (ETIndexUtils::AnalyzeCorrelatedCondition), the input becomes an
    // ETIndexedResult over it, kept for the execution and made the table's
    // execution node, and the pairs and the range are given; false leaves
    // the input as it was.
    bool IndexCorrelatedScan(AESelect* node, const Support::AutoVector<IPushDownFilter>& ownFilters,
                             Support::AutoPtr<ETRelationalExpr>& input, std::vector<AEValueExpr*>& probeExprs,
                             std::vector<AEValueExpr*>& keyExprs, ETCorrelatedRange& range);
    // Both operands' rows, each side converted to the union's column types.
    Support::AutoPtr<ETRelationalExpr> CreateUnionAll(IPushDownContainer* container, AEUnion* node);
    // The duplicates of a sort on every column removed; the keys must cover
    // each column of the node once, else "InvalidOperation" (operation).
    Support::AutoPtr<ETRelationalExpr> CreateDistinctMove(AEQueryOperation* node,
                                                          Support::AutoPtr<ETRelationalExpr> sort,
                                                          const std::vector<AESortSpec>& keys,
                                                          const char* operation);

    DSIExtExecutorContext* m_context;
    IFunctorFactory* m_functorFactory;
    AETable* m_keyLookupTable = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
