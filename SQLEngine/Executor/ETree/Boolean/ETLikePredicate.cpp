/*
 * Evaluates LIKE with a matcher compiled from the pattern and escape, keeping both the matcher and
 * the last answer between rows. Two listeners drive this: one covers the pattern and escape and
 * leads to Compile, the other covers the value and leads to a new match. Each flag is cleared only
 * after the work it asks for has succeeded, so a NULL or an exception on one row leaves that work
 * pending for the next.
 */
#include "SQLEngine/Executor/ETree/Boolean/ETLikePredicate.h"

#include "DSI/DSIDefaultCollation.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETExpressionListeners.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Value/ETStringFnOperations.h"
#include "SQLEngine/Executor/Materializer/ETMaterializerUtils.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Boolean/ETLikePredicate.cpp";

// The type every operand is read as; the algebraic predicate is required.
Support::SqlTypeMetadata* OperandTypeOf(AELikePredicate* predicate)
{
    // Runs while the first request is being initialised, ahead of the constructor's other uses of
    // the predicate, so a null one raises here before it is dereferenced.
    if (nullptr == predicate)
    {
        ETNode::RaiseInvalidArgument("ETLikePredicate", SOURCE_UNIT, __LINE__);
    }
    return predicate->GetMetadata();
}

// Puts a request back to non-NULL and empty, so that nothing of the previous row shows through.
void Clear(ETDataRequest& request)
{
    request.GetData()->SetNull(false);
    request.GetData()->SetLength(0);
}

bool IsNullOrEmpty(const Support::SqlData* data)
{
    return data->IsNull() || (0 == data->GetLength());
}

// One code point, "_" and "%" excepted.
bool IsValidEscape(const std::u16string& text)
{
    return (1 == ETStringFnOperations::CharacterCount(text)) && (u"_" != text) && (u"%" != text);
}

} // namespace

ETLikePredicate::ETLikePredicate(AELikePredicate* predicate, bool treatNullAsEmpty,
                                 Support::SharedPtr<ETValueExpr> value,
                                 Support::SharedPtr<ETValueExpr> pattern,
                                 Support::SharedPtr<ETValueExpr> escape)
    : ETBinaryExprT(std::move(value), std::move(pattern)), m_valueRequest(OperandTypeOf(predicate), true),
      m_patternRequest(predicate->GetMetadata(), true), m_cachedResult(ET_FALSE), m_escape(std::move(escape)),
      m_treatNullAsEmpty(treatNullAsEmpty)
{
    m_valueRequest.SetMaxSize(-1);
    m_patternRequest.SetMaxSize(-1);
    if (!m_escape.IsNull())
    {
        m_escapeRequest.Reset(new ETDataRequest(predicate->GetMetadata(), true));
        m_escapeRequest->SetMaxSize(-1);
    }
    const DSI::DSIColumnMetadata* columnMetadata = predicate->GetColumnMetadata();
    // A predicate without column metadata, or whose column names no collation, is matched by the
    // default one.
    m_collation = ((nullptr != columnMetadata) && !columnMetadata->GetCollation().IsNull())
                      ? columnMetadata->GetCollation()
                      : DSI::GetDefaultCollation();
    RegisterExpressionListener(&m_valueListener, predicate->GetLeftOperand(), nullptr);
    RegisterExpressionListener(&m_patternListener, predicate->GetRightOperand(), nullptr);
    // Only the pattern is tested, not the escape: a changed escape marks the pattern listener,
    // which makes Evaluate read the pattern again anyway.
    m_isPatternHeld = ETMaterializerUtils::IsRowIndependent(predicate->GetRightOperand());
    if (nullptr != predicate->GetEscapeCharacter())
    {
        // The escape shares the pattern's listener because both are compiled into the one matcher.
        RegisterExpressionListener(&m_patternListener, predicate->GetEscapeCharacter(), nullptr);
    }
}

void ETLikePredicate::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitLikePredicate(this);
}

Support::orvel_wstring ETLikePredicate::GetLogString() const
{
    return Support::orvel_wstring(u"ETLikePredicate");
}

void ETLikePredicate::Open()
{
    GetLeftOperand()->Open();
    GetRightOperand()->Open();
    if (!m_escape.IsNull())
    {
        m_escape->Open();
    }
}

void ETLikePredicate::Close()
{
    GetLeftOperand()->Close();
    GetRightOperand()->Close();
    if (!m_escape.IsNull())
    {
        m_escape->Close();
    }
}

void ETLikePredicate::Reset()
{
    GetLeftOperand()->Reset();
    GetRightOperand()->Reset();
    if (!m_escape.IsNull())
    {
        m_escape->Reset();
    }
}

bool ETLikePredicate::IsOpen() const
{
    return GetLeftOperand()->IsOpen() && GetRightOperand()->IsOpen() &&
           (m_escape.IsNull() || m_escape->IsOpen());
}

ETBoolean ETLikePredicate::Evaluate()
{
    const bool patternChanged = m_patternListener.IsInvalidated();
    bool valueChanged = m_valueListener.IsInvalidated();
    // When this is false the request still holds the pattern read earlier, so it must not be
    // cleared either; the NULL tests and Compile below rely on its content.
    const bool readsPattern = patternChanged || !m_isPatternHeld;
    Clear(m_valueRequest);
    if (readsPattern)
    {
        Clear(m_patternRequest);
    }
    if (!m_escapeRequest.IsNull())
    {
        Clear(*m_escapeRequest);
    }
    GetLeftOperand()->RetrieveData(m_valueRequest);
    if (readsPattern)
    {
        GetRightOperand()->RetrieveData(m_patternRequest);
    }
    const Support::SqlData* value = m_valueRequest.GetData();
    const Support::SqlData* pattern = m_patternRequest.GetData();
    // Must come before the NULL test, which would answer UNKNOWN. NULL LIKE '' is TRUE here, while
    // NULL LIKE 'a%' falls through and is UNKNOWN.
    if (m_treatNullAsEmpty && IsNullOrEmpty(value) && IsNullOrEmpty(pattern))
    {
        return ET_TRUE;
    }
    if (value->IsNull() || pattern->IsNull())
    {
        // Both flags stay as they are, so a pattern change first seen on a row with a NULL value
        // is compiled on a later row.
        return ET_UNKNOWN;
    }
    if (patternChanged)
    {
        if (!Compile())
        {
            return ET_UNKNOWN;
        }
        // The cached answer belongs to the old pattern, even if the value is the same: 'abc'
        // matches 'a%' but not 'b%'.
        valueChanged = true;
    }
    if (valueChanged)
    {
        m_cachedResult = m_matcher->Match(value->GetBuffer(), static_cast<int32_t>(value->GetLength()))
                             ? ET_TRUE
                             : ET_FALSE;
        m_valueListener.SetInvalidated(false);
    }
    return m_cachedResult;
}

// Builds the matcher from the pattern already in its request; the escape is fetched here, so it is
// read only when a compilation is due.
bool ETLikePredicate::Compile()
{
    const void* escapeBytes = nullptr;
    int32_t escapeLength = 0;
    if (!m_escape.IsNull())
    {
        m_escape->RetrieveData(*m_escapeRequest);
        const Support::SqlData* escape = m_escapeRequest->GetData();
        if (escape->IsNull())
        {
            // The listener stays marked, so following rows try again and are UNKNOWN too while the
            // escape is NULL.
            return false;
        }
        const Support::orvel_wstring text = Support::orvel_wstring::FromCharData(*escape);
        if (!IsValidEscape(text.ToStdWString()))
        {
            throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidEscapeChar), {text});
        }
        escapeBytes = escape->GetBuffer();
        escapeLength = static_cast<int32_t>(escape->GetLength());
    }
    const Support::SqlData* pattern = m_patternRequest.GetData();
    // With no ESCAPE the matcher gets a null pointer and length 0. The escape's buffer belongs to
    // its request, which outlives this call.
    m_matcher =
        m_collation->CreateLikeMatcher(pattern->GetBuffer(), static_cast<int32_t>(pattern->GetLength()),
                                       escapeBytes, escapeLength, m_patternRequest.GetMetadata()->m_encoding);
    // Reached only when the new matcher is in place; after an exception above, the next evaluation
    // compiles again.
    m_patternListener.SetInvalidated(false);
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
