/*
 * Maps the kind held by a set-up exception to a string id and an installer error code through one
 * constant table, and fetches the message text by that id from the driver's string table.
 */
#include "DriverSupport/DSSetupException.h"

#include "DriverSupport/DSStringResources.h"

namespace Orvel {
namespace DriverSupport {

namespace {

struct KindEntry
{
    int32_t m_stringId;
    int32_t m_installerErrorCode;
};

// Indexed by kind. The installer codes are odbcinst.h's ODBC_ERROR_* values.
constexpr KindEntry KINDS[] = {
    {9102, 3},  // DS_INVALID_HWND: ODBC_ERROR_INVALID_HWND
    {9103, 8},  // DS_INVALID_KEYWORD_VALUE: ODBC_ERROR_INVALID_KEYWORD_VALUE
    {9104, 7},  // DS_INVALID_NAME: ODBC_ERROR_INVALID_NAME
    {9105, 5},  // DS_INVALID_REQUEST_TYPE: ODBC_ERROR_INVALID_REQUEST_TYPE
    {9106, 11}, // DS_REQUEST_FAILED: ODBC_ERROR_REQUEST_FAILED
    {9107, 11}, // DS_DRIVER_SPECIFIC_ERROR
    {9110, 19}, // DS_REGISTRY_WRITE_ERROR: ODBC_ERROR_WRITING_SYSINFO_FAILED
    {9109, 11}, // DS_INVALID_DSN_NAME
    {9111, 11}, // DS_INVALID_LOG_FILE_COUNT
    {9112, 11}, // DS_INVALID_LOG_FILE_SIZE
    {9108, 11}, // DS_EMPTY_DSN_NAME
};

constexpr int32_t REQUEST_FAILED_CODE = 11;

// The kind's number is the row number, so rows must stay in the enum's order and not in id order:
// DS_EMPTY_DSN_NAME is 10 and finds the last row, with id 9108. A number outside the table gives
// null, which both callers replace with a default.
const KindEntry* FindKind(DSSetupErrorKind kind) noexcept
{
    const int32_t index = static_cast<int32_t>(kind);
    const int32_t count = static_cast<int32_t>(sizeof(KINDS) / sizeof(KINDS[0]));
    return ((0 <= index) && (index < count)) ? &KINDS[index] : nullptr;
}

} // namespace

Support::orvel_wstring DSSetupException::GetErrorMessage() const
{
    return LoadStringResource(GetStringId());
}

int32_t DSSetupException::GetInstallerErrorCode() const noexcept
{
    const KindEntry* entry = FindKind(m_kind);
    return (nullptr == entry) ? REQUEST_FAILED_CODE : entry->m_installerErrorCode;
}

int32_t DSSetupException::GetStringId() const noexcept
{
    const KindEntry* entry = FindKind(m_kind);
    // The string table has no id 0, so GetErrorMessage then returns its text for a missing entry.
    return (nullptr == entry) ? 0 : entry->m_stringId;
}

} // namespace DriverSupport
} // namespace Orvel
