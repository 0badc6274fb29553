#pragma once

#include "ODBC/ParameterSource.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace ODBC {

// The base of the sources that carry a parameter's value at execution: the
// record's description (read only) and an owned value holder made for the
// record's type.
class ParameterValueSource : public ParameterSource
{
public:
    ~ParameterValueSource() override;

    // The value holder (filled by the execution code); owned by the source.
    Support::SqlData& GetData() { return *m_data; }
    void SetDefault(bool isDefault) { m_isDefault = isDefault; }

    // BadStateException "CannotSetParmSrcAttrDuringPushData".
    Support::SqlData* GetOutputData() override;
    // BadStateException "PushValueStatusUnknown".
    bool IsValuePushed() override;
    bool IsNull() override;
    bool IsDefault() override;
    // Default parameter: NoDataInputParamException "CannotReadFromDefaultParam";
    // NULL: null; else the holder's bytes and length.
    const void* GetInputBuffer(uint32_t& length) override;
    // Default parameter: "CannotReadFromDefaultParam"; else the holder.
    Support::SqlData* GetInputData() override;

protected:
    ParameterValueSource(ImplParamDescRecord& record, bool takeChangedFlag);

    // BadStateException "CannotSetParmSrcAttrDuringPushData".
    void CheckWritable() override;

    Support::AutoPtr<Support::SqlData> m_data;
    bool m_isDefault = false;
};

// One piece of a data-at-execution input value, handed to the data store
// and deleted right after.
class PushedInputParameterSource : public ParameterValueSource
{
public:
    // Leaves the record's changed flag to the execution's sources: a piece
    // consumed it before the data store retyped the marker from the value's
    // description, which then read text pieces as the marker's own type.
    explicit PushedInputParameterSource(ImplParamDescRecord& record);
    ~PushedInputParameterSource() override;
};

} // namespace ODBC
} // namespace Orvel
