#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "DSI/IColumns.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Relational/ETDistinctRowSet.h"
#include "SQLEngine/Executor/ETree/Relational/ETRowListener.h"
#include "SQLEngine/Executor/ETree/Relational/ETUnaryRelationalExpr.h"
#include "SQLEngine/Executor/TemporaryTable/SortRunMerger.h"

namespace Orvel {
namespace DSI {
class DSIDefaultComparator;
class MemoryManager;
}
namespace SQLEngine {

class DSIExtDataEngineContext;
class ETAggregateState;
class ETAggregateValueStore;
struct ETKeyColumn;
class ETKeySet;
class ETRowListener;
class ETStateCombiner;
class ETValueExpr;

// The groups of a grouped aggregation held as one row each: the group's keys
// and the saved states of its aggregates, in a hash table whose buffers the
// memory manager grants. Its input is the grouping projection (keys first);
// its rows are the input rows it has no room for, for the sort that groups
// them after it.
//
// The groups take at most about half of what the statement's other
// structures that cannot give their memory up (a join's index) leave of the
// manager's limit, and leave the sort an eighth of the limit below the
// manager's threshold; where rows mostly repeat the group of the row before
// them (as a join's matches do) they take what those structures leave below
// the threshold but half the limit, up to 4 MiB: so the sort keeps room to
// sort the rows of the others in one merge. Where the groups seen against
// the runs of rows of one group read when they reach that (as keys drawn at
// random would show) say that every group fits in what those structures
// leave of the limit less an eighth of it, they may take that: each held
// group folds its later rows, which the sort would write. Rows that come
// partition by partition (a join past memory) are drawn from the rows of
// the partitions begun alone, and once a partition has been read whole each
// partition to come may add as many groups as it did: groups judged to fit
// are judged so again as each partition ends, and past what they then hold
// no group is added.
//
// Once a row has gone to the sort, only the groups already held take rows:
// memory that comes back later (another statement's or the input's) adds no
// group, since the sort may hold rows of it.
//
// Each input row whose group is held, or can be added, updates that group:
// the aggregates take the group's saved state, the row listener is told of
// the row, and the state is saved again. Values of any length that the
// aggregates keep (a text extreme) lie in a value store beside the groups,
// counted with them. Keys are held by the bytes their comparison sees (text
// without the trailing blanks and tabs its collation ignores, in any
// encoding, zero and NaN of one sign, decimals without trailing zeros, times
// without the filler, GUIDs without the validity flag), so the hash finds
// equal keys; CanHold says whether the keys allow that. A key that compares
// by its value keeps the value of the group's first row for the output.
// Long keys are held whole.
//
// The key columns read the input row while the input is read (or the keys
// of the row that goes to the sort, with carried states), then the rows of
// the sorted groups (SetSortedGroups), and once the held groups are output,
// the current held group's keys.
class ETHashGroups : public ETUnaryRelationalExpr
{
public:
    // Whether keys of these columns compare equal exactly when the bytes the
    // hash sees are equal: integers, floating values, decimals, dates, times,
    // timestamps, GUIDs, binary data and text that compares in code-point
    // order (the default comparer, trailing blanks counting or not), long
    // data too (held whole).
    static bool CanHold(DSI::IColumns* keyDescriptions, DSIExtDataEngineContext* context);

    // The keys are input columns 0 to n - 1 as described. Raises
    // "InvalidArgument" for keys that CanHold refuses. Until HoldGroups it
    // holds no group and passes every row on.
    ETHashGroups(Support::AutoPtr<ETRelationalExpr> input, std::unique_ptr<DSI::IColumns> keyDescriptions,
                 const std::atomic<bool>* cancelFlag, DSIExtDataEngineContext* context);
    ~ETHashGroups() override;

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_HASH_GROUPS; }
    Support::orvel_wstring GetLogString() const override;
    // Open, Reset and Close forget the groups.
    void Open(uint32_t cursorType) override;
    void Close() override;
    bool IsOpen() const override { return GetOperand()->IsOpen(); }
    void Reset() override;
    DSI::IColumn* GetColumn(uint16_t column) override { return GetOperand()->GetColumn(column); }
    DSI::IColumns* GetColumns() override { return GetOperand()->GetColumns(); }
    uint16_t GetColumnCount() override { return GetOperand()->GetColumnCount(); }
    int64_t GetRowCount() override { return -1; }
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;
    bool IsBookmarkable() override { return false; }

    // The aggregates, their states (same order) and the listener (not owned)
    // outlive the node; every aggregate of the aggregation must be among
    // them. "InvalidArgument" for lists of different lengths or no listener.
    void HoldGroups(const std::vector<ETValueExpr*>& aggregates, const std::vector<ETAggregateState*>& states,
                    ETRowListener* listener);
    // Whether every aggregate's states combine (see
    // ETAggregateState::CanCombineStates), after HoldGroups.
    bool CanCombineStates() const noexcept;
    // A binary column of the aggregates' states (owned by the caller).
    DSI::IColumn* MakeStateColumn() const;
    // Rows that go to the sort carry their own partial aggregates as the
    // sorted rows' state column (the column number: the first past the
    // keys; the sort reads no other), and NULL for the other columns past
    // the keys. The sort combines the states
    // of equal keys (GetStateCombiner), and the sorted groups' rows are then
    // reported to GetSortedStateListener, which folds their states into the
    // aggregates. Rows of one group that go to the sort one after another go
    // as one row, their states combined. Only where CanCombineStates.
    void CarryStates(uint16_t stateColumn);
    ETStateCombiner* GetStateCombiner() noexcept { return &m_combiner; }
    ETRowListener* GetSortedStateListener() noexcept { return &m_sortedStateListener; }
    // The manager (not owned; null: the process's) that grants the groups'
    // buffers from now on; the groups held are forgotten.
    void UseMemoryManager(DSI::MemoryManager* manager);
    // The node (not owned) whose rows the columns read once the input is read.
    void SetSortedGroups(ETRelationalExpr* sortedGroups) noexcept { m_sortedGroups = sortedGroups; }
    // Goes to the next held group (in the order the groups came) and gives
    // the aggregates its state; false after the last.
    bool NextGroup();
    // The held groups are output again from the first.
    void RewindGroups() noexcept;
    uint64_t GetGroupCount() const noexcept { return m_groups ? m_groups->GetRowCount() : 0; }

protected:
    // Updates the held groups and stops on a row it has no room for.
    bool DoMove(const ETMoveRequest& request) override;

private:
    // Folds partial states of the sort's rows of equal keys.
    class StateCombiner : public ETStateCombiner
    {
    public:
        explicit StateCombiner(ETHashGroups& groups) : m_groups(groups) {}
        void Combine(unsigned char* into, const unsigned char* state) override;

    private:
        ETHashGroups& m_groups;
    };
    // Folds the state of each sorted row of a group into the aggregates.
    class SortedStateListener : public ETRowListener
    {
    public:
        explicit SortedStateListener(ETHashGroups& groups) : m_groups(groups) {}
        void OnRow() override;

    private:
        ETHashGroups& m_groups;
    };

    enum class Phase
    {
        READING, // the input is read
        SORTED,  // the sorted groups are output
        HELD,    // the held groups are output
    };

    // The groups' room past their share.
    enum class Room
    {
        UNJUDGED,           // the share not reached yet
        HALF,               // none
        ALL_BUT_SORT_SHARE, // up to all but the sort's share
    };

    // How the compared bytes of a key are made from its value.
    enum class KeyForm : uint8_t
    {
        BYTES,        // the value's bytes
        TEXT,         // the comparer's equality key
        FLOATING,     // one zero, one NaN
        DECIMAL,      // exponent, word count and words without trailing decimal zeros
        TIME,         // the filler zeroed
        GUID,         // the 16 bytes before the validity flag
    };

    struct KeyColumn
    {
        KeyForm m_form;
        bool m_isVariable; // the value has a length
        uint8_t m_width;   // the bytes of a fixed value
        // The comparer of TEXT (owned by the key set).
        DSI::DSIDefaultComparator* m_comparer;
        // The compared bytes have a length before them.
        bool HasComparedLength() const noexcept { return m_isVariable || (KeyForm::DECIMAL == m_form); }
        // The compared bytes may differ from the value's.
        bool KeepsOriginal() const noexcept { return KeyForm::BYTES != m_form; }
        // The compared bytes of a fixed value without a length.
        uint32_t GetComparedWidth() const noexcept;
    };

    // The key as the hash holds it; false for a comparison whose equal values
    // the hash cannot bring to equal bytes.
    static bool DescribeKey(const ETKeyColumn& key, KeyColumn& column);
    // Appends the compared bytes of a non-NULL value.
    void AppendCompared(const KeyColumn& key, const unsigned char* value, uint32_t length);
    // Gives the aggregates the value store (null: their own buffers).
    void UseValueStore(ETAggregateValueStore* store) noexcept;
    // Bytes of the groups and of the values they keep.
    uint64_t GetHeldBytes() const noexcept;
    void ReleaseSortRoom();
    // Whether a group not held may be added (the room above).
    bool MayAddGroup();
    // Whether every group to come is expected to fit in room bytes, the
    // groups held taking held bytes.
    bool DoAllGroupsFit(uint64_t held, uint64_t room, const ETPartitionProgress& progress) const;
    // The number of keys that n rows showing these groups were drawn from at
    // random, from the rows of a population (0: without end) without putting
    // them back; infinite where every row was a new group or past reach.
    static double EstimateGroupCount(uint64_t rows, uint64_t groups, uint64_t population) noexcept;

    // The current input row's key bytes: the compared bytes, then the values
    // of the keys whose compared bytes may differ from them. True, with only
    // the compared bytes made, where they are those of the loaded group.
    bool EncodeKeys();
    void ForgetGroups();
    void SaveLoadedState();
    // With carried states, takes the current input row (its keys encoded)
    // that goes to the sort into the pending row: its aggregates are added
    // to the pending row's where the keys are equal; else the pending row
    // goes to the sort (true) and the current row becomes pending.
    bool FoldSortedRow();
    // Makes the pending row (if any) the row the sort reads: its keys and
    // its state; false where none is pending.
    bool EmitPendingRow();
    void SaveStates(unsigned char* into);
    // Key column of the held group output, or of the row the sort reads.
    bool RetrieveKey(uint16_t column, ETDataRequest& request);
    void LoadState(const unsigned char* payload);
    // Finds where each key of a held group lies.
    void DecodeKeys(const unsigned char* bytes);
    void CheckCanceled() const;

    std::unique_ptr<DSI::IColumns> m_keyDescriptions;
    // The comparers of the TEXT keys.
    std::unique_ptr<ETKeySet> m_keySet;
    std::vector<KeyColumn> m_keys;
    std::vector<ETDataRequest> m_keyRequests;
    std::vector<ETValueExpr*> m_aggregates;
    std::vector<ETAggregateState*> m_states;
    std::vector<uint32_t> m_stateOffsets;
    ETRowListener* m_listener = nullptr;
    const std::atomic<bool>* m_cancelFlag;
    DSI::MemoryManager* m_manager;
    // Whether room is kept for the sort from a join below (until a row goes
    // to the sort or the groups need it).
    bool m_isSortRoomReserved = false;
    uint32_t m_stateSize = 0;
    std::unique_ptr<ETDistinctRowSet> m_groups;
    std::unique_ptr<ETAggregateValueStore> m_values;
    std::vector<unsigned char> m_keyBytes;
    uint32_t m_comparedLength = 0;
    // The key bytes of the last row held (the loaded group's, while one is).
    std::vector<unsigned char> m_heldKeyBytes;
    uint32_t m_heldComparedLength = 0;
    unsigned char* m_loaded = nullptr;
    Phase m_phase = Phase::READING;
    Room m_room = Room::UNJUDGED;
    // A row has gone to the sort: no group is added after it, so that no
    // group has rows both held and sorted.
    bool m_hasSortedRows = false;
    uint64_t m_rowsRead = 0;
    // Rows of the group of the row before them.
    uint64_t m_repeatedRows = 0;
    // Rows that come partition by partition: the partitions begun when last
    // seen, the groups held when the current one began, the groups each
    // partition read whole added last, and whether one was.
    uint32_t m_partitionsBegun = 0;
    uint64_t m_groupsBeforePartition = 0;
    uint64_t m_partitionGroups = 0;
    bool m_isPartitionRead = false;
    ETRelationalExpr* m_sortedGroups = nullptr;
    uint64_t m_cursor = 0;
    // The current held group's keys: each value's bytes and length, or null
    // for NULL.
    std::vector<const unsigned char*> m_keyValues;
    std::vector<uint32_t> m_keyLengths;
    StateCombiner m_combiner{*this};
    SortedStateListener m_sortedStateListener{*this};
    // With carried states: the state column of the sorted rows, the state
    // and key bytes of the row last sent to the sort, and whether the sort
    // reads that row; the row that goes to the sort next, once a row of
    // other keys comes (or the input ends).
    bool m_isCarryingStates = false;
    uint16_t m_stateColumn = 0;
    std::vector<unsigned char> m_rowState;
    std::vector<unsigned char> m_sortedKeyBytes;
    bool m_isRowSorted = false;
    bool m_hasPendingRow = false;
    std::vector<unsigned char> m_pendingState;
    std::vector<unsigned char> m_pendingKeyBytes;
    uint32_t m_pendingComparedLength = 0;
    // The input's last row was read (a pending row may still go to the sort).
    bool m_isInputRead = false;
    std::unique_ptr<ETDataRequest> m_stateRequest;
};

} // namespace SQLEngine
} // namespace Orvel
