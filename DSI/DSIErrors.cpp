/*
 * Builds and throws the exceptions of the data-store layer, one function for each message key, so
 * that callers need not spell the keys themselves. No function here returns: each ends in a throw.
 * Functions that take an int32_t turn it into text and pass it as the single message parameter.
 * RaiseFuncNotSupported and RaiseTemporaryMemoryExhausted also choose the diagnostic state; the
 * rest leave it at HY000.
 */
#include "DSI/DSIErrors.h"

#include "DSI/DSIException.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

void RaiseTraverseDirectionNotSupported(int32_t direction)
{
    throw DSIException(orvel_wstring(u"ResultSetTraverseDirNotSupported"),
                       {NumberConverter::ConvertInt32ToWString(direction)});
}

void RaiseInvalidColumnNumber(int32_t column)
{
    // The derived type lets a caller catch a bad column on its own; a handler for DSIException
    // catches it too.
    throw BadColumnException(orvel_wstring(u"InvalidColumnNum"),
                             {NumberConverter::ConvertInt32ToWString(column)});
}

void RaiseFuncNotSupported(DiagState diagState)
{
    throw DSIException(diagState, orvel_wstring(u"FuncNotSupported"));
}

void RaiseCursorTypeNotSupported(int32_t cursorType)
{
    throw DSIException(orvel_wstring(u"CursorTypeNotSupported"),
                       {NumberConverter::ConvertInt32ToWString(cursorType)});
}

void RaiseInvalidMetadataTableID(int32_t tableId)
{
    throw DSIException(orvel_wstring(u"InvalidMetadataTableID"),
                       {NumberConverter::ConvertInt32ToWString(tableId)});
}

void RaiseTemporaryMemoryExhausted()
{
    // The state is given because the constructor that takes only a key would report HY000.
    throw DSIException(DIAG_HY013, orvel_wstring(u"DSIMemAllocErr"));
}

void RaiseSwapInvalidRowNumber()
{
    throw DSIException(orvel_wstring(u"SwapInvalidRowNum"));
}

void RaiseSwapSeekError()
{
    throw DSIException(orvel_wstring(u"SwapSeekError"));
}

void RaiseSwapReadError()
{
    throw DSIException(orvel_wstring(u"SwapReadError"));
}

void RaiseSwapWriteError()
{
    throw DSIException(orvel_wstring(u"SwapWriteError"));
}

void RaiseNoCurrentTemporaryRow()
{
    throw DSIException(orvel_wstring(u"CannotAccessDataWithCursor"));
}

void RaiseTempTableTraverseDirNotSupported()
{
    throw DSIException(orvel_wstring(u"TempTableTraverseDirNotSupported"));
}

} // namespace DSI
} // namespace Orvel
