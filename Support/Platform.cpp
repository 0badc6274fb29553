/*
 * Keeps one reference-counted instance that installs the ICU string converter behind orvel_wstring
 * and hands out the shared conversion services. Creation, deletion and the count share one mutex,
 * while GetInstance reads an atomic pointer without it. Each InitializePlatform call needs its own
 * UninitializePlatform, and a pointer to the instance is good only until the last of these. The
 * driver-manager converter is built on first request.
 */
#include "Support/Platform.h"

#include <climits>
#include <cstdio>
#include <mutex>
#include <vector>

#include <unicode/locid.h>
#include <unistd.h>

#include "Support/CriticalSectionLock.h"
#include "Support/DriverManagerStringConverter.h"
#include "Support/EncodingConverterFactory.h"
#include "Support/IcuStringConverter.h"

namespace Orvel {
namespace Support {

std::atomic<bool> Platform::s_traceToStdErr{false};

void Platform::TraceToStdErr(const char* line)
{
    if (s_traceToStdErr.load(std::memory_order_relaxed))
    {
        fprintf(stderr, "%s\n", line);
        fflush(stderr);
    }
}
std::atomic<Platform*> Platform::s_instance{nullptr};
int32_t Platform::s_initCount = 0;

namespace {

// Guards s_initCount and the creation and deletion of the instance. Never
// destroyed, so a late UninitializePlatform at process exit still finds it.
std::mutex& InitializeLock()
{
    static std::mutex* s_lock = new std::mutex();
    return *s_lock;
}

} // namespace

Platform* Platform::InitializePlatform()
{
    std::lock_guard<std::mutex> lock(InitializeLock());
    // A non-zero count is only raised: two initialise calls and one uninitialise leave it at 1 and
    // the instance alive.
    if (0 == s_initCount)
    {
        s_instance.store(new Platform(), std::memory_order_release);
    }
    // Counted only after construction: if the constructor throws, the count stays 0 and the next
    // call tries again.
    ++s_initCount;
    return s_instance.load(std::memory_order_relaxed);
}

void Platform::UninitializePlatform()
{
    std::lock_guard<std::mutex> lock(InitializeLock());
    if (s_traceToStdErr.load(std::memory_order_relaxed))
    {
        fprintf(stderr, "Entering Orvel::Platform::UninitializePlatform() with s_initCount ==%d.\n",
                s_initCount);
        fflush(stderr);
    }
    if (s_initCount <= 0)
    {
        return;
    }
    --s_initCount;
    if (0 == s_initCount)
    {
        // Cleared before the delete, so GetInstance returns null while the destructor runs.
        Platform* instance = s_instance.exchange(nullptr, std::memory_order_acq_rel);
        delete instance;
    }
}

int32_t Platform::GetInitializeCount()
{
    std::lock_guard<std::mutex> lock(InitializeLock());
    return s_initCount;
}

Platform::Platform()
    : m_driverManagerConverter(nullptr), m_stringConverter(new IcuStringConverter()),
      m_transcoderFactory(new EncodingConverterFactory()),
      m_defaultLocale(orvel_wstring::FromUtf8(icu::Locale::getDefault().getName()))
{
    s_traceToStdErr.store(false, std::memory_order_relaxed);
    // Installed only once the members exist; the locale name above was converted before this
    // point.
    orvel_wstring::SetPlatformConverter(m_stringConverter.Get());
}

Platform::~Platform()
{
    // Text conversions fall back to ICU from here on. ICU itself is not
    // cleaned up: the host process may share the system's ICU.
    orvel_wstring::SetPlatformConverter(nullptr);
    // This converter was given a reference to *m_stringConverter, so it goes here, before the
    // members are destroyed.
    delete m_driverManagerConverter.exchange(nullptr, std::memory_order_acq_rel);
}

DriverManagerStringConverter* Platform::GetDriverManagerConverter()
{
    DriverManagerStringConverter* converter = m_driverManagerConverter.load(std::memory_order_acquire);
    if (nullptr != converter)
    {
        return converter;
    }
    CriticalSectionLock lock(m_lock);
    // Looks again under the lock, since another thread may have made the converter after the first
    // look.
    converter = m_driverManagerConverter.load(std::memory_order_relaxed);
    if (nullptr == converter)
    {
        converter =
            new DriverManagerStringConverter(orvel_wstring::GetDriverManagerEncoding(), *m_stringConverter);
        m_driverManagerConverter.store(converter, std::memory_order_release);
    }
    return converter;
}

orvel_wstring Platform::GetExecutablePath()
{
    std::vector<char> buffer(PATH_MAX + 1);
    // readlink adds no terminator and returns -1 on failure, so the length decides both the text
    // and the empty result.
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
    {
        return orvel_wstring(u"");
    }
    return orvel_wstring::FromUtf8(std::string(buffer.data(), static_cast<size_t>(length)));
}

} // namespace Support
} // namespace Orvel
