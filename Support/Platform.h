#pragma once

#include <atomic>
#include <cstdint>

#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

class DriverManagerStringConverter;
class EncodingConverterFactory;
class IcuStringConverter;

// The process-wide owner of the text conversion services: the string
// converter that every orvel_wstring conversion goes through while the
// platform exists, the driver-manager converter, the encoding-converter
// (transcoder) factory and the default locale's name.
//
// Created by the first InitializePlatform and destroyed by the matching last
// UninitializePlatform; the calls are counted under one lock.
class Platform
{
public:
    virtual ~Platform();

    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Counts the call; the first creates the instance. Returns the instance.
    static Platform* InitializePlatform();
    // Counts the call down; the last deletes the instance. A call without a
    // matching InitializePlatform does nothing.
    static void UninitializePlatform();
    // The instance, or null when the platform is not initialised.
    static Platform* GetInstance() noexcept { return s_instance.load(std::memory_order_acquire); }
    static int32_t GetInitializeCount();

    // The driver-manager converter for the driver-manager encoding in force
    // at its first request; made once under the platform's lock.
    DriverManagerStringConverter* GetDriverManagerConverter();
    IcuStringConverter* GetStringConverter() const noexcept { return m_stringConverter.Get(); }
    EncodingConverterFactory* GetTranscoderFactory() const noexcept { return m_transcoderFactory.Get(); }
    // ICU's default locale (full name) when the platform was created.
    const orvel_wstring& GetDefaultLocale() const noexcept { return m_defaultLocale; }

    // The host process's executable file; empty when it cannot be read.
    // Needs no platform instance.
    static orvel_wstring GetExecutablePath();

    // When set, start-up code writes trace lines to standard error (each line
    // followed by a newline and a flush). Cleared when the platform is created.
    static std::atomic<bool> s_traceToStdErr;

    // Writes the line, a newline and a flush to standard error when the trace
    // switch is on.
    static void TraceToStdErr(const char* line);

private:
    Platform();

    CriticalSection m_lock;
    // Read without the lock once made: the pointer is published after the
    // converter is complete.
    std::atomic<DriverManagerStringConverter*> m_driverManagerConverter;
    AutoPtr<IcuStringConverter> m_stringConverter;
    AutoPtr<EncodingConverterFactory> m_transcoderFactory;
    orvel_wstring m_defaultLocale;

    static std::atomic<Platform*> s_instance;
    static int32_t s_initCount;
};

} // namespace Support
} // namespace Orvel
