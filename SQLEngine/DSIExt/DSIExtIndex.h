#pragma once

#include <cstdint>
#include <functional>

#include "SQLEngine/DSIExt/DSIExtColumnCondition.h"

namespace Orvel {
namespace DSI {
class IColumns;
}
namespace Support {
class SqlData;
}
namespace SQLEngine {

class DSIExtIndexMetadata;
class DSIExtSeekCondition;
class IBookmarkComparator;

// An opened index of a data store's table, which the engine reads through
// seek conditions. No data store of this system exposes indexes yet; how an
// index carries out a seek and yields rows is the data store's affair.
//
// Index columns are numbered in key order from 0, as the key columns are.
class DSIExtIndex
{
public:
    virtual ~DSIExtIndex() = default;

    // The key columns in key order; each column's GetMetadata is the type
    // of its key values. Owned by the index.
    virtual DSI::IColumns* GetKeyColumns() = 0;
    // Whether a seek may cover fewer key columns (its equality values and
    // its last condition) than there are.
    virtual bool IsPartialKeySeekSupported() = 0;
    // Whether a condition of the kind is accepted on the key column at the
    // position (from 0).
    virtual bool IsColumnConditionSupported(DSIExtColumnConditionType type, uint16_t position) = 0;
    // Positions the index before the first of the rows the condition
    // describes (all rows in index order for null). The condition's
    // segments are valid only during the call.
    virtual void Seek(const DSIExtSeekCondition* condition) = 0;
    // A seek of the condition (equality segments only) is likely to follow,
    // after the seeks announced before it: the index may start finding its
    // rows now. The segments are valid only during the call. False once the
    // index takes no more announcements in this execution, as by default.
    virtual bool ExpectSeek(const DSIExtSeekCondition* /*condition*/) { return false; }
    // Told before the first seek of an execution: the engine will seek at
    // least `least` and at most `most` times (UINT64_MAX: not known), once
    // for each row the other side of the join gives. Nothing by default.
    virtual void ExpectSeekCount(uint64_t /*least*/, uint64_t /*most*/) {}
    // Told before Open where the other side tells it: whether that side's
    // first rows have come (its first seek then at hand), as asked during
    // Open; empty otherwise. Nothing by default.
    virtual void ExpectOuterAnswer(std::function<bool()> /*isAnswerIn*/) {}

    virtual void Open() = 0;
    virtual void Close() = 0;
    // The description the index was opened from; owned by the table.
    virtual DSIExtIndexMetadata* GetMetadata() = 0;
    // Steps to the next entry of the current seek; false at its end.
    virtual bool MoveNext() = 0;
    // Back to before the first entry of the current seek.
    virtual void Rewind() = 0;
    // Reads the current entry's index column as a table's RetrieveData does;
    // true when more of the value remains.
    virtual bool RetrieveData(uint16_t indexColumn, Support::SqlData* data, int64_t offset,
                              int64_t maxSize) = 0;

    // The row operations of the table, passed through an index read; an
    // index that cannot write refuses with SEInvalidOperationException.
    virtual void DeleteRow();
    virtual bool WriteData(uint16_t indexColumn, Support::SqlData* data, int64_t offset, bool isDefault);
    virtual void OnStartDMLBatch(int32_t /*dmlKind*/, int64_t /*rowEstimate*/) {}
    virtual void OnFinishDMLBatch() {}
    virtual void OnStartRowUpdate() {}
    virtual void OnFinishRowUpdate() {}

    // Whether each entry names its table row by a bookmark.
    virtual bool ProvidesTableBookmarks() { return false; }
    // Whether a seek yields its entries in ascending bookmark order.
    virtual bool KeepsBookmarkOrder() { return false; }
    // Orders the table bookmarks; null when the index gives none. Owned by
    // the index.
    virtual IBookmarkComparator* GetBookmarkComparator() { return nullptr; }
    // The current entry's table bookmark, valid until the next move;
    // SEInvalidOperationException "GetTableBookmark" without bookmarks.
    virtual const unsigned char* GetTableBookmark();
};

} // namespace SQLEngine
} // namespace Orvel
