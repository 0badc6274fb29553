#pragma once

#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"

namespace Orvel {
namespace SQLEngine {

// IFNULL (a, b), both arguments of the result's type: at every evaluation a
// is fetched to test it (its request asks for no value bytes); when it is
// NULL, b writes straight into the caller's request, otherwise a does, so
// the caller's offset and maximum size reach the chosen argument and long
// values come in pieces. b is not evaluated when a is not NULL.
class ETIfNullFn final : public ETBinaryFnT<unsigned char, unsigned char>
{
public:
    ETIfNullFn(const std::vector<Support::SqlTypeMetadata*>& metadata,
               Support::AutoPtr<ETValueList> arguments);

    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"ETIfNullFn"); }
    bool RetrieveData(ETDataRequest& request) override;
};

// NULL: SQL NULL at every evaluation; reads nothing, never fails.
class ETNullFn final : public ETNullaryFn
{
public:
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"ETNullFn"); }
    bool RetrieveData(ETDataRequest& request) override
    {
        request.GetData()->SetNull(true);
        return false;
    }
};

} // namespace SQLEngine
} // namespace Orvel
