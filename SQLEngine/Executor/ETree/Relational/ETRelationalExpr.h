#pragma once

#include <cstdint>
#include <vector>

#include "DSI/IBookmarkable.h"
#include "SQLEngine/Executor/ETree/ETNode.h"

namespace Orvel {
namespace DSI {
class IColumn;
class IColumns;
class MemoryManager;
} // namespace DSI
namespace SQLEngine {

class ETDataRequest;
class ETJoin;
class ETTable;
class ETUpdatableRelationalExpr;
class RowBlockStore;

// How far the rows of a join that goes by partitions have come.
struct ETPartitionProgress
{
    uint32_t m_begun = 0;     // the partitions begun (the current one and those before)
    uint32_t m_count = 0;     // all partitions
    uint64_t m_rowsBegun = 0; // the outer rows of the partitions begun
    uint64_t m_rows = 0;      // all outer rows
};

// A node that produces rows, stepped one at a time, and can name its current
// row by bookmark. Owned by its one parent.
class ETRelationalExpr : public ETExpr, public DSI::IBookmarkable
{
public:
    bool IsRelationalExpr() const override { return true; }

    // The read-once notice: the relation will be read in one pass, so it need
    // not cache rows. By default passed to every relational child in order.
    void Open() override;
    // Opens the relation for reading with the data-store cursor type;
    // relational children are opened with cursor type 0.
    virtual void Open(uint32_t cursorType) = 0;
    // The open relation will be read from its first row, unchanged before:
    // tables over a server's rows ask for them now. Passed on only by nodes
    // that read their operand whenever they are read (a selection, a
    // projection), never by nodes that may answer from a cache.
    virtual void StartReading() {}
    virtual bool IsJoin() const { return false; }
    // Whether reading the relation reads a join (through a selection or a
    // projection): its index of the inner side keeps the memory it takes.
    virtual bool IsReadThroughJoin() const { return IsJoin(); }
    // The room a sort or grouping reading this relation keeps from the join
    // it reads through while the join fills its index of the inner side (a
    // quarter of the manager's limit, at most 4 MiB): what the index takes
    // it holds to the end, and left less, the operator above would merge
    // small runs in many passes (more memory never writes more). 0 without
    // such a join, where swapping is not allowed, or below a limit where
    // the index needs all of it to spill its entries once.
    uint64_t GetRoomKeptFromJoin(DSI::MemoryManager& manager) const;
    // Where the rows come partition by partition by the hash of a join's key
    // (a join past memory, read through a selection or a projection): how
    // far they have come. The rows of a key of the join then come within one
    // partition. False, nothing set, otherwise.
    virtual bool GetPartitionProgress(ETPartitionProgress& /*progress*/) const { return false; }
    virtual bool IsUpdatable() const { return false; }
    virtual ETTable* GetAsTable();
    virtual ETUpdatableRelationalExpr* GetAsUpdatableRelationalExpr();
    virtual ETJoin* GetAsJoin();
    virtual DSI::IColumn* GetColumn(uint16_t column);
    virtual DSI::IColumns* GetColumns();
    virtual uint16_t GetColumnCount() = 0;
    virtual bool IsDataNeeded(uint16_t /*column*/) { return true; }
    // -1 when unknown.
    virtual int64_t GetRowCount() = 0;
    virtual bool IsBookmarkable() = 0;
    // Writes the column's value in the current row into the request, as a
    // value expression's RetrieveData does.
    virtual bool RetrieveData(uint16_t column, ETDataRequest& request) = 0;
    // From now RetrieveData reads the row that many rows past the current
    // one, which stays current for moves (0: the current row again); false,
    // nothing changed, when that row is not at hand (a scan's rows in
    // memory) or the relation does not peek, as by default.
    virtual bool SetPeek(uint64_t ahead) { return 0 == ahead; }
    // The rows from the current one on (counting it) that the relation will
    // still give, as far as known without reading on: at least `least`, at
    // most `most` (UINT64_MAX: no bound). Nothing known by default.
    virtual void CountRowsAhead(uint64_t& least, uint64_t& most)
    {
        least = 0;
        most = UINT64_MAX;
    }
    // Whether the relation tells (IsAnswerIn) when the rows StartReading
    // asked for have come, so that the first row is at hand without a wait;
    // not by default.
    virtual bool TellsAnswer() { return false; }
    virtual bool IsAnswerIn() { return false; }
    // Marks the node and its relational descendants as ones that will be
    // closed and opened again (caching nodes then keep their caches). A
    // marked node returns at once.
    virtual void RetainCaches();
    bool IsRetainCachesMarked() const noexcept { return m_retainCaches; }
    // A store of rows this relation holds read-only while it is read (rows
    // written to swap at most once, read back when needed), whose blocks a
    // table filled from it may take when memory runs out; null for none. By
    // default the relational children's, the last first (a join's inner
    // operand). Valid until the relation moves again.
    virtual RowBlockStore* GetMemoryDonor();
    // GetMemoryDonor's store when its blocks come from the manager; null
    // otherwise.
    RowBlockStore* FindMemoryDonor(const DSI::MemoryManager& manager);

    // The row step every reader uses: DoMove, then on a row every registered
    // listener is marked invalidated, in registration order.
    bool Move(const ETMoveRequest& request);
    // While an outer join shows a row NULL-extended, every relation of its
    // NULL-supplying side, however deep, reads NULL in every column: a
    // column reference checks its relation, so that the rows those relations
    // were last on never show through. Each call with true is paired with
    // one with false; both reach the relational descendants and invalidate
    // the listeners of every node reached.
    void SetNullExtended(bool isNullExtended);
    bool IsNullExtended() const noexcept { return 0 != m_nullExtensions; }
    // A null listener is refused; one already registered is not added again.
    void AddCacheInvalidationListener(ETCacheInvalidationListener* listener) { m_listeners.Add(listener); }

protected:
    // True when positioned on a row, false at the end. A parent that calls a
    // child's DoMove itself notifies that child's listeners afterwards.
    virtual bool DoMove(const ETMoveRequest& request) = 0;
    void NotifyCacheInvalidationListeners() noexcept { m_listeners.InvalidateAll(); }
    // Marks this node alone (a node whose own cache makes its children's
    // unneeded).
    void MarkRetainCaches() noexcept { m_retainCaches = true; }

private:
    ETCacheInvalidationListenerList m_listeners;
    // Outer joins enclosing one another may each NULL-extend this node.
    uint16_t m_nullExtensions = 0;
    bool m_retainCaches = false;
};

} // namespace SQLEngine
} // namespace Orvel
