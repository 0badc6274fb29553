#pragma once

#include "Support/ErrorException.h"

namespace Orvel {
namespace ODBC {

// The outcome of converting one cell of a fetched row: a warning or, when
// IsError, an error for that row and column.
class DataWarningOrError : public Support::ErrorException
{
public:
    DataWarningOrError(const Support::ErrorException& outcome, bool isError)
        : ErrorException(outcome), m_isError(isError)
    {}

    bool IsError() const noexcept { return m_isError; }

private:
    bool m_isError;
};

} // namespace ODBC
} // namespace Orvel
