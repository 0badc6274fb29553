#pragma once

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Value/ETUnaryValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToSqlConverter.h"

namespace Orvel {
namespace DSI {
class IColumn;
}
namespace SQLEngine {

// When the error is a value that cannot be read as the target type (22018,
// "InvalidCharValForCast") raises it again naming the column and its type,
// with the text when the conversion gave it: textKey for one with the text,
// plainKey for one without. Given outOfRangeKey, text out of the type's
// range (22003, "TextOutOfRange") is raised again so too. Any other error is left to the caller.
void RethrowUnreadableNamingColumn(const Support::ErrorException& error, DSI::IColumn& column,
                                   const char16_t* textKey, const char16_t* plainKey,
                                   const char16_t* outOfRangeKey = nullptr);

// Raises a conversion's result (warnings to the listener); text that is no
// value of the target type (22018) or beyond its range (22003, then as
// "TextOutOfRange": NaN, say) leaves with the text, so that a write can name
// it (a long one cut).
void RaiseConversionOfText(const Support::ConversionResult& result, Support::IWarningListener* listener,
                           int16_t column, const Support::SqlData& source);

// Delivers the operand's value in the type of the caller's holder, through
// an SQL-to-SQL converter made once, at the first retrieval, for the pair of
// types. Warnings go to the listener, errors leave by exception. A value
// asked for whole that the converter would only copy (text or binary bytes
// into a holder of the operand's type, custom type code aside) is written by
// the operand into the caller's holder itself.
//
// A value is converted whole: the operand is read whole, and a caller that
// asks for a character or binary value in pieces gets them from the value
// converted when it asked for offset 0 (once per row), never from pieces
// converted one by one (which would cut characters and repeat warnings).
// A literal operand (or a negated literal) is converted once for the node's
// life; every later retrieval replays the value and its warning or error.
//
// A CAST (or CONVERT) node converts into its target type whatever the
// caller's holder, and fits the value to that type: exact numbers to its
// precision and scale (rounded half away from zero), text to its length in
// characters (CHAR padded with blanks; text cut, any other value that does
// not fit "StrRightTruncErr"). What a cast drops (a fraction, text past the
// length) is no warning. Its
// caller reads it in the target type (the materializer converts for others).
class ETConvert final : public ETUnaryValueExpr
{
public:
    // sourceMetadata: the operand's own type. The listener is not owned.
    ETConvert(Support::SqlTypeMetadata* sourceMetadata, Support::SharedPtr<ETValueExpr> operand,
              Support::IWarningListener* warningListener);
    // A cast to a copy of castTarget.
    ETConvert(Support::SqlTypeMetadata* sourceMetadata, Support::SharedPtr<ETValueExpr> operand,
              Support::IWarningListener* warningListener, Support::SqlTypeMetadata* castTarget);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_CONVERT; }
    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;

    // Whether a whole value is written by the operand into the caller's
    // holder, no converter run (see PassesUnchanged): decided at the first
    // whole retrieval (IsPassingDecided), false before.
    bool IsPassingDecided() const noexcept { return Passing::UNKNOWN != m_passing; }
    bool PassesValueUnchanged() const noexcept { return Passing::YES == m_passing; }
    // The operand's own type; whether the node is a CAST (or CONVERT).
    const Support::SqlTypeMetadata* GetSourceMetadata() const noexcept { return m_request.GetMetadata(); }
    bool IsCast() const noexcept { return m_isCast; }
    // The function the statement wrote ("CAST", "CONVERT"), which its
    // failures name; a cast the engine makes itself (a parameter's text
    // read as a number) has none, and its failures are its consumer's.
    void SetWrittenFunction(Support::orvel_wstring name) { m_writtenFunction = std::move(name); }
    // The statement declared the cast's length (BINARY(2)): a binary value
    // is brought to it.
    void SetLengthDeclared() noexcept { m_isLengthDeclared = true; }

private:
    // Raises or posts the result; a character value that is no value of the
    // target type (22018) carries the text as its message parameter.
    void RaiseResult(const Support::ConversionResult& result);
    // The converter for target's type, made at the first need.
    void MakeConverter(Support::SqlData& target);
    // Whether the operand writes into target what converting its value
    // would: the converter copies bytes, and target's type differs from the
    // operand's by nothing that changes what the operand writes. Decided at
    // the first retrieval.
    bool PassesUnchanged(Support::SqlData& target);
    // The operand read whole and converted into target; the result of the
    // conversion, owned by the caller, null when clean.
    Support::AutoPtr<Support::ConversionResult> ConvertInto(Support::SqlData& target);
    // A piece of the converted value by the request's offset and maximum size.
    bool ServeConverted(ETDataRequest& request);
    // ServeConverted for a literal: the cache of a long value goes once it
    // is served whole.
    bool ServeLiteral(ETDataRequest& request);
    // A cast's converted value fitted to its type; the result that remains.
    Support::AutoPtr<Support::ConversionResult>
    FitCastValue(Support::AutoPtr<Support::ConversionResult> result);

    ETDataRequest m_request;
    Support::IWarningListener* m_warningListener;
    Support::AutoPtr<Support::ISqlToSqlConverter> m_converter;
    enum class Passing
    {
        UNKNOWN,
        YES,
        NO
    };
    Passing m_passing = Passing::UNKNOWN;
    // The whole value in the caller's type, made at the first need.
    ETDataRequest m_converted;
    // A cast to an exact type with a scale: the value with all its digits,
    // before it is rounded into m_converted.
    ETDataRequest m_unrounded;
    bool m_convertedValid = false;
    // The literal cache: filled once, its conversion result kept to be raised
    // again at every retrieval.
    Support::AutoPtr<Support::ConversionResult> m_literalResult;
    bool m_literalFilled = false;
    static constexpr uint32_t LARGE_LITERAL_BYTES = 1 << 20;
    bool m_operandIsLiteral;
    bool m_isCast = false;
    bool m_isLengthDeclared = false;
    Support::orvel_wstring m_writtenFunction;
};

} // namespace SQLEngine
} // namespace Orvel
