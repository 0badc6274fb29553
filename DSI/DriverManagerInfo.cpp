#include "DSI/DriverManagerInfo.h"

#include <dlfcn.h>

#include <cstring>

namespace Orvel {
namespace DSI {

namespace {

// The driver exports the ODBC entry points too: only a definition that lives
// in unixODBC's own library names the Driver Manager.
bool HasUnixOdbcDriverManager()
{
    void* entry = dlsym(RTLD_DEFAULT, "SQLAllocHandle");
    Dl_info info;
    if ((nullptr == entry) || (0 == dladdr(entry, &info)) || (nullptr == info.dli_fname))
    {
        return false;
    }
    const char* slash = strrchr(info.dli_fname, '/');
    const char* baseName = (nullptr == slash) ? info.dli_fname : slash + 1;
    return 0 == strncmp(baseName, "libodbc.", 8);
}

} // namespace

DriverManagerInfo::DriverManagerInfo() : m_name("Windows"), m_version("Unknown"), m_detail("N/A"), m_kind(1)
{
    if (HasUnixOdbcDriverManager())
    {
        m_name = "unixODBC";
    }
}

} // namespace DSI
} // namespace Orvel
