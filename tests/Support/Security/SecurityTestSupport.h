#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/AutoByteArray.h"
#include "Support/SupportException.h"

namespace Orvel {
namespace Support {
namespace Test {

// Runs call, which must raise a SupportException (HY000, support component)
// with the key; returns its parameters as UTF-8.
template <typename Call> std::vector<std::string> ExpectSupportError(const char* key, Call call)
{
    std::vector<std::string> parameters;
    try
    {
        call();
        ADD_FAILURE() << "expected " << key;
    }
    catch (const SupportException& exception)
    {
        EXPECT_EQ(key, exception.GetMessageKey().ToUtf8String());
        EXPECT_EQ(3, exception.GetComponentId());
        EXPECT_EQ(DIAG_HY000, exception.GetDiagState());
        for (const orvel_wstring& parameter : exception.GetMessageParameters())
        {
            parameters.push_back(parameter.ToUtf8String());
        }
    }
    return parameters;
}

// The same for errors whose one parameter is a status text or a name.
template <typename Call> std::string ExpectSupportErrorWithText(const char* key, Call call)
{
    std::vector<std::string> parameters = ExpectSupportError(key, call);
    EXPECT_EQ(1u, parameters.size());
    return parameters.empty() ? std::string() : parameters[0];
}

inline AutoByteArray MakeToken(const std::string& bytes)
{
    AutoByteArray token(bytes.size());
    std::copy(bytes.begin(), bytes.end(), token.Get());
    return token;
}

} // namespace Test
} // namespace Support
} // namespace Orvel
