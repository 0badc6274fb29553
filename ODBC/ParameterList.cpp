/*
 * Builds the execution sources of one direction by walking the IPD records 1 to count. An
 * input/output parameter passes the test in both directions and so gets a source in each list.
 * m_sources and m_numbers grow together, so one index serves both.
 */
#include "ODBC/ParameterList.h"

#include <sqlext.h>

#include "ODBC/ImplParamDescRecord.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ODBCInternalException.h"

namespace Orvel {
namespace ODBC {

ParameterList::ParameterList(ImplParamDescriptor& ipd, uint16_t count, bool isInput) : m_parameterCount(count)
{
    for (uint16_t number = 1; number <= count; ++number)
    {
        ImplParamDescRecord* record = ipd.GetRecord(static_cast<int16_t>(number));
        if (nullptr == record)
        {
            throw ODBCInternalException(u"DescRecNotFound");
        }
        const int16_t type = record->GetParameterType();
        const bool takes = isInput ? ((SQL_PARAM_INPUT == type) || (SQL_PARAM_INPUT_OUTPUT == type))
                                   : ((SQL_PARAM_OUTPUT == type) || (SQL_PARAM_INPUT_OUTPUT == type));
        if (!takes)
        {
            continue;
        }
        // Of the two lists, one takes the changed flag of an input/output parameter: the input
        // list passes false here, the output list true.
        const bool takeChangedFlag = !isInput || (SQL_PARAM_INPUT == type);
        m_sources.push_back(new ExecutionParameterSource(*record, isInput, takeChangedFlag));
        // Numbers can skip: for input, output, input/output the input list holds 1 and 3, while
        // the parameter count stays 3.
        m_numbers.push_back(number);
    }
}

Support::AutoPtr<ParameterList> ParameterList::MakeInputList(ImplParamDescriptor& ipd, uint16_t count)
{
    return Support::AutoPtr<ParameterList>(new ParameterList(ipd, count, true));
}

Support::AutoPtr<ParameterList> ParameterList::MakeOutputList(ImplParamDescriptor& ipd, uint16_t count)
{
    return Support::AutoPtr<ParameterList>(new ParameterList(ipd, count, false));
}

void ParameterList::GetParameters(std::vector<DSI::IParameterSource*>& parameters)
{
    for (ExecutionParameterSource* source : m_sources)
    {
        parameters.push_back(source);
    }
}

} // namespace ODBC
} // namespace Orvel
