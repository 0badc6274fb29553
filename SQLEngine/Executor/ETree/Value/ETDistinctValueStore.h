#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DSI/ICollation.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace DSI {
class DSIResultSetColumns;
class ICollationComparator;
} // namespace DSI
namespace SQLEngine {

class DSIExtDataEngineContext;
class ETDataRequest;
class ETSortedTemporaryTable;

// The values of one group of a DISTINCT aggregate: appended as they come,
// duplicates included, then sorted once and read back one per distinct value
// in ascending order.
//
// Values live in a one-column sorted temporary table (which may spill to the
// swap file). Long character and binary values are kept whole in memory
// instead: the table would keep and compare only their first bytes, and two
// different values must never count as one. So are exact numbers no record
// holds (SqlData::SetLongNumber; only a holder that accepts them gives one),
// by their normalized digits and exponent, after the table's values and in
// no order of value; one a record holds exactly joins the table's values as
// that record.
//
// States: none (after construction and Clear), writing (AppendValue),
// reading (MoveToNextValue). RetrieveValue outside reading raises
// "InvalidOperation".
class ETDistinctValueStore
{
public:
    // The column takes the operand's type and the column size (the width of
    // character and binary cells). The cancel flag (may be null) and the
    // context (may be null: no custom comparators, NULLs high) are not owned.
    // Text compares under the collation (null: the default one).
    ETDistinctValueStore(
        const Support::SqlTypeMetadata& operandMetadata, uint32_t columnSize,
        const std::atomic<bool>* cancelFlag, DSIExtDataEngineContext* context,
        Support::SharedPtr<DSI::ICollation> collation = Support::SharedPtr<DSI::ICollation>());
    ~ETDistinctValueStore();

    ETDistinctValueStore(const ETDistinctValueStore&) = delete;
    ETDistinctValueStore& operator=(const ETDistinctValueStore&) = delete;

    // Appends the value (a new row); true when it was clipped to the cell.
    bool AppendValue(Support::SqlData* data);
    // Sorts after the last append, then moves to the next distinct value;
    // false when there is none. "OperationCanceled" (HY008) when the cancel
    // flag is set.
    bool MoveToNextValue();
    // The current distinct value into the request's holder; a number no
    // record holds into one that does not accept it is 22003 naming it.
    bool RetrieveValue(ETDataRequest& request);
    // Drops every value.
    void Clear();

private:
    void CheckState(int32_t state, const char* operation, int32_t line) const;
    bool IsCanceled() const noexcept;
    bool MoveToNextLongValue();
    bool MoveToNextLongNumber();

    std::unique_ptr<DSI::DSIResultSetColumns> m_columns;
    std::unique_ptr<ETSortedTemporaryTable> m_table;
    // Long values: kept whole, sorted by the default collation's comparator
    // (bytewise for binary values).
    bool m_isLong;
    bool m_isLongText;
    Support::AutoPtr<DSI::ICollationComparator> m_longComparator;
    std::vector<std::string> m_longValues;
    size_t m_longNext = 0;
    // Numbers no record holds, normalized, as bytes (LongNumberBytes); the
    // next one to read once the table's values are read.
    bool m_isExactNumeric = false;
    std::vector<std::string> m_longNumbers;
    size_t m_longNumberNext = 0;
    bool m_isOnLongNumber = false;
    Support::AutoPtr<Support::SqlData> m_recordHolder;
    const std::atomic<bool>* m_cancelFlag;
    int32_t m_state = -1;
    bool m_isSorted = false;
};

} // namespace SQLEngine
} // namespace Orvel
