/*
 * Converts between text and typed SQL values, so that a test can state types, inputs and expected
 * results as strings. MakeType builds the metadata, TypedTestValue parses its text once into the
 * raw bytes of that type and writes them into a request's holder, and ValueText turns a holder's
 * buffer back into text. The parser and the printer switch over the same TDW types, so a type
 * added to one needs its case in the other; a type in neither is handled as plain bytes. Outcome
 * turns a raised ErrorException into text, so that failures compare like values.
 */
#pragma once

#include <sqlext.h>

#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "tests/SQLEngine/Executor/ETree/ETTestNodes.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {

// Types of the value tests by name: "INTEGER", "UINTEGER" (unsigned),
// "NUMERIC(10,2)", "DAY(2)" (leading precision), "DAY TO SECOND(9,1)"
// (leading, fractional precision), "VARCHAR", "WVARCHAR" (UTF-16LE); an
// exact type ending in "*" has values that carry their own scale.
inline Support::AutoPtr<Support::SqlTypeMetadata> MakeType(const std::string& typeText)
{
    struct Name
    {
        const char* m_name;
        int16_t m_sqlType;
        bool m_isUnsigned;
    };
    // Names are compared whole, so the order of the entries does not matter and "DAY" cannot match
    // "DAY TO SECOND". An unsigned name shares the SQL type of its signed one and differs in the
    // flag alone.
    static const Name s_names[] = {{"TINYINT", SQL_TINYINT, false},
                                   {"UTINYINT", SQL_TINYINT, true},
                                   {"SMALLINT", SQL_SMALLINT, false},
                                   {"USMALLINT", SQL_SMALLINT, true},
                                   {"INTEGER", SQL_INTEGER, false},
                                   {"UINTEGER", SQL_INTEGER, true},
                                   {"BIGINT", SQL_BIGINT, false},
                                   {"UBIGINT", SQL_BIGINT, true},
                                   {"REAL", SQL_REAL, false},
                                   {"FLOAT", SQL_FLOAT, false},
                                   {"DOUBLE", SQL_DOUBLE, false},
                                   {"NUMERIC", SQL_NUMERIC, false},
                                   {"DECIMAL", SQL_DECIMAL, false},
                                   {"BIT", SQL_BIT, false},
                                   {"DATE", SQL_TYPE_DATE, false},
                                   {"TIME", SQL_TYPE_TIME, false},
                                   {"TIMESTAMP", SQL_TYPE_TIMESTAMP, false},
                                   {"CHAR", SQL_CHAR, false},
                                   {"VARCHAR", SQL_VARCHAR, false},
                                   {"LONGVARCHAR", SQL_LONGVARCHAR, false},
                                   {"WCHAR", SQL_WCHAR, false},
                                   {"WVARCHAR", SQL_WVARCHAR, false},
                                   {"WLONGVARCHAR", SQL_WLONGVARCHAR, false},
                                   {"BINARY", SQL_BINARY, false},
                                   {"VARBINARY", SQL_VARBINARY, false},
                                   {"GUID", SQL_GUID, false},
                                   {"LONGVARBINARY", SQL_LONGVARBINARY, false},
                                   {"YEAR", SQL_INTERVAL_YEAR, false},
                                   {"MONTH", SQL_INTERVAL_MONTH, false},
                                   {"DAY", SQL_INTERVAL_DAY, false},
                                   {"HOUR", SQL_INTERVAL_HOUR, false},
                                   {"MINUTE", SQL_INTERVAL_MINUTE, false},
                                   {"SECOND", SQL_INTERVAL_SECOND, false},
                                   {"YEAR TO MONTH", SQL_INTERVAL_YEAR_TO_MONTH, false},
                                   {"DAY TO HOUR", SQL_INTERVAL_DAY_TO_HOUR, false},
                                   {"DAY TO MINUTE", SQL_INTERVAL_DAY_TO_MINUTE, false},
                                   {"DAY TO SECOND", SQL_INTERVAL_DAY_TO_SECOND, false},
                                   {"HOUR TO MINUTE", SQL_INTERVAL_HOUR_TO_MINUTE, false},
                                   {"HOUR TO SECOND", SQL_INTERVAL_HOUR_TO_SECOND, false},
                                   {"MINUTE TO SECOND", SQL_INTERVAL_MINUTE_TO_SECOND, false}};
    // "DAY TO SECOND(9,1)" leaves the name "DAY TO SECOND". Without a parenthesis the position is
    // npos and substr takes the whole text. A blank before the parenthesis would stay in the name
    // and match no entry.
    const size_t open = typeText.find('(');
    const std::string name = typeText.substr(0, open);
    for (const Name& entry : s_names)
    {
        if (name != entry.m_name)
        {
            continue;
        }
        Support::AutoPtr<Support::SqlTypeMetadata> type =
            Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(entry.m_sqlType,
                                                                                   entry.m_isUnsigned, 0);
        if (std::string::npos != open)
        {
            // stoi stops at the first character that is not a digit, so "10,2)" gives 10 and,
            // after the comma, "2)*" gives 2. Parentheses without a number throw
            // std::invalid_argument. The -1 marks a missing second number, which keeps an explicit
            // 0 distinct from none.
            const int first = std::stoi(typeText.substr(open + 1));
            const size_t comma = typeText.find(',');
            const int second = (std::string::npos == comma) ? -1 : std::stoi(typeText.substr(comma + 1));
            if (type->m_isInterval)
            {
                // For an interval the first number is the leading precision and the second the
                // fractional one. Without a second number the precision stays as the factory set
                // it.
                type->SetLengthOrIntervalPrecision(static_cast<uint64_t>(first));
                if (second >= 0)
                {
                    type->SetPrecision(static_cast<int16_t>(second));
                }
            }
            else
            {
                // For the other types the numbers are precision and scale, a missing scale being
                // 0: "NUMERIC(10)" gets 10 and 0.
                type->SetPrecision(static_cast<int16_t>(first));
                type->SetScale(static_cast<int16_t>((second < 0) ? 0 : second));
                // The star is looked for only when there is a parenthesis, as in "NUMERIC(10,2)*".
                // A bare "NUMERIC*" keeps the star in its name and is refused as unknown.
                type->m_isScaleOfValue = ('*' == typeText.back());
            }
        }
        else if (type->m_isInterval)
        {
            // An interval named without a precision gets nine leading digits; TypedTestValue hands
            // this number to the interval's constructor when it parses the text.
            type->SetLengthOrIntervalPrecision(9);
        }
        if (type->IsCharacterOrWide())
        {
            // Applies to every character type, also one written with a number: the branch above
            // puts that number into the precision, so "VARCHAR(10)" has length 100 too.
            type->SetLengthOrIntervalPrecision(100);
        }
        if (type->m_isWideCharacter)
        {
            // Must agree with the byte order SetBytes writes, low byte first.
            type->m_encoding = Support::ENC_UTF16_LE;
        }
        return type;
    }
    // Outcome does not catch this exception, so a misspelt type name ends the test instead of
    // being compared as an evaluation's error.
    throw std::invalid_argument("unknown type " + typeText);
}

// The value's text of the holder's type ("NULL" for NULL): integers and
// exact numerics in decimal, floating values as their shortest text, dates,
// timestamps (precision 9) and intervals (the type's fractional precision)
// as literals, character data as its bytes (wide: code units narrowed).
inline std::string ValueText(const Support::SqlData& data)
{
    // Comes before the buffer is read, since a NULL has no value there to print.
    if (data.IsNull())
    {
        return "NULL";
    }
    // The holder's own metadata picks the cast, so the buffer must contain exactly that type's
    // representation.
    const Support::SqlTypeMetadata& type = *data.GetMetadata();
    const void* buffer = data.GetBuffer();
    // Used by the intervals that end in seconds, whose text needs the number of fractional digits.
    const uint16_t p = static_cast<uint16_t>(type.m_precision);
    char text[64];
    switch (type.GetTDWType())
    {
    case Support::TDW_SQL_STINYINT:
        return std::to_string(*static_cast<const signed char*>(buffer));
    // A bit is stored as one unsigned byte. The value is promoted to an integer, so 1 prints as
    // "1" and not as a control character.
    case Support::TDW_SQL_UTINYINT:
    case Support::TDW_SQL_BIT:
        return std::to_string(*static_cast<const unsigned char*>(buffer));
    case Support::TDW_SQL_SSMALLINT:
        return std::to_string(*static_cast<const short*>(buffer));
    case Support::TDW_SQL_USMALLINT:
        return std::to_string(*static_cast<const unsigned short*>(buffer));
    case Support::TDW_SQL_SINTEGER:
        return std::to_string(*static_cast<const int*>(buffer));
    case Support::TDW_SQL_UINTEGER:
        return std::to_string(*static_cast<const unsigned int*>(buffer));
    case Support::TDW_SQL_SBIGINT:
        return std::to_string(*static_cast<const long long*>(buffer));
    case Support::TDW_SQL_UBIGINT:
        return std::to_string(*static_cast<const unsigned long long*>(buffer));
    // Read as a float and not widened first: the shortest text of the float 0.1 is "0.1", while
    // the same value as a double would print 0.10000000149011612. to_chars writes no terminator,
    // so the returned end pointer bounds the string; 64 characters hold any shortest form.
    case Support::TDW_SQL_REAL:
        return std::string(text,
                           std::to_chars(text, text + sizeof(text), *static_cast<const float*>(buffer)).ptr);
    case Support::TDW_SQL_FLOAT:
    case Support::TDW_SQL_DOUBLE:
        return std::string(text,
                           std::to_chars(text, text + sizeof(text), *static_cast<const double*>(buffer)).ptr);
    case Support::TDW_SQL_NUMERIC:
    case Support::TDW_SQL_DECIMAL:
    {
        std::string out;
        static_cast<const Support::TDWExactNumericType*>(buffer)->ToString(out, true);
        return out;
    }
    case Support::TDW_SQL_TYPE_DATE:
        return static_cast<const Support::TDWDate*>(buffer)->ToString();
    case Support::TDW_SQL_TYPE_TIMESTAMP:
        return static_cast<const Support::TDWTimestamp*>(buffer)->ToString(9);
    case Support::TDW_SQL_INTERVAL_YEAR:
    case Support::TDW_SQL_INTERVAL_MONTH:
    case Support::TDW_SQL_INTERVAL_DAY:
    case Support::TDW_SQL_INTERVAL_HOUR:
    case Support::TDW_SQL_INTERVAL_MINUTE:
        return static_cast<const Support::TDWSingleFieldInterval*>(buffer)->ToString();
    case Support::TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        return static_cast<const Support::TDWYearMonthInterval*>(buffer)->ToString();
    case Support::TDW_SQL_INTERVAL_DAY_TO_HOUR:
        return static_cast<const Support::TDWDayHourInterval*>(buffer)->ToString();
    case Support::TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        return static_cast<const Support::TDWDayMinuteInterval*>(buffer)->ToString();
    case Support::TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        return static_cast<const Support::TDWHourMinuteInterval*>(buffer)->ToString();
    case Support::TDW_SQL_INTERVAL_DAY_TO_SECOND:
        return static_cast<const Support::TDWDaySecondInterval*>(buffer)->ToString(p);
    case Support::TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        return static_cast<const Support::TDWHourSecondInterval*>(buffer)->ToString(p);
    case Support::TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        return static_cast<const Support::TDWMinuteSecondInterval*>(buffer)->ToString(p);
    case Support::TDW_SQL_INTERVAL_SECOND:
        return static_cast<const Support::TDWSecondInterval*>(buffer)->ToString(p);
    default:
        break;
    }
    const char* bytes = static_cast<const char*>(buffer);
    std::string out;
    // The length counts bytes, so a step of 2 visits the low byte of each UTF-16LE unit: 61 00 62
    // 00 prints as "ab". High bytes are dropped, so a unit above 0xFF does not come back as the
    // character it was.
    const uint32_t width = type.m_isWideCharacter ? 2 : 1;
    for (uint32_t i = 0; i < data.GetLength(); i += width)
    {
        out += (0 == bytes[i]) ? '~' : bytes[i]; // a NUL shows as "~"
    }
    return out;
}

// A value of a type given by its text, written whole at every retrieval (or
// NULL when the text is null); the reads are counted. Character text is
// written byte by byte, wide text as UTF-16LE code units ("~" a NUL).
class TypedTestValue : public TestLeaf<ETValueExpr>
{
public:
    // The text is parsed here and the type is not kept, so malformed numeric text throws at
    // construction and not at retrieval. A null text leaves m_bytes empty.
    TypedTestValue(const Support::SqlTypeMetadata& type, const char* text) : m_isNull(nullptr == text)
    {
        if (nullptr != text)
        {
            SetBytes(type, text);
        }
    }

    ETNodeType GetNodeType() const override { return m_nodeType; }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"TypedTestValue"); }
    // Sets the holder's null flag both ways, so a holder reused after a NULL is cleared before the
    // write. A NULL returns false and writes nothing; otherwise the result is that of WriteValue.
    bool RetrieveData(ETDataRequest& request) override
    {
        ++m_retrievals;
        request.GetData()->SetNull(m_isNull);
        // data() of an empty vector may be null, so empty text passes the address of this byte
        // with length 0 instead, keeping it apart from a null pointer.
        static const unsigned char s_empty = 0;
        return m_isNull ? false
                        : request.WriteValue(m_bytes.empty() ? &s_empty : m_bytes.data(),
                                             static_cast<uint32_t>(m_bytes.size()));
    }

    // Decides over m_bytes: when set, the bytes are ignored.
    bool m_isNull;
    std::vector<unsigned char> m_bytes;
    // Raised before the null check, so retrievals of NULL count as well.
    int m_retrievals = 0;
    // ET_NT_LITERAL makes the value pass for a literal.
    ETNodeType m_nodeType = ET_NT_COLUMN_REF;

private:
    // Stores the object's own bytes, so T must be trivially copyable and be the type ValueText
    // casts the buffer to for the same TDW type.
    template <typename T> void Set(const T& value)
    {
        m_bytes.resize(sizeof(T));
        std::memcpy(m_bytes.data(), &value, sizeof(T));
    }

    // Numbers outside the type's range are cut by the casts where the parsing function accepts
    // them: "300" as UTINYINT becomes 44.
    void SetBytes(const Support::SqlTypeMetadata& type, const std::string& text)
    {
        const Support::orvel_wstring wide = Support::orvel_wstring::FromAscii(text.c_str());
        // The leading precision for intervals; for character types the same field is a length, and
        // it is not used.
        const int64_t leading = type.m_lengthOrIntervalPrecision;
        const int16_t p = type.m_precision;
        switch (type.GetTDWType())
        {
        case Support::TDW_SQL_STINYINT:
            return Set(static_cast<signed char>(std::stoi(text)));
        case Support::TDW_SQL_UTINYINT:
        case Support::TDW_SQL_BIT:
            return Set(static_cast<unsigned char>(std::stoi(text)));
        case Support::TDW_SQL_SSMALLINT:
            return Set(static_cast<short>(std::stoi(text)));
        case Support::TDW_SQL_USMALLINT:
            return Set(static_cast<unsigned short>(std::stoi(text)));
        case Support::TDW_SQL_SINTEGER:
            return Set(static_cast<int>(std::stoll(text)));
        case Support::TDW_SQL_UINTEGER:
            // Parsed as unsigned long long since values up to 4294967295 do not fit an int.
            return Set(static_cast<unsigned int>(std::stoull(text)));
        case Support::TDW_SQL_SBIGINT:
            return Set(static_cast<long long>(std::stoll(text)));
        case Support::TDW_SQL_UBIGINT:
            return Set(static_cast<unsigned long long>(std::stoull(text)));
        case Support::TDW_SQL_REAL:
            return Set(std::stof(text));
        case Support::TDW_SQL_FLOAT:
        case Support::TDW_SQL_DOUBLE:
            return Set(std::stod(text));
        case Support::TDW_SQL_NUMERIC:
        case Support::TDW_SQL_DECIMAL:
            // The type's scale is not passed on: the number is built from its text alone.
            return Set(Support::TDWExactNumericType(wide));
        case Support::TDW_SQL_TYPE_DATE:
            return Set(Support::TDWDate(wide));
        case Support::TDW_SQL_TYPE_TIMESTAMP:
            return Set(Support::TDWTimestamp(wide, true));
        case Support::TDW_SQL_INTERVAL_YEAR:
        case Support::TDW_SQL_INTERVAL_MONTH:
        case Support::TDW_SQL_INTERVAL_DAY:
        case Support::TDW_SQL_INTERVAL_HOUR:
        case Support::TDW_SQL_INTERVAL_MINUTE:
            return Set(Support::TDWSingleFieldInterval(wide, leading));
        case Support::TDW_SQL_INTERVAL_YEAR_TO_MONTH:
            return Set(Support::TDWYearMonthInterval(wide, leading));
        case Support::TDW_SQL_INTERVAL_DAY_TO_HOUR:
            return Set(Support::TDWDayHourInterval(wide, leading));
        case Support::TDW_SQL_INTERVAL_DAY_TO_MINUTE:
            return Set(Support::TDWDayMinuteInterval(wide, leading));
        case Support::TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
            return Set(Support::TDWHourMinuteInterval(wide, leading));
        case Support::TDW_SQL_INTERVAL_DAY_TO_SECOND:
            return Set(Support::TDWDaySecondInterval(wide, leading, p));
        case Support::TDW_SQL_INTERVAL_HOUR_TO_SECOND:
            return Set(Support::TDWHourSecondInterval(wide, leading, p));
        case Support::TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
            return Set(Support::TDWMinuteSecondInterval(wide, leading, p));
        case Support::TDW_SQL_INTERVAL_SECOND:
            return Set(Support::TDWSecondInterval(wide, leading, p));
        default:
            break;
        }
        // Reached by character types and by types without a case above. Each byte of the text
        // becomes one byte, or one unit when wide: "a~" as WVARCHAR is 61 00 00 00, which
        // ValueText prints as "a~" again. Wide text must therefore be ASCII, and a real tilde
        // cannot be expressed. No terminator is added.
        for (char c : text)
        {
            m_bytes.push_back(('~' == c) ? 0 : static_cast<unsigned char>(c));
            if (type.m_isWideCharacter)
            {
                m_bytes.push_back(0);
            }
        }
    }
};

// The outcome of an evaluation: the value's text, or "!" and the key of the
// error it raised.
template <typename F> std::string Outcome(F&& evaluate)
{
    // Only ErrorException becomes text; standard exceptions pass through to the caller. Calls may
    // be nested: the inner one has already made its error a string, which the outer one returns
    // unchanged.
    try
    {
        return evaluate();
    }
    catch (const Support::ErrorException& e)
    {
        return "!" + e.GetMessageKey().ToUtf8String();
    }
}

} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
