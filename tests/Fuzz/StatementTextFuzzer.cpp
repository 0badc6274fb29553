// Feeds the CQL statement-text scanner an application's statement text (the
// bytes as they come: UTF-8 is not checked here).
//
// Properties: removing terminators only deletes ";" bytes, and all of them
// when the text opens no literal, quoted name or comment; removing catalog
// qualifiers only turns "Cassandra." (any case) into one blank; the TRUNCATE
// rule gives a subsequence of its input (blanks trimmed, TABLE dropped)
// with "TRUNCATE " in front.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CassandraODBC/DataEngine/CQLStatementText.h"
#include "tests/Fuzz/FuzzSupport.h"

using namespace Orvel;
using CassandraODBC::CQLStatementText;

namespace {

const char* const TARGET = "statement-text";

bool IsSubsequence(const std::string& part, const std::string& whole)
{
    size_t j = 0;
    for (size_t i = 0; (i < whole.size()) && (j < part.size()); ++i)
    {
        j += (whole[i] == part[j]) ? 1 : 0;
    }
    return j == part.size();
}

char Lower(char c)
{
    return ((c >= 'A') && (c <= 'Z')) ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsQualifierAt(const std::string& text, size_t position)
{
    static const char WORD[] = "cassandra.";
    if (text.size() - position < sizeof(WORD) - 1)
    {
        return false;
    }
    for (size_t i = 0; i < sizeof(WORD) - 1; ++i)
    {
        if (Lower(text[position + i]) != WORD[i])
        {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string withoutTerminators = CQLStatementText::RemoveTerminators(text);
    Fuzz::Check(IsSubsequence(withoutTerminators, text), TARGET, "terminators: not a subsequence");
    size_t kept = 0;
    size_t removed = 0;
    for (char c : text)
    {
        (';' == c) ? ++removed : ++kept;
    }
    for (char c : withoutTerminators)
    {
        (';' == c) ? --removed : --kept;
    }
    Fuzz::Check(0 == kept, TARGET, "terminators: a byte other than ';' was removed");
    if (std::string::npos == text.find_first_of("'\"$-/"))
    {
        Fuzz::Check(std::string::npos == withoutTerminators.find(';'), TARGET,
                    "terminators: a ';' outside literals and comments was kept");
    }

    // Aligned greedily: a replaced qualifier gives a blank where the text has
    // a letter, so no equal bytes can stand for it.
    const std::string withoutQualifiers = CQLStatementText::RemoveCatalogQualifiers(text);
    size_t i = 0;
    size_t j = 0;
    while ((i < text.size()) && (j < withoutQualifiers.size()))
    {
        if (text[i] == withoutQualifiers[j])
        {
            ++i;
            ++j;
            continue;
        }
        Fuzz::Check((' ' == withoutQualifiers[j]) && IsQualifierAt(text, i), TARGET,
                    "qualifiers: a change other than a qualifier to a blank");
        i += 10;
        ++j;
    }
    Fuzz::Check((i == text.size()) && (j == withoutQualifiers.size()), TARGET, "qualifiers: texts do not align");

    std::string truncate = text;
    if (CQLStatementText::ApplyTruncateRule(truncate))
    {
        Fuzz::Check(0 == truncate.compare(0, 9, "TRUNCATE "), TARGET, "truncate: no TRUNCATE in front");
        Fuzz::Check(IsSubsequence(truncate.substr(9), text), TARGET, "truncate: the rest is not from the text");
    }
    else
    {
        Fuzz::Check(IsSubsequence(truncate, text), TARGET, "truncate: a trimmed text is not from the text");
    }
    return 0;
}
