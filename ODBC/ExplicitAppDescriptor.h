#pragma once

#include <set>

#include "ODBC/AppDescriptor.h"

namespace Orvel {
namespace ODBC {

// An application descriptor the application allocated on a connection
// (SQL_DESC_ALLOC_USER); statements that use it as ARD or APD listen for its
// end, which tells each of them before the descriptor goes.
class ExplicitAppDescriptor : public AppDescriptor
{
public:
    ExplicitAppDescriptor(uintptr_t handle, Connection& connection, HandleDiagnostics& parentDiagnostics);
    // Tells every listener, then frees the records.
    ~ExplicitAppDescriptor() override;

    bool IsExplicit() const override { return true; }
    void AddDeleteListener(DescriptorDeleteListener* listener) override;
    void RemoveDeleteListener(DescriptorDeleteListener* listener) override;

private:
    std::set<DescriptorDeleteListener*> m_deleteListeners;
};

} // namespace ODBC
} // namespace Orvel
