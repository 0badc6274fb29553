#pragma once

#include <vector>

#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace SQLEngine {

// The fields EXTRACT names; FIELD_NONE for any other keyword.
enum ETExtractType : int32_t
{
    FIELD_YEAR = 0,
    FIELD_MONTH = 1,
    FIELD_DAY = 2,
    FIELD_HOUR = 3,
    FIELD_MINUTE = 4,
    FIELD_SECOND = 5,
    FIELD_NONE = 6,
};

// EXTRACT(field FROM v) over a TIMESTAMP or an interval record R. The field
// is fixed when the node is built, so only the value is fetched: a NULL
// value gives NULL. The result is an INTEGER (negative for a negative
// interval), or for SECOND an exact number with the value's fractional
// digits. A field the value's type lacks raises "InvalidExtractType" with
// the type's name and the field's name; a single-field interval gives its
// value whatever the field.
template <typename R> class ETExtractFn final : public ETBinaryFnT<unsigned char, R>
{
public:
    ETExtractFn(const std::vector<Support::SqlTypeMetadata*>& metadata,
                Support::AutoPtr<ETValueList> arguments, ETExtractType field);

    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;

private:
    ETExtractType m_field;
};

// The keyword of a field ("YEAR" ... "SECOND"); empty for FIELD_NONE.
const char16_t* GetExtractTypeName(ETExtractType field);

} // namespace SQLEngine
} // namespace Orvel
