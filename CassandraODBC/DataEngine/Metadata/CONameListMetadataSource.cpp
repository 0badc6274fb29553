#include "CassandraODBC/DataEngine/Metadata/CONameListMetadataSource.h"

#include "DSI/DSITypeUtilities.h"

namespace Orvel {
namespace CassandraODBC {

using namespace Orvel::Support;

bool CONameListMetadataSource::GetMetadata(DSI::DSIMetadataColumnTag columnTag, SqlData* data, int64_t offset,
                                           int64_t maxSize)
{
    if ((columnTag != m_nameTag) || !m_isStarted || (m_index >= m_names.size()))
    {
        // Marked NULL, so that no holder keeps an earlier row's value; the
        // result fills the columns ODBC defines as never NULL.
        data->SetNull(true);
        return false;
    }
    return DSI::DSITypeUtilities::OutputWStringData(m_names[m_index], data, offset, maxSize);
}

bool CONameListMetadataSource::Move(int32_t, int64_t)
{
    if (!m_isStarted)
    {
        m_isStarted = true;
        m_index = 0;
    }
    else if (m_index < m_names.size())
    {
        ++m_index;
    }
    return m_index < m_names.size();
}

} // namespace CassandraODBC
} // namespace Orvel
