#include "DSI/DSILogUtilities.h"

#include <exception>
#include <string>

#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

namespace {

std::string FromWide(const std::wstring& text)
{
    std::string result;
    for (wchar_t unit : text)
    {
        // Logs are narrow; characters outside ASCII are rare in thrown texts.
        result.push_back((static_cast<uint32_t>(unit) < 0x80) ? static_cast<char>(unit) : '?');
    }
    return result;
}

} // namespace

std::string DSILogUtilities::DescribeCurrentFailure()
{
    try
    {
        throw;
    }
    catch (const Support::ErrorException& exception)
    {
        return exception.GetUnformattedText().ToUtf8String();
    }
    catch (const std::exception& exception)
    {
        return exception.what();
    }
    catch (const std::string& text)
    {
        return text;
    }
    catch (const std::wstring& text)
    {
        return FromWide(text);
    }
    catch (const Support::orvel_wstring& text)
    {
        return text.ToUtf8String();
    }
    catch (const char* text)
    {
        return (nullptr == text) ? std::string() : std::string(text);
    }
    catch (const wchar_t* text)
    {
        return (nullptr == text) ? std::string() : FromWide(text);
    }
    catch (...)
    {
        return "Unknown exception.";
    }
}

void DSILogUtilities::LogCurrentFailure(Support::ILogger* log, const char* namespaceName,
                                        const char* className, const char* functionName)
{
    try
    {
        if ((nullptr == log) || (log->GetLogLevel() < 2))
        {
            return;
        }
        try
        {
            throw;
        }
        catch (Support::ErrorException& exception)
        {
            log->LogError(namespaceName, className, functionName, exception);
        }
        catch (...)
        {
            log->LogError(namespaceName, className, functionName, "%s", DescribeCurrentFailure().c_str());
        }
    }
    catch (...)
    {
        // Logging never adds a failure of its own.
    }
}

} // namespace DSI
} // namespace Orvel
