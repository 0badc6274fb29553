/*
 * Numbers the driver-wide properties, giving SetProperty and GetProperty a common key into the
 * driver's table. The ids run from 1 to 30 without gaps or duplicates, and the driver base stores
 * a default for each. The value's type is fixed by whoever stores it, so a replacement should keep
 * the type that readers expect.
 */
#pragma once

#include <cstdint>

namespace Orvel {
namespace DSI {

// Ids of the driver properties that code outside the driver base reads by name.
constexpr int32_t DSI_DRIVER_ACTIVE_ENVIRONMENTS = 1;
constexpr int32_t DSI_DRIVER_ASYNC_MODE = 2;
constexpr int32_t DSI_DRIVER_DRIVER_NAME = 3;
constexpr int32_t DSI_DRIVER_ODBC_VERSION = 4;
constexpr int32_t DSI_DRIVER_DRIVER_VERSION = 5;
constexpr int32_t DSI_DRIVER_FILE_USAGE = 6;
// SetDriver copies this and the next two into the singleton once, so a later change of the
// property does not reach those copies.
constexpr int32_t DSI_DRIVER_STREAMING_BUFFER_SIZE = 7;
constexpr int32_t DSI_DRIVER_PUT_DATA_BUFFER_SIZE = 8;
constexpr int32_t DSI_DRIVER_LONG_DATA_SIZE = 9;
constexpr int32_t DSI_DRIVER_TRANSLATE_SQL = 10;
constexpr int32_t DSI_DRIVER_INTERFACE_CONFORMANCE = 11;
constexpr int32_t DSI_DRIVER_GET_DATA_ANY_ORDER = 12;
constexpr int32_t DSI_DRIVER_STANDARD_CLI_CONFORMANCE = 13;
constexpr int32_t DSI_DRIVER_DATABASE_CHAR_ENCODING = 14;
constexpr int32_t DSI_DRIVER_DATABASE_WCHAR_ENCODING = 15;
constexpr int32_t DSI_DRIVER_XOPEN_CLI_YEAR = 16;
constexpr int32_t DSI_DRIVER_EXACT_NUMERIC_LEADING_ZERO = 17;
constexpr int32_t DSI_DRIVER_MEMORY_MANAGER_STRATEGY = 18;
// Held in bytes, although the setting behind it is given in megabytes.
constexpr int32_t DSI_DRIVER_MEMORY_MANAGER_LIMIT = 19;
constexpr int32_t DSI_DRIVER_ENVIRONMENT_CREDENTIALS = 20;
constexpr int32_t DSI_DRIVER_INTERVAL_LEADING_ZEROS = 21;
constexpr int32_t DSI_DRIVER_METADATA_FILTERING = 22;
constexpr int32_t DSI_DRIVER_MEMORY_MANAGER_THRESHOLD = 23;
constexpr int32_t DSI_DRIVER_UNUSED_TEXT = 24;
constexpr int32_t DSI_DRIVER_TIMESTAMP_FRACTION = 25;
constexpr int32_t DSI_DRIVER_TIME_FRACTION = 26;
constexpr int32_t DSI_DRIVER_EXACT_NUMERIC_LONE_ZERO = 27;
constexpr int32_t DSI_DRIVER_ASYNC_DBC_FUNCTIONS = 28;
constexpr int32_t DSI_DRIVER_SKIP_CONNECTION_LOCK = 29;
constexpr int32_t DSI_DRIVER_APPROXIMATE_SIZE_IS_PRECISION = 30;

} // namespace DSI
} // namespace Orvel
