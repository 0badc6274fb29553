/*
 * Evaluates IFNULL in two steps: a fetch of the first argument that only tests for NULL, then a
 * fetch of the chosen argument into the caller's request.
 */
#include "SQLEngine/Executor/ETree/Value/ETIfNullFn.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETIfNullFn.cpp";
} // namespace

ETIfNullFn::ETIfNullFn(const std::vector<Support::SqlTypeMetadata*>& metadata,
                       Support::AutoPtr<ETValueList> arguments)
    : ETBinaryFnT<unsigned char, unsigned char>(metadata, std::move(arguments))
{
    // Only the NULL flag of the first argument is read.
    GetArgumentRequest(0).SetMaxSize(0);
}

bool ETIfNullFn::RetrieveData(ETDataRequest& request)
{
    ETValueExpr* first = GetArgument(0);
    ETValueExpr* second = GetArgument(1);
    if ((nullptr == first) || (nullptr == second))
    {
        RaiseInvalidOperation("RetrieveData", SOURCE_UNIT, __LINE__);
    }
    ETDataRequest& test = GetArgumentRequest(0);
    // Clears the flag left by the previous evaluation, which could otherwise pass for a NULL now.
    test.GetData()->SetNull(false);
    first->RetrieveData(test);
    if (test.GetData()->IsNull())
    {
        return second->RetrieveData(request);
    }
    // A first argument that is not NULL is thus retrieved twice in each call.
    return first->RetrieveData(request);
}

} // namespace SQLEngine
} // namespace Orvel
