// Feeds the SQL parser arbitrary bytes. The first byte picks the limits (a
// short identifier limit, the skip flag); the rest is the statement, read as
// UTF-8 (invalid sequences become U+FFFD). A parse either gives a tree or an
// engine error; anything else (a crash, a leak, a sanitizer report, another
// exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Parser/PSNonTerminalMaps.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSParserLimits.h"
#include "Support/ErrorException.h"
#include "tests/Fuzz/FuzzSupport.h"

using namespace Orvel;
using namespace Orvel::SQLEngine;

namespace {

// Every node of the tree is reachable and its log string can be made.
void Walk(PSParseNode* root)
{
    std::vector<PSParseNode*> pending(1, root);
    while (!pending.empty())
    {
        PSParseNode* node = pending.back();
        pending.pop_back();
        (void)node->GetLogString();
        if (PS_DT_NONTERMINAL == node->GetNodeType())
        {
            for (uint64_t i = 0; i < node->GetChildCount(); ++i)
            {
                pending.push_back(node->GetChild(i));
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (0 == size)
    {
        return 0;
    }
    PSNonTerminalMaps::Initialize();
    const uint8_t flags = data[0];
    const Support::orvel_wstring text =
        Support::orvel_wstring::FromUtf8(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    PSParserLimits limits(nullptr, 0 != (flags & 1));
    limits.ReadLimits(0 != (flags & 1));
    if (0 != (flags & 2))
    {
        limits.SetMaxIdentifierLength(4);
    }
    try
    {
        PSParser parser(&limits, text);
        Support::AutoPtr<PSParseResult> result = parser.Parse();
        if (!result.IsNull())
        {
            Walk(result->GetRoot());
        }
    }
    catch (const PSParserException& e)
    {
        // A syntax error's marker lies within the text and between two
        // characters of its UTF-8 form.
        const PSParseErrorInfo& error = e.GetErrorInfo();
        if (error.m_isError)
        {
            const std::string utf8 = text.ToUtf8String();
            const size_t offset = (error.m_position > 0) ? static_cast<size_t>(error.m_position) - 1 : 0;
            if ((offset > utf8.size()) ||
                ((offset < utf8.size()) && (0x80 == (static_cast<unsigned char>(utf8[offset]) & 0xC0))) ||
                (2 != e.GetMessageParameters().size()))
            {
                Fuzz::Fail("parser", "a syntax error marker outside the text or inside a character");
            }
        }
    }
    catch (const Support::ErrorException&)
    {}
    return 0;
}
