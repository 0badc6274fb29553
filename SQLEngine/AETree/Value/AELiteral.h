#pragma once

#include <cstdint>
#include <string>

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Parser/PSLiteralType.h"

namespace Orvel {
namespace SQLEngine {

// A literal of the statement text. Typed from its kind and text when it is
// built: integers one size above the smallest type that holds them, decimal
// and approximate numbers as DECIMAL up to 38 significant digits (DOUBLE
// beyond), character strings as CHAR or WCHAR, binary literals (0x and
// upper-case digits) as VARBINARY of their bytes, dates, times, timestamps
// and GUIDs validated.
class AELiteral : public AETerminalExprT<AEValueExpr>
{
public:
    // One pair of enclosing single quotes is removed from the text, unless
    // it is the value itself (not isQuoted), which is then shared, not
    // copied. An empty quoted text, a binary literal not in the parser's
    // form or an unknown kind is "InvalidArgument"; a number that does not
    // parse is "MaxPrecisionExceeded" (text, "72").
    AELiteral(PSLiteralType literalType, const Support::orvel_wstring& text, bool isWide, bool isUnsigned,
              bool isQuoted = true);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_LITERAL; }
    // "AELiteral: ", the text, "; " and the label of the literal type.
    Support::orvel_wstring GetLogString() const override;
    // The same literal type and text (approximate numbers and GUIDs ignoring
    // case).
    bool IsNodeEqual(const AENode* other) const override;
    AE_ANSWER_DOWNCAST(AELiteral, GetAsLiteral)

    const Support::orvel_wstring& GetLiteralValue() const noexcept { return m_text; }
    PSLiteralType GetLiteralType() const noexcept { return m_literalType; }
    int16_t GetSqlType() const noexcept { return m_sqlType; }
    bool IsUnsigned() const noexcept { return m_isUnsigned; }

    // The bytes of a binary literal's text (0x and an even number of
    // digits); false for other text.
    static bool ReadBinaryText(const Support::orvel_wstring& text, std::string& bytes);

    // Retypes a numeric literal to the numeric type of the value it meets.
    void SetSqlType(int16_t sqlType);

    // The number literal a value is: the value itself, or the literal under
    // its minus sign (a negated literal has its literal's type, so that
    // retyping the literal retypes the value); null for any other value.
    static AELiteral* GetNumberLiteral(AEValueExpr* value);

protected:
    AELiteral(const AELiteral& other);

private:
    void DetermineSqlType(bool isWide, int16_t& sqlType, int16_t& scale, int16_t& precision) const;
    void SetupMetadata(int16_t sqlType, int16_t scale, int16_t precision);
    // Scale and significant digits of the text as an exact number.
    void ParseExact(const Support::orvel_wstring& text, int16_t& scale, int16_t& precision) const;

    PSLiteralType m_literalType;
    Support::orvel_wstring m_text;
    int16_t m_sqlType;
    bool m_isUnsigned;
};

} // namespace SQLEngine
} // namespace Orvel
