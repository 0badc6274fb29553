#pragma once

#include "ODBC/ParameterValueSource.h"

namespace Orvel {
namespace ODBC {

// A parameter of one parameter set at execution: with an input value (input
// and input/output parameters) or without (the output side). Starts NULL,
// not pushed, nothing written.
class ExecutionParameterSource : public ParameterValueSource
{
public:
    // takeChangedFlag: whether this source takes (and clears) the record's
    // changed flag or only reads it; the parameter sets decide.
    ExecutionParameterSource(ImplParamDescRecord& record, bool hasInputValue, bool takeChangedFlag);
    ~ExecutionParameterSource() override;

    bool HasInputValue() const { return m_hasInputValue; }
    void SetValuePushed(bool isPushed) { m_isValuePushed = isPushed; }
    bool IsOutputWritten() const { return m_isOutputWritten; }

    // Without an input value: marks the output written and gives the holder;
    // with one: WriteToDefaultParamException "WriteToDefaultParam" for a
    // default parameter, else WriteToInputParamException "WriteToInputParam".
    Support::SqlData* GetOutputData() override;
    bool IsValuePushed() override { return m_isValuePushed; }
    // Without an input value: ReadFromOutputParamException
    // "CannotReadFromOutputParam"; pushed: NoDataInputParamException
    // "CannotReadFromPushedParam"; else the value.
    const void* GetInputBuffer(uint32_t& length) override;
    Support::SqlData* GetInputData() override;

private:
    // The two refusals of the input reads.
    void CheckInputReadable();

    bool m_hasInputValue;
    bool m_isValuePushed = false;
    bool m_isOutputWritten = false;
};

} // namespace ODBC
} // namespace Orvel
