#include "SQLEngine/Executor/ETDataRequest.h"

namespace Orvel {
namespace SQLEngine {

ETDataRequest::~ETDataRequest()
{
    ReleaseOwned();
}

void ETDataRequest::ReleaseOwned() noexcept
{
    if (m_ownsData)
    {
        delete m_data;
        m_ownsData = false;
    }
    m_data = nullptr;
    if (m_ownsMetadata)
    {
        delete m_metadata;
        m_ownsMetadata = false;
    }
    m_metadata = nullptr;
}

void ETDataRequest::SetData(Support::SqlData* data)
{
    if (m_ownsData)
    {
        delete m_data;
        m_ownsData = false;
    }
    m_data = data;
}

} // namespace SQLEngine
} // namespace Orvel
