#pragma once

#include <cstdint>

#include <sqltypes.h>

namespace Orvel {
namespace Support {
class ILogger;
} // namespace Support

namespace ODBC {

// The ODBC installer library (unixODBC's libodbcinst.so.2), bound at run
// time so that the driver loads where it is missing. Each function has the
// shape of the installer's wide function of the same purpose and returns
// what the installer returns; when the library or the function cannot be
// bound it logs why and returns 0 (FALSE, or no characters) without calling
// anything.
//
// unixODBC's wide installer functions narrow every unit to one byte, so
// these call the narrow functions with UTF-8 text and convert back.
//
// Binding happens under a lock on first use; a failed load is tried again
// at the next call. The library is never unloaded.
class InstallerLibrary
{
public:
    static int32_t GetConfigMode(uint16_t* configMode);
    // The installer is set to the system files (the request is machine-wide).
    static bool IsSystemConfigMode();

    // The value of entry in section of file, or with a NULL entry the
    // section's keys, each ended by a NUL and the list by a second NUL. The
    // result is the number of units written without the final NUL; a result
    // of bufferSize - 1 means the text may have been cut (never inside a
    // character, and a cut key list keeps only whole keys).
    static int32_t GetPrivateProfileString(const SQLWCHAR* section, const SQLWCHAR* entry,
                                           const SQLWCHAR* defaultValue, SQLWCHAR* buffer, int32_t bufferSize,
                                           const SQLWCHAR* fileName);
    static int32_t WritePrivateProfileString(const SQLWCHAR* section, const SQLWCHAR* entry,
                                             const SQLWCHAR* value, const SQLWCHAR* fileName);
    static int32_t WriteDSNToIni(const SQLWCHAR* dataSourceName, const SQLWCHAR* driver);
    static int32_t RemoveDSNFromIni(const SQLWCHAR* dataSourceName);
    static int32_t ValidDSN(const SQLWCHAR* dataSourceName);
    static int16_t PostInstallerError(uint32_t errorCode, const SQLWCHAR* message);

    // Where the binding failures are logged; none until the Driver sets its log.
    static void SetLog(Support::ILogger* log);

    // Tests bind another library name (a missing one); null restores the
    // installer's. Only while no other thread uses the installer.
    static void SetLibraryNameForTesting(const char* libraryName);

private:
    // The function's address, or null after logging why it is not bound.
    static void* Bind(const char* functionName);
};

} // namespace ODBC
} // namespace Orvel
