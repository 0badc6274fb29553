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

} // namespace DSI
} // namespace Orvel
