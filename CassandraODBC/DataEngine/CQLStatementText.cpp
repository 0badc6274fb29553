#include "CassandraODBC/DataEngine/CQLStatementText.h"

#include <cstring>
#include <vector>

#include "CassandraODBC/DriverConstants.h"
#include "Support/StringUtilities.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

const char CATALOG_WORD[] = "cassandra";
constexpr size_t CATALOG_WORD_LENGTH = sizeof(CATALOG_WORD) - 1;

// Letters, digits, "_" and any byte of a multi-byte character.
bool IsWordByte(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 0x80) || ((u >= 'a') && (u <= 'z')) || ((u >= 'A') && (u <= 'Z')) ||
           ((u >= '0') && (u <= '9')) || ('_' == u);
}

// ASCII letters compared without regard to case.
bool MatchesAt(const std::string& text, size_t position, const char* word, size_t length)
{
    if (text.size() - position < length)
    {
        return false;
    }
    for (size_t i = 0; i < length; ++i)
    {
        if (Support::StringUtilities::ToAsciiLower(text[position + i]) !=
            Support::StringUtilities::ToAsciiLower(word[i]))
        {
            return false;
        }
    }
    return true;
}

// Where the token that opens at position ends (one past its last byte): a
// text literal, a quoted name or a comment; an unterminated one runs to the
// end. Returns position itself when nothing opens there.
size_t EndOfProtectedToken(const std::string& text, size_t position)
{
    const size_t size = text.size();
    const char c = text[position];
    const char next = (position + 1 < size) ? text[position + 1] : '\0';
    if (('\'' == c) || ('"' == c))
    {
        // A doubled quote inside is part of the token.
        size_t i = position + 1;
        while (i < size)
        {
            if (text[i] == c)
            {
                if ((i + 1 < size) && (text[i + 1] == c))
                {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return size;
    }
    if (('$' == c) && ('$' == next))
    {
        const size_t close = text.find("$$", position + 2);
        return (std::string::npos == close) ? size : close + 2;
    }
    if ((('-' == c) && ('-' == next)) || (('/' == c) && ('/' == next)))
    {
        const size_t newline = text.find('\n', position + 2);
        return (std::string::npos == newline) ? size : newline + 1;
    }
    if (('/' == c) && ('*' == next))
    {
        const size_t close = text.find("*/", position + 2);
        return (std::string::npos == close) ? size : close + 2;
    }
    return position;
}

// For every byte: true when it lies outside literals, quoted names and
// comments.
std::vector<bool> CodeMask(const std::string& text)
{
    std::vector<bool> isCode(text.size(), true);
    size_t i = 0;
    while (i < text.size())
    {
        const size_t end = EndOfProtectedToken(text, i);
        if (end == i)
        {
            ++i;
            continue;
        }
        for (; i < end; ++i)
        {
            isCode[i] = false;
        }
    }
    return isCode;
}

// The nearest byte before position that is neither a blank nor a comment or
// literal byte; '\0' when there is none.
char PreviousCodeByte(const std::string& text, const std::vector<bool>& isCode, size_t position)
{
    while (position > 0)
    {
        --position;
        const char c = text[position];
        if (isCode[position] && (' ' != c) && ('\t' != c) && ('\r' != c) && ('\n' != c))
        {
            return c;
        }
    }
    return '\0';
}

// The words, quoted names and single punctuation bytes of CQL text, with
// blanks and comments left out; a text literal is one token.
std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        const size_t end = EndOfProtectedToken(text, i);
        if (end != i)
        {
            if (('\'' == c) || ('"' == c) || ('$' == c))
            {
                tokens.push_back(text.substr(i, end - i));
            }
            i = end;
        }
        else if (IsWordByte(c))
        {
            size_t last = i;
            while ((last < text.size()) && IsWordByte(text[last]))
            {
                ++last;
            }
            tokens.push_back(text.substr(i, last - i));
            i = last;
        }
        else
        {
            if ((' ' != c) && ('\t' != c) && ('\r' != c) && ('\n' != c))
            {
                tokens.push_back(std::string(1, c));
            }
            ++i;
        }
    }
    return tokens;
}

bool IsKeyword(const std::string& token, const char* keyword)
{
    return (token.size() == std::strlen(keyword)) && MatchesAt(token, 0, keyword, token.size());
}

// The column a name token names: a quoted name as written (doubled quotes
// undone), a plain one lower-cased; empty for a token that is no name.
std::string NameOf(const std::string& token)
{
    std::string name;
    if ((token.size() >= 2) && ('"' == token.front()) && ('"' == token.back()))
    {
        for (size_t i = 1; i + 1 < token.size(); ++i)
        {
            name += token[i];
            if (('"' == token[i]) && (i + 2 < token.size()))
            {
                ++i;
            }
        }
        return name;
    }
    const unsigned char first = token.empty() ? 0 : static_cast<unsigned char>(token[0]);
    const bool isName =
        (first >= 0x80) || ((first >= 'a') && (first <= 'z')) || ((first >= 'A') && (first <= 'Z'));
    if (!isName || IsKeyword(token, "null") || IsKeyword(token, "true") || IsKeyword(token, "false"))
    {
        return name;
    }
    for (const char c : token)
    {
        name += Support::StringUtilities::ToAsciiLower(c);
    }
    return name;
}

// A term of tokens: a name, alone or followed by AS and an alias, shows
// that column.
CQLSelectedTerm MakeTerm(const std::vector<std::string>& term)
{
    CQLSelectedTerm selected;
    const bool isAliased = (3 == term.size()) && IsKeyword(term[1], "as") && !NameOf(term[2]).empty();
    if ((1 == term.size()) || isAliased)
    {
        selected.m_column = NameOf(term[0]);
    }
    selected.m_isCount = (term.size() >= 2) && IsKeyword(term[0], "count") && ("(" == term[1]);
    return selected;
}

} // namespace

bool CQLStatementText::GetSelectedTerms(const std::string& text, std::vector<CQLSelectedTerm>& terms,
                                        bool& isStar)
{
    terms.clear();
    isStar = false;
    const std::vector<std::string> tokens = Tokens(text);
    size_t i = 0;
    if ((tokens.size() < 2) || !IsKeyword(tokens[i++], CqlSelectKeyword))
    {
        return false;
    }
    if (IsKeyword(tokens[i], "json"))
    {
        terms.push_back(CQLSelectedTerm());
        return true;
    }
    if (IsKeyword(tokens[i], "distinct"))
    {
        ++i;
    }
    if ((i < tokens.size()) && ("*" == tokens[i]))
    {
        isStar = true;
        return true;
    }
    std::vector<std::string> term;
    int depth = 0;
    for (; i < tokens.size(); ++i)
    {
        const std::string& token = tokens[i];
        if ((0 == depth) && (IsKeyword(token, "from") || ("," == token)))
        {
            if (term.empty())
            {
                break;
            }
            terms.push_back(MakeTerm(term));
            term.clear();
            if (IsKeyword(token, "from"))
            {
                return true;
            }
            continue;
        }
        if ((1 == token.size()) && (std::strchr("([{", token[0]) != nullptr))
        {
            ++depth;
        }
        else if ((1 == token.size()) && (std::strchr(")]}", token[0]) != nullptr))
        {
            --depth;
        }
        term.push_back(token);
    }
    terms.clear();
    return false;
}

std::string CQLStatementText::RemoveTerminators(const std::string& text)
{
    std::string result(text);
    EraseTerminators(result);
    return result;
}

void CQLStatementText::EraseTerminators(std::string& text)
{
    const std::vector<bool> isCode = CodeMask(text);
    size_t kept = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (!(isCode[i] && (';' == text[i])))
        {
            text[kept++] = text[i];
        }
    }
    text.resize(kept);
}

std::string CQLStatementText::RemoveCatalogQualifiers(const std::string& text)
{
    std::string result(text);
    EraseCatalogQualifiers(result);
    return result;
}

void CQLStatementText::EraseCatalogQualifiers(std::string& text)
{
    // Found on the text as given, then removed.
    const std::vector<bool> isCode = CodeMask(text);
    std::vector<size_t> qualifiers;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const size_t dot = i + CATALOG_WORD_LENGTH;
        const bool isQualifier = isCode[i] && MatchesAt(text, i, CATALOG_WORD, CATALOG_WORD_LENGTH) &&
                                 (dot < text.size()) && ('.' == text[dot]) && isCode[dot] &&
                                 ((0 == i) || !IsWordByte(text[i - 1])) &&
                                 ('.' != PreviousCodeByte(text, isCode, i));
        if (isQualifier)
        {
            qualifiers.push_back(i);
            i = dot;
        }
    }
    if (qualifiers.empty())
    {
        return;
    }
    size_t kept = 0;
    size_t from = 0;
    for (const size_t at : qualifiers)
    {
        while (from < at)
        {
            text[kept++] = text[from++];
        }
        text[kept++] = ' ';
        from = at + CATALOG_WORD_LENGTH + 1;
    }
    while (from < text.size())
    {
        text[kept++] = text[from++];
    }
    text.resize(kept);
}

bool CQLStatementText::ApplyTruncateRule(std::string& text)
{
    const size_t start = text.find_first_not_of(" \t");
    text.erase(0, (std::string::npos == start) ? text.size() : start);
    const size_t length = std::strlen(TruncateTableKeyword);
    if (!MatchesAt(text, 0, TruncateTableKeyword, length) ||
        ((text.size() > length) && IsWordByte(text[length])))
    {
        return false;
    }
    text = TruncateCqlCommand + text.substr(length);
    return true;
}

} // namespace CassandraODBC
} // namespace Orvel
