#pragma once

#include <cstdint>

namespace Orvel {
namespace Support {

// Work run under a set of credentials (ICredentials::ExecuteAs), which hands
// back the task's result.
class ICredentialsTask
{
public:
    virtual ~ICredentialsTask() = default;

    virtual int32_t Run() = 0;
};

} // namespace Support
} // namespace Orvel
