#pragma once

#include <pthread.h>

#include <cstdint>

#include "DSI/IDriver.h"
#include "Support/AutoPtr.h"
#include "Support/PathUtilities.h"

namespace Orvel {
namespace Support {
class CredentialProvider;
class ThreadPool;
} // namespace Support

namespace DSI {

class DriverManagerInfo;

// Makes the data store's driver and gives the library's module handle.
typedef Support::AutoPtr<IDriver> (*DSIDriverFactoryFunction)(Support::ModuleHandle& module);

// The process-wide start-up of the data-store layer. The first Initialize
// brings up the settings reader, the host's step key, the driver from the
// data store's factory, the Driver Manager description, the thread pool, the
// credential provider, the type services and the C-data wrapper pool, and
// sets the string encodings; later calls only count. The Shutdown that
// brings the count back to 0 releases everything in a fixed order.
//
// Initialize and Shutdown serialise on one lock, held for the whole of a
// start-up and of a release, so a new start-up never overlaps a release.
// The accessors read without a lock; they are valid from the end of the
// first Initialize to the last Shutdown.
class DSIDriverSingleton
{
public:
    static void Initialize(bool isServer);
    // At count 0 it does nothing: the count never goes below 0.
    static void Shutdown();

    // Replaces the data store's driver factory (the data store sets it when
    // the library loads; tests set their own). Not while a start-up runs.
    static void SetDriverFactory(DSIDriverFactoryFunction factory);

    static IDriver* GetDriver();
    static int32_t GetStartupCount();
    static bool IsServer();
    static pthread_key_t* GetStepKey();
    static bool IsTraceToStdErr();
    // Driver properties 7, 8 and 9, taken once at start-up.
    static int32_t GetStreamingBufferSize();
    static int32_t GetPutDataBufferSize();
    static int32_t GetLongDataSize();
    static DriverManagerInfo* GetDriverManagerInfo();
    static Support::ThreadPool* GetThreadPool();
    static Support::CredentialProvider* GetCredentialProvider();

private:
    // Installs the driver and takes properties 9, 8 and 7.
    static void SetDriver(Support::AutoPtr<IDriver> driver, Support::ModuleHandle module);
    static void StartUp(bool isServer);
    static void Release();
};

// The file logger's rotation settings: the file count (50 when the setting
// is empty, not a number or 0) and the size in bytes (20971520 when empty
// or invalid).
int32_t GetConfiguredLogFileCount();
int64_t GetConfiguredLogFileSize();

} // namespace DSI
} // namespace Orvel
