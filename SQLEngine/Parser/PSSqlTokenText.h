#pragma once

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// Shared, immutable texts of SQL tokens that the parser and its readers use.
// Each is made on first use and never changed.
class PSSqlTokenText
{
public:
    static const Support::orvel_wstring& Period();       // "."
    static const Support::orvel_wstring& Comma();        // ","
    static const Support::orvel_wstring& QuestionMark(); // "?"
    static const Support::orvel_wstring& LeftBrace();    // "{"
    static const Support::orvel_wstring& RightBrace();   // "}"
    static const Support::orvel_wstring& RightParen();   // ")"
    static const Support::orvel_wstring& Quote();        // "'"
    static const Support::orvel_wstring& DoubleQuote();  // the double quote
    static const Support::orvel_wstring& Blank();        // " "
    static const Support::orvel_wstring& Star();         // "*"
    static const Support::orvel_wstring& Plus();         // "+"
    static const Support::orvel_wstring& Minus();        // "-"
    static const Support::orvel_wstring& Slash();        // "/"
    static const Support::orvel_wstring& Equals();       // "="
    static const Support::orvel_wstring& Empty();        // ""
    static const Support::orvel_wstring& Except();       // "EXCEPT"
    static const Support::orvel_wstring& Union();        // "UNION"
    static const Support::orvel_wstring& Null();         // "NULL"
};

} // namespace SQLEngine
} // namespace Orvel
