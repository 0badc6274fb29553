/*
 * Turns the text of one SQL statement into a tree of parse nodes, or into an exception.
 * ParseStatement reads the limits and builds a parser, which checks the length; Parse then runs
 * the generated grammar, which pulls tokens through NextToken and makes nodes through the
 * operations here. Every node enters m_nodes through Own, and the order of that list carries
 * meaning: Append and FoldSigns look at its end to tell whether a node was just made. Errors and
 * exceptions met during the run are stored in the parser and raised by Parse once the grammar has
 * returned.
 */
#include "SQLEngine/Parser/PSParser.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#include <unicode/ustring.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLexer.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSParserLimits.h"
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"
#include "SQLEngine/Parser/PSValueListParseNode.h"

// The generated parser (PSSqlGrammar.y): 0 on success.
int PSRunSqlGrammar(Orvel::SQLEngine::PSParser* parser);

namespace Orvel {
namespace SQLEngine {

using Support::orvel_wstring;

namespace {

const char* const SOURCE_UNIT = "PSParseTreeBuilder";

// ODBC counts parameters in a SQLSMALLINT.
constexpr uint32_t MAX_PARAMETER_NUMBER = 32767;

// Serves twice in ReadPrecision: as the value when no precision is written and as the largest one
// accepted.
constexpr int32_t DEFAULT_PRECISION = 9;

const char MARKER[] = "<<< ??? >>>";

// The text must end in a zero byte, since its length comes from strlen. The result holds its own
// decoded copy, so a token buffer may go once its node is made.
orvel_wstring FromUtf8(const char* text)
{
    return orvel_wstring(text, orvel_wstring::CheckedLength(std::strlen(text), "orvel_wstring::FromUtf8"),
                         Support::ENC_UTF8);
}

// The literals a minus may stand over in a list held as texts.
bool IsNumericLiteralType(PSLiteralType type)
{
    return (PS_LT_USINT == type) || (PS_LT_DECIMAL == type) || (PS_LT_APPROXNUM == type);
}

// A minus or a plus over a numeric literal.
bool IsSignedNumber(PSParseNode* node)
{
    // The child count is tested before GetChild(0) is called below.
    if ((PS_DT_NONTERMINAL != node->GetNodeType()) || (1 != node->GetChildCount()) ||
        ((PS_NT_UNARY_MINUS_SIGN != node->GetNonTerminalType()) &&
         (PS_NT_UNARY_PLUS_SIGN != node->GetNonTerminalType())))
    {
        return false;
    }
    PSParseNode* operand = node->GetChild(0);
    return (PS_DT_LITERAL == operand->GetNodeType()) && IsNumericLiteralType(operand->GetLiteralType());
}

} // namespace

Support::AutoPtr<PSParseResult> PSParser::ParseStatement(DSI::IConnection* connection,
                                                         const orvel_wstring& sqlText, bool skipLimitChecks)
{
    // The local string outlives the parse, which scans it in place.
    std::string text = ToScanText(sqlText);
    return ParseStatement(connection, text, skipLimitChecks);
}

Support::AutoPtr<PSParseResult> PSParser::ParseStatement(DSI::IConnection* connection, std::string& utf8Text,
                                                         bool skipLimitChecks)
{
    // Declared before the parser, which keeps a plain pointer to it, so it is destroyed after the
    // parser.
    PSParserLimits limits(connection, skipLimitChecks);
    limits.ReadLimits(skipLimitChecks);
    if (!skipLimitChecks)
    {
        limits.LoadReservedWords();
    }
    PSParser parser(&limits, utf8Text);
    return parser.Parse();
}

std::string PSParser::ToScanText(const orvel_wstring& text)
{
    const int32_t length = text.GetLength();
    const char16_t* units = text.GetConstBuffer();
    std::string utf8;
    // Most statements are ASCII, which is its own UTF-8: narrowed without
    // the converter.
    int32_t ascii = 0;
    // Stops at the first unit outside ASCII. An empty text ends at once with ascii == length and
    // takes the short path.
    while ((ascii < length) && (units[ascii] < 0x80))
    {
        ++ascii;
    }
    if (ascii == length)
    {
        // Reserving before resizing gets the spare two bytes in the one allocation; they count as
        // capacity, not as size.
        utf8.reserve(static_cast<size_t>(length) + 2);
        utf8.resize(static_cast<size_t>(length));
        std::copy(units, units + length, utf8.begin());
        return utf8;
    }
    UErrorCode status = U_ZERO_ERROR;
    int32_t bytes = 0;
    // A measuring call: with no destination ICU only counts the bytes and reports an overflow, the
    // expected outcome here. Unpaired surrogates become U+FFFD instead of failing the conversion.
    // For one unit U+00E9 the count is 2.
    u_strToUTF8WithSub(nullptr, 0, &bytes, units, length, 0xFFFD, nullptr, &status);
    if (U_BUFFER_OVERFLOW_ERROR == status)
    {
        utf8.reserve(static_cast<size_t>(bytes) + 2);
        utf8.resize(static_cast<size_t>(bytes));
        // ICU functions return at once when handed a failure status, so the overflow must be
        // cleared before the second call.
        status = U_ZERO_ERROR;
        // The capacity is exactly the byte count, so ICU writes no terminator and sets a warning.
        // U_FAILURE does not count a warning as a failure.
        u_strToUTF8WithSub(&utf8[0], bytes, nullptr, units, length, 0xFFFD, nullptr, &status);
    }
    if (U_FAILURE(status))
    {
        // Beyond what one conversion counts: the converter's form, copied.
        utf8 = text.ToUtf8String();
        utf8.reserve(utf8.size() + 2);
    }
    return utf8;
}

// m_text refers to this object's own m_ownText, one reason why the class cannot be copied.
// Initialize runs in the body, when the text is ready to be counted.
PSParser::PSParser(PSParserLimits* limits, const orvel_wstring& sqlText)
    : m_root(nullptr), m_nextParameterNumber(1), m_ownText(ToScanText(sqlText)), m_text(m_ownText),
      m_limits(limits)
{
    Initialize();
}

PSParser::PSParser(PSParserLimits* limits, std::string& utf8Text)
    : m_root(nullptr), m_nextParameterNumber(1), m_text(utf8Text), m_limits(limits)
{
    Initialize();
}

void PSParser::Initialize()
{
    if (nullptr == m_limits)
    {
        throw SEInvalidArgumentException(SOURCE_UNIT, SOURCE_UNIT, 73);
    }
    // The length is counted in UTF-16 units, not bytes, so both constructors measure a statement
    // alike: a two-byte character such as U+00E9 counts as 1.
    const uint64_t units = CountUtf16Units(m_text.data(), m_text.size());
    // Clamped, because a plain cast would wrap: a count of 2^32 + 5 would reach the check as 5.
    m_limits->CheckStatement(static_cast<uint32_t>(std::min<uint64_t>(units, UINT32_MAX)));
    m_lexer.Reset(new PSLexer(this));
    m_nodes.Reset(new std::vector<PSParseNode*>());
    // Room for the nodes of a typical statement: no regrowth while parsing.
    m_nodes->reserve(64);
}

// The nodes are deleted one by one from the list, since deleting a node does not delete its
// children. After a successful Parse the list belongs to the result and there is nothing to delete
// here.
PSParser::~PSParser()
{
    m_lexer.Reset();
    if (!m_nodes.IsNull())
    {
        for (PSParseNode* node : *m_nodes)
        {
            delete node;
        }
    }
}

Support::AutoPtr<PSParseResult> PSParser::Parse()
{
    if (!m_lexer->Init(m_text))
    {
        throw PSParserLogicException(Support::DIAG_HY000, orvel_wstring(u"LexerScannerInitFail"));
    }
    m_nextParameterNumber = 1;
    m_tokenCount = 0;
    std::fill(std::begin(m_leadingTokens), std::end(m_leadingTokens), 0);
    const int result = PSRunSqlGrammar(this);
    // The scan must end before any of the throws below: the caller's text is as it was given only
    // from here on, and MarkText copies it for the error message.
    m_lexer->End();
    ReleaseTokenBuffers();
    // The order of the checks matters. After an exception NextToken gives the grammar -1, which
    // can lead to a syntax error or a nonzero result as well, so the kept exception is looked at
    // first, as the real cause.
    if (m_pendingException)
    {
        std::exception_ptr pending = m_pendingException;
        m_pendingException = nullptr;
        std::rethrow_exception(pending);
    }
    if (m_errorInfo.m_isError)
    {
        throw PSParserException(Support::DIAG_42000, orvel_wstring(u"ParsingFailure"),
                                {m_errorInfo.m_message, MarkText(m_text, m_errorInfo.m_position)},
                                m_errorInfo);
    }
    if (0 != result)
    {
        throw PSParserLogicException(Support::DIAG_HY000, orvel_wstring(u"UknownParsingFailure"));
    }
    // A run without a root is not an error. Any nodes made stay in m_nodes and go with the parser.
    if (nullptr == m_root)
    {
        return Support::AutoPtr<PSParseResult>();
    }
    // The result takes the whole node list, including nodes that are not reachable from the root.
    // m_root is only a pointer into that list, so it is cleared along with the handover.
    Support::AutoPtr<PSParseResult> parseResult(new PSParseResult(m_root, std::move(m_nodes)));
    m_root = nullptr;
    return parseResult;
}

orvel_wstring PSParser::MarkText(const std::string& utf8Text, int32_t position)
{
    // Position 8 gives offset 7, so seven bytes stand before the marker. Zero and negative
    // positions put it in front of the text; one past the end puts it behind.
    size_t offset = (position > 0) ? static_cast<size_t>(position) - 1 : 0;
    // Positions come from whole tokens of valid UTF-8, so the marker lands
    // within the text and between characters; never split one regardless.
    assert(offset <= utf8Text.size());
    offset = std::min(offset, utf8Text.size());
    assert((offset == utf8Text.size()) || (0x80 != (static_cast<unsigned char>(utf8Text[offset]) & 0xC0)));
    // Bytes of the form 10xxxxxx continue a UTF-8 character: step back to its first byte.
    while ((offset > 0) && (offset < utf8Text.size()) &&
           (0x80 == (static_cast<unsigned char>(utf8Text[offset]) & 0xC0)))
    {
        --offset;
    }
    std::string marked(utf8Text, 0, offset);
    marked += MARKER;
    marked.append(utf8Text, offset, std::string::npos);
    return orvel_wstring::FromUtf8(marked);
}

// Takes ownership even when it fails: if the list cannot grow, the node is in no list yet and
// would leak unless deleted here.
PSParseNode* PSParser::Own(PSParseNode* node)
{
    try
    {
        m_nodes->push_back(node);
    }
    catch (...)
    {
        delete node;
        throw;
    }
    return node;
}

PSParseNode* PSParser::MakeNonTerminalNode(PSNonTerminalType type)
{
    // A value list must be made as the derived class, because Append casts to it on the strength
    // of the node type alone.
    return Own((PS_NT_VALUE_LIST == type) ? new PSValueListParseNode() : new PSNonTerminalParseNode(type));
}

// The children exist before this parent is made, so a sign over a fresh literal stands right
// behind it in m_nodes. Append and FoldSigns test for that order.
PSParseNode* PSParser::MakeNonTerminalNode(PSNonTerminalType type,
                                           std::initializer_list<PSParseNode*> children)
{
    PSParseNode* node = MakeNonTerminalNode(type);
    for (PSParseNode* child : children)
    {
        node->AddChild(child);
    }
    return node;
}

PSParseNode* PSParser::MakeBinaryNode(PSNonTerminalType type, PSParseNode* first, PSParseNode* second)
{
    return MakeNonTerminalNode(type, {first, second});
}

PSParseNode* PSParser::MakeIdentifierNode(const char* utf8Text, int32_t quotedMark)
{
    return Own(new PSIdentifierParseNode(FromUtf8(utf8Text), quotedMark));
}

PSParseNode* PSParser::MakeLiteralNode(const char* utf8Text, PSLiteralType literalType)
{
    return Own(new PSLiteralParseNode(FromUtf8(utf8Text), literalType));
}

// The length counts both quotes, so it must be at least 2; a smaller one would wrap in the
// subtraction below.
PSParseNode* PSParser::MakeStringLiteralNode(const char* utf8Token, size_t length)
{
    // The scanner matched quote, value with doubled quotes, quote: the value
    // is decoded, then each doubled quote made one where it stands.
    orvel_wstring value(utf8Token + 1,
                        orvel_wstring::CheckedLength(length - 2, "PSParser::MakeStringLiteralNode"),
                        Support::ENC_UTF8);
    const int32_t units = value.GetLength();
    // Searching bytes is enough, since an ASCII quote cannot occur inside a multi-byte UTF-8
    // character. A value without quotes skips the rewrite.
    if (nullptr != std::memchr(utf8Token + 1, '\'', length - 2))
    {
        char16_t* buffer = value.GetBuffer(units * 2);
        int32_t kept = 0;
        // Works in place, as kept never runs ahead of i. For the token 'it''s' the value has five
        // units: i, t and the first quote are kept, the second quote is skipped, s is kept, and
        // four units remain.
        for (int32_t i = 0; i < units; ++i)
        {
            buffer[kept++] = buffer[i];
            if (u'\'' == buffer[i])
            {
                ++i;
            }
        }
        value.ReleaseBuffer(kept);
    }
    return Own(PSLiteralParseNode::FromQuotedValue(std::move(value), PS_LT_CHARSTR));
}

// Changes the node where it stands, so the order of m_nodes is untouched. The cast is unchecked:
// the caller must pass a literal node.
PSParseNode* PSParser::SetLiteralType(PSParseNode* literal, PSLiteralType literalType)
{
    static_cast<PSLiteralParseNode*>(literal)->SetLiteralType(literalType);
    return literal;
}

PSParseNode* PSParser::MakeScalarOrAggrFnNode(const char* utf8Name)
{
    return Own(new PSScalarOrAggrFnParseNode(FromUtf8(utf8Name)));
}

PSParseNode* PSParser::MakeFlagNode(PSNonTerminalType context, PSFlagValue flag)
{
    return Own(new PSFlagParseNode(context, flag));
}

PSParseNode* PSParser::MakeNullNode()
{
    return Own(new PSNullParseNode());
}

PSParseNode* PSParser::MakeParameterNode()
{
    // Markers are numbered from 1 in the order they are made. Number 32767 is still given out; the
    // next call finds the counter at 32768 and throws. The bound also keeps the cast to 16 bits
    // exact.
    if (m_nextParameterNumber > MAX_PARAMETER_NUMBER)
    {
        throw SESqlEngineException(Support::DIAG_07002, u"TooManyParameterMarkers",
                                   {Support::orvel_wstring::FromAscii(std::to_string(MAX_PARAMETER_NUMBER))});
    }
    PSParseNode* node = Own(new PSParameterParseNode(static_cast<uint16_t>(m_nextParameterNumber), false));
    ++m_nextParameterNumber;
    return node;
}

PSParseNode* PSParser::MakeDefaultParameterNode()
{
    // 0xFFFF lies outside the marker range of 1 to 32767, and the counter does not move, so
    // default parameters leave the numbering of the markers alone.
    return Own(new PSParameterParseNode(0xFFFF, true));
}

// Gives the precision as a number from minimum to 9, or throws with the given message key. A null
// node or one that is not a literal means that none was written.
int32_t PSParser::ReadPrecision(PSParseNode* node, uint32_t minimum, const char* key) const
{
    if ((nullptr == node) || (PS_DT_LITERAL != node->GetNodeType()))
    {
        return DEFAULT_PRECISION;
    }
    // Digits only (the scanner's unsigned integer); any value past 9 fails,
    // however many digits it has.
    const orvel_wstring& text = node->GetStringValue();
    uint32_t value = 0;
    bool isValid = (text.GetLength() > 0);
    for (int32_t i = 0; isValid && (i < text.GetLength()); ++i)
    {
        const char16_t c = text.CodeUnitAt(i);
        isValid = (c >= u'0') && (c <= u'9');
        if (isValid)
        {
            // Capping at 100 keeps the sum at 1009 or less, so no digit count can overflow it,
            // while a capped value still fails the range test. "007" gives 7 and passes; "10"
            // gives 10 and fails.
            value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(c - u'0'), 100);
        }
    }
    if (!isValid || (value < minimum) || (value > static_cast<uint32_t>(DEFAULT_PRECISION)))
    {
        throw PSParserException(Support::DIAG_HY000, orvel_wstring::FromAscii(key), {}, m_errorInfo);
    }
    return static_cast<int32_t>(value);
}

PSParseNode* PSParser::MakeIntervalLiteralNode(PSLiteralType type, PSParseNode* sign, PSParseNode* value,
                                               PSParseNode* leadingPrecision,
                                               PSParseNode* fractionalPrecision)
{
    orvel_wstring text(value->GetStringValue());
    // Drops the first and last character, then the blanks inside them. A text of ' 12 ' with its
    // quotes and a sign of - becomes -12; the sign goes on after the trimming so that no blank
    // parts it from the digits.
    if (text.GetLength() >= 2)
    {
        text = orvel_wstring(text.GetConstBuffer() + 1, text.GetLength() - 2);
        text.TrimLeft();
        text.TrimRight();
    }
    if ((nullptr != sign) && (PS_DT_LITERAL == sign->GetNodeType()))
    {
        text = sign->GetStringValue() + text;
    }
    // A leading precision of 0 is refused, while a fractional one of 0 is accepted.
    const int32_t leading = ReadPrecision(leadingPrecision, 1, "LeadingPrecisionRangeError");
    const int32_t fractional = ReadPrecision(fractionalPrecision, 0, "FractionalPrecisionRangeError");
    return Own(new PSIntervalLiteralParseNode(type, text, leading, fractional));
}

PSParseNode* PSParser::MakeIntervalDataTypeNode(PSIntervalKind kind, PSParseNode* leadingPrecision,
                                                PSParseNode* fractionalPrecision)
{
    // Already owned when a precision below is refused, so the throw does not leak it.
    PSParseNode* dataType = MakeNonTerminalNode(PS_NT_DATA_TYPE);
    const int32_t leading = ReadPrecision(leadingPrecision, 1, "LeadingPrecisionRangeError");
    const int32_t fractional = ReadPrecision(fractionalPrecision, 0, "FractionalPrecisionRangeError");
    dataType->AddChild(Own(new PSIntervalDataTypeParseNode(kind, leading, fractional)));
    return dataType;
}

// Erasing keeps the order of the remaining nodes, on which Append and FoldSigns depend. A node
// that is not in the list is left alone.
void PSParser::DeleteNode(PSParseNode* node)
{
    // Replaced nodes are recent: search from the end.
    std::vector<PSParseNode*>::reverse_iterator found = std::find(m_nodes->rbegin(), m_nodes->rend(), node);
    if (found != m_nodes->rend())
    {
        // base() of a reverse iterator points one element behind it, hence the step by one: for
        // the last node this gives end() - 1, the node itself.
        m_nodes->erase(std::next(found).base());
        delete node;
    }
}

char* PSParser::AllocateTokenBuffer(size_t size)
{
    // Token texts are cut from blocks of TOKEN_BLOCK_SIZE bytes (a longer
    // text gets a block of its own), not allocated one by one.
    if (m_tokenBuffers.empty() || (size > m_tokenBlockSize - m_tokenBlockUsed))
    {
        const size_t blockSize = std::max(size, TOKEN_BLOCK_SIZE);
        try
        {
            m_tokenBuffers.emplace_back(new char[blockSize]);
        }
        catch (const std::bad_alloc&)
        {
            throw SESqlEngineException(Support::DIAG_HY001, orvel_wstring(u"MemAllocErr"));
        }
        m_tokenBlockSize = blockSize;
        m_tokenBlockUsed = 0;
    }
    // Buffers given out earlier stay valid when the vector grows: it moves the pointers to the
    // blocks, not the blocks.
    char* buffer = m_tokenBuffers.back().get() + m_tokenBlockUsed;
    m_tokenBlockUsed += size;
    // Zero-filled: the scanner relies on the terminator after the text.
    std::memset(buffer, 0, size);
    return buffer;
}

void PSParser::ReleaseTokenBuffers() noexcept
{
    m_tokenBuffers.clear();
    m_tokenBlockSize = 0;
    m_tokenBlockUsed = 0;
}

PSParseNode* PSParser::Append(PSParseNode* list, PSParseNode* child)
{
    if ((PS_DT_NONTERMINAL == list->GetNodeType()) && (PS_NT_VALUE_LIST == list->GetNonTerminalType()))
    {
        PSValueListParseNode* values = static_cast<PSValueListParseNode*>(list);
        // Folding comes first because it may replace child, and the tests below need the node that
        // is now last in m_nodes.
        child = FoldSigns(child);
        // In a long list a literal just made, or a number just made and
        // signed, is kept as text, and its nodes go.
        PSParseNode* literal = child;
        // A signed number counts as just made when the literal is the last node but one; that the
        // sign is the last is tested below.
        const bool isSigned = IsSignedNumber(child) && (m_nodes->size() >= 2) &&
                              (child->GetChild(0) == (*m_nodes)[m_nodes->size() - 2]);
        if (isSigned)
        {
            literal = child->GetChild(0);
        }
        // Being last in m_nodes shows that nothing made later refers to the node, so it can be
        // destroyed.
        if ((PS_DT_LITERAL == literal->GetNodeType()) && (child == m_nodes->back()) &&
            (list->GetChildCount() >= PSValueListParseNode::NODES_BEFORE_TEXTS))
        {
            // The text must be taken over before the nodes are deleted. Deleting the sign leaves
            // its operand alive, so the literal needs a deletion of its own.
            values->AppendLiteral(*static_cast<PSLiteralParseNode*>(literal), child);
            DeleteNode(child);
            if (isSigned)
            {
                DeleteNode(literal);
            }
            return list;
        }
        // Any other value follows the literals held as texts: they become
        // nodes first.
        for (uint64_t i = 0; i < values->GetLiteralCount(); ++i)
        {
            PSParseNode* value = Own(values->MakeLiteralNode(i));
            if (values->IsSigned(i))
            {
                value = Attach(
                    MakeNonTerminalNode(values->IsNegated(i) ? PS_NT_UNARY_MINUS_SIGN : PS_NT_UNARY_PLUS_SIGN),
                    {value});
            }
            list->AddChild(value);
        }
        values->ClearLiterals();
    }
    list->AddChild(child);
    return list;
}

// Walks inwards from the outermost sign while each node sits one place further from the end of
// m_nodes. For -(-(-5)) the list ends in 5 and three signs: depth reaches 3, the signs are
// deleted, and one minus is made over the same literal.
PSParseNode* PSParser::FoldSigns(PSParseNode* value)
{
    // Each sign must be the node made just after the one under it: no other
    // node refers to them.
    const size_t count = m_nodes->size();
    size_t depth = 0;
    PSParseNode* node = value;
    while ((depth < count) && (node == (*m_nodes)[count - 1 - depth]) && (PS_DT_NONTERMINAL == node->GetNodeType()) &&
           (PS_NT_UNARY_MINUS_SIGN == node->GetNonTerminalType()) && (1 == node->GetChildCount()))
    {
        node = node->GetChild(0);
        ++depth;
    }
    // A single sign is left as it is. The literal has to pass the same position test as the signs,
    // and depth >= count guards the index used for it.
    if ((depth < 2) || (depth >= count) || (node != (*m_nodes)[count - 1 - depth]) ||
        (PS_DT_LITERAL != node->GetNodeType()) || !IsNumericLiteralType(node->GetLiteralType()))
    {
        return value;
    }
    PSParseNode* literal = node;
    for (node = value; node != literal;)
    {
        // Fetched before the sign is deleted, as the sign holds the only way down.
        PSParseNode* under = node->GetChild(0);
        DeleteNode(node);
        node = under;
    }
    // Made after the deletions, so the new sign directly follows the literal in m_nodes and Append
    // can recognise the pair as just made.
    return MakeNonTerminalNode((1 == depth % 2) ? PS_NT_UNARY_MINUS_SIGN : PS_NT_UNARY_PLUS_SIGN, {literal});
}

PSParseNode* PSParser::Attach(PSParseNode* node, std::initializer_list<PSParseNode*> children)
{
    for (PSParseNode* child : children)
    {
        node->AddChild(child);
    }
    return node;
}

void PSParser::RefuseAt(const PSTokenLocation& location)
{
    // SetError reads only last_column, so moving that field in a copy is enough.
    PSTokenLocation before(location);
    // Just before the refused text: the position counts the bytes before it
    // plus one.
    before.last_column = location.first_column - 1;
    SetError(before, "syntax error");
}

bool PSParser::CheckLimitValue(PSParseNode* value, const PSTokenLocation& location)
{
    // A value under a minus is a non-terminal node and so is refused, as is a decimal literal.
    const bool isUnsignedInteger =
        (PS_DT_LITERAL == value->GetNodeType()) && (PS_LT_USINT == value->GetLiteralType());
    if (isUnsignedInteger || (PS_DT_PARAMETER == value->GetNodeType()))
    {
        return true;
    }
    RefuseAt(location);
    return false;
}

// Child 1 of a select statement is its limit slot, holding a null node while no limit is set. A
// filled slot means that the query already has one, and the two are not combined.
bool PSParser::MergeLimit(PSParseNode* query, PSParseNode* limit, const PSTokenLocation& limitLocation)
{
    if (PS_DT_NONTERMINAL != limit->GetNodeType())
    {
        DeleteNode(limit); // no LIMIT written: the empty alternative's null
        return true;
    }
    if ((PS_DT_NONTERMINAL != query->GetNodeType()) ||
        (PS_NT_SELECT_STATEMENT != query->GetNonTerminalType()))
    {
        RefuseAt(limitLocation);
        return false;
    }
    PSParseNode* oldLimit = query->GetChild(1);
    if (PS_DT_NULL != oldLimit->GetNodeType())
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(TopAndLimit), {});
    }
    PSParseNode* value = limit->GetChild(0);
    if ((PS_DT_LITERAL != value->GetNodeType()) && (PS_DT_PARAMETER != value->GetNodeType()))
    {
        RefuseAt(limitLocation);
        return false;
    }
    // The value is for a moment a child of both the old and the new limit. That is harmless,
    // because deleting the old limit does not delete its children.
    PSParseNode* selectLimit = MakeNonTerminalNode(PS_NT_SELECT_LIMIT, {value, MakeNullNode()});
    // The slot is changed before the old node is deleted, so the query does not point to a
    // destroyed node.
    query->SetChild(1, selectLimit);
    DeleteNode(oldLimit);
    DeleteNode(limit);
    return true;
}

// The five name checks differ only in the limit they ask for. Each reads the node's string value,
// so name must not be null.
void PSParser::CheckCatalog(PSParseNode* name) const
{
    m_limits->CheckCatalogName(name->GetStringValue());
}

void PSParser::CheckSchema(PSParseNode* name) const
{
    m_limits->CheckSchemaName(name->GetStringValue());
}

void PSParser::CheckTable(PSParseNode* name) const
{
    m_limits->CheckTableName(name->GetStringValue());
}

void PSParser::CheckColumn(PSParseNode* name) const
{
    m_limits->CheckColumnName(name->GetStringValue());
}

void PSParser::CheckProcedure(PSParseNode* name) const
{
    m_limits->CheckProcedureName(name->GetStringValue());
}

namespace {

// The statements the engine parses but does not run, by their words.
const std::pair<PSNonTerminalType, const char16_t*> UNSUPPORTED_STATEMENT_NAMES[] = {
    {PS_NT_ALTER_TABLE_STATEMENT, u"ALTER TABLE"}, {PS_NT_CREATE_VIEW_STATEMENT, u"CREATE VIEW"},
    {PS_NT_DROP_VIEW_STATEMENT, u"DROP VIEW"},     {PS_NT_GRANT_STATEMENT, u"GRANT"},
    {PS_NT_REVOKE_STATEMENT, u"REVOKE"}};

} // namespace

void PSParser::RaiseUnsupportedStatement(PSNonTerminalType type)
{
    // Stays empty for a type that is not in the table; the exception is thrown all the same, as
    // the function must not return.
    orvel_wstring name;
    for (const auto& entry : UNSUPPORTED_STATEMENT_NAMES)
    {
        if (entry.first == type)
        {
            name = orvel_wstring(entry.second);
        }
    }
    throw SESqlErrorException(SEUtils::MakeErrorInfo(FeatureNotSupported), {name});
}

void PSParser::SetError(const PSTokenLocation& location, const char* message)
{
    // The first error wins, so a later report cannot move the marker or change the message.
    if (m_errorInfo.m_isError)
    {
        return;
    }
    m_errorInfo.m_isError = true;
    m_errorInfo.m_message = orvel_wstring::FromAscii(message);
    m_errorInfo.m_position = location.last_column;
    // A tree from a failed parse must not be taken for a result; its nodes stay owned by m_nodes.
    m_root = nullptr;
}

// Lets no exception pass into the generated parser: it is stored for Parse to rethrow, and -1 goes
// back in place of a token.
int PSParser::NextToken(void* value, PSTokenLocation* location)
{
    try
    {
        const int token = m_lexer->NextToken(value, location);
        // Only the first four tokens are recorded, and a failed read is not counted.
        if (m_tokenCount < LEADING_TOKEN_COUNT)
        {
            m_leadingTokens[m_tokenCount++] = token;
        }
        return token;
    }
    catch (...)
    {
        KeepException(std::current_exception());
        return -1;
    }
}

void PSParser::KeepException(std::exception_ptr exception) noexcept
{
    // The first exception is kept, since later ones may merely follow from it.
    if (!m_pendingException)
    {
        m_pendingException = exception;
    }
}

} // namespace SQLEngine
} // namespace Orvel
