#pragma once

#include "ODBC/ParameterSource.h"

namespace Orvel {
namespace ODBC {

// The source the data store receives for each parameter it registers while
// it describes a prepared statement: description only, no value. Freed by
// the IPD when the description ends.
class ParameterRegistrationSource : public ParameterSource
{
public:
    explicit ParameterRegistrationSource(ImplParamDescRecord& record);
    ~ParameterRegistrationSource() override;

    // No value exists yet: BadStateException "CannotQueryParmSrcDuringPopulate"
    // ("PushValueStatusUnknown" for IsValuePushed).
    Support::SqlData* GetOutputData() override;
    bool IsValuePushed() override;
    bool IsNull() override;
    bool IsDefault() override;
    const void* GetInputBuffer(uint32_t& length) override;
    Support::SqlData* GetInputData() override;

protected:
    void CheckWritable() override {}
};

} // namespace ODBC
} // namespace Orvel
