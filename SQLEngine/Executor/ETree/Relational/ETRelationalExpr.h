#pragma once

#include <cstdint>

#include "DSI/IBookmarkable.h"
#include "SQLEngine/Executor/ETree/ETNode.h"

namespace Orvel {
namespace DSI {
class IColumn;
}
namespace SQLEngine {

class ETDataRequest;

// A relational node of the execution tree: it produces rows, one at a time,
// and can name its current row by bookmark. Only the operations that
// temporary tables and column references call on a node stand here.
class ETRelationalExpr : public ETNode, public DSI::IBookmarkable
{
public:
    ~ETRelationalExpr() override = default;

    bool IsRelationalExpr() const override { return true; }

    virtual void Close() = 0;
    virtual bool IsOpen() = 0;
    // Opens the relation for reading with the data-store cursor type.
    virtual void Open(uint32_t cursorType) = 0;
    // Writes the column's value in the current row into the request's holder,
    // from the request's offset and at most its maximum size for character
    // and binary data; true when more of the value remains.
    virtual bool RetrieveData(uint16_t column, ETDataRequest& request) = 0;
    // The node's column of that number (not owned); SEInvalidOperationException
    // "GetColumn" for a node without columns of its own.
    virtual DSI::IColumn* GetColumn(uint16_t column);

    // Marks the node as one that will be closed and opened again. Nodes with
    // relational children mark them too.
    virtual void RetainCaches() { m_retainCaches = true; }
    bool IsRetainCachesMarked() const noexcept { return m_retainCaches; }

private:
    bool m_retainCaches = false;
};

} // namespace SQLEngine
} // namespace Orvel
