#pragma once

#include "ODBC/AppDescriptor.h"

namespace Orvel {
namespace ODBC {

// A statement's own ARD (with a bookmark record) or APD (without); lives as
// long as the statement.
class ImplicitAppDescriptor : public AppDescriptor
{
public:
    ImplicitAppDescriptor(uintptr_t handle, Connection& connection, HandleDiagnostics& parentDiagnostics,
                          bool isBookmarkCapable);
    ~ImplicitAppDescriptor() override;
};

} // namespace ODBC
} // namespace Orvel
