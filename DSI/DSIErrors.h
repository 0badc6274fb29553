#pragma once

#include <cstdint>

#include "Support/DiagState.h"

namespace Orvel {
namespace DSI {

// The data-store interface's errors that the layers above it raise (the SQL
// engine's bases, a data store's metadata sources): raised here, so that the
// key and its texts stay with this layer's message file.

// DSIException "ResultSetTraverseDirNotSupported" naming the direction.
[[noreturn]] void RaiseTraverseDirectionNotSupported(int32_t direction);
// BadColumnException "InvalidColumnNum" naming the column (number or tag).
[[noreturn]] void RaiseInvalidColumnNumber(int32_t column);
// DSIException "FuncNotSupported" in the state (HY000 or HYC00 as a rule).
[[noreturn]] void RaiseFuncNotSupported(Support::DiagState diagState = Support::DIAG_HY000);
// DSIException "CursorTypeNotSupported" naming the cursor type.
[[noreturn]] void RaiseCursorTypeNotSupported(int32_t cursorType);
// DSIException "InvalidMetadataTableID" naming the id.
[[noreturn]] void RaiseInvalidMetadataTableID(int32_t tableId);

// The temporary tables' storage errors, each a DSIException (HY000 but
// where said).
// "DSIMemAllocErr" (HY013): a table cannot go on even with its blocks on disk.
[[noreturn]] void RaiseTemporaryMemoryExhausted();
// "SwapInvalidRowNum": a row past the last one.
[[noreturn]] void RaiseSwapInvalidRowNumber();
// "SwapSeekError", "SwapReadError", "SwapWriteError": the swap file failed.
[[noreturn]] void RaiseSwapSeekError();
[[noreturn]] void RaiseSwapReadError();
[[noreturn]] void RaiseSwapWriteError();
// "CannotAccessDataWithCursor": a cell access without a current row.
[[noreturn]] void RaiseNoCurrentTemporaryRow();
// "TempTableTraverseDirNotSupported": a move a temporary table cannot make.
[[noreturn]] void RaiseTempTableTraverseDirNotSupported();

} // namespace DSI
} // namespace Orvel
