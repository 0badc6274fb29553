/*
 * Turns character text into one-byte BIT, four-byte REAL and eight-byte FLOAT values. The Convert
 * and ConvertFromC entry points only pick a TextTarget and a width flag for SqlTextTo or CTextTo,
 * which build a TextToValue and hand it to the source parser. That parser calls the object back
 * with narrow text, and the object has the value written straight into the target's buffer.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToBitApproximateConverters.h"

#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/TextSourceParsing.h"

namespace Orvel {
namespace Support {

namespace {

// The target values the text becomes; the data length is their size.
enum class TextTarget
{
    // A further kind needs its own size in the TextToValue constructor and its own branch in
    // operator(); without them it would get a length of 8 but be parsed as a 4-byte value.
    Bit,
    Real,
    Double
};

// A parser that writes the target's value from narrow text.
class TextToValue
{
public:
    TextToValue(TextTarget kind, SqlData& target, IConversionListener& listener)
        : m_kind(kind), m_target(target), m_listener(listener)
    {
        // Set while the parser's argument is being built, so the length is in place before any
        // text is read: 1 for Bit, 4 for Real, 8 for Double.
        m_target.SetTag(TextTarget::Bit == kind ? 1 : (TextTarget::Real == kind ? 4 : 8));
    }

    void operator()(const char* text, uint64_t length) const
    {
        if (TextTarget::Bit == m_kind)
        {
            // A bit fills one byte, hence the uint8_t view; the return keeps the text from being
            // parsed again as a wider floating-point value over it.
            ConversionUtilities::CharToBit(text, length, static_cast<uint8_t*>(m_target.GetBuffer()),
                                           m_listener);
            return;
        }
        const bool isDouble = TextTarget::Double == m_kind;
        // One flag settles both the byte count and the last argument, so they cannot disagree:
        // Double passes 8 and true, Real 4 and false.
        ConversionUtilities::CharToDouble(text, length, m_target.GetBuffer(), isDouble ? 8 : 4, m_listener,
                                          isDouble);
    }

private:
    TextTarget m_kind;
    // Held by reference, so the const call operator can still write the value, and the target must
    // outlive this object.
    SqlData& m_target;
    IConversionListener& m_listener;
};

void SqlTextTo(TextTarget kind, bool wide, SqlData& source, SqlData& target, IConversionListener& listener)
{
    // The temporary lives until this statement ends, which keeps its references usable for the
    // whole parse.
    ParseSqlText(source, wide, listener, TextToValue(kind, target, listener));
}

void CTextTo(TextTarget kind, bool wide, CDataWrapper& source, SqlData& target, IConversionListener& listener)
{
    ParseCText(source, wide, listener, TextToValue(kind, target, listener));
}

} // namespace

// Members of an explicit specialization are defined without a template<> line; adding one would
// not compile.
void SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_BIT>::Convert(SqlData& source, SqlData& target,
                                                      IConversionListener& listener)
{
    SqlTextTo(TextTarget::Bit, false, source, target, listener);
}

void SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_BIT>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                           IConversionListener& listener)
{
    CTextTo(TextTarget::Bit, false, source, target, listener);
}

void SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_BIT>::Convert(SqlData& source, SqlData& target,
                                                       IConversionListener& listener)
{
    SqlTextTo(TextTarget::Bit, true, source, target, listener);
}

void SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_BIT>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                            IConversionListener& listener)
{
    CTextTo(TextTarget::Bit, true, source, target, listener);
}

void SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_REAL>::Convert(SqlData& source, SqlData& target,
                                                       IConversionListener& listener)
{
    SqlTextTo(TextTarget::Real, false, source, target, listener);
}

void SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_REAL>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                            IConversionListener& listener)
{
    CTextTo(TextTarget::Real, false, source, target, listener);
}

// SQL FLOAT takes the eight-byte Double path; only REAL uses four bytes.
void SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_FLOAT>::Convert(SqlData& source, SqlData& target,
                                                        IConversionListener& listener)
{
    SqlTextTo(TextTarget::Double, false, source, target, listener);
}

void SqlToSqlBody<TDW_SQL_CHAR, TDW_SQL_FLOAT>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                             IConversionListener& listener)
{
    CTextTo(TextTarget::Double, false, source, target, listener);
}

void SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_REAL>::Convert(SqlData& source, SqlData& target,
                                                        IConversionListener& listener)
{
    SqlTextTo(TextTarget::Real, true, source, target, listener);
}

void SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_REAL>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                             IConversionListener& listener)
{
    CTextTo(TextTarget::Real, true, source, target, listener);
}

void SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_FLOAT>::Convert(SqlData& source, SqlData& target,
                                                         IConversionListener& listener)
{
    SqlTextTo(TextTarget::Double, true, source, target, listener);
}

void SqlToSqlBody<TDW_SQL_WCHAR, TDW_SQL_FLOAT>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                              IConversionListener& listener)
{
    CTextTo(TextTarget::Double, true, source, target, listener);
}

} // namespace Support
} // namespace Orvel
