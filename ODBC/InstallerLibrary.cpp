/*
 * Loads the ODBC installer library on first need and forwards requests to its narrow functions. A
 * forwarding method asks Bind for an address, gives it a function type with BindAs and passes any
 * wide arguments through NarrowArgument; a null address ends the call with 0. Threads share the
 * library handle and the log pointer, both atomics, and the library name, which needs s_bindLock.
 * Only GetPrivateProfileString brings text back, so the sizing and truncation rules are all there.
 */
#include "ODBC/InstallerLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include <odbcinst.h>

#include "Support/ILogger.h"
#include "Support/Platform.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

const char* const INSTALLER_LIBRARY = "libodbcinst.so.2";
const char* const MESSAGE_TITLE = "ODBC Installer Error";

std::mutex s_bindLock;
// Stored only under s_bindLock but read without it; null means not loaded yet, so the next Bind
// tries to load.
std::atomic<void*> s_library{nullptr};
std::atomic<ILogger*> s_log{nullptr};
const char* s_libraryName = INSTALLER_LIBRARY; // guarded by s_bindLock

// Stands in for the message box the installer binding would show.
void Report(const std::string& text)
{
    // The acquire pairs with the release in SetLog, so a thread that sees the pointer also sees
    // the logger set up before it was stored.
    ILogger* log = s_log.load(std::memory_order_acquire);
    if (nullptr != log)
    {
        log->LogError("Orvel::ODBC", "InstallerLibrary", "Bind", "%s: %s", MESSAGE_TITLE, text.c_str());
    }
    // Written whether or not a log is set, so a failure before SetLog still leaves a trace.
    Platform::TraceToStdErr((std::string(MESSAGE_TITLE) + ": " + text).c_str());
}

// Asks the dynamic linker which file the handle came from, since the bare library name does not
// tell which directory was searched with success; falls back to that name.
std::string LoadedLibraryPath(void* library)
{
    link_map* map = nullptr;
    if ((0 == dlinfo(library, RTLD_DI_LINKMAP, &map)) && (nullptr != map) && (nullptr != map->l_name))
    {
        return map->l_name;
    }
    return INSTALLER_LIBRARY;
}

std::string ExecutablePath()
{
    Platform* platform = Platform::GetInstance();
    return (nullptr == platform) ? std::string() : platform->GetExecutablePath().ToUtf8String();
}

// UTF-8 text of an installer argument; a null pointer stays null.
class NarrowArgument
{
public:
    // Null is remembered apart from the text because the installer treats a null pointer
    // differently from an empty string: a null entry, for example, asks for the list of keys.
    explicit NarrowArgument(const SQLWCHAR* text) : m_isNull(nullptr == text)
    {
        if (!m_isNull)
        {
            m_text = orvel_wstring(text).ToUtf8String();
        }
    }

    const char* Get() const { return m_isNull ? nullptr : m_text.c_str(); }

private:
    bool m_isNull;
    std::string m_text;
};

// Callers take the type from decltype of the odbcinst.h declaration. That operand is never
// evaluated, so the signature is checked without a link-time reference to the installer library.
template <typename Function> Function BindAs(void* address)
{
    return reinterpret_cast<Function>(address);
}

} // namespace

void InstallerLibrary::SetLog(ILogger* log)
{
    s_log.store(log, std::memory_order_release);
}

void InstallerLibrary::SetLibraryNameForTesting(const char* libraryName)
{
    std::lock_guard<std::mutex> lock(s_bindLock);
    s_libraryName = (nullptr == libraryName) ? INSTALLER_LIBRARY : libraryName;
    // Forgets the cached handle so that the next Bind loads under the new name.
    s_library.store(nullptr, std::memory_order_release);
}

// Caches only the library handle; the function is looked up at each call. The lock is taken only
// while no handle is stored.
void* InstallerLibrary::Bind(const char* functionName)
{
    void* library = s_library.load(std::memory_order_acquire);
    std::string libraryName;
    if (nullptr == library)
    {
        std::lock_guard<std::mutex> lock(s_bindLock);
        // Another thread may have finished loading while this one waited for the lock.
        library = s_library.load(std::memory_order_acquire);
        if (nullptr == library)
        {
            // RTLD_NOW makes unresolved symbols fail here, where it can be reported, and not in a
            // later call. RTLD_LOCAL keeps the library's symbols from resolving references in
            // libraries loaded afterwards.
            library = dlopen(s_libraryName, RTLD_NOW | RTLD_LOCAL);
            if (nullptr == library)
            {
                // Copied under the lock because the report is made after the lock is released.
                libraryName = s_libraryName;
            }
            else
            {
                s_library.store(library, std::memory_order_release);
            }
        }
    }
    if (nullptr == library)
    {
        Report("The ODBC installer library (" + libraryName + ") is not installed on this system.");
        return nullptr;
    }
    void* function = dlsym(library, functionName);
    if (nullptr == function)
    {
        Report("The program " + ExecutablePath() +
               ", or one of its libraries attempted to call the function " + functionName +
               " which is not supported in the loaded ODBC installer library (" + LoadedLibraryPath(library) +
               ").");
    }
    return function;
}

int32_t InstallerLibrary::GetConfigMode(uint16_t* configMode)
{
    const auto function = BindAs<decltype(&::SQLGetConfigMode)>(Bind("SQLGetConfigMode"));
    return (nullptr == function) ? 0 : function(configMode);
}

bool InstallerLibrary::IsSystemConfigMode()
{
    // A failed or unbound call gives 0 and so answers false, whatever mode holds.
    uint16_t mode = ODBC_BOTH_DSN;
    return (0 != GetConfigMode(&mode)) && (ODBC_SYSTEM_DSN == mode);
}

int32_t InstallerLibrary::GetPrivateProfileString(const SQLWCHAR* section, const SQLWCHAR* entry,
                                                  const SQLWCHAR* defaultValue, SQLWCHAR* buffer,
                                                  int32_t bufferSize, const SQLWCHAR* fileName)
{
    // Without room for even a terminator nothing can be written, so the buffer is not touched.
    if ((nullptr == buffer) || (bufferSize <= 0))
    {
        return 0;
    }
    const auto function = BindAs<decltype(&::SQLGetPrivateProfileString)>(Bind("SQLGetPrivateProfileString"));
    if (nullptr == function)
    {
        return 0;
    }

    // Three UTF-8 bytes per unit hold any text that fits the wide buffer; the
    // slack beyond holds one more whole INI line (unixODBC keeps lines under
    // 1000 bytes), so a text that does not fit always shows as too long here,
    // also when the installer drops a whole key that does not fit its buffer.
    const int64_t narrowSize =
        std::min<int64_t>(static_cast<int64_t>(bufferSize) * 3 + 1024, std::numeric_limits<int32_t>::max());
    // Not cleared: only the count of bytes the installer reports is read.
    const std::unique_ptr<char[]> narrow(new (std::nothrow) char[static_cast<size_t>(narrowSize)]);
    // The nothrow allocation turns lack of memory into an empty result here.
    if (nullptr == narrow)
    {
        buffer[0] = 0;
        return 0;
    }
    narrow[0] = '\0';
    // Named objects keep the UTF-8 strings alive until the installer call below has returned.
    const NarrowArgument narrowSection(section);
    const NarrowArgument narrowEntry(entry);
    const NarrowArgument narrowDefault(defaultValue);
    const NarrowArgument narrowFile(fileName);
    const int32_t narrowCount = function(narrowSection.Get(), narrowEntry.Get(), narrowDefault.Get(),
                                         narrow.get(), static_cast<int>(narrowSize), narrowFile.Get());
    if (narrowCount <= 0)
    {
        buffer[0] = 0;
        return 0;
    }
    // Keeps the read inside the allocation even if the installer reports the full length of a text
    // it had to cut.
    const size_t count = std::min<size_t>(static_cast<size_t>(narrowCount), static_cast<size_t>(narrowSize) - 1);
    // Built from pointer and count, since a key list holds NULs between its keys and would
    // otherwise end at the first one.
    const std::u16string wide = orvel_wstring::FromUtf8(std::string(narrow.get(), count)).ToStdWString();

    size_t written = wide.size();
    const size_t room = static_cast<size_t>(bufferSize) - 1;
    if (written > room)
    {
        written = room;
        // A high surrogate in the last place has lost its partner to the cut. With bufferSize 4,
        // room is 3; for two letters and a surrogate pair, written drops from 3 to 2.
        if ((0 < written) && (0xD800 <= wide[written - 1]) && (wide[written - 1] <= 0xDBFF))
        {
            --written;
        }
        if ((nullptr == entry) && (0 < written))
        {
            // A key list keeps only the keys that end inside the buffer.
            const size_t lastEnd = wide.find_last_of(u'\0', written - 1);
            // Example: bufferSize 10 leaves room 9. For the keys ab, cdef and ghi, each ended by a
            // NUL, the last NUL within the first 9 units is at index 7, so 8 units stay and ghi is
            // dropped.
            written = (std::u16string::npos == lastEnd) ? 0 : lastEnd + 1;
        }
    }
    std::memcpy(buffer, wide.data(), written * sizeof(SQLWCHAR));
    // written is at most bufferSize - 1, so at least one zero follows the text; after a key list
    // it is the second NUL that ends the list.
    std::fill(buffer + written, buffer + bufferSize, 0);
    // A cut text reports room even if fewer units were kept, as in the 8-unit key list above,
    // which returns 9. Returning written there would hide the cut from the caller.
    return (wide.size() > room) ? static_cast<int32_t>(room) : static_cast<int32_t>(written);
}

int32_t InstallerLibrary::WritePrivateProfileString(const SQLWCHAR* section, const SQLWCHAR* entry,
                                                    const SQLWCHAR* value, const SQLWCHAR* fileName)
{
    const auto function =
        BindAs<decltype(&::SQLWritePrivateProfileString)>(Bind("SQLWritePrivateProfileString"));
    // The temporaries live until the end of the full expression, so the pointers stay valid
    // throughout the call. A null value stays null, which asks the installer to delete the entry.
    return (nullptr == function) ? 0
                                 : function(NarrowArgument(section).Get(), NarrowArgument(entry).Get(),
                                            NarrowArgument(value).Get(), NarrowArgument(fileName).Get());
}

int32_t InstallerLibrary::WriteDSNToIni(const SQLWCHAR* dataSourceName, const SQLWCHAR* driver)
{
    const auto function = BindAs<decltype(&::SQLWriteDSNToIni)>(Bind("SQLWriteDSNToIni"));
    return (nullptr == function)
               ? 0
               : function(NarrowArgument(dataSourceName).Get(), NarrowArgument(driver).Get());
}

int32_t InstallerLibrary::RemoveDSNFromIni(const SQLWCHAR* dataSourceName)
{
    const auto function = BindAs<decltype(&::SQLRemoveDSNFromIni)>(Bind("SQLRemoveDSNFromIni"));
    return (nullptr == function) ? 0 : function(NarrowArgument(dataSourceName).Get());
}

int32_t InstallerLibrary::ValidDSN(const SQLWCHAR* dataSourceName)
{
    const auto function = BindAs<decltype(&::SQLValidDSN)>(Bind("SQLValidDSN"));
    return (nullptr == function) ? 0 : function(NarrowArgument(dataSourceName).Get());
}

int16_t InstallerLibrary::PostInstallerError(uint32_t errorCode, const SQLWCHAR* message)
{
    const auto function = BindAs<decltype(&::SQLPostInstallerError)>(Bind("SQLPostInstallerError"));
    return (nullptr == function) ? 0 : function(errorCode, NarrowArgument(message).Get());
}

} // namespace ODBC
} // namespace Orvel
