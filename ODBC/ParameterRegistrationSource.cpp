/*
 * Stands for a parameter while it is being registered, before any value exists, so the value
 * queries throw BadStateException instead of returning something a caller could mistake for data.
 * The rest is left to the ParameterSource base.
 */
#include "ODBC/ParameterRegistrationSource.h"

#include "DSI/CallbackException.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// Being noreturn lets the callers that have a return type end without a return statement.
[[noreturn]] void RaiseNoValueYet()
{
    throw DSI::BadStateException(orvel_wstring(u"CannotQueryParmSrcDuringPopulate"));
}

} // namespace

ParameterRegistrationSource::ParameterRegistrationSource(ImplParamDescRecord& record)
    : ParameterSource(record, true)
{}

ParameterRegistrationSource::~ParameterRegistrationSource() {}

SqlData* ParameterRegistrationSource::GetOutputData()
{
    RaiseNoValueYet();
}

bool ParameterRegistrationSource::IsValuePushed()
{
    throw DSI::BadStateException(orvel_wstring(u"PushValueStatusUnknown"));
}

bool ParameterRegistrationSource::IsNull()
{
    RaiseNoValueYet();
}

bool ParameterRegistrationSource::IsDefault()
{
    RaiseNoValueYet();
}

const void* ParameterRegistrationSource::GetInputBuffer(uint32_t&)
{
    RaiseNoValueYet();
}

SqlData* ParameterRegistrationSource::GetInputData()
{
    RaiseNoValueYet();
}

} // namespace ODBC
} // namespace Orvel
