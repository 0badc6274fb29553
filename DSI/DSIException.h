#pragma once

#include <vector>

#include "Support/ErrorException.h"

namespace Orvel {
namespace DSI {

// Every failure raised by the data-store layer: HY000 and the data-store
// component unless a throw site needs another state.
class DSIException : public Support::ErrorException
{
public:
    explicit DSIException(const Support::orvel_wstring& messageKey,
                          const std::vector<Support::orvel_wstring>& messageParameters = {},
                          int64_t rowNumber = Support::UNKNOWN_ROW_NUMBER,
                          int32_t columnNumber = Support::UNKNOWN_COLUMN_NUMBER)
        : ErrorException(Support::DIAG_HY000, Support::COMPONENT_ID_DSI, messageKey, messageParameters,
                         rowNumber, columnNumber)
    {}

    DSIException(Support::DiagState diagState, const Support::orvel_wstring& messageKey,
                 const std::vector<Support::orvel_wstring>& messageParameters = {},
                 int64_t rowNumber = Support::UNKNOWN_ROW_NUMBER,
                 int32_t columnNumber = Support::UNKNOWN_COLUMN_NUMBER)
        : ErrorException(diagState, Support::COMPONENT_ID_DSI, messageKey, messageParameters, rowNumber,
                         columnNumber)
    {}
};

// A column number or name that a column list does not have.
class BadColumnException : public DSIException
{
public:
    using DSIException::DSIException;
};

// A current catalog that the data store refuses (3D000).
class InvalidCatalogException : public Support::ErrorException
{
public:
    explicit InvalidCatalogException(const Support::orvel_wstring& catalog)
        : ErrorException(Support::DIAG_3D000, Support::COMPONENT_ID_DSI,
                         Support::orvel_wstring(u"InvalidCurrentCatalog"), {catalog})
    {}
};

} // namespace DSI
} // namespace Orvel
