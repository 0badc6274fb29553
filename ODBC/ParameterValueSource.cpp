/*
 * Carries a parameter's value at execution in an owned holder made from the record's metadata.
 * Description setters end in the read-only error through CheckWritable, and the input getters
 * refuse a parameter marked as default before they look at the holder.
 */
#include "ODBC/ParameterValueSource.h"

#include "DSI/CallbackException.h"
#include "ODBC/ImplParamDescRecord.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

[[noreturn]] void RaiseReadOnly()
{
    throw DSI::BadStateException(orvel_wstring(u"CannotSetParmSrcAttrDuringPushData"));
}

} // namespace

ParameterValueSource::ParameterValueSource(ImplParamDescRecord& record, bool takeChangedFlag)
    : ParameterSource(record, takeChangedFlag),
      m_data(SqlDataFactory::GetInstance()->MakeNewSqlData(&record.GetMetadata()))
{}

ParameterValueSource::~ParameterValueSource() {}

void ParameterValueSource::CheckWritable()
{
    RaiseReadOnly();
}

SqlData* ParameterValueSource::GetOutputData()
{
    // No return statement is needed, as RaiseReadOnly is declared noreturn.
    RaiseReadOnly();
}

bool ParameterValueSource::IsValuePushed()
{
    throw DSI::BadStateException(orvel_wstring(u"PushValueStatusUnknown"));
}

bool ParameterValueSource::IsNull()
{
    return m_data->IsNull();
}

bool ParameterValueSource::IsDefault()
{
    return m_isDefault;
}

const void* ParameterValueSource::GetInputBuffer(uint32_t& length)
{
    if (m_isDefault)
    {
        throw DSI::NoDataInputParamException(orvel_wstring(u"CannotReadFromDefaultParam"));
    }
    if (m_data->IsNull())
    {
        // For NULL, length is left unset, so callers must test the returned pointer before using
        // it.
        return nullptr;
    }
    length = m_data->GetLength();
    return m_data->GetBuffer();
}

SqlData* ParameterValueSource::GetInputData()
{
    if (m_isDefault)
    {
        throw DSI::NoDataInputParamException(orvel_wstring(u"CannotReadFromDefaultParam"));
    }
    // A NULL value still yields the holder, whose own IsNull tells the caller.
    return m_data.Get();
}

PushedInputParameterSource::PushedInputParameterSource(ImplParamDescRecord& record)
    : ParameterValueSource(record, false)
{}

PushedInputParameterSource::~PushedInputParameterSource() {}

} // namespace ODBC
} // namespace Orvel
