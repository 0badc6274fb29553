#include "SQLEngine/Executor/ETree/Value/ETConvert.h"

#include <utility>

#include "DSI/DSITypeUtilities.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// A literal, or the negation of one.
bool IsLiteralOperand(ETValueExpr& operand)
{
    if (ET_NT_LITERAL == operand.GetNodeType())
    {
        return true;
    }
    return (ET_NT_UNARY_ARITHMETIC_EXPR == operand.GetNodeType()) && (1 == operand.GetChildCount()) &&
           (ET_NT_LITERAL == operand.GetChild(0)->GetNodeType());
}

bool IsPieceWise(const Support::SqlTypeMetadata& type) noexcept
{
    return type.m_isBinary || type.IsCharacterOrWide();
}

} // namespace

ETConvert::ETConvert(Support::SqlTypeMetadata* sourceMetadata, Support::SharedPtr<ETValueExpr> operand,
                     Support::IWarningListener* warningListener)
    : ETUnaryValueExpr(std::move(operand)), m_warningListener(warningListener),
      m_operandIsLiteral(IsLiteralOperand(*GetOperand()))
{
    m_request.SetMetadata(sourceMetadata, true);
    m_request.SetMaxSize(-1);
}

void ETConvert::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitConvert(this);
}

Support::orvel_wstring ETConvert::GetLogString() const
{
    return Support::orvel_wstring(u"ETConvert");
}

Support::AutoPtr<Support::ConversionResult> ETConvert::ConvertInto(Support::SqlData& target)
{
    Support::SqlData& source = *m_request.GetData();
    source.SetNull(false);
    source.SetLength(0);
    m_request.SetOffset(0);
    m_request.SetMaxSize(-1);
    GetOperand()->RetrieveData(m_request);
    if (m_converter.IsNull())
    {
        m_converter = Support::SqlConverterFactory::GetInstance()->CreateSqlToSqlConverter(source, target,
                                                                                           m_warningListener);
    }
    return Support::AutoPtr<Support::ConversionResult>(m_converter->Convert(source, target));
}

bool ETConvert::ServeConverted(ETDataRequest& request)
{
    Support::SqlData& converted = *m_converted.GetData();
    Support::SqlData& target = *request.GetData();
    if (converted.IsNull())
    {
        target.SetNull(true);
        return false;
    }
    target.SetNull(false);
    const Support::SqlTypeMetadata& type = *converted.GetMetadata();
    if (type.IsCharacterOrWide())
    {
        return DSI::DSITypeUtilities::OutputWCharData(converted.GetBuffer(), converted.GetLength(),
                                                      type.m_encoding, &target, request.GetOffset(),
                                                      request.GetMaxSize());
    }
    target.SetTag(converted.GetTag());
    return request.WriteValue(converted.GetBuffer(), converted.GetLength());
}

bool ETConvert::RetrieveData(ETDataRequest& request)
{
    if (m_operandIsLiteral && m_literalFilled)
    {
        if (!m_literalResult.IsNull())
        {
            m_literalResult->RaiseAsDiagnostic(m_warningListener, 0, 0);
        }
        return ServeConverted(request);
    }

    Support::SqlData& target = *request.GetData();
    const bool wholeIntoCaller =
        !m_operandIsLiteral && ((0 == request.GetOffset()) && (-1 == request.GetMaxSize()));
    if (wholeIntoCaller || !IsPieceWise(*target.GetMetadata()))
    {
        if (!m_operandIsLiteral)
        {
            m_convertedValid = false;
            Support::AutoPtr<Support::ConversionResult> result = ConvertInto(target);
            if (!result.IsNull())
            {
                result->RaiseAsDiagnostic(m_warningListener, 0, 0);
            }
            return false;
        }
    }

    // Pieces of a character or binary value, or a literal: through the whole
    // converted value.
    if (m_operandIsLiteral || (0 == request.GetOffset()) || !m_convertedValid)
    {
        if (nullptr == m_converted.GetData())
        {
            m_converted.SetMetadata(target.GetMetadata(), true);
        }
        m_convertedValid = false;
        Support::AutoPtr<Support::ConversionResult> result = ConvertInto(*m_converted.GetData());
        if (m_operandIsLiteral)
        {
            m_literalFilled = true;
            if (!result.IsNull())
            {
                // An error leaves the cache filled and NULL: every later
                // retrieval raises it again.
                if (!result->IsWarning())
                {
                    m_converted.GetData()->SetNull(true);
                }
                m_literalResult = std::move(result);
                m_literalResult->RaiseAsDiagnostic(m_warningListener, 0, 0);
            }
        }
        else if (!result.IsNull())
        {
            result->RaiseAsDiagnostic(m_warningListener, 0, 0);
        }
        m_convertedValid = true;
    }
    return ServeConverted(request);
}

} // namespace SQLEngine
} // namespace Orvel
