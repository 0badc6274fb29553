#pragma once

#include <vector>

#include "Support/ErrorException.h"

namespace Orvel {
namespace DSI {

// The error of the data-store layer: component 2, HY000 unless the throw site
// names another state.
class DSIException : public Support::ErrorException
{
public:
    explicit DSIException(const Support::orvel_wstring& messageKey)
        : ErrorException(Support::DIAG_HY000, Support::COMPONENT_ID_DSI, messageKey)
    {}

    DSIException(const Support::orvel_wstring& messageKey,
                 const std::vector<Support::orvel_wstring>& messageParameters)
        : ErrorException(Support::DIAG_HY000, Support::COMPONENT_ID_DSI, messageKey, messageParameters)
    {}

    DSIException(Support::DiagState diagState, const Support::orvel_wstring& messageKey,
                 const std::vector<Support::orvel_wstring>& messageParameters)
        : ErrorException(diagState, Support::COMPONENT_ID_DSI, messageKey, messageParameters)
    {}

    DSIException(Support::DiagState diagState, const Support::orvel_wstring& messageKey, int64_t rowNumber,
                 int32_t columnNumber)
        : ErrorException(diagState, Support::COMPONENT_ID_DSI, messageKey, rowNumber, columnNumber)
    {}
};

} // namespace DSI
} // namespace Orvel
