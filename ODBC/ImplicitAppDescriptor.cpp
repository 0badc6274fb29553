/*
 * Forwards construction to AppDescriptor with SQL_DESC_ALLOC_AUTO fixed as the allocation type, so
 * the caller chooses only whether the descriptor is bookmark capable.
 */
#include "ODBC/ImplicitAppDescriptor.h"

#include <sqlext.h>

namespace Orvel {
namespace ODBC {

ImplicitAppDescriptor::ImplicitAppDescriptor(uintptr_t handle, Connection& connection,
                                             HandleDiagnostics& parentDiagnostics, bool isBookmarkCapable)
    : AppDescriptor(handle, connection, parentDiagnostics, isBookmarkCapable, SQL_DESC_ALLOC_AUTO)
{}

ImplicitAppDescriptor::~ImplicitAppDescriptor() {}

} // namespace ODBC
} // namespace Orvel
