/*
 * Evaluates two timestamp functions, one adding a count of units to a timestamp and one counting
 * the units between two timestamps. Both take one path: the ternary base fetches the arguments,
 * the unit name becomes an ETTimestampUnit, ETDateTimeFnOperations computes, and SetResult writes
 * to the request.
 */
#include "SQLEngine/Executor/ETree/Value/ETTimestampArithmeticFn.h"

#include "SQLEngine/Executor/ETree/Value/ETDateTimeFnOperations.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;
using Ops = ETDateTimeFnOperations;

ETTimestampAddFn::ETTimestampAddFn(const std::vector<SqlTypeMetadata*>& metadata,
                                   AutoPtr<ETValueList> arguments)
    : ETTernaryFnT<unsigned char, long long, TDWTimestamp>(metadata, std::move(arguments))
{}

orvel_wstring ETTimestampAddFn::GetLogString() const
{
    return orvel_wstring(u"ETTimestampAddFn");
}

bool ETTimestampAddFn::RetrieveData(ETDataRequest& request)
{
    // A true return skips the computation, so a NULL argument is settled before the unit name is
    // examined and an unknown unit raises nothing then.
    if (!FetchArguments(request))
    {
        const ETTimestampUnit unit = Ops::GetTimestampUnit(orvel_wstring::FromCharData(*GetArgumentData(0)));
        SetResult(request, Ops::AddToTimestamp(unit, *m_value2, *m_value3));
    }
    return false;
}

ETTimestampDiffFn::ETTimestampDiffFn(const std::vector<SqlTypeMetadata*>& metadata,
                                     AutoPtr<ETValueList> arguments)
    : ETTernaryFnT<unsigned char, TDWTimestamp, TDWTimestamp>(metadata, std::move(arguments))
{}

orvel_wstring ETTimestampDiffFn::GetLogString() const
{
    return orvel_wstring(u"ETTimestampDiffFn");
}

bool ETTimestampDiffFn::RetrieveData(ETDataRequest& request)
{
    if (!FetchArguments(request))
    {
        const ETTimestampUnit unit = Ops::GetTimestampUnit(orvel_wstring::FromCharData(*GetArgumentData(0)));
        const int64_t difference = Ops::DiffTimestamps(unit, *m_value2, *m_value3);
        SetResult(request, difference);
    }
    // The result has a fixed size, so no bytes ever remain for a further call.
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
