#pragma once

#include <cstdint>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DriverSupport {

// The set-up failures of the set-up code's own; each selects a string-table
// message and an ODBC installer error code.
enum DSSetupErrorKind : int32_t
{
    DS_INVALID_HWND = 0,
    DS_INVALID_KEYWORD_VALUE = 1,
    DS_INVALID_NAME = 2,
    DS_INVALID_REQUEST_TYPE = 3,
    DS_REQUEST_FAILED = 4,
    DS_DRIVER_SPECIFIC_ERROR = 5,
    DS_REGISTRY_WRITE_ERROR = 6,
    DS_INVALID_DSN_NAME = 7,
    DS_INVALID_LOG_FILE_COUNT = 8,
    DS_INVALID_LOG_FILE_SIZE = 9,
    DS_EMPTY_DSN_NAME = 10
};

// A set-up failure that carries only its kind. Thrown by value, caught by
// reference; deliberately not an ErrorException.
class DSSetupException
{
public:
    explicit DSSetupException(DSSetupErrorKind kind) noexcept : m_kind(kind) {}
    virtual ~DSSetupException() {}

    DSSetupErrorKind GetErrorKind() const noexcept { return m_kind; }
    // The kind's string-table message.
    Support::orvel_wstring GetErrorMessage() const;
    // The installer error code for SQLPostInstallerError; 11 (request failed)
    // for the kinds without a code of their own.
    int32_t GetInstallerErrorCode() const noexcept;
    // The string-table id of the kind's message.
    int32_t GetStringId() const noexcept;

private:
    DSSetupErrorKind m_kind;
};

} // namespace DriverSupport
} // namespace Orvel
