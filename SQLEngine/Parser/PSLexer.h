#pragma once

#include <cstdint>
#include <string>

namespace Orvel {
namespace SQLEngine {

class PSParser;
struct PSTokenLocation;

// The scanner state of one parse: the generated scanner over the statement
// text (PSLexer.l), read in place. The scanner reads the whole byte length of
// the text; a NUL byte is an invalid character wherever it stands, never the
// end of the statement or of a token.
class PSLexer
{
public:
    explicit PSLexer(PSParser* parser);
    ~PSLexer();

    PSLexer(const PSLexer&) = delete;
    PSLexer& operator=(const PSLexer&) = delete;

    // Prepares the scan; false when the scanner state cannot be created. The
    // scanner reads and marks the text in place, with two bytes added at its
    // end (without a copy when its capacity has room for them): the text
    // must outlive the scan and is not to be read before End.
    bool Init(std::string& utf8Text);
    // Ends the scan: the text is again as Init was given it.
    void End() noexcept;

    // The next token code (0 at the end), its value (a token text or unset)
    // and its location.
    int NextToken(void* value, PSTokenLocation* location);

    PSParser* GetParser() const noexcept { return m_parser; }
    // Columns consumed so far: the last column of the last text matched.
    int32_t m_lastColumn = 1;

private:
    PSParser* m_parser;
    // The generated scanner's state, and the text it reads.
    void* m_scanner = nullptr;
    std::string* m_text = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
