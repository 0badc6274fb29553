/*
 * Guards one parameter's value holder during execution: m_hasInputValue decides whether it may be
 * read as input or written as output, never both.
 */
#include "ODBC/ExecutionParameterSource.h"

#include "DSI/CallbackException.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

ExecutionParameterSource::ExecutionParameterSource(ImplParamDescRecord& record, bool hasInputValue,
                                                   bool takeChangedFlag)
    : ParameterValueSource(record, takeChangedFlag), m_hasInputValue(hasInputValue)
{
    // The holder is NULL until something fills it, so an early read gives NULL instead of an unset
    // value.
    m_data->SetNull(true);
}

ExecutionParameterSource::~ExecutionParameterSource() {}

SqlData* ExecutionParameterSource::GetOutputData()
{
    if (m_hasInputValue)
    {
        if (m_isDefault)
        {
            throw DSI::WriteToDefaultParamException(orvel_wstring(u"WriteToDefaultParam"));
        }
        throw DSI::WriteToInputParamException(orvel_wstring(u"WriteToInputParam"));
    }
    // Set as soon as the holder is handed out, whether or not the caller then writes to it.
    m_isOutputWritten = true;
    return m_data.Get();
}

void ExecutionParameterSource::CheckInputReadable()
{
    if (!m_hasInputValue)
    {
        throw DSI::ReadFromOutputParamException(orvel_wstring(u"CannotReadFromOutputParam"));
    }
    if (m_isValuePushed)
    {
        throw DSI::NoDataInputParamException(orvel_wstring(u"CannotReadFromPushedParam"));
    }
}

const void* ExecutionParameterSource::GetInputBuffer(uint32_t& length)
{
    CheckInputReadable();
    // For NULL the length is left untouched, so callers must test the returned pointer before
    // using it.
    if (m_data->IsNull())
    {
        return nullptr;
    }
    length = m_data->GetLength();
    return m_data->GetBuffer();
}

SqlData* ExecutionParameterSource::GetInputData()
{
    CheckInputReadable();
    // Unlike GetInputBuffer, this returns the holder even for NULL; the caller checks IsNull
    // itself.
    return m_data.Get();
}

} // namespace ODBC
} // namespace Orvel
