#pragma once

#include <vector>

#include "Support/ErrorException.h"

namespace Orvel {
namespace ODBC {

// An inconsistency inside the ODBC layer, or a request it cannot serve:
// HY000 with the ODBC layer's message file unless a state is given.
class ODBCInternalException : public Support::ErrorException
{
public:
    explicit ODBCInternalException(const Support::orvel_wstring& messageKey)
        : ErrorException(Support::DIAG_HY000, Support::COMPONENT_ID_ODBC, messageKey)
    {}

    ODBCInternalException(const Support::orvel_wstring& messageKey,
                          const std::vector<Support::orvel_wstring>& messageParameters)
        : ErrorException(Support::DIAG_HY000, Support::COMPONENT_ID_ODBC, messageKey, messageParameters)
    {}

    ODBCInternalException(Support::DiagState diagState, const Support::orvel_wstring& messageKey)
        : ErrorException(diagState, Support::COMPONENT_ID_ODBC, messageKey)
    {}
};

} // namespace ODBC
} // namespace Orvel
