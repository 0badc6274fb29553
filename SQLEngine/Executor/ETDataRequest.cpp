#include "SQLEngine/Executor/ETDataRequest.h"

#include "Support/TypedDataWrapper/SqlDataFactory.h"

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

void ETDataRequest::SetMetadata(Support::SqlTypeMetadata* metadata, bool ownsMetadata)
{
    Support::AutoPtr<Support::SqlTypeMetadata> owned(ownsMetadata ? metadata : nullptr);
    Support::AutoPtr<Support::SqlData> data =
        Support::SqlDataFactory::GetInstance()->MakeNewSqlData(metadata);
    ReleaseOwned();
    m_metadata = metadata;
    m_ownsMetadata = ownsMetadata;
    owned.Detach();
    m_data = data.Detach();
    m_ownsData = true;
}

} // namespace SQLEngine
} // namespace Orvel
