#pragma once

#include <vector>

#include "Support/ErrorException.h"

namespace Orvel {
namespace DSI {

// A failure inside a callback the ODBC layer serves to the data store (a
// parameter source or the parameter registrar): HY000 and the ODBC
// component, so that the data store can tell callback failures from its own.
class CallbackException : public Support::ErrorException
{
public:
    explicit CallbackException(const Support::orvel_wstring& messageKey,
                               int32_t componentId = Support::COMPONENT_ID_ODBC,
                               const std::vector<Support::orvel_wstring>& messageParameters = {},
                               int64_t rowNumber = Support::UNKNOWN_ROW_NUMBER,
                               int32_t columnNumber = Support::UNKNOWN_COLUMN_NUMBER)
        : ErrorException(Support::DIAG_HY000, componentId, messageKey, messageParameters, rowNumber,
                         columnNumber)
    {}

    // The same failure re-raised as a callback failure: HY000, with the
    // cause's component, key, parameters, row and column.
    static CallbackException From(const Support::ErrorException& cause)
    {
        return CallbackException(cause.GetMessageKey(), cause.GetComponentId(), cause.GetMessageParameters(),
                                 cause.GetRowNumber(), cause.GetColumnNumber());
    }
};

// The callback is not allowed in the source's present situation.
class BadStateException : public CallbackException
{
public:
    using CallbackException::CallbackException;
};

// An input value was asked of a parameter that has none to give.
class NoDataInputParamException : public CallbackException
{
public:
    using CallbackException::CallbackException;
};

// An input value was asked of an output parameter.
class ReadFromOutputParamException : public CallbackException
{
public:
    using CallbackException::CallbackException;
};

// An output value was asked of a parameter that takes its default.
class WriteToDefaultParamException : public CallbackException
{
public:
    using CallbackException::CallbackException;
};

// An output value was asked of an input parameter.
class WriteToInputParamException : public CallbackException
{
public:
    using CallbackException::CallbackException;
};

} // namespace DSI
} // namespace Orvel
