#pragma once

#include "DSI/Client/DSIColumn.h"

namespace Orvel {
namespace DSI {

// The column class of plain result columns.
class DSIResultColumn : public DSIColumn
{
public:
    using DSIColumn::DSIColumn;
};

} // namespace DSI
} // namespace Orvel
