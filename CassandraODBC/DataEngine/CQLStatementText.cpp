#include "CassandraODBC/DataEngine/CQLStatementText.h"

#include <algorithm>

#include <cstring>
#include <string_view>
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

// Rewrites the text in place, in one pass: literals, quoted names and
// comments are kept whole; at any other byte, rule(i, kept) writes at
// text[kept++] what stands for the bytes it reads from i and returns where
// reading goes on. What is written never overtakes what is read.
template <typename Rule>
void RewriteCode(std::string& text, Rule rule)
{
    size_t kept = 0;
    size_t i = 0;
    while (i < text.size())
    {
        const size_t end = EndOfProtectedToken(text, i);
        if (end == i)
        {
            i = rule(i, kept);
            continue;
        }
        for (; i < end; ++i)
        {
            text[kept++] = text[i];
        }
    }
    text.resize(kept);
}

// The words, quoted names, text literals and single punctuation bytes of
// CQL text, with blanks and comments left out: views into the text, which
// outlives them (nothing is copied, however long a literal is).
std::vector<std::string_view> Tokens(const std::string& text)
{
    const std::string_view whole(text);
    std::vector<std::string_view> tokens;
    // About one token in every few bytes of statement text.
    tokens.reserve(text.size() / 4 + 4);
    size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        const size_t end = EndOfProtectedToken(text, i);
        if (end != i)
        {
            if (('"' == c) || ('\'' == c) || ('$' == c))
            {
                tokens.push_back(whole.substr(i, end - i));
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
            tokens.push_back(whole.substr(i, last - i));
            i = last;
        }
        else
        {
            if ((' ' != c) && ('\t' != c) && ('\r' != c) && ('\n' != c))
            {
                tokens.push_back(whole.substr(i, 1));
            }
            ++i;
        }
    }
    return tokens;
}

// ASCII letters compared without regard to case.
bool IsKeyword(std::string_view token, const char* keyword)
{
    size_t i = 0;
    for (; (i < token.size()) && ('\0' != keyword[i]); ++i)
    {
        if (Support::StringUtilities::ToAsciiLower(token[i]) != Support::StringUtilities::ToAsciiLower(keyword[i]))
        {
            return false;
        }
    }
    return (i == token.size()) && ('\0' == keyword[i]);
}

// The column a name token names: a quoted name as written (doubled quotes
// undone), a plain one lower-cased; empty for a token that is no name.
std::string NameOf(std::string_view token)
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
    name.reserve(token.size());
    for (const char c : token)
    {
        name += Support::StringUtilities::ToAsciiLower(c);
    }
    return name;
}

// A term of tokens: a name, alone or followed by AS and an alias, shows
// that column.
CQLSelectedTerm MakeTerm(const std::vector<std::string_view>& term)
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


// A run of tokens [m_from, m_to).
struct TokenRange
{
    size_t m_from;
    size_t m_to;
};

bool IsOpeningBracket(std::string_view token)
{
    return (1 == token.size()) && (('(' == token[0]) || ('[' == token[0]) || ('{' == token[0]));
}

bool IsClosingBracket(std::string_view token)
{
    return (1 == token.size()) && ((')' == token[0]) || (']' == token[0]) || ('}' == token[0]));
}

// Where the bracketed group that opens at position ends (one past its
// closing bracket); the range's end when it never closes.
size_t EndOfGroup(const std::vector<std::string_view>& tokens, size_t position, size_t to)
{
    int depth = 0;
    for (size_t i = position; i < to; ++i)
    {
        depth += IsOpeningBracket(tokens[i]) ? 1 : (IsClosingBracket(tokens[i]) ? -1 : 0);
        if (0 == depth)
        {
            return i + 1;
        }
    }
    return to;
}

// The first token of the range outside brackets that is the keyword, or the
// range's end.
size_t FindKeyword(const std::vector<std::string_view>& tokens, TokenRange range, const char* keyword)
{
    for (size_t i = range.m_from; i < range.m_to;)
    {
        if (IsKeyword(tokens[i], keyword))
        {
            return i;
        }
        i = IsOpeningBracket(tokens[i]) ? EndOfGroup(tokens, i, range.m_to) : i + 1;
    }
    return range.m_to;
}

// The range cut at every comma outside brackets.
std::vector<TokenRange> SplitAtCommas(const std::vector<std::string_view>& tokens, TokenRange range)
{
    std::vector<TokenRange> parts;
    size_t start = range.m_from;
    for (size_t i = range.m_from; i < range.m_to;)
    {
        if ("," == tokens[i])
        {
            parts.push_back({start, i});
            start = ++i;
            continue;
        }
        i = IsOpeningBracket(tokens[i]) ? EndOfGroup(tokens, i, range.m_to) : i + 1;
    }
    if (start < range.m_to)
    {
        parts.push_back({start, range.m_to});
    }
    return parts;
}

// A name followed by "(" that is not a clause word: a function, whose value
// may differ at every execution (now(), uuid(), currentTimestamp()).
bool HasFunctionCall(const std::vector<std::string_view>& tokens, TokenRange range)
{
    static const char* const CLAUSE_WORDS[] = {"values", "in", "and", "where", "set", "if", "contains", "key", "or"};
    for (size_t i = range.m_from; i + 1 < range.m_to; ++i)
    {
        if (("(" != tokens[i + 1]) || NameOf(tokens[i]).empty())
        {
            continue;
        }
        bool isClauseWord = false;
        for (const char* word : CLAUSE_WORDS)
        {
            isClauseWord = isClauseWord || IsKeyword(tokens[i], word);
        }
        if (!isClauseWord)
        {
            return true;
        }
    }
    return false;
}

// Reads [keyspace.]table at position; false when no name stands there.
bool ReadTableName(const std::vector<std::string_view>& tokens, TokenRange range, size_t& position,
                   std::string& keyspace, std::string& table)
{
    keyspace.clear();
    if ((position >= range.m_to) || (table = NameOf(tokens[position])).empty())
    {
        return false;
    }
    ++position;
    if ((position + 1 < range.m_to) && ("." == tokens[position]))
    {
        std::string name = NameOf(tokens[position + 1]);
        if (!name.empty())
        {
            keyspace.swap(table);
            table.swap(name);
            position += 2;
        }
    }
    return true;
}

// The statement whose words the range holds, and how to learn its columns' kinds.
class WriteJudge
{
public:
    WriteJudge(const std::vector<std::string_view>& tokens, const CQLColumnKindLookup& kindOf)
        : m_tokens(tokens), m_kindOf(kindOf)
    {
    }

    bool IsIdempotent(TokenRange range)
    {
        if (range.m_from >= range.m_to)
        {
            return false;
        }
        const std::string_view first = m_tokens[range.m_from];
        if (IsKeyword(first, CqlSelectKeyword))
        {
            return true;
        }
        // A condition reads before it writes: sent again, it finds what the
        // first sending wrote.
        if (FindKeyword(m_tokens, range, "if") != range.m_to)
        {
            return false;
        }
        if (IsKeyword(first, "insert"))
        {
            return IsInsertIdempotent(range);
        }
        if (IsKeyword(first, "update"))
        {
            return IsUpdateIdempotent(range);
        }
        if (IsKeyword(first, "delete"))
        {
            return IsDeleteIdempotent(range);
        }
        if (IsKeyword(first, "begin"))
        {
            return IsBatchIdempotent(range);
        }
        return false;
    }

private:
    CQLColumnKind KindOf(const std::string& column) const
    {
        return m_kindOf ? m_kindOf(m_keyspace, m_table, column) : CQLColumnKind::UNKNOWN;
    }

    // A value that may set a list whole: a bind marker, or a [...] literal
    // (a {...} literal is a set or a map).
    bool MayBeList(TokenRange value) const
    {
        if ((value.m_from < value.m_to) && ("{" == m_tokens[value.m_from]))
        {
            return false;
        }
        for (size_t i = value.m_from; i < value.m_to; ++i)
        {
            const std::string_view token = m_tokens[i];
            if (("[" == token) || ("?" == token) || (":" == token))
            {
                return true;
            }
        }
        return false;
    }

    // A column (its name token) set whole to the value.
    bool IsSetIdempotent(std::string_view column, TokenRange value) const
    {
        const bool isNull = (value.m_to == value.m_from + 1) && IsKeyword(m_tokens[value.m_from], "null");
        return isNull || !MayBeList(value) || (CQLColumnKind::OTHER == KindOf(NameOf(column)));
    }

    // c = c + v, c = v + c, c += v: a counter or a list's append or prepend
    // adds again; a set's or a map's union, and a list's removal, do not.
    bool IsAdditionIdempotent(const std::string& column, bool isRemoval) const
    {
        const CQLColumnKind kind = KindOf(column);
        return (CQLColumnKind::OTHER == kind) || (isRemoval && (CQLColumnKind::LIST == kind));
    }

    bool IsInsertIdempotent(TokenRange range)
    {
        size_t i = range.m_from + 1;
        if ((i >= range.m_to) || !IsKeyword(m_tokens[i++], "into") ||
            !ReadTableName(m_tokens, range, i, m_keyspace, m_table) || (i >= range.m_to) || ("(" != m_tokens[i]))
        {
            return false;
        }
        const size_t columnsEnd = EndOfGroup(m_tokens, i, range.m_to);
        const std::vector<TokenRange> columns = SplitAtCommas(m_tokens, {i + 1, columnsEnd - 1});
        i = columnsEnd;
        if ((i + 1 >= range.m_to) || !IsKeyword(m_tokens[i], "values") || ("(" != m_tokens[i + 1]))
        {
            return false;
        }
        const size_t valuesEnd = EndOfGroup(m_tokens, i + 1, range.m_to);
        const TokenRange valueList{i + 2, valuesEnd - 1};
        const std::vector<TokenRange> values = SplitAtCommas(m_tokens, valueList);
        if ((columns.size() != values.size()) || HasFunctionCall(m_tokens, valueList))
        {
            return false;
        }
        for (size_t c = 0; c < columns.size(); ++c)
        {
            if ((columns[c].m_to != columns[c].m_from + 1) ||
                !IsSetIdempotent(m_tokens[columns[c].m_from], values[c]))
            {
                return false;
            }
        }
        return true;
    }

    bool IsUpdateIdempotent(TokenRange range)
    {
        size_t i = range.m_from + 1;
        if (!ReadTableName(m_tokens, range, i, m_keyspace, m_table))
        {
            return false;
        }
        const size_t set = FindKeyword(m_tokens, {i, range.m_to}, "set");
        const size_t where = FindKeyword(m_tokens, {set, range.m_to}, "where");
        if ((set == range.m_to) || HasFunctionCall(m_tokens, {set, range.m_to}))
        {
            return false;
        }
        for (const TokenRange& assignment : SplitAtCommas(m_tokens, {set + 1, where}))
        {
            if (!IsAssignmentIdempotent(assignment))
            {
                return false;
            }
        }
        return true;
    }

    bool IsAssignmentIdempotent(TokenRange assignment) const
    {
        const size_t a = assignment.m_from;
        if (assignment.m_to < a + 3)
        {
            return false;
        }
        const std::string column = NameOf(m_tokens[a]);
        const std::string_view next = m_tokens[a + 1];
        if (column.empty())
        {
            return false;
        }
        if ("." == next)
        {
            return true; // a field of a user-defined type
        }
        if ("[" == next)
        {
            // A map's key alike; a list's element by its position is the
            // element found there at each sending.
            return CQLColumnKind::OTHER == KindOf(column);
        }
        if ((("+" == next) || ("-" == next)) && ("=" == m_tokens[a + 2]))
        {
            return IsAdditionIdempotent(column, "-" == next);
        }
        if ("=" != next)
        {
            return false;
        }
        const TokenRange value{a + 2, assignment.m_to};
        if ((value.m_to >= value.m_from + 3) && (NameOf(m_tokens[value.m_from]) == column) &&
            (("+" == m_tokens[value.m_from + 1]) || ("-" == m_tokens[value.m_from + 1])))
        {
            return IsAdditionIdempotent(column, "-" == m_tokens[value.m_from + 1]);
        }
        if ((value.m_to >= value.m_from + 3) && (NameOf(m_tokens[value.m_to - 1]) == column) &&
            ("+" == m_tokens[value.m_to - 2]))
        {
            return IsAdditionIdempotent(column, false);
        }
        return IsSetIdempotent(m_tokens[a], value);
    }

    bool IsDeleteIdempotent(TokenRange range)
    {
        const size_t from = FindKeyword(m_tokens, range, "from");
        size_t i = from + 1;
        if ((from == range.m_to) || !ReadTableName(m_tokens, range, i, m_keyspace, m_table) ||
            HasFunctionCall(m_tokens, {i, range.m_to}))
        {
            return false;
        }
        for (const TokenRange& selected : SplitAtCommas(m_tokens, {range.m_from + 1, from}))
        {
            // A list's element by its position: sent again, it removes the next one.
            if ((selected.m_to > selected.m_from + 1) && ("[" == m_tokens[selected.m_from + 1]) &&
                (CQLColumnKind::OTHER != KindOf(NameOf(m_tokens[selected.m_from]))))
            {
                return false;
            }
        }
        return true;
    }

    bool IsBatchIdempotent(TokenRange range)
    {
        size_t i = range.m_from + 1;
        if ((i < range.m_to) && (IsKeyword(m_tokens[i], "unlogged") || IsKeyword(m_tokens[i], "logged")))
        {
            ++i;
        }
        // A COUNTER batch adds again.
        if ((i >= range.m_to) || !IsKeyword(m_tokens[i], "batch") || (range.m_to < range.m_from + 2) ||
            !IsKeyword(m_tokens[range.m_to - 2], "apply") || !IsKeyword(m_tokens[range.m_to - 1], "batch"))
        {
            return false;
        }
        const size_t end = range.m_to - 2;
        size_t start = end;
        for (size_t j = i + 1; j < end; ++j)
        {
            if (!IsKeyword(m_tokens[j], "insert") && !IsKeyword(m_tokens[j], "update") &&
                !IsKeyword(m_tokens[j], "delete"))
            {
                continue;
            }
            if ((start != end) && !IsIdempotent({start, j}))
            {
                return false;
            }
            start = j;
        }
        return (start != end) && IsIdempotent({start, end});
    }

    const std::vector<std::string_view>& m_tokens;
    const CQLColumnKindLookup& m_kindOf;
    std::string m_keyspace;
    std::string m_table;
};
} // namespace

bool CQLStatementText::GetSelectedTerms(const std::string& text, std::vector<CQLSelectedTerm>& terms,
                                        bool& isStar)
{
    terms.clear();
    isStar = false;
    const std::vector<std::string_view> tokens = Tokens(text);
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
    std::vector<std::string_view> term;
    int depth = 0;
    for (; i < tokens.size(); ++i)
    {
        const std::string_view token = tokens[i];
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
        if (IsOpeningBracket(token))
        {
            ++depth;
        }
        else if (IsClosingBracket(token))
        {
            --depth;
        }
        term.push_back(token);
    }
    terms.clear();
    return false;
}

size_t CQLStatementText::StartOfCode(const std::string& text)
{
    size_t first = 0;
    while (first < text.size())
    {
        const size_t end = EndOfProtectedToken(text, first);
        const char c = text[first];
        if ((end != first) && ('\'' != c) && ('"' != c) && ('$' != c))
        {
            first = end; // a comment
        }
        else if ((' ' == c) || ((c >= '\t') && (c <= '\r')))
        {
            ++first;
        }
        else
        {
            break;
        }
    }
    return first;
}

bool CQLStatementText::IsIdempotent(const std::string& text, const CQLColumnKindLookup& kindOf)
{
    // A read is judged by its first word, without reading the rest.
    const size_t first = StartOfCode(text);
    size_t last = first;
    while ((last < text.size()) && IsWordByte(text[last]))
    {
        ++last;
    }
    if (IsKeyword(std::string_view(text).substr(first, last - first), CqlSelectKeyword))
    {
        return true;
    }
    const std::vector<std::string_view> tokens = Tokens(text);
    return WriteJudge(tokens, kindOf).IsIdempotent({0, tokens.size()});
}

bool CQLStatementText::HasMarker(const std::string& text)
{
    const std::vector<std::string_view> tokens = Tokens(text);
    return std::any_of(tokens.begin(), tokens.end(), [](std::string_view token) { return "?" == token; });
}

std::string CQLStatementText::RemoveTerminators(const std::string& text)
{
    std::string result(text);
    EraseTerminators(result);
    return result;
}

void CQLStatementText::EraseTerminators(std::string& text)
{
    RewriteCode(text, [&text](size_t i, size_t& kept) {
        if (';' != text[i])
        {
            text[kept++] = text[i];
        }
        return i + 1;
    });
}

std::string CQLStatementText::RemoveCatalogQualifiers(const std::string& text)
{
    std::string result(text);
    EraseCatalogQualifiers(result);
    return result;
}

void CQLStatementText::EraseCatalogQualifiers(std::string& text)
{
    // A qualifier not after a dot becomes one blank; previous is the last
    // byte outside literals, quoted names, comments and blanks.
    char previous = '\0';
    RewriteCode(text, [&text, &previous](size_t i, size_t& kept) {
        const size_t dot = i + CATALOG_WORD_LENGTH;
        if (MatchesAt(text, i, CATALOG_WORD, CATALOG_WORD_LENGTH) && (dot < text.size()) && ('.' == text[dot]) &&
            ((0 == i) || !IsWordByte(text[i - 1])) && ('.' != previous))
        {
            text[kept++] = ' ';
            previous = '.';
            return dot + 1;
        }
        const char c = text[i];
        if ((' ' != c) && ('\t' != c) && ('\r' != c) && ('\n' != c))
        {
            previous = c;
        }
        text[kept++] = c;
        return i + 1;
    });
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
