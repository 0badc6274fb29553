/*
 * Turns the exception being handled into log text and replaces password literals in statement
 * text. DescribeCurrentFailure and LogCurrentFailure rethrow the current exception to learn its
 * type, so both have to be called while a catch block is handling one. MaskPasswords walks the
 * text once from left to right: quoted parts are copied whole, and a literal that follows the word
 * password gives way to a fixed mark.
 */
#include "DSI/DSILogUtilities.h"

#include <cctype>
#include <exception>
#include <string>

#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

namespace {

// A unit of 0x80 or more becomes "?"; the cast to unsigned sends negative wchar_t values the same
// way.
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
        // Rethrows the exception being handled; with none, the program would end in
        // std::terminate.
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
        // A null pointer can be thrown too, and building a std::string from it is undefined.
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
        // Below level 2, the error level, nothing is recorded, so the text is not even worked out.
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
            // The rethrow inside DescribeCurrentFailure works because this handler keeps the
            // exception current.
            log->LogError(namespaceName, className, functionName, "%s", DescribeCurrentFailure().c_str());
        }
    }
    catch (...)
    {
        // Logging never adds a failure of its own.
    }
}


namespace {

bool IsWordCharacter(char c)
{
    // Plain ASCII ranges do not depend on the locale the host set, as isalnum would.
    return (('a' <= c) && (c <= 'z')) || (('A' <= c) && (c <= 'Z')) || (('0' <= c) && (c <= '9')) || ('_' == c);
}

bool IsPasswordKeyword(const std::string& text, size_t position)
{
    static const char KEYWORD[] = "password";
    const size_t length = sizeof(KEYWORD) - 1;
    // The word must stand alone: "password=" matches, "password_age" and "oldpassword" do not. The
    // length test comes first, so the later indexing stays inside the text.
    if ((text.size() - position < length) || ((position > 0) && IsWordCharacter(text[position - 1])) ||
        ((position + length < text.size()) && IsWordCharacter(text[position + length])))
    {
        return false;
    }
    for (size_t i = 0; i < length; ++i)
    {
        const char c = text[position + i];
        // Accepts either case of each letter: 'p' - 'a' + 'A' is 'P'.
        if ((c != KEYWORD[i]) && (c != KEYWORD[i] - 'a' + 'A'))
        {
            return false;
        }
    }
    return true;
}

// The end (one past) of the literal or quoted name opening at position:
// single quotes and double quotes end at an undoubled quote, $$ at the next $$;
// the text's end when it stays open.
size_t LiteralEnd(const std::string& text, size_t position)
{
    if ('$' == text[position])
    {
        const size_t close = text.find("$$", position + 2);
        return (std::string::npos == close) ? text.size() : close + 2;
    }
    const char quote = text[position];
    size_t at = position + 1;
    while (at < text.size())
    {
        if (quote == text[at])
        {
            // A doubled quote is part of the content: in 'a''b' the pair at 2 and 3 is skipped and
            // the returned end is 6.
            if ((at + 1 < text.size()) && (quote == text[at + 1]))
            {
                at += 2;
                continue;
            }
            return at + 1;
        }
        ++at;
    }
    return text.size();
}

bool OpensLiteral(const std::string& text, size_t position)
{
    const char c = text[position];
    return ('\'' == c) || ('"' == c) || (('$' == c) && (position + 1 < text.size()) && ('$' == text[position + 1]));
}

} // namespace

std::string DSILogUtilities::MaskPasswords(const std::string& statementText)
{
    std::string masked;
    size_t position = 0;
    while (position < statementText.size())
    {
        // Literals are handled before the keyword test, so the word password inside a string or a
        // quoted name does not count as the keyword.
        if (OpensLiteral(statementText, position))
        {
            const size_t end = LiteralEnd(statementText, position);
            masked.append(statementText, position, end - position);
            position = end;
            continue;
        }
        if (!IsPasswordKeyword(statementText, position))
        {
            masked.push_back(statementText[position++]);
            continue;
        }
        // The keyword, blanks, an optional "=" or ":", blanks, then the literal.
        size_t at = position + 8;
        while ((at < statementText.size()) && std::isspace(static_cast<unsigned char>(statementText[at])))
        {
            ++at;
        }
        if ((at < statementText.size()) && (('=' == statementText[at]) || (':' == statementText[at])))
        {
            ++at;
            while ((at < statementText.size()) && std::isspace(static_cast<unsigned char>(statementText[at])))
            {
                ++at;
            }
        }
        masked.append(statementText, position, at - position);
        position = at;
        // With password = 'abc' the result is password = '*****', and the mark's fixed length does
        // not show how long the literal was. A double quote opens a name, which the next round
        // copies whole.
        if ((at < statementText.size()) && ('"' != statementText[at]) && OpensLiteral(statementText, at))
        {
            masked.append("'*****'");
            // A literal that stays open runs to the end of the text, so the mark then replaces all
            // that is left.
            position = LiteralEnd(statementText, at);
        }
    }
    return masked;
}

} // namespace DSI
} // namespace Orvel
