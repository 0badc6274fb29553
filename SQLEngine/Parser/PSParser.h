#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "SQLEngine/Parser/PSParseErrorInfo.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSParseResult.h"
#include "SQLEngine/Parser/PSTokenLocation.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace DSI {
class IConnection;
}
namespace SQLEngine {

class PSLexer;
class PSParserLimits;

// The parse-tree builder: owns one parse of one statement (the scanner, the
// nodes made so far, the token buffers, the parameter counter and the error
// record) and offers the node-making operations of the grammar's actions.
// Every node made is owned here until Parse hands the list to the result, so
// a failure at any point releases them all.
class PSParser
{
public:
    // The only way into the parser. The result is null only when the parse
    // produced no root.
    static Support::AutoPtr<PSParseResult>
    ParseStatement(DSI::IConnection* connection, const Support::orvel_wstring& sqlText, bool skipLimitChecks);
    // The same on UTF-8 text (see the constructor taking it).
    static Support::AutoPtr<PSParseResult> ParseStatement(DSI::IConnection* connection, std::string& utf8Text,
                                                          bool skipLimitChecks);

    // The UTF-8 form of text, with room left for the two bytes the scanner
    // adds while it reads the text in place.
    static std::string ToScanText(const Support::orvel_wstring& text);

    // Checks the statement length; a null limits is an invalid argument.
    // Parses a UTF-8 copy of the text.
    PSParser(PSParserLimits* limits, const Support::orvel_wstring& sqlText);
    // Scans the caller's text in place, without a copy: it must stay alive
    // and untouched until Parse ends, after which it is as it was given.
    PSParser(PSParserLimits* limits, std::string& utf8Text);
    ~PSParser();

    PSParser(const PSParser&) = delete;
    PSParser& operator=(const PSParser&) = delete;

    // Runs the scanner and the parser once.
    Support::AutoPtr<PSParseResult> Parse();

    // Node making (the actions' operations). Each new node joins the node list.
    PSParseNode* MakeNonTerminalNode(PSNonTerminalType type);
    PSParseNode* MakeNonTerminalNode(PSNonTerminalType type, std::initializer_list<PSParseNode*> children);
    PSParseNode* MakeBinaryNode(PSNonTerminalType type, PSParseNode* first, PSParseNode* second);
    PSParseNode* MakeIdentifierNode(const char* utf8Text, int32_t quotedMark);
    PSParseNode* MakeLiteralNode(const char* utf8Text, PSLiteralType literalType);
    // A character string literal from its token as written (UTF-8, quotes
    // included): its value, the text between the quotes, is decoded once
    // into the node, each doubled quote within it made one.
    PSParseNode* MakeStringLiteralNode(const char* utf8Token, size_t length);
    // A character string literal taken as another kind (a date, a time...).
    PSParseNode* SetLiteralType(PSParseNode* literal, PSLiteralType literalType);
    PSParseNode* MakeScalarOrAggrFnNode(const char* utf8Name);
    PSParseNode* MakeFlagNode(PSNonTerminalType context, PSFlagValue flag);
    PSParseNode* MakeNullNode();
    // "InvalidNumberParameters" once the markers no longer fit a SQLSMALLINT.
    PSParseNode* MakeParameterNode();
    PSParseNode* MakeDefaultParameterNode();
    PSParseNode* MakeIntervalLiteralNode(PSLiteralType type, PSParseNode* sign, PSParseNode* value,
                                         PSParseNode* leadingPrecision, PSParseNode* fractionalPrecision);
    PSParseNode* MakeIntervalDataTypeNode(PSIntervalKind kind, PSParseNode* leadingPrecision,
                                          PSParseNode* fractionalPrecision);
    // Removes the node from the node list and destroys it (not its children).
    void DeleteNode(PSParseNode* node);
    // A zero-filled buffer released when parsing ends.
    char* AllocateTokenBuffer(size_t size);

    // Grammar helpers.
    // Appends child to list and passes the list on.
    PSParseNode* Append(PSParseNode* list, PSParseNode* child);
    // A value of an IN list: minus signs just made over a numeric literal
    // become one sign, a minus for an odd number (-(-(-5)) is -5), else a
    // plus (-(-5) is +5, a signed 5, as the two minus signs made it).
    PSParseNode* FoldSigns(PSParseNode* value);
    // The comparison or join node given its operands.
    PSParseNode* Attach(PSParseNode* node, std::initializer_list<PSParseNode*> children);
    void SetRoot(PSParseNode* root) noexcept { m_root = root; }
    // A TOP or LIMIT value must be an unsigned integer literal or a parameter;
    // otherwise a syntax error before the value. False stops the parse.
    bool CheckLimitValue(PSParseNode* value, const PSTokenLocation& location);
    // Merges a LIMIT into its query as the select limit; false stops the parse.
    bool MergeLimit(PSParseNode* query, PSParseNode* limit, const PSTokenLocation& limitLocation);
    // Records "syntax error" with the marker just before the refused text.
    void RefuseAt(const PSTokenLocation& location);

    // The limits' name checks on identifier nodes.
    PSParserLimits& GetLimits() const { return *m_limits; }
    void CheckCatalog(PSParseNode* name) const;
    void CheckSchema(PSParseNode* name) const;
    void CheckTable(PSParseNode* name) const;
    void CheckColumn(PSParseNode* name) const;
    void CheckProcedure(PSParseNode* name) const;

    // Raises "FeatureNotSupported" (HYC00) naming a statement the engine
    // reads but does not carry out (CREATE VIEW, DROP VIEW, ALTER TABLE,
    // GRANT, REVOKE).
    [[noreturn]] static void RaiseUnsupportedStatement(PSNonTerminalType type);

    // Called by the generated parser.
    void SetError(const PSTokenLocation& location, const char* message);
    // The scanner behind the generated parser; exceptions are kept.
    int NextToken(void* value, PSTokenLocation* location);
    // The first or second token of the statement, 0 before it is read.
    int GetLeadingToken(size_t position) const noexcept
    {
        return (position < LEADING_TOKEN_COUNT) ? m_leadingTokens[position] : 0;
    }
    // An exception from an action or the scanner, kept until Parse rethrows it.
    void KeepException(std::exception_ptr exception) noexcept;

    const PSParseErrorInfo& GetErrorInfo() const noexcept { return m_errorInfo; }

    // The whole UTF-8 text with the marker inserted at position - 1.
    static Support::orvel_wstring MarkText(const std::string& utf8Text, int32_t position);

private:
    void Initialize();
    PSParseNode* Own(PSParseNode* node);
    void ReleaseTokenBuffers() noexcept;
    int32_t ReadPrecision(PSParseNode* node, uint32_t minimum, const char* key) const;

    PSParseNode* m_root;
    Support::AutoPtr<PSLexer> m_lexer;
    Support::AutoPtr<std::vector<PSParseNode*>> m_nodes;
    uint32_t m_nextParameterNumber;
    // The text parsed: the caller's or m_ownText.
    std::string m_ownText;
    std::string& m_text;
    PSParserLimits* m_limits;
    PSParseErrorInfo m_errorInfo;
    static constexpr size_t TOKEN_BLOCK_SIZE = 1024;
    std::vector<std::unique_ptr<char[]>> m_tokenBuffers;
    // Size of the last block and the bytes of it already given out.
    size_t m_tokenBlockSize = 0;
    size_t m_tokenBlockUsed = 0;
    std::exception_ptr m_pendingException;
    static constexpr size_t LEADING_TOKEN_COUNT = 4;
    int m_leadingTokens[LEADING_TOKEN_COUNT] = {};
    size_t m_tokenCount = 0;
};

} // namespace SQLEngine
} // namespace Orvel
