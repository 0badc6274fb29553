#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace DSI {
class IColumn;
}
namespace Support {
class SqlTypeMetadata;
}
namespace SQLEngine {

class ETRelationalExpr;
class ETUpdatableRelationalExpr;
class ETValueExpr;

// The row number of a truncation during UPDATE: the row is not known.
constexpr int64_t DML_ROW_NUMBER_UNKNOWN = -2;

// The request that carries one column's values to the target: its own holder
// of the column's type; long types (LONGVARCHAR, WLONGVARCHAR, LONGVARBINARY)
// travel in pieces of the driver's long-data chunk size, the rest whole.
Support::AutoPtr<ETDataRequest> MakeWriteRequest(Support::SqlTypeMetadata* type, bool ownCopy);

// Where a written value comes from: a column of a relation's current row
// (INSERT) or a value expression (UPDATE).
struct ETWriteSource
{
    ETRelationalExpr* m_relation = nullptr;
    uint16_t m_column = 0;
    ETValueExpr* m_value = nullptr;
};

// Moves the source's current value into the target's column through the
// request, piece by piece at increasing byte offsets while the source has
// more; a value that asks for the default writes the column's default. A
// truncating write raises "RightDataTruncation" (22001) with the reported
// column and row numbers.
void WriteColumnValue(ETUpdatableRelationalExpr& target, uint16_t column, ETDataRequest& request,
                      const ETWriteSource& source, int32_t reportedColumn, int64_t reportedRow);

// Reads the source's current value whole as WriteColumnValue would, and
// writes it nowhere: a value the column cannot take fails as its write
// would.
void ReadColumnValue(DSI::IColumn& column, ETDataRequest& request, const ETWriteSource& source);

// Writes the column's default; truncation as WriteColumnValue.
void WriteColumnDefault(ETUpdatableRelationalExpr& target, uint16_t column, int32_t reportedColumn,
                        int64_t reportedRow);

// Opens the target (cursor type 0) and starts its batch of the DML kind;
// when the batch cannot start the target is closed again before the failure
// goes on.
void StartDMLRun(ETUpdatableRelationalExpr& target, int32_t dmlKind, int64_t expectedRows,
                 bool& isBatchStarted);

// Finishes the batch when one was started, then closes the target even when
// finishing failed; the first failure goes on.
void FinishDMLRun(ETUpdatableRelationalExpr& target, bool& isBatchStarted);

// The expected row count of an INSERT batch: the source's count times the
// parameter sets, -1 when the source does not know it or the product does
// not fit a signed 64-bit count.
int64_t ExpectedInsertRows(int64_t sourceRowCount, uint64_t parameterSetCount);

} // namespace SQLEngine
} // namespace Orvel
