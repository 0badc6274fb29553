#pragma once

#include <vector>

#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace SQLEngine {

// TIMESTAMPADD(unit, count, t): TIMESTAMP. The unit is one of the nine
// SQL_TSI_ names in any letter case ("InvalidFirstArgForTSAddFn" otherwise,
// after the NULL test); a result year outside -4713 to 9999 raises
// "ScalarFnYearRangeError" with that year.
class ETTimestampAddFn final : public ETTernaryFnT<unsigned char, long long, Support::TDWTimestamp>
{
public:
    ETTimestampAddFn(const std::vector<Support::SqlTypeMetadata*>& metadata,
                     Support::AutoPtr<ETValueList> arguments);

    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

// TIMESTAMPDIFF(unit, t1, t2): BIGINT, the complete units from t1 to t2
// ("InvalidFirstArgForTSDiffFn" for an unknown unit; "ScalarFnRangeError"
// when nanoseconds exceed 64 bits).
class ETTimestampDiffFn final
    : public ETTernaryFnT<unsigned char, Support::TDWTimestamp, Support::TDWTimestamp>
{
public:
    ETTimestampDiffFn(const std::vector<Support::SqlTypeMetadata*>& metadata,
                      Support::AutoPtr<ETValueList> arguments);

    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

} // namespace SQLEngine
} // namespace Orvel
