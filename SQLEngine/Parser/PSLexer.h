#pragma once

#include <cstdint>
#include <string>

namespace Orvel {
namespace SQLEngine {

class PSParser;
struct PSTokenLocation;

// The scanner state of one parse: the generated scanner over its own copy of
// the statement text (PSLexer.l). The scanner reads the whole byte length of the
// text; a NUL byte is an invalid character wherever it stands, never the end
// of the statement or of a token.
class PSLexer
{
public:
    explicit PSLexer(PSParser* parser);
    ~PSLexer();

    PSLexer(const PSLexer&) = delete;
    PSLexer& operator=(const PSLexer&) = delete;

    // Prepares the scan; false when the scanner state cannot be created.
    bool Init(const std::string& utf8Text);

    // The next token code (0 at the end), its value (a token text or unset)
    // and its location.
    int NextToken(void* value, PSTokenLocation* location);

    PSParser* GetParser() const noexcept { return m_parser; }
    // Columns consumed so far: the last column of the last text matched.
    int32_t m_lastColumn = 1;

private:
    PSParser* m_parser;
    // The generated scanner's state, with its own copy of the text.
    void* m_scanner = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
