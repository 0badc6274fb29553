/*
 * Turns the rows of any IResult into plain strings that a test can compare. FetchRows moves the
 * cursor and calls ReadCellText for each cell, which reads into a holder built from the column's
 * own metadata.
 */
#include "tests/DSI/TestDataStore/TestResultRows.h"

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/IColumns.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace DSI {
namespace Test {

Support::AutoPtr<Support::SqlData> MakeHolderForColumn(IResult& result, uint16_t column)
{
    return Support::SqlDataFactory::GetInstance()->MakeNewSqlData(
        result.GetSelectColumns()->GetColumn(column)->GetMetadata());
}

std::string ReadCellText(IResult& result, uint16_t column)
{
    Support::AutoPtr<Support::SqlData> holder = MakeHolderForColumn(result, column);
    result.RetrieveData(column, holder.Get(), 0, -1);
    // Asked before the type, because a NULL cell has no value to convert, whatever its column
    // type.
    if (holder->IsNull())
    {
        return "NULL";
    }
    if (holder->GetMetadata()->IsCharacterOrWide())
    {
        return Support::orvel_wstring::FromCharData(*holder).ToUtf8String();
    }
    return std::to_string(DSIMetadataCellValue::ReadInteger(holder.Get()));
}

std::vector<std::string> FetchRows(IResult& result, const std::vector<uint16_t>& columns)
{
    std::vector<std::string> rows;
    while (result.Move(DIRECTION_NEXT, 0))
    {
        std::string row;
        for (size_t index = 0; index < columns.size(); ++index)
        {
            // Cells follow the order of the columns argument: {0, 1} on a row holding 1 and a NULL
            // gives "1|NULL".
            row += (0 == index ? "" : "|") + ReadCellText(result, columns[index]);
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
