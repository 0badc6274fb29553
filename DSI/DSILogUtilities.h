#pragma once

#include <string>

namespace Orvel {
namespace Support {
class ILogger;
}

namespace DSI {

// The one way failures caught at a logging boundary are written. Call only
// inside a catch block: the failure in flight is the one described.
class DSILogUtilities
{
public:
    // An ErrorException through LogError with the exception; anything else
    // through LogError "%s" with its text. Only when the log's level is error
    // or more detailed; a failure while logging is swallowed.
    static void LogCurrentFailure(Support::ILogger* log, const char* namespaceName, const char* className,
                                  const char* functionName);

    // The text of the failure in flight: a standard exception's what(), a
    // thrown narrow, wide or UTF-16 string, else "Unknown exception.".
    static std::string DescribeCurrentFailure();

    // Statement text as it may be logged: the literal after each PASSWORD
    // keyword (any case, optionally followed by "=" or ":"), quoted in single
    // quotes or between $$, becomes '*****'. A literal left open is masked to
    // the end of the text.
    static std::string MaskPasswords(const std::string& statementText);
};

} // namespace DSI
} // namespace Orvel
