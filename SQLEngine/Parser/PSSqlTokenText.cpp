/*
 * Hands out shared texts for punctuation, operators and a few keywords of SQL. Each accessor owns
 * one function-local static pointer, sets it on the first call and afterwards returns a reference
 * to the same object. The accessors share no state and can be called in any order.
 */
#include "SQLEngine/Parser/PSSqlTokenText.h"

namespace Orvel {
namespace SQLEngine {

using Support::orvel_wstring;

// Made on first use and never destroyed, so no order of static construction
// or destruction between units can reach a text that is not there.

const orvel_wstring& PSSqlTokenText::Period()
{
    // The language runs this initialiser once, even when several threads make the first call
    // together. The static is a plain pointer, so no destructor is registered for the string at
    // exit.
    static const orvel_wstring* const s_text = new orvel_wstring(u".");
    // The reference stays valid until the process ends, so callers may keep it without a copy, and
    // must not delete it.
    return *s_text;
}

const orvel_wstring& PSSqlTokenText::Comma()
{
    static const orvel_wstring* const s_text = new orvel_wstring(u",");
    return *s_text;
}

const orvel_wstring& PSSqlTokenText::QuestionMark()
{
    static const orvel_wstring* const s_text = new orvel_wstring(u"?");
    return *s_text;
}

const orvel_wstring& PSSqlTokenText::LeftBrace()
{
    static const orvel_wstring* const s_text = new orvel_wstring(u"{");
    return *s_text;
}

const orvel_wstring& PSSqlTokenText::RightBrace()
{
    static const orvel_wstring* const s_text = new orvel_wstring(u"}");
    return *s_text;
}

const orvel_wstring& PSSqlTokenText::RightParen()
{
    static const orvel_wstring* const s_text = new orvel_wstring(u")");
    return *s_text;
}

const orvel_wstring& PSSqlTokenText::Quote()
{
    // The single quote, which delimits character literals in SQL; DoubleQuote holds the one for
    // delimited identifiers.
    static const orvel_wstring* const s_text = new orvel_wstring(u"'");
    return *s_text;
}

const orvel_wstring& PSSqlTokenText::DoubleQuote()
{
    static const orvel_wstring* const s_text = new orvel_wstring(u"\"");
    return *s_text;
}

const orvel_wstring& PSSqlTokenText::Blank()
{
    static const orvel_wstring* const s_text = new orvel_wstring(u" ");
    return *s_text;
}

const orvel_wstring& PSSqlTokenText::Star()
{
    static const orvel_wstring* const s_text = new orvel_wstring(u"*");
    return *s_text;
}

const orvel_wstring& PSSqlTokenText::Plus()
{
    static const orvel_wstring* const s_text = new orvel_wstring(u"+");
    return *s_text;
}

const orvel_wstring& PSSqlTokenText::Minus()
{
    static const orvel_wstring* const s_text = new orvel_wstring(u"-");
    return *s_text;
}

const orvel_wstring& PSSqlTokenText::Slash()
{
    static const orvel_wstring* const s_text = new orvel_wstring(u"/");
    return *s_text;
}

const orvel_wstring& PSSqlTokenText::Equals()
{
    static const orvel_wstring* const s_text = new orvel_wstring(u"=");
    return *s_text;
}

const orvel_wstring& PSSqlTokenText::Empty()
{
    static const orvel_wstring* const s_text = new orvel_wstring(u"");
    return *s_text;
}

const orvel_wstring& PSSqlTokenText::Except()
{
    // The keyword texts are in upper case, so a comparison with text as the user wrote it has to
    // allow for case.
    static const orvel_wstring* const s_text = new orvel_wstring(u"EXCEPT");
    return *s_text;
}

const orvel_wstring& PSSqlTokenText::Union()
{
    static const orvel_wstring* const s_text = new orvel_wstring(u"UNION");
    return *s_text;
}

const orvel_wstring& PSSqlTokenText::Null()
{
    static const orvel_wstring* const s_text = new orvel_wstring(u"NULL");
    return *s_text;
}

} // namespace SQLEngine
} // namespace Orvel
