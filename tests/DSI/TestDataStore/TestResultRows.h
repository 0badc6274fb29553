#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DSI/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace DSI {
namespace Test {

// A holder made for a column of a result, as the ODBC cursor makes one.
Support::AutoPtr<Support::SqlData> MakeHolderForColumn(IResult& result, uint16_t column);

// The cell of the current row as text: "NULL", the text of a character
// column, or the number of an integer or bit column.
std::string ReadCellText(IResult& result, uint16_t column);

// Moves through every remaining row; each row is its cells of the columns
// given, joined by "|".
std::vector<std::string> FetchRows(IResult& result, const std::vector<uint16_t>& columns);

} // namespace Test
} // namespace DSI
} // namespace Orvel
