/*
 * Serves a fixed list of table-type names as rows of a single column. The cursor keeps only a
 * position, so moving and reading both pass it the list's size as the bound. Move has to succeed
 * before a value can be read.
 */
#include "DSI/Client/TableTypesMetadataSource.h"

#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

TableTypesMetadataSource::TableTypesMetadataSource(const DSIMetadataRestrictions& restrictions)
    : DSIMetadataSource(restrictions), m_tableTypes{orvel_wstring(u"TABLE"), orvel_wstring(u"SYSTEM TABLE"),
                                                    orvel_wstring(u"VIEW")}
{}

bool TableTypesMetadataSource::Move(int32_t direction, int64_t)
{
    return m_cursor.Move(direction, m_tableTypes.size());
}

bool TableTypesMetadataSource::GetMetadata(DSIMetadataColumnTag columnTag, SqlData* data, int64_t offset,
                                           int64_t maxSize)
{
    if (TAG_TABLE_TYPE != columnTag)
    {
        throw BadColumnException(orvel_wstring(u"InvalidColumnNum"),
                                 {NumberConverter::ConvertInt32ToWString(columnTag)});
    }
    // GetRow throws when there is no current row, which happens before the list is indexed and so
    // keeps the index in range.
    return DSITypeUtilities::OutputWStringData(m_tableTypes[m_cursor.GetRow(m_tableTypes.size())], data,
                                               offset, maxSize);
}

} // namespace DSI
} // namespace Orvel
