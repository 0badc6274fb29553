#include "SQLEngine/Executor/ETree/Relational/ETHashGroups.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <typeinfo>

#include "DSI/DSIDefaultComparator.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/DSIExt/CheckOperationCanceled.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/Executor/ETTemporaryTableUtilities.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETRowListener.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateState.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateValueStore.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "SQLEngine/Executor/TemporaryTable/ETCellComparatorT.h"
#include "SQLEngine/Executor/TemporaryTable/ETCharCellComparator.h"
#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"
#include "SQLEngine/Executor/TemporaryTable/TemporaryTable.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETHashGroups.cpp";
// The part of the memory limit kept from the groups for the sort of the rows
// of the groups without room (its runs and their merge), once the groups are
// expected to fit beside it.
constexpr uint64_t SORT_SHARE_OF_LIMIT = 8;
// The part of the limit left to the sort below the manager's threshold
// beside groups of rows that repeat the group before them: room for its runs
// and for their merge in one pass.
constexpr uint64_t SORT_ROOM_OF_LIMIT = 2;
// Yet no more than this: one merge of runs of that size in 8 KiB run blocks
// sorts more than a GiB of rows.
constexpr uint64_t MAX_SORT_ROOM = uint64_t(4) << 20;
// Estimates past this many times the groups seen count as too many.
constexpr double MAX_GROUP_ESTIMATE_FACTOR = 1024.0;

// The key columns as the sort's comparisons classify them.
std::unique_ptr<ETKeySet> ClassifyKeys(DSI::IColumns* columns, DSIExtDataEngineContext* context)
{
    const DSI::RowBlockLayout layout =
        RowBlockStore::MakeLayout(0, columns, nullptr, TemporaryTable::LONG_DATA_INLINE_SIZE);
    std::vector<ETKeyColumnDefinition> definitions;
    for (uint16_t i = 0; i < columns->GetColumnCount(); ++i)
    {
        DSI::IColumn* column = columns->GetColumn(i);
        definitions.push_back(ETKeyColumnDefinition(layout.m_columnSlots[i].m_offset, column->GetMetadata(),
                                                    column->GetCollation(), true));
    }
    return std::unique_ptr<ETKeySet>(new ETKeySet(
        definitions, (nullptr == context) ? nullptr : context->GetCustomBehaviorProvider(),
        GetNullCollation(context)));
}

void Append(std::vector<unsigned char>& bytes, const void* value, uint32_t length)
{
    const unsigned char* begin = static_cast<const unsigned char*>(value);
    bytes.insert(bytes.end(), begin, begin + length);
}

void AppendValue(std::vector<unsigned char>& bytes, const void* value, uint32_t length)
{
    Append(bytes, &length, sizeof(length));
    Append(bytes, value, length);
}

template <typename Value> bool IsComparedBy(const ICellComparator& comparator)
{
    return typeid(comparator) == typeid(ETCellComparatorT<Value>);
}

// The default comparer of a text key, or null: its order is code points,
// trailing blanks and tabs counting as it says (exact types only, since a
// derived comparer may order otherwise).
DSI::DSIDefaultComparator* DefaultComparerOf(ICellComparator& comparator)
{
    if ((typeid(comparator) != typeid(ETCharCellComparator)) &&
        (typeid(comparator) != typeid(ETTrimCharCellComparator)))
    {
        return nullptr;
    }
    DSI::ICollationComparator& comparer = static_cast<ETCharCellComparator&>(comparator).GetComparer();
    return (typeid(comparer) == typeid(DSI::DSIDefaultComparator)) ? static_cast<DSI::DSIDefaultComparator*>(&comparer)
                                                                   : nullptr;
}

// The decimal's value with no trailing zero digit in its mantissa (zero at
// exponent 0): values equal by comparison have equal records.
Support::TDWExactNumericType WithoutTrailingZeros(const Support::TDWExactNumericType& value)
{
    Support::TDWExactNumericType normal = value;
    normal.IsInvalid = 0;
    if (normal.IsZero())
    {
        return Support::TDWExactNumericType();
    }
    normal.DropTrailingZeros(std::numeric_limits<int16_t>::max());
    return normal;
}

} // namespace

uint32_t ETHashGroups::KeyColumn::GetComparedWidth() const noexcept
{
    return (KeyForm::GUID == m_form) ? static_cast<uint32_t>(offsetof(Support::TDWGuid, IsValid)) : m_width;
}

bool ETHashGroups::DescribeKey(const ETKeyColumn& key, KeyColumn& column)
{
    column = KeyColumn{KeyForm::BYTES, key.m_isVariableLength, key.m_valueWidth, nullptr};
    switch (key.m_kind)
    {
    case ETKeyValueKind::SIGNED:
    case ETKeyValueKind::UNSIGNED:
    case ETKeyValueKind::FLOATING:
        column.m_form = (ETKeyValueKind::FLOATING == key.m_kind) ? KeyForm::FLOATING : KeyForm::BYTES;
        return !key.m_isVariableLength && (0 != key.m_valueWidth);
    case ETKeyValueKind::BYTES:
        return key.m_isVariableLength;
    default:
        break;
    }
    if (nullptr != key.m_longValues)
    {
        return false;
    }
    if (key.m_isVariableLength)
    {
        // Text in any encoding, trailing blanks counting or not.
        column.m_form = KeyForm::TEXT;
        column.m_comparer = DefaultComparerOf(*key.m_comparator);
        return nullptr != column.m_comparer;
    }
    // Records the built-in comparators compare field by field.
    const ICellComparator& comparator = *key.m_comparator;
    struct Known
    {
        bool m_isMatch;
        KeyForm m_form;
        uint8_t m_width;
    };
    const Known known[] = {
        {IsComparedBy<Support::TDWExactNumericType>(comparator), KeyForm::DECIMAL,
         sizeof(Support::TDWExactNumericType)},
        {IsComparedBy<Support::TDWDate>(comparator), KeyForm::BYTES, sizeof(Support::TDWDate)},
        {IsComparedBy<Support::TDWTimestamp>(comparator), KeyForm::BYTES, sizeof(Support::TDWTimestamp)},
        {IsComparedBy<Support::TDWTime>(comparator), KeyForm::TIME, sizeof(Support::TDWTime)},
        {IsComparedBy<Support::TDWGuid>(comparator), KeyForm::GUID, sizeof(Support::TDWGuid)},
    };
    for (const Known& entry : known)
    {
        if (entry.m_isMatch)
        {
            column.m_form = entry.m_form;
            column.m_width = entry.m_width;
            return true;
        }
    }
    return false;
}

bool ETHashGroups::CanHold(DSI::IColumns* keyDescriptions, DSIExtDataEngineContext* context)
{
    const std::unique_ptr<ETKeySet> keySet = ClassifyKeys(keyDescriptions, context);
    if (keySet->HasLongValues())
    {
        return false;
    }
    KeyColumn column;
    for (const ETKeyColumn& key : keySet->GetKeyColumns())
    {
        if (!DescribeKey(key, column))
        {
            return false;
        }
    }
    return true;
}

ETHashGroups::ETHashGroups(Support::AutoPtr<ETRelationalExpr> input, std::unique_ptr<DSI::IColumns> keyDescriptions,
                           const std::atomic<bool>* cancelFlag, DSIExtDataEngineContext* context)
    : ETUnaryRelationalExpr(std::move(input)), m_keyDescriptions(std::move(keyDescriptions)),
      m_keyRequests(m_keyDescriptions ? m_keyDescriptions->GetColumnCount() : 0), m_cancelFlag(cancelFlag),
      m_manager(DSI::MemoryManager::GetInstance())
{
    if (!m_keyDescriptions || (0 == m_keyDescriptions->GetColumnCount()) ||
        !CanHold(m_keyDescriptions.get(), context))
    {
        RaiseInvalidArgument("ETHashGroups", SOURCE_UNIT, __LINE__);
    }
    m_keySet = ClassifyKeys(m_keyDescriptions.get(), context);
    for (const ETKeyColumn& key : m_keySet->GetKeyColumns())
    {
        KeyColumn column;
        DescribeKey(key, column);
        m_keys.push_back(column);
    }
    InitializeDataRequests(m_keyDescriptions.get(), m_keyRequests);
    // Whole values, long data too: the key is the whole value.
    for (ETDataRequest& request : m_keyRequests)
    {
        request.SetMaxSize(-1);
    }
    m_keyValues.resize(m_keys.size());
    m_keyLengths.resize(m_keys.size());
}

void ETHashGroups::HoldGroups(const std::vector<ETValueExpr*>& aggregates,
                              const std::vector<ETAggregateState*>& states, ETRowListener* listener)
{
    if ((nullptr == listener) || (aggregates.size() != states.size()))
    {
        RaiseInvalidArgument("HoldGroups", SOURCE_UNIT, __LINE__);
    }
    m_aggregates = aggregates;
    m_states = states;
    m_listener = listener;
    m_stateOffsets.clear();
    uint32_t offset = 0;
    for (const ETAggregateState* state : m_states)
    {
        m_stateOffsets.push_back(offset);
        offset += state->GetStateSize();
    }
    m_stateSize = offset;
    m_groups.reset(new ETDistinctRowSet(m_manager, m_stateSize));
    m_values.reset(new ETAggregateValueStore(m_manager));
    UseValueStore(m_values.get());
}

bool ETHashGroups::CanCombineStates() const noexcept
{
    if (m_states.empty())
    {
        return false;
    }
    for (const ETAggregateState* state : m_states)
    {
        if (!state->CanCombineStates())
        {
            return false;
        }
    }
    return true;
}

DSI::IColumn* ETHashGroups::MakeStateColumn() const
{
    return MakeBinaryColumn(m_stateSize);
}

void ETHashGroups::CarryStates(uint16_t stateColumn)
{
    if (!CanCombineStates())
    {
        RaiseInvalidOperation("CarryStates", SOURCE_UNIT, __LINE__);
    }
    m_isCarryingStates = true;
    m_stateColumn = stateColumn;
    m_rowState.assign(m_stateSize, 0);
    m_pendingState.assign(m_stateSize, 0);
    std::unique_ptr<DSI::IColumn> column(MakeStateColumn());
    m_stateRequest.reset(new ETDataRequest());
    m_stateRequest->SetMetadata(column->GetMetadata(), false);
    m_stateRequest->SetMaxSize(-1);
}

void ETHashGroups::StateCombiner::Combine(unsigned char* into, const unsigned char* state)
{
    // Only between groups: no held group's state is loaded then.
    for (size_t i = 0; i < m_groups.m_states.size(); ++i)
    {
        ETAggregateState* aggregate = m_groups.m_states[i];
        const uint32_t offset = m_groups.m_stateOffsets[i];
        aggregate->LoadState(into + offset);
        aggregate->CombineState(state + offset);
        aggregate->SaveState(into + offset);
    }
}

void ETHashGroups::SortedStateListener::OnRow()
{
    ETDataRequest& request = *m_groups.m_stateRequest;
    Support::SqlData* data = request.GetData();
    data->SetNull(false);
    m_groups.m_sortedGroups->RetrieveData(m_groups.m_stateColumn, request);
    if (data->IsNull() || (data->GetLength() != m_groups.m_stateSize))
    {
        RaiseInvalidOperation("OnRow", SOURCE_UNIT, __LINE__);
    }
    const unsigned char* state = static_cast<const unsigned char*>(data->GetBuffer());
    for (size_t i = 0; i < m_groups.m_states.size(); ++i)
    {
        m_groups.m_states[i]->CombineState(state + m_groups.m_stateOffsets[i]);
    }
}

void ETHashGroups::UseMemoryManager(DSI::MemoryManager* manager)
{
    ReleaseSortRoom();
    m_manager = (nullptr != manager) ? manager : DSI::MemoryManager::GetInstance();
    if (m_groups)
    {
        ForgetGroups();
        m_groups.reset(new ETDistinctRowSet(m_manager, m_stateSize));
        m_values.reset(new ETAggregateValueStore(m_manager));
        UseValueStore(m_values.get());
    }
}

ETHashGroups::~ETHashGroups()
{
    ReleaseSortRoom();
}

void ETHashGroups::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitHashGroups(this);
}

Support::orvel_wstring ETHashGroups::GetLogString() const
{
    return Support::orvel_wstring(u"ETHashGroups");
}

void ETHashGroups::UseValueStore(ETAggregateValueStore* store) noexcept
{
    for (ETAggregateState* state : m_states)
    {
        state->UseValueStore(store);
    }
}

uint64_t ETHashGroups::GetHeldBytes() const noexcept
{
    return (m_groups ? m_groups->GetHeldBytes() : 0) + (m_values ? m_values->GetHeldBytes() : 0);
}

void ETHashGroups::ForgetGroups()
{
    if (m_groups)
    {
        m_groups->Clear();
        m_values->Clear();
        UseValueStore(m_values.get());
    }
    m_loaded = nullptr;
    m_hasPendingRow = false;
    m_isInputRead = false;
    m_phase = Phase::READING;
    m_cursor = 0;
    m_rowsRead = 0;
    m_repeatedRows = 0;
    m_room = Room::UNJUDGED;
    m_partitionsBegun = 0;
    m_groupsBeforePartition = 0;
    m_partitionGroups = 0;
    m_isPartitionRead = false;
    m_hasSortedRows = false;
    ReleaseSortRoom();
}

void ETHashGroups::ReleaseSortRoom()
{
    if (m_isSortRoomReserved)
    {
        m_manager->ReleaseReservation(this);
        m_isSortRoomReserved = false;
    }
}

bool ETHashGroups::MayAddGroup()
{
    // The grouping's memory is what the statement's other structures that
    // cannot give theirs up (a join's index, charged as held) leave below the
    // point where the manager stops granting (its threshold). Halves of the
    // limit itself would leave the sort nothing where an index holds much of
    // it, and the sort would then write its rows in many small runs, each
    // pass of their merge writing them again.
    const uint64_t limit = m_manager->GetLimit();
    const uint64_t held = GetHeldBytes();
    const uint64_t valuesHeld = m_values ? m_values->GetHeldBytes() : 0;
    const uint64_t allHeld = m_manager->GetHeld();
    const uint64_t others = allHeld - std::min(valuesHeld, allHeld);
    const uint64_t sortShare = limit / SORT_SHARE_OF_LIMIT;
    const uint64_t groups = m_groups->GetRowCount();
    const uint64_t allButSortShare = limit - std::min(others + sortShare, limit);
    // Rows that come partition by partition (a join past memory) bring, in
    // each partition, the groups of its keys alone where the groups follow
    // the join's key: the partitions read show how many are to come.
    ETPartitionProgress progress;
    GetOperand()->GetPartitionProgress(progress);
    const uint32_t begun = progress.m_begun;
    if (begun != m_partitionsBegun)
    {
        const bool isPartitionRead = (0 != m_partitionsBegun) && (begun > m_partitionsBegun);
        if (isPartitionRead)
        {
            m_partitionGroups = (groups - m_groupsBeforePartition) / (begun - m_partitionsBegun);
            m_isPartitionRead = true;
        }
        m_partitionsBegun = begun;
        m_groupsBeforePartition = groups;
        // Groups judged to fit are judged again as each partition has been
        // read: past what they then hold, no more are added.
        if (isPartitionRead && (Room::ALL_BUT_SORT_SHARE == m_room) &&
            !DoAllGroupsFit(held, allButSortShare, progress))
        {
            m_room = Room::HALF;
        }
    }
    const uint64_t granted = std::min(limit, m_manager->GetThreshold());
    const uint64_t free = granted - std::min(others, granted);
    // Rows that mostly repeat the group of the row before them (a join's
    // matches of one outer row) come in long runs: the groups take all but
    // the room the sort needs to take them in one merge, until they are
    // judged to fit. Other rows: the groups take half of what the others
    // leave of the limit, and leave the sort its share.
    const bool isRepeating = (0 != m_repeatedRows) && (2 * m_repeatedRows > m_rowsRead - groups);
    const uint64_t sortRoom = std::min(limit / SORT_ROOM_OF_LIMIT, MAX_SORT_ROOM);
    const uint64_t share =
        isRepeating ? free - std::min(sortRoom, free)
                    : std::min((limit - std::min(others, limit)) / 2, free - std::min(sortShare, free));
    if (held < share)
    {
        return true;
    }
    if ((Room::UNJUDGED == m_room) && (0 == share))
    {
        // No room to judge the groups by: the sort takes the rows.
        m_room = Room::HALF;
    }
    if ((Room::UNJUDGED == m_room) && (0 != groups))
    {
        // Judged once (and again as partitions are read): past that share
        // only for groups that then all fit.
        m_room = DoAllGroupsFit(held, allButSortShare, progress) ? Room::ALL_BUT_SORT_SHARE : Room::HALF;
    }
    return (Room::ALL_BUT_SORT_SHARE == m_room) && (held < allButSortShare);
}

bool ETHashGroups::DoAllGroupsFit(uint64_t held, uint64_t room, const ETPartitionProgress& progress) const
{
    // The groups as keys drawn at random show them. A row of the group of
    // the row before it (a join's further matches of one outer row) draws no
    // key: the draws are the runs of rows of one group.
    const uint64_t groups = m_groups->GetRowCount();
    const uint64_t runs = m_rowsRead - m_repeatedRows;
    double estimate = EstimateGroupCount(runs, groups, 0);
    if (m_isPartitionRead)
    {
        // Keys of the join's key (or of what follows it) come partition by
        // partition, other keys in any: each partition begun or to come may
        // add as many groups as the last one read whole did.
        const uint32_t left = progress.m_count - std::min(progress.m_count, m_partitionsBegun);
        const double toCome = static_cast<double>(left + 1) * static_cast<double>(m_partitionGroups);
        estimate = std::max(estimate, static_cast<double>(m_groupsBeforePartition) + toCome);
    }
    else if (0 != progress.m_rowsBegun)
    {
        // Before a partition has been read whole: the keys drawn from the
        // rows of the partitions begun alone stand for as many in the rows
        // of the others.
        estimate = EstimateGroupCount(runs, groups, progress.m_rowsBegun) *
                   static_cast<double>(progress.m_rows) / static_cast<double>(progress.m_rowsBegun);
    }
    return estimate * static_cast<double>(held) / static_cast<double>(groups) <= static_cast<double>(room);
}

double ETHashGroups::EstimateGroupCount(uint64_t rows, uint64_t groups, uint64_t population) noexcept
{
    // n rows over G keys drawn at random show G (1 - e^(-n / G)) of them;
    // drawn without putting back from N rows, G (1 - (1 - n / N)^(N / G)).
    // Either grows with G toward n: found by bisection.
    if ((0 == groups) || (rows <= groups))
    {
        return std::numeric_limits<double>::infinity();
    }
    if ((0 != population) && (rows >= population))
    {
        return static_cast<double>(groups);
    }
    const double n = static_cast<double>(rows);
    const double seen = static_cast<double>(groups);
    const double all = static_cast<double>(population);
    const auto shown = [n, all](double keys) {
        const double exponent = (0.0 == all) ? -n / keys : all / keys * std::log1p(-n / all);
        return keys * -std::expm1(exponent);
    };
    double low = seen;
    double high = seen * MAX_GROUP_ESTIMATE_FACTOR;
    if (shown(high) < seen)
    {
        return std::numeric_limits<double>::infinity();
    }
    for (int i = 0; i < 64; ++i)
    {
        const double middle = (low + high) / 2;
        (shown(middle) < seen ? low : high) = middle;
    }
    return high;
}

void ETHashGroups::Open(uint32_t cursorType)
{
    ForgetGroups();
    // A join below fills its index of the inner side with all the memory it
    // is granted while its first rows are read, and holds it to the end: the
    // sort's room is kept from it until a row goes to the sort or the groups
    // need it, so that the index spills sooner rather than the sort merging
    // its runs in many passes (more memory never writes more).
    const uint64_t keptRoom = GetOperand()->GetRoomKeptFromJoin(*m_manager);
    if (0 != keptRoom)
    {
        m_isSortRoomReserved = true;
        m_manager->ReserveRoom(this, keptRoom);
    }
    GetOperand()->Open(cursorType);
}

void ETHashGroups::Close()
{
    GetOperand()->Close();
    ForgetGroups();
}

void ETHashGroups::Reset()
{
    GetOperand()->Reset();
    ForgetGroups();
}

void ETHashGroups::CheckCanceled() const
{
    if (nullptr != m_cancelFlag)
    {
        CheckOperationCanceled(m_cancelFlag->load());
    }
}

void ETHashGroups::AppendCompared(const KeyColumn& key, const unsigned char* value, uint32_t length)
{
    switch (key.m_form)
    {
    case KeyForm::TEXT:
    {
        // The length goes before the key once the key is made.
        const size_t start = m_keyBytes.size();
        m_keyBytes.resize(start + sizeof(uint32_t));
        key.m_comparer->AppendEqualityKey(value, static_cast<int32_t>(length), m_keyBytes);
        const uint32_t size = static_cast<uint32_t>(m_keyBytes.size() - start - sizeof(uint32_t));
        std::memcpy(m_keyBytes.data() + start, &size, sizeof(size));
        return;
    }
    case KeyForm::FLOATING:
        // Zero of either sign is one value; every NaN is one value.
        if (sizeof(double) == key.m_width)
        {
            double number;
            std::memcpy(&number, value, sizeof(number));
            number = std::isnan(number) ? std::numeric_limits<double>::quiet_NaN() : (number + 0.0);
            Append(m_keyBytes, &number, sizeof(number));
        }
        else
        {
            float number;
            std::memcpy(&number, value, sizeof(number));
            number = std::isnan(number) ? std::numeric_limits<float>::quiet_NaN() : (number + 0.0f);
            Append(m_keyBytes, &number, sizeof(number));
        }
        return;
    case KeyForm::DECIMAL:
    {
        Support::TDWExactNumericType number;
        std::memcpy(static_cast<void*>(&number), value, sizeof(number));
        const Support::TDWExactNumericType normal = WithoutTrailingZeros(number);
        const uint32_t wordCount = (normal.WordCount <= Support::TDWExactNumericType::MAX_WORD_COUNT)
                                       ? normal.WordCount
                                       : Support::TDWExactNumericType::MAX_WORD_COUNT;
        const uint32_t size = 2 * sizeof(uint16_t) + wordCount * sizeof(uint16_t);
        Append(m_keyBytes, &size, sizeof(size));
        Append(m_keyBytes, &normal.Exponent, sizeof(normal.Exponent));
        Append(m_keyBytes, &normal.WordCount, sizeof(normal.WordCount));
        Append(m_keyBytes, normal.Words, wordCount * sizeof(uint16_t));
        return;
    }
    case KeyForm::TIME:
    {
        Support::TDWTime time;
        std::memcpy(static_cast<void*>(&time), value, sizeof(time));
        time.Filler = 0;
        Append(m_keyBytes, &time, sizeof(time));
        return;
    }
    case KeyForm::GUID:
        Append(m_keyBytes, value, key.GetComparedWidth());
        return;
    case KeyForm::BYTES:
        break;
    }
    if (key.m_isVariable)
    {
        AppendValue(m_keyBytes, value, length);
    }
    else
    {
        Append(m_keyBytes, value, key.m_width);
    }
}

bool ETHashGroups::EncodeKeys()
{
    m_keyBytes.clear();
    ETRelationalExpr* input = GetOperand();
    for (uint16_t i = 0; i < m_keys.size(); ++i)
    {
        Support::SqlData* data = m_keyRequests[i].GetData();
        data->SetNull(false);
        input->RetrieveData(i, m_keyRequests[i]);
        if (data->IsNull())
        {
            m_keyBytes.push_back(0);
            continue;
        }
        m_keyBytes.push_back(1);
        AppendCompared(m_keys[i], static_cast<const unsigned char*>(data->GetBuffer()),
                       m_keys[i].m_isVariable ? data->GetLength() : m_keys[i].m_width);
    }
    m_comparedLength = static_cast<uint32_t>(m_keyBytes.size());
    if ((nullptr != m_loaded) && (m_comparedLength == m_heldComparedLength) &&
        (0 == std::memcmp(m_keyBytes.data(), m_heldKeyBytes.data(), m_comparedLength)))
    {
        return true;
    }
    // The values themselves, where the compared bytes may differ.
    for (uint16_t i = 0; i < m_keys.size(); ++i)
    {
        const Support::SqlData* data = m_keyRequests[i].GetData();
        if (m_keys[i].KeepsOriginal() && !data->IsNull())
        {
            AppendValue(m_keyBytes, data->GetBuffer(),
                        m_keys[i].m_isVariable ? data->GetLength() : m_keys[i].m_width);
        }
    }
    return false;
}

void ETHashGroups::SaveLoadedState()
{
    if (nullptr != m_loaded)
    {
        SaveStates(m_loaded);
    }
}

void ETHashGroups::LoadState(const unsigned char* payload)
{
    for (size_t i = 0; i < m_states.size(); ++i)
    {
        m_states[i]->LoadState(payload + m_stateOffsets[i]);
    }
}

bool ETHashGroups::FoldSortedRow()
{
    // The row's aggregates, apart from the held groups': added to the
    // pending row's where the keys are its, else on their own.
    SaveLoadedState();
    m_loaded = nullptr;
    const bool isPendingGroup = m_hasPendingRow && (m_comparedLength == m_pendingComparedLength) &&
                                (0 == std::memcmp(m_keyBytes.data(), m_pendingKeyBytes.data(), m_comparedLength));
    if (isPendingGroup)
    {
        LoadState(m_pendingState.data());
    }
    else
    {
        for (ETValueExpr* aggregate : m_aggregates)
        {
            aggregate->Reset();
        }
    }
    m_listener->OnRow();
    if (isPendingGroup)
    {
        SaveStates(m_pendingState.data());
        return false;
    }
    const bool isEmitted = EmitPendingRow();
    SaveStates(m_pendingState.data());
    m_pendingKeyBytes.swap(m_keyBytes);
    m_pendingComparedLength = m_comparedLength;
    m_hasPendingRow = true;
    return isEmitted;
}

bool ETHashGroups::EmitPendingRow()
{
    if (!m_hasPendingRow)
    {
        return false;
    }
    m_rowState.swap(m_pendingState);
    m_sortedKeyBytes.swap(m_pendingKeyBytes);
    DecodeKeys(m_sortedKeyBytes.data());
    m_hasPendingRow = false;
    m_isRowSorted = true;
    return true;
}

void ETHashGroups::SaveStates(unsigned char* into)
{
    for (size_t i = 0; i < m_states.size(); ++i)
    {
        m_states[i]->SaveState(into + m_stateOffsets[i]);
    }
}

bool ETHashGroups::DoMove(const ETMoveRequest& request)
{
    m_isRowSorted = false;
    if (Phase::READING != m_phase)
    {
        return false;
    }
    ETRelationalExpr* input = GetOperand();
    if (!m_groups)
    {
        const bool isMoved = input->Move(request);
        ReleaseSortRoom();
        if (isMoved)
        {
            return true;
        }
        m_phase = Phase::SORTED;
        return false;
    }
    while (!m_isInputRead && input->Move(request))
    {
        CheckCanceled();
        ++m_rowsRead;
        if (EncodeKeys())
        {
            // The group of the row before (a join's further match of one
            // outer row): its state is loaded.
            ++m_repeatedRows;
            m_listener->OnRow();
            continue;
        }
        unsigned char* payload = nullptr;
        // Once a row has gone to the sort, memory that comes back later must
        // not start a group there that the sort already has rows of.
        const bool mayAdd = !m_hasSortedRows && MayAddGroup();
        ETDistinctRowSet::Outcome outcome = m_groups->Insert(
            m_keyBytes.data(), m_comparedLength, static_cast<uint32_t>(m_keyBytes.size()), payload, mayAdd);
        if ((ETDistinctRowSet::Outcome::REFUSED == outcome) && mayAdd && m_isSortRoomReserved)
        {
            // The join's index has filled: the room kept from it is shared
            // as the groups' share leaves it.
            ReleaseSortRoom();
            outcome = m_groups->Insert(m_keyBytes.data(), m_comparedLength, static_cast<uint32_t>(m_keyBytes.size()),
                                       payload);
        }
        RowBlockStore* donor =
            ((ETDistinctRowSet::Outcome::REFUSED == outcome) && mayAdd) ? input->FindMemoryDonor(*m_manager) : nullptr;
        if (nullptr != donor)
        {
            // The input's read-only rows give up blocks before the row goes
            // to the sort: those read back drop at no cost.
            m_groups->SetDonor(donor);
            outcome = m_groups->Insert(m_keyBytes.data(), m_comparedLength, static_cast<uint32_t>(m_keyBytes.size()),
                                       payload);
            m_groups->SetDonor(nullptr);
        }
        if (ETDistinctRowSet::Outcome::REFUSED == outcome)
        {
            // No room for another group: the row goes to the sort, which
            // takes its room now.
            ReleaseSortRoom();
            m_hasSortedRows = true;
            // With carried states, rows of one group in a row (a join's
            // matches of one outer row) go to the sort as one.
            if (!m_isCarryingStates || FoldSortedRow())
            {
                return true;
            }
            continue;
        }
        // The next row compares its keys with this row's.
        m_keyBytes.swap(m_heldKeyBytes);
        m_heldComparedLength = m_comparedLength;
        if (payload == m_loaded)
        {
            ++m_repeatedRows;
        }
        else
        {
            SaveLoadedState();
            if (ETDistinctRowSet::Outcome::NEW == outcome)
            {
                for (ETValueExpr* aggregate : m_aggregates)
                {
                    aggregate->Reset();
                }
            }
            else
            {
                LoadState(payload);
            }
            m_loaded = payload;
        }
        m_listener->OnRow();
    }
    m_isInputRead = true;
    if (EmitPendingRow())
    {
        return true;
    }
    ReleaseSortRoom();
    SaveLoadedState();
    m_loaded = nullptr;
    // The sorted groups start from empty states, keeping their values apart.
    UseValueStore(nullptr);
    for (ETValueExpr* aggregate : m_aggregates)
    {
        aggregate->Reset();
    }
    m_phase = Phase::SORTED;
    return false;
}

void ETHashGroups::DecodeKeys(const unsigned char* bytes)
{
    const unsigned char* position = bytes;
    for (size_t i = 0; i < m_keys.size(); ++i)
    {
        const bool isNull = (0 == *position++);
        m_keyValues[i] = nullptr;
        if (isNull)
        {
            continue;
        }
        uint32_t length = m_keys[i].GetComparedWidth();
        if (m_keys[i].HasComparedLength())
        {
            std::memcpy(&length, position, sizeof(length));
            position += sizeof(length);
        }
        m_keyValues[i] = position;
        m_keyLengths[i] = length;
        position += length;
    }
    // The values whose compared bytes may differ follow.
    for (size_t i = 0; i < m_keys.size(); ++i)
    {
        if (m_keys[i].KeepsOriginal() && (nullptr != m_keyValues[i]))
        {
            std::memcpy(&m_keyLengths[i], position, sizeof(uint32_t));
            position += sizeof(uint32_t);
            m_keyValues[i] = position;
            position += m_keyLengths[i];
        }
    }
}

bool ETHashGroups::NextGroup()
{
    if (Phase::HELD != m_phase)
    {
        UseValueStore(m_values.get());
        m_phase = Phase::HELD;
    }
    const unsigned char* bytes = nullptr;
    uint32_t length = 0;
    unsigned char* payload = nullptr;
    if (!m_groups || !m_groups->Next(m_cursor, bytes, length, payload))
    {
        return false;
    }
    CheckCanceled();
    DecodeKeys(bytes);
    LoadState(payload);
    return true;
}

void ETHashGroups::RewindGroups() noexcept
{
    m_cursor = 0;
    if (Phase::HELD == m_phase)
    {
        UseValueStore(nullptr);
        m_phase = Phase::SORTED;
    }
}

bool ETHashGroups::RetrieveData(uint16_t column, ETDataRequest& request)
{
    if ((Phase::READING == m_phase) && m_isRowSorted && (column < m_keys.size()))
    {
        return RetrieveKey(column, request);
    }
    if ((Phase::READING == m_phase) && m_isRowSorted)
    {
        // The sort keeps the row's state, not the values it was made of.
        Support::SqlData* data = request.GetData();
        if (column != m_stateColumn)
        {
            data->SetNull(true);
            return false;
        }
        data->SetNull(false);
        return DSI::DSITypeUtilities::OutputBinaryData(m_rowState.data(), m_stateSize, data, request.GetOffset(),
                                                       request.GetMaxSize());
    }
    if (Phase::READING == m_phase)
    {
        return GetOperand()->RetrieveData(column, request);
    }
    if (Phase::SORTED == m_phase)
    {
        if (nullptr == m_sortedGroups)
        {
            RaiseInvalidOperation("RetrieveData", SOURCE_UNIT, __LINE__);
        }
        return m_sortedGroups->RetrieveData(column, request);
    }
    if (column >= m_keys.size())
    {
        RaiseInvalidArgument("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    return RetrieveKey(column, request);
}

bool ETHashGroups::RetrieveKey(uint16_t column, ETDataRequest& request)
{
    Support::SqlData* data = request.GetData();
    if (nullptr == m_keyValues[column])
    {
        data->SetNull(true);
        return false;
    }
    data->SetNull(false);
    if (m_keys[column].m_isVariable)
    {
        // The empty value still needs an address: no address means NULL.
        static const unsigned char s_empty = 0;
        return DSI::DSITypeUtilities::OutputBinaryData((0 == m_keyLengths[column]) ? &s_empty : m_keyValues[column],
                                                       m_keyLengths[column], data, request.GetOffset(),
                                                       request.GetMaxSize());
    }
    std::memcpy(data->GetBuffer(), m_keyValues[column], m_keys[column].m_width);
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
