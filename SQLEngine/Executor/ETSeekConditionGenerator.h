#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "SQLEngine/DSIExt/DSIExtColumnInSetCondition.h"
#include "SQLEngine/DSIExt/DSIExtColumnRangeCondition.h"
#include "SQLEngine/DSIExt/DSIExtSeekCondition.h"
#include "SQLEngine/DSIExt/DSIExtSimpleColumnCondition.h"
#include "SQLEngine/Executor/ETSeekConditionDataSource.h"
#include "SQLEngine/Executor/TemporaryTable/ICellComparator.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtCustomBehaviorProvider;
class DSIExtIndex;

// The outcome of generating a seek condition.
enum class SeekGeneration : int32_t
{
    // The condition differs from the previous one.
    NewCondition = 0,
    // Nothing changed since the previous generation.
    SameCondition = 1,
    // No row of the index can match (a NULL or out-of-range equality value).
    NoMatch = 2,
};

typedef std::vector<std::unique_ptr<ETSeekConditionDataSource>> ETSeekConditionDataSources;

// Builds the seek condition of an index read from its data sources:
// equality values of the leading key columns (a null source leaves its
// segment NULL, for IS NULL) and, after them, an optional fixed condition on
// the next key column. The children are the sources' operands.
class ETSeekConditionGenerator : public ETNode
{
public:
    // Takes the sources and the last condition (may be null); the seek
    // condition checks the shape against the index ("InvalidArgument").
    ETSeekConditionGenerator(DSIExtIndex* index, ETSeekConditionDataSources&& prefixSources,
                             Support::AutoPtr<DSIExtColumnCondition> lastColumnCondition);
    ~ETSeekConditionGenerator() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_SEEK_CONDITION_GENERATOR; }
    uint64_t GetChildCount() const override { return m_children.size(); }
    ETNode* GetChild(uint64_t index) override;
    Support::orvel_wstring GetLogString() const override;

    // Refreshes the last column condition; nothing to refresh here.
    virtual SeekGeneration UpdateLastColumnCondition() { return SeekGeneration::SameCondition; }
    // Refreshes the segments and the last condition from the sources.
    SeekGeneration GenerateSeekCondition();
    // "InvalidOperation" unless the last generation found a condition.
    const DSIExtSeekCondition& GetGeneratedSeekCondition() const;
    // For a read ahead: the condition of the operands' present values, the
    // generator's own condition and sources untouched; null with a last
    // column condition, a source that converts, or a NULL value.
    const DSIExtSeekCondition* PeekSeekCondition();

protected:
    // For the subclasses, whose sources follow the prefix sources.
    void AddChild(ETSeekConditionDataSource* source);

    DSIExtSeekCondition m_seekCondition;

private:
    std::vector<ETNode*> m_children;
    ETSeekConditionDataSources m_prefixSources;
    bool m_isGenerated = false;
    // PeekSeekCondition's, made at its first call.
    std::unique_ptr<DSIExtSeekCondition> m_peekCondition;
    std::vector<std::unique_ptr<ETDataRequest>> m_peekRequests;
};

// A key column IN a list of values: the values that convert exactly, sorted
// and without duplicates.
class ETInSCG : public ETSeekConditionGenerator
{
public:
    // The IN column is the key column after the prefix ("InvalidArgument"
    // when the index has none, or for an empty list).
    ETInSCG(DSIExtIndex* index, ETSeekConditionDataSources prefixSources, ETSeekConditionDataSources inSources,
            DSIExtCustomBehaviorProvider* customBehavior);
    ~ETInSCG() override;

    SeekGeneration UpdateLastColumnCondition() override;

private:
    ETSeekConditionDataSources m_inSources;
    std::unique_ptr<ICellComparator> m_comparator;
    DSIExtColumnInSetCondition* m_inSet;
};

// A key column between bounds (one may be absent). Bounds outside the
// column's range are dropped or give no match; rounded bounds are made
// exact on integral columns. Without bounds left the column is NOT NULL.
class ETRangeSCG : public ETSeekConditionGenerator
{
public:
    // An absent bound (DSIEXT_BOUND_NONE) has no source, a present one has
    // one; the index must accept a range on the key column after the
    // prefix. "InvalidArgument" otherwise.
    ETRangeSCG(DSIExtIndex* index, ETSeekConditionDataSources prefixSources, BoundType lowerType,
               std::unique_ptr<ETSeekConditionDataSource> lowerSource, BoundType upperType,
               std::unique_ptr<ETSeekConditionDataSource> upperSource);
    ~ETRangeSCG() override;

    SeekGeneration UpdateLastColumnCondition() override;

private:
    // Takes the installed condition back into its slot.
    void TakeBackLastCondition();
    // The bound an end takes for its source's value, and its key (none when
    // the end is dropped); false when no row can match.
    bool ResolveBound(ETSeekConditionDataSource* source, BoundType type, bool isLower, bool& isChanged,
                      BoundType& bound, DSIExtKeySegment& key);

    BoundType m_lowerType;
    std::unique_ptr<ETSeekConditionDataSource> m_lowerSource;
    BoundType m_upperType;
    std::unique_ptr<ETSeekConditionDataSource> m_upperSource;
    Support::AutoPtr<DSIExtColumnCondition> m_notNullSlot;
    Support::AutoPtr<DSIExtColumnCondition> m_rangeSlot;
};

} // namespace SQLEngine
} // namespace Orvel
