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
enum ETSeekGeneration : int32_t
{
    // The condition differs from the previous one.
    ET_SEEK_NEW_CONDITION = 0,
    // Nothing changed since the previous generation.
    ET_SEEK_SAME_CONDITION = 1,
    // No row of the index can match (a NULL or out-of-range equality value).
    ET_SEEK_NO_MATCH = 2,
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
    virtual ETSeekGeneration UpdateLastColumnCondition() { return ET_SEEK_SAME_CONDITION; }
    // Refreshes the segments and the last condition from the sources.
    ETSeekGeneration GenerateSeekCondition();
    // "InvalidOperation" unless the last generation found a condition.
    const DSIExtSeekCondition& GetGeneratedSeekCondition() const;

protected:
    // For the subclasses, whose sources follow the prefix sources.
    void AddChild(ETSeekConditionDataSource* source);

    DSIExtSeekCondition m_seekCondition;

private:
    std::vector<ETNode*> m_children;
    ETSeekConditionDataSources m_prefixSources;
    bool m_isGenerated = false;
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

    ETSeekGeneration UpdateLastColumnCondition() override;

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
    ETRangeSCG(DSIExtIndex* index, ETSeekConditionDataSources prefixSources, DSIExtBoundType lowerType,
               std::unique_ptr<ETSeekConditionDataSource> lowerSource, DSIExtBoundType upperType,
               std::unique_ptr<ETSeekConditionDataSource> upperSource);
    ~ETRangeSCG() override;

    ETSeekGeneration UpdateLastColumnCondition() override;

private:
    // Takes the installed condition back into its slot.
    void TakeBackLastCondition();
    // The bound an end takes for its source's value, and its key (none when
    // the end is dropped); false when no row can match.
    bool ResolveBound(ETSeekConditionDataSource* source, DSIExtBoundType type, bool isLower, bool& isChanged,
                      DSIExtBoundType& bound, DSIExtKeySegment& key);

    DSIExtBoundType m_lowerType;
    std::unique_ptr<ETSeekConditionDataSource> m_lowerSource;
    DSIExtBoundType m_upperType;
    std::unique_ptr<ETSeekConditionDataSource> m_upperSource;
    Support::AutoPtr<DSIExtColumnCondition> m_notNullSlot;
    Support::AutoPtr<DSIExtColumnCondition> m_rangeSlot;
};

} // namespace SQLEngine
} // namespace Orvel
