/*
 * Turns the text of a literal into a typed expression node. The constructor strips quotes, lets
 * DetermineSqlType choose a SQL type and digit counts from the literal kind and text, and passes
 * these to SetupMetadata, which builds the metadata and brings the stored literal kind into line
 * with it. SetSqlType later re-enters at SetupMetadata, so m_literalType, m_sqlType and the
 * metadata change together while the text stays as it was.
 */
#include "SQLEngine/AETree/Value/AELiteral.h"

#include <sqlext.h>

#include "DSI/DSITypeUtilities.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AELiteral.cpp";
constexpr int32_t MAX_DECIMAL_DIGITS = 38;

// The text without trailing blanks and tabs.
orvel_wstring TrimRight(const orvel_wstring& text)
{
    int32_t length = text.GetLength();
    const char16_t* units = text.GetConstBuffer();
    // The length test comes first, so an empty or all-blank text stops at 0 without reading before
    // the buffer.
    while ((length > 0) && ((u' ' == units[length - 1]) || (u'\t' == units[length - 1])))
    {
        --length;
    }
    return orvel_wstring(units, length);
}

// Characters after the last "." of the trimmed text.
int16_t FractionDigits(const orvel_wstring& text)
{
    // Trimming keeps trailing blanks from being counted as digits. For "10:20:30.120 " the trimmed
    // length is 12 and the point is at index 8, giving 12 - 1 - 8 = 3; the final zero counts.
    const orvel_wstring trimmed = TrimRight(text);
    const char16_t* units = trimmed.GetConstBuffer();
    for (int32_t i = trimmed.GetLength() - 1; i >= 0; --i)
    {
        if (u'.' == units[i])
        {
            return static_cast<int16_t>(trimmed.GetLength() - 1 - i);
        }
    }
    return 0;
}

} // namespace

AELiteral::AELiteral(PSLiteralType literalType, const orvel_wstring& text, bool isWide, bool isUnsigned,
                     bool isQuoted)
    : m_literalType(literalType), m_text(text), m_sqlType(0), m_isUnsigned(isUnsigned)
{
    // An empty text is refused here because a quoted literal has at least its quotes. An empty
    // string value has to come in with isQuoted false.
    if (isQuoted)
    {
        if (text.IsEmpty())
        {
            RaiseInvalidArgument("AELiteral", SOURCE_UNIT, __LINE__);
        }
        m_text = AEUtils::RemoveQuotes(text, orvel_wstring(u"'"));
    }
    int16_t sqlType = 0;
    int16_t scale = 0;
    int16_t precision = 0;
    // This must follow the quote removal, since parsing and the lengths in SetupMetadata work on
    // m_text, not on the constructor's argument.
    DetermineSqlType(isWide, sqlType, scale, precision);
    SetupMetadata(sqlType, scale, precision);
    DSI::DSIColumnMetadata* columnMetadata = GetOwnColumnMetadata();
    columnMetadata->m_collatingCoercibility = 0;
    // Character and binary columns take their length from the metadata just built: the binary text
    // 0x0AFF gives 2.
    if (GetOwnMetadata()->IsCharacterOrWide() || GetOwnMetadata()->m_isBinary)
    {
        columnMetadata->m_columnLength = static_cast<uint32_t>(GetOwnMetadata()->m_lengthOrIntervalPrecision);
    }
}

AELiteral::AELiteral(const AELiteral& other)
    : AETerminalExprT<AEValueExpr>(other), m_literalType(other.m_literalType), m_text(other.m_text),
      m_sqlType(other.m_sqlType), m_isUnsigned(other.m_isUnsigned)
{}

void AELiteral::ParseExact(const orvel_wstring& text, int16_t& scale, int16_t& precision) const
{
    TDWExactNumericType number;
    // Whatever ErrorException the parse raises is reported as the same precision error, so callers
    // see one error for malformed and for overlong numbers.
    try
    {
        number = TDWExactNumericType(text);
    }
    catch (const ErrorException&)
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(MaxPrecisionExceeded),
                                  {m_text, orvel_wstring(u"72")});
    }
    // A negative exponent is the count of fraction digits: -2 gives scale 2. A positive exponent
    // means trailing zeros before the point, so the scale is 0.
    scale = (number.Exponent <= 0) ? static_cast<int16_t>(-number.Exponent) : 0;
    precision = static_cast<int16_t>(number.GetPrecision());
}

void AELiteral::DetermineSqlType(bool isWide, int16_t& sqlType, int16_t& scale, int16_t& precision) const
{
    switch (m_literalType)
    {
    case PS_LT_APPROXNUM:
    case PS_LT_DECIMAL:
        ParseExact(m_text, scale, precision);
        // A literal without exponent is exact, whatever its length (what
        // computes with more than 72 digits fails); one with an exponent is
        // exact within 72 digits and approximate past them (1E100).
        sqlType = ((PS_LT_APPROXNUM == m_literalType) && (precision > TDWExactNumericType::MAX_PARSE_DIGITS))
                      ? SQL_DOUBLE
                      : SQL_DECIMAL;
        return;
    case PS_LT_CHARSTR:
        sqlType = isWide ? SQL_WCHAR : SQL_CHAR;
        return;
    case PS_LT_DATATYPE:
        sqlType = SQL_CHAR;
        return;
    case PS_LT_DATE:
        // The temporary is discarded; it is constructed just so that the text goes through the
        // date parser. The GUID case below does the same.
        static_cast<void>(TDWDate(m_text));
        sqlType = SQL_TYPE_DATE;
        return;
    case PS_LT_GUID:
        static_cast<void>(TDWGuid(m_text));
        sqlType = SQL_GUID;
        return;
    case PS_LT_TIME:
    {
        const TDWTime time(m_text);
        // A zero fraction leaves the precision at 0 even if digits were written, so 10:00:00.000
        // is described like 10:00:00, while 10:00:00.25 gets precision 2.
        if (0 != time.Fraction)
        {
            precision = FractionDigits(m_text);
        }
        sqlType = SQL_TYPE_TIME;
        return;
    }
    case PS_LT_TIMESTAMP:
    {
        const TDWTimestamp timestamp(m_text, true);
        if (0 != timestamp.Fraction)
        {
            precision = FractionDigits(m_text);
        }
        sqlType = SQL_TYPE_TIMESTAMP;
        return;
    }
    case PS_LT_USINT:
    {
        const uint64_t value = NumberConverter::ConvertWStringToUInt64(m_text);
        // The limits are those of one and two byte integers, and the type chosen is the next wider
        // one. A signed 100 becomes SMALLINT, 200 becomes INTEGER and 40000 becomes BIGINT; an
        // unsigned 200 still fits SMALLINT.
        if (value <= (m_isUnsigned ? 255u : 127u))
        {
            sqlType = SQL_SMALLINT;
        }
        else if (value <= (m_isUnsigned ? 65535u : 32767u))
        {
            sqlType = SQL_INTEGER;
        }
        else
        {
            sqlType = SQL_BIGINT;
        }
        return;
    }
    case PS_LT_BINARY:
    {
        std::string bytes;
        // The decoded bytes are dropped, as this is a check of form; SetupMetadata derives the
        // byte count from the text length.
        if (!ReadBinaryText(m_text, bytes))
        {
            RaiseInvalidArgument("DetermineSqlType", SOURCE_UNIT, __LINE__);
        }
        sqlType = SQL_VARBINARY;
        return;
    }
    default:
        RaiseInvalidArgument("DetermineSqlType", SOURCE_UNIT, __LINE__);
    }
}

bool AELiteral::ReadBinaryText(const orvel_wstring& text, std::string& bytes)
{
    const char16_t* units = text.GetConstBuffer();
    // The length test guards the two prefix reads and keeps the subtraction from going below zero.
    // The prefix must have a lower-case x.
    return (text.GetLength() >= 2) && (u'0' == units[0]) && (u'x' == units[1]) &&
           DSI::DSITypeUtilities::HexCharsToBinary(units + 2, static_cast<size_t>(text.GetLength() - 2),
                                                   bytes);
}

void AELiteral::SetupMetadata(int16_t sqlType, int16_t scale, int16_t precision)
{
    AutoPtr<SqlTypeMetadata> metadata =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, m_isUnsigned, 0);
    // The first matching branch wins, and most branches also rewrite m_literalType to suit the SQL
    // type. A PS_LT_DATATYPE literal, typed SQL_CHAR, thus ends as PS_LT_CHARSTR, and an integer
    // retyped to DECIMAL ends as PS_LT_DECIMAL. A GUID matches no branch and keeps its kind.
    if (metadata->IsCharacterOrWide())
    {
        metadata->SetLengthOrIntervalPrecision(static_cast<uint64_t>(m_text.GetLength()));
        m_literalType = PS_LT_CHARSTR;
    }
    else if (metadata->m_isBinary && (PS_LT_BINARY == m_literalType))
    {
        // Two digits a byte after the 0x.
        metadata->SetLengthOrIntervalPrecision(static_cast<uint64_t>(m_text.GetLength() - 2) / 2);
    }
    else if (metadata->m_isExactNumeric)
    {
        metadata->SetScale(scale);
        // Within the limit just the scale is set and the precision stays as the factory made it:
        // 12.34 gets scale 2, but its four digits are not recorded as the precision.
        if ((precision > MAX_DECIMAL_DIGITS) || (scale >= MAX_DECIMAL_DIGITS))
        {
            // Past DECIMAL(38), or with 38 fraction digits (more than a sum or
            // a product keeps), the literal carries its own digits, as a
            // Cassandra decimal does, and is described with all of them.
            metadata->SetPrecision(precision);
            metadata->m_isScaleOfValue = true;
        }
        m_literalType = PS_LT_DECIMAL;
    }
    else if (metadata->m_isApproximateNumeric)
    {
        metadata->SetScale(scale);
        m_literalType = PS_LT_APPROXNUM;
    }
    else if ((SQL_TYPE_TIMESTAMP == sqlType) || (SQL_TIMESTAMP == sqlType))
    {
        metadata->SetPrecision(precision);
        m_literalType = PS_LT_TIMESTAMP;
        // 19 is the width of yyyy-mm-dd hh:mm:ss. A fraction adds its point and its digits, so
        // precision 3 gives 23.
        metadata->SetLengthOrIntervalPrecision((0 == precision) ? 19u : 20u + precision);
    }
    else if ((SQL_TYPE_DATE == sqlType) || (SQL_DATE == sqlType))
    {
        m_literalType = PS_LT_DATE;
    }
    else if ((SQL_TYPE_TIME == sqlType) || (SQL_TIME == sqlType))
    {
        metadata->SetPrecision(precision);
        m_literalType = PS_LT_TIME;
        // The same reckoning for hh:mm:ss: 8 without a fraction, 12 with three fraction digits.
        metadata->SetLengthOrIntervalPrecision((0 == precision) ? 8u : 9u + precision);
    }
    else if (metadata->m_isInteger)
    {
        m_literalType = PS_LT_USINT;
    }
    // Kept in step with the metadata, because SetSqlType returns early when this value already
    // equals the requested type.
    m_sqlType = sqlType;
    SetMetadata(metadata.Detach());
}

void AELiteral::SetSqlType(int16_t sqlType)
{
    if (sqlType == m_sqlType)
    {
        return;
    }
    int16_t scale = 0;
    int16_t precision = 0;
    // Scale and precision are worked out from the text again, since they are not stored as fields.
    // For other target types both stay 0, so retyping to an approximate type sets scale 0.
    if (SqlDataTypeUtilities::GetInstance()->IsExactNumeric(sqlType))
    {
        const TDWExactNumericType number(TrimRight(m_text));
        scale = (number.Exponent <= 0) ? static_cast<int16_t>(-number.Exponent) : 0;
        precision = static_cast<int16_t>(number.GetPrecision());
    }
    SetupMetadata(sqlType, scale, precision);
}

AELiteral* AELiteral::GetNumberLiteral(AEValueExpr* value)
{
    // One minus sign is looked through, not a chain: for -(-5) the operand is itself a negation,
    // so the result is null. The null test below also covers the operand taken here.
    if ((nullptr != value) && (AE_NT_NEGATE == value->GetNodeType()))
    {
        value = value->GetAsUnaryValueExpr()->GetOperand();
    }
    if ((nullptr == value) || (AE_NT_LITERAL != value->GetNodeType()))
    {
        return nullptr;
    }
    AELiteral* literal = value->GetAsLiteral();
    const PSLiteralType kind = literal->GetLiteralType();
    return ((PS_LT_USINT == kind) || (PS_LT_DECIMAL == kind) || (PS_LT_APPROXNUM == kind)) ? literal : nullptr;
}

void AELiteral::Accept(AENodeVisitor* visitor)
{
    visitor->VisitLiteral(this);
}

AENode* AELiteral::Clone() const
{
    return new AELiteral(*this);
}

orvel_wstring AELiteral::GetLogString() const
{
    // Indexed by literal type, so the order must follow the PSLiteralType values below
    // PS_LT_USINT. Integers are labelled separately because their label depends on signedness.
    static const char16_t* const s_labels[] = {u"Approximate Numeric Literal",
                                               u"Binary Literal",
                                               u"Character String Literal",
                                               u"SQL Data Type Keyword Literal",
                                               u"Date Literal",
                                               u"Decimal Numeric Literal",
                                               u"Guid Literal",
                                               u"Time Literal",
                                               u"Date Time Literal"};
    orvel_wstring text(u"AELiteral: ");
    text += m_text;
    text += u"; ";
    if (PS_LT_USINT == m_literalType)
    {
        text += m_isUnsigned ? u"Unsigned Integer Literal" : u"Signed Integer Literal";
    }
    else if ((m_literalType >= 0) && (m_literalType < PS_LT_USINT))
    {
        text += s_labels[m_literalType];
    }
    return text;
}

bool AELiteral::IsNodeEqual(const AENode* other) const
{
    if ((nullptr == other) || (AE_NT_LITERAL != other->GetNodeType()))
    {
        return false;
    }
    const AELiteral* literal = other->GetAsValueExpr()->GetAsLiteral();
    // The types are already known to be equal when the range is tested, so testing this node's
    // type covers both.
    if ((m_literalType != literal->m_literalType) || (m_literalType < 0) || (m_literalType > PS_LT_USINT))
    {
        return false;
    }
    if (m_text.IsNull() || literal->m_text.IsNull())
    {
        return m_text.IsNull() && literal->m_text.IsNull();
    }
    // The comparison is of text, not of value: 1e5 equals 1E5, but 1.0 and 1.00 differ. The SQL
    // type and signedness are not compared.
    const bool caseSensitive = (PS_LT_APPROXNUM != m_literalType) && (PS_LT_GUID != m_literalType);
    return m_text.IsEqual(literal->m_text, caseSensitive);
}

} // namespace SQLEngine
} // namespace Orvel
