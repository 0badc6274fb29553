#pragma once

#include "Support/ErrorException.h"

namespace Orvel {
namespace ODBC {

// A requested value does not exist: the handle answers SQL_NO_DATA and
// posts nothing.
class NoDataException : public Support::ErrorException
{
public:
    explicit NoDataException(const Support::orvel_wstring& messageKey)
        : ErrorException(Support::DIAG_HY000, Support::COMPONENT_ID_ODBC, messageKey)
    {}
};

} // namespace ODBC
} // namespace Orvel
