#pragma once

#include <cstdint>

#include "DSI/IColumn.h"
#include "Support/ILogger.h"

namespace Orvel {
namespace DSI {

// The ordered columns of a result, numbered from 0.
class IColumns
{
public:
    virtual ~IColumns() = default;

    // Owned by the list. Throws BadColumnException "InvalidColumnNum" for a
    // number past the last column.
    virtual IColumn* GetColumn(uint16_t columnNumber) = 0;
    virtual uint16_t GetColumnCount() = 0;
    virtual void LogColumns(Support::ILogger* logger) = 0;
};

} // namespace DSI
} // namespace Orvel
