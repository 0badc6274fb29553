#include "ODBC/ExplicitAppDescriptor.h"

#include <sqlext.h>

#include "ODBC/Connection.h"
#include "ODBC/DescriptorDeleteListener.h"
#include "Support/CriticalSectionLock.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

ExplicitAppDescriptor::ExplicitAppDescriptor(uintptr_t handle, Connection& connection,
                                             HandleDiagnostics& parentDiagnostics)
    : AppDescriptor(handle, connection, parentDiagnostics, true, SQL_DESC_ALLOC_USER)
{}

ExplicitAppDescriptor::~ExplicitAppDescriptor()
{
    // A statement that goes on another thread leaves its descriptors under
    // the same lock: every listener told here is alive until it returns, and
    // one that has left is never told.
    CriticalSectionLock useLock(GetConnection().GetDescriptorUseLock());
    // A listener removes itself while it is told: walk a copy.
    std::set<DescriptorDeleteListener*> listeners;
    {
        CriticalSectionLock lock(m_lock);
        listeners = m_deleteListeners;
    }
    for (DescriptorDeleteListener* listener : listeners)
    {
        try
        {
            listener->OnDescriptorDeleted(*this);
        }
        catch (...)
        {
            // Nothing may leave a destructor; the listener's state is its own.
        }
    }
}

void ExplicitAppDescriptor::AddDeleteListener(DescriptorDeleteListener* listener)
{
    CriticalSectionLock lock(m_lock);
    m_deleteListeners.insert(listener);
}

void ExplicitAppDescriptor::RemoveDeleteListener(DescriptorDeleteListener* listener)
{
    CriticalSectionLock lock(m_lock);
    m_deleteListeners.erase(listener);
}

} // namespace ODBC
} // namespace Orvel
