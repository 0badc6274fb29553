/*
 * Turns the current values of seek expressions into an index seek condition: equality keys for the
 * leading key columns and, in the two derived generators, a set or range on the column after them.
 * GenerateSeekCondition refreshes the prefix sources, stores their keys, lets
 * UpdateLastColumnCondition settle the last column, and answers whether nothing can match, the
 * condition is as before, or it is new. The segments point into the sources' holders, so a
 * condition is good only until the sources are refreshed. GetGeneratedSeekCondition may be called
 * only after a generation that did not answer NoMatch.
 */
#include "SQLEngine/Executor/ETSeekConditionGenerator.h"

#include <algorithm>

#include "DSI/IColumns.h"
#include "SQLEngine/DSIExt/DSIExtIndex.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETSeekConditionGenerator.cpp";

// Key column position of the index; "InvalidArgument" when there is none.
DSI::IColumn* KeyColumn(DSIExtIndex* index, size_t position)
{
    DSI::IColumns* columns = (nullptr == index) ? nullptr : index->GetKeyColumns();
    if ((nullptr == columns) || (position >= columns->GetColumnCount()))
    {
        ETNode::RaiseInvalidArgument("ETSeekConditionGenerator", SOURCE_UNIT, __LINE__);
    }
    return columns->GetColumn(static_cast<uint16_t>(position));
}

Support::AutoPtr<DSIExtColumnCondition> MakeInSet(DSIExtIndex* index, size_t position)
{
    return Support::AutoPtr<DSIExtColumnCondition>(
        new DSIExtColumnInSetCondition(KeyColumn(index, position)->GetMetadata()));
}

Support::AutoPtr<DSIExtColumnCondition> MakeRange(DSIExtIndex* index, size_t position, BoundType lowerType,
                                                  BoundType upperType)
{
    DSI::IColumn* column = KeyColumn(index, position);
    if (!index->IsColumnConditionSupported(DSIEXT_COLUMN_RANGE, static_cast<uint16_t>(position)))
    {
        ETNode::RaiseInvalidArgument("ETRangeSCG", SOURCE_UNIT, __LINE__);
    }
    return Support::AutoPtr<DSIExtColumnCondition>(
        new DSIExtColumnRangeCondition(column->GetMetadata(), lowerType, upperType));
}

} // namespace

// The segment count is read from the parameter, so m_seekCondition has to be declared ahead of
// m_prefixSources, whose initializer empties it. The prefix keeps the positions of its sources,
// null entries included.
ETSeekConditionGenerator::ETSeekConditionGenerator(DSIExtIndex* index, ETSeekConditionDataSources&& prefixSources,
                                                   Support::AutoPtr<DSIExtColumnCondition> lastColumnCondition)
    : m_seekCondition(index, static_cast<uint16_t>(prefixSources.size()), std::move(lastColumnCondition)),
      m_prefixSources(std::move(prefixSources))
{
    for (const std::unique_ptr<ETSeekConditionDataSource>& source : m_prefixSources)
    {
        if (source)
        {
            AddChild(source.get());
        }
    }
}

ETSeekConditionGenerator::~ETSeekConditionGenerator() {}

void ETSeekConditionGenerator::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitSeekConditionGenerator(this);
}

ETNode* ETSeekConditionGenerator::GetChild(uint64_t index)
{
    if (index >= m_children.size())
    {
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
    return m_children[index];
}

Support::orvel_wstring ETSeekConditionGenerator::GetLogString() const
{
    return Support::orvel_wstring(u"ETSeekConditionGenerator");
}

void ETSeekConditionGenerator::AddChild(ETSeekConditionDataSource* source)
{
    // The children are the operands, not the sources. Prefix operands are added by the base
    // constructor, so they come before those of a set or range, and null sources leave no gap.
    m_children.push_back(source->GetOperand());
}

SeekGeneration ETSeekConditionGenerator::GenerateSeekCondition()
{
    // Reset up front so that a NoMatch or an exception on the way leaves no condition to fetch.
    m_isGenerated = false;
    bool isChanged = false;
    for (size_t i = 0; i < m_prefixSources.size(); ++i)
    {
        ETSeekConditionDataSource* source = m_prefixSources[i].get();
        if (nullptr == source)
        {
            continue;
        }
        int32_t status = ET_CONVERSION_EXACT;
        const bool isRefreshed = source->UpdateData(status);
        // The prefix is an equality: for 2.5 against an integer column the key would be 2 with a
        // rounded status, and seeking 2 would find rows that do not equal 2.5.
        if (ET_CONVERSION_EXACT != status)
        {
            return SeekGeneration::NoMatch;
        }
        const DSIExtKeySegment key = source->GetData();
        // A NULL key equals no row. The source keeps giving NoMatch until it is refreshed, so the
        // next match is reported as NewCondition.
        if (nullptr == key.m_data)
        {
            return SeekGeneration::NoMatch;
        }
        m_seekCondition.SetSegment(static_cast<uint16_t>(i), key);
        isChanged = isChanged || isRefreshed;
    }
    SeekGeneration result = UpdateLastColumnCondition();
    if (SeekGeneration::NoMatch == result)
    {
        return result;
    }
    // A change in the prefix alone counts too: with a refreshed first key and an untouched range
    // the answer becomes NewCondition.
    if ((SeekGeneration::SameCondition == result) && isChanged)
    {
        result = SeekGeneration::NewCondition;
    }
    m_isGenerated = true;
    return result;
}

const DSIExtSeekCondition& ETSeekConditionGenerator::GetGeneratedSeekCondition() const
{
    if (!m_isGenerated)
    {
        RaiseInvalidOperation("GetGeneratedSeekCondition", SOURCE_UNIT, __LINE__);
    }
    return m_seekCondition;
}

// Reads the operands' present values through separate requests into a separate condition, so the
// sources' keys and the generated condition stay as they are. The result belongs to the generator,
// and the next call overwrites its segments, even one that ends in null.
const DSIExtSeekCondition* ETSeekConditionGenerator::PeekSeekCondition()
{
    if (m_seekCondition.HasLastColumnCondition() || m_prefixSources.empty() ||
        std::any_of(m_prefixSources.begin(), m_prefixSources.end(),
                    [](const std::unique_ptr<ETSeekConditionDataSource>& source) { return nullptr == source; }))
    {
        return nullptr;
    }
    if (!m_peekCondition)
    {
        m_peekCondition.reset(new DSIExtSeekCondition(m_seekCondition.GetIndex(), m_seekCondition.GetSegmentCount(),
                                                      Support::AutoPtr<DSIExtColumnCondition>()));
        for (const std::unique_ptr<ETSeekConditionDataSource>& source : m_prefixSources)
        {
            m_peekRequests.emplace_back(new ETDataRequest(source->GetValueType(), true));
            m_peekRequests.back()->SetMaxSize(-1);
        }
    }
    for (size_t i = 0; i < m_prefixSources.size(); ++i)
    {
        DSIExtKeySegment key;
        if (!m_prefixSources[i]->PeekKey(*m_peekRequests[i], key))
        {
            return nullptr;
        }
        m_peekCondition->SetSegment(static_cast<uint16_t>(i), key);
    }
    return m_peekCondition.get();
}

// std::move only casts here, since the base takes an rvalue reference, so prefixSources.size()
// still gives the full count whichever argument is evaluated first. The set then goes on the
// column after the prefix: position 2 for two prefix sources.
ETInSCG::ETInSCG(DSIExtIndex* index, ETSeekConditionDataSources prefixSources, ETSeekConditionDataSources inSources,
                 DSIExtCustomBehaviorProvider* customBehavior)
    : ETSeekConditionGenerator(index, std::move(prefixSources), MakeInSet(index, prefixSources.size())),
      m_inSources(std::move(inSources)), m_inSet(nullptr)
{
    if (m_inSources.empty())
    {
        RaiseInvalidArgument("ETInSCG", SOURCE_UNIT, __LINE__);
    }
    for (const std::unique_ptr<ETSeekConditionDataSource>& source : m_inSources)
    {
        if (!source)
        {
            RaiseInvalidArgument("ETInSCG", SOURCE_UNIT, __LINE__);
        }
        AddChild(source.get());
    }
    // Points into the condition m_seekCondition owns, so that condition must stay there while the
    // generator is in use.
    m_inSet = m_seekCondition.GetLastColumnCondition()->GetAsColumnInSet();
    DSI::IColumn* column = KeyColumn(index, m_seekCondition.GetSegmentCount());
    m_comparator.reset(
        MakeIndexCellComparator(*column->GetMetadata(), column->GetCollation(), customBehavior).Detach());
}

ETInSCG::~ETInSCG() {}

// Collects the keys that some row could equal, so IN (2.5, 3, NULL) on an integer column seeks
// only 3. NoMatch is given when none is left.
SeekGeneration ETInSCG::UpdateLastColumnCondition()
{
    bool isChanged = false;
    std::vector<DSIExtKeySegment> keys;
    keys.reserve(m_inSources.size());
    for (const std::unique_ptr<ETSeekConditionDataSource>& source : m_inSources)
    {
        int32_t status = ET_CONVERSION_EXACT;
        // UpdateData stands left of the || so that it runs for each source; the other way round,
        // the first change would keep later sources from refreshing.
        isChanged = source->UpdateData(status) || isChanged;
        if (ET_CONVERSION_EXACT != status)
        {
            // Outside the column's range or rounded: no row has the value.
            continue;
        }
        const DSIExtKeySegment key = source->GetData();
        if (nullptr != key.m_data)
        {
            keys.push_back(key);
        }
    }
    if (keys.empty())
    {
        return SeekGeneration::NoMatch;
    }
    if (!isChanged)
    {
        return SeekGeneration::SameCondition;
    }
    ICellComparator* comparator = m_comparator.get();
    auto compare = [comparator](const DSIExtKeySegment& left, const DSIExtKeySegment& right) {
        return comparator->Compare(left.m_data, static_cast<int32_t>(left.m_length), right.m_data,
                                   static_cast<int32_t>(right.m_length));
    };
    // Order and equality come from the index column's comparator, so texts its collation treats as
    // equal become one key. IN (3, 1, 3) ends as 1, 3; std::unique drops only neighbours, so the
    // sort has to come first.
    std::stable_sort(keys.begin(), keys.end(),
                     [&compare](const DSIExtKeySegment& left, const DSIExtKeySegment& right) {
                         return compare(left, right) < 0;
                     });
    keys.erase(std::unique(keys.begin(), keys.end(),
                           [&compare](const DSIExtKeySegment& left, const DSIExtKeySegment& right) {
                               return 0 == compare(left, right);
                           }),
               keys.end());
    // The condition refers to the sources' values.
    m_inSet->SetSegments(keys, false);
    return SeekGeneration::NewCondition;
}

ETRangeSCG::ETRangeSCG(DSIExtIndex* index, ETSeekConditionDataSources prefixSources, BoundType lowerType,
                       std::unique_ptr<ETSeekConditionDataSource> lowerSource, BoundType upperType,
                       std::unique_ptr<ETSeekConditionDataSource> upperSource)
    : ETSeekConditionGenerator(index, std::move(prefixSources),
                               MakeRange(index, prefixSources.size(), lowerType, upperType)),
      m_lowerType(lowerType), m_lowerSource(std::move(lowerSource)), m_upperType(upperType),
      m_upperSource(std::move(upperSource)),
      m_notNullSlot(new DSIExtSimpleColumnCondition(DSIEXT_COLUMN_NOT_NULL))
{
    if (((DSIEXT_BOUND_NONE == m_lowerType) != !m_lowerSource) ||
        ((DSIEXT_BOUND_NONE == m_upperType) != !m_upperSource))
    {
        RaiseInvalidArgument("ETRangeSCG", SOURCE_UNIT, __LINE__);
    }
    if (m_lowerSource)
    {
        AddChild(m_lowerSource.get());
    }
    if (m_upperSource)
    {
        AddChild(m_upperSource.get());
    }
}

ETRangeSCG::~ETRangeSCG() {}

// The range and NOT NULL conditions are made once and move between their slots and
// m_seekCondition. After this call both are in their slots; if the last update ended in NoMatch
// they were there already.
void ETRangeSCG::TakeBackLastCondition()
{
    if (!m_seekCondition.HasLastColumnCondition())
    {
        return;
    }
    Support::AutoPtr<DSIExtColumnCondition> condition = m_seekCondition.TakeLastColumnCondition();
    switch (condition->GetConditionType())
    {
    case DSIEXT_COLUMN_RANGE:
        m_rangeSlot = std::move(condition);
        break;
    case DSIEXT_COLUMN_NOT_NULL:
        m_notNullSlot = std::move(condition);
        break;
    default:
        RaiseInvalidOperation("UpdateRangeData", SOURCE_UNIT, __LINE__);
    }
}

SeekGeneration ETRangeSCG::UpdateLastColumnCondition()
{
    TakeBackLastCondition();
    DSIExtColumnRangeCondition* range = m_rangeSlot->GetAsColumnRange();
    bool isChanged = false;
    BoundType lower = DSIEXT_BOUND_NONE;
    BoundType upper = DSIEXT_BOUND_NONE;
    DSIExtKeySegment key;
    if (m_lowerSource)
    {
        if (!ResolveBound(m_lowerSource.get(), m_lowerType, true, isChanged, lower, key))
        {
            // The upper source is not refreshed on this path and keeps any invalidated mark for
            // the next call.
            return SeekGeneration::NoMatch;
        }
        if (DSIEXT_BOUND_NONE != lower)
        {
            range->SetMinimumSegment(key);
        }
    }
    if (m_upperSource)
    {
        if (!ResolveBound(m_upperSource.get(), m_upperType, false, isChanged, upper, key))
        {
            return SeekGeneration::NoMatch;
        }
        if (DSIEXT_BOUND_NONE != upper)
        {
            range->SetMaximumSegment(key);
        }
    }
    const SeekGeneration result = isChanged ? SeekGeneration::NewCondition : SeekGeneration::SameCondition;
    // Both sides are open, yet a comparison is still not true for NULL: x > -40000 on a SMALLINT
    // column becomes NOT NULL.
    if ((DSIEXT_BOUND_NONE == lower) && (DSIEXT_BOUND_NONE == upper))
    {
        m_seekCondition.SetLastColumnCondition(std::move(m_notNullSlot));
        return result;
    }
    // Set each time, since rounding can change them: x >= 2.5 on an integer column is stored as
    // exclusive 2.
    range->SetLowerBoundType(lower);
    range->SetUpperBoundType(upper);
    m_seekCondition.SetLastColumnCondition(std::move(m_rangeSlot));
    return result;
}

// Works out one side of the range; false means no row can satisfy it. On a SMALLINT column x <
// 40000 leaves the upper side open and x > 40000 matches nothing. The key is of use only when true
// is returned with a bound other than DSIEXT_BOUND_NONE.
bool ETRangeSCG::ResolveBound(ETSeekConditionDataSource* source, BoundType type, bool isLower,
                              bool& isChanged, BoundType& bound, DSIExtKeySegment& key)
{
    int32_t status = ET_CONVERSION_EXACT;
    isChanged = source->UpdateData(status) || isChanged;
    // Beyond the column's range on the open side every value passes the
    // bound; on the other side none does.
    const int32_t passesAll = isLower ? ET_CONVERSION_BELOW_RANGE : ET_CONVERSION_ABOVE_RANGE;
    const int32_t passesNone = isLower ? ET_CONVERSION_ABOVE_RANGE : ET_CONVERSION_BELOW_RANGE;
    bool isInclusive = (DSIEXT_BOUND_INCLUSIVE == type);
    if (passesAll == status)
    {
        bound = DSIEXT_BOUND_NONE;
        return true;
    }
    if (passesNone == status)
    {
        return false;
    }
    switch (status)
    {
    case ET_CONVERSION_EXACT:
        break;
    case ET_CONVERSION_ROUNDED_DOWN:
        // x > 2.5 and x >= 2.5 are x > 2; x < 2.5 and x <= 2.5 are x <= 2.
        isInclusive = !isLower;
        break;
    case ET_CONVERSION_ROUNDED_UP:
        // x >= -2.5 is x >= -2; x < -2.5 and x <= -2.5 are x < -2.
        isInclusive = isLower;
        break;
    case ET_CONVERSION_UNHELD:
        // Only the converting source sets this status, which is what the cast depends on;
        // RaiseUnheld never returns, so the default case is not entered from here.
        static_cast<ETConvertingSeekConditionDataSource*>(source)->RaiseUnheld();
    default:
        RaiseInvalidOperation("UpdateRangeData", SOURCE_UNIT, __LINE__);
    }
    key = source->GetData();
    // A comparison with NULL holds for no row. A NULL read as the empty text has a pointer that is
    // not null and goes on as a bound of length 0.
    if (nullptr == key.m_data)
    {
        return false;
    }
    bound = isInclusive ? DSIEXT_BOUND_INCLUSIVE : DSIEXT_BOUND_EXCLUSIVE;
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
