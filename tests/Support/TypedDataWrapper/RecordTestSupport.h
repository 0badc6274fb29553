#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/SupportException.h"

namespace Orvel {
namespace Support {
namespace RecordTest {

// Runs action and expects a SupportException with the key and, when given,
// exactly these parameters. A parameter written as "<null>" expects a NULL one.
template <typename Action>
void ExpectSupportError(Action&& action, const std::u16string& key,
                        const std::vector<std::u16string>* parameters = nullptr)
{
    try
    {
        action();
        ADD_FAILURE() << "no exception, expected " << orvel_wstring(key).ToUtf8String();
    }
    catch (const SupportException& error)
    {
        EXPECT_EQ(key, error.GetMessageKey().ToStdWString());
        if (nullptr != parameters)
        {
            const std::vector<orvel_wstring>& actual = error.GetMessageParameters();
            ASSERT_EQ(parameters->size(), actual.size()) << orvel_wstring(key).ToUtf8String();
            for (size_t i = 0; i < actual.size(); ++i)
            {
                if (u"<null>" == (*parameters)[i])
                {
                    EXPECT_TRUE(actual[i].IsNull());
                }
                else
                {
                    EXPECT_EQ((*parameters)[i], actual[i].ToStdWString());
                }
            }
        }
    }
}

template <typename Action>
void ExpectSupportError(Action&& action, const std::u16string& key, const std::u16string& parameter)
{
    const std::vector<std::u16string> parameters{parameter};
    ExpectSupportError(action, key, &parameters);
}

} // namespace RecordTest
} // namespace Support
} // namespace Orvel
