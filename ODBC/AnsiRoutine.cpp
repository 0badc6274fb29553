/*
 * Answers the narrow-character ODBC calls by way of the driver's wide ones. Text going in is
 * turned into wide text by AnsiInputText. Text coming out is first written by the wide call into a
 * scratch buffer that CallWithAnsiOutput supplies, and reaches the application's buffer through
 * AnsiOutputText. Where an attribute, field or info type decides whether the value is text, that
 * is settled first, and a value that is not text goes to the wide call with the application's own
 * pointers. Errors raised here are thrown as ErrorException and not caught here, so the caller has
 * to turn them into a return code.
 */
#include "ODBC/AnsiRoutine.h"

#include <cstring>

#include <sqlext.h>

#include "ODBC/AnsiText.h"
#include "ODBC/AttributeKeyMaps.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/Descriptor.h"
#include "ODBC/Driver.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementAttributes.h"
#include "ODBC/WideOutputTask.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"
#include "Support/StringUtilities.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// The limit must fit the integer type of the wide call's length argument, because GetLength() is
// later narrowed to that type by a static_cast. With SQLSMALLINT a length of 40000 would arrive as
// -25536.
constexpr int64_t SHORT_LENGTH = INT16_MAX;
constexpr int64_t LONG_LENGTH = INT32_MAX;
// Units in which the wide call counts its lengths. Values passed as SQLPOINTER (attributes, info,
// fields) are counted in bytes, and arguments declared as SQLCHAR* in characters: "abc" in UTF-16
// is 6 one way and 3 the other. Choosing the wrong one halves or doubles a length.
constexpr bool IN_BYTES = true;
constexpr bool IN_CHARACTERS = false;
// ONCE_ONLY goes with the two calls that connect, SQLBrowseConnect and SQLDriverConnect, which
// cannot be run again just to obtain longer text. REPEATABLE goes with calls that only hand back a
// value.
constexpr bool REPEATABLE = true;
constexpr bool ONCE_ONLY = false;

// Statement text in UTF-8 must be well-formed: the conversion would send a
// malformed sequence on as U+FFFD. Lengths the conversion refuses pass here.
void CheckStatementBytes(const SQLCHAR* text, SQLINTEGER length)
{
    // A negative length other than SQL_NTS must leave here, since the cast to size_t below would
    // turn -1 into an enormous size and the scan would run far past the text. The AnsiInputText
    // that both callers build next deals with it. Null text has nothing to scan, and the UTF-8
    // rules mean nothing for another encoding.
    if ((nullptr == text) || (ENC_UTF8 != orvel_wstring::GetAnsiEncoding()) || ((length < 0) && (SQL_NTS != length)))
    {
        return;
    }
    const char* bytes = reinterpret_cast<const char*>(text);
    // Only SQL_NTS relies on a terminating NUL. With an explicit length the text need not have
    // one, so strlen must not be used there.
    const size_t size = (SQL_NTS == length) ? std::strlen(bytes) : static_cast<size_t>(length);
    const size_t offset = StringUtilities::FindInvalidUtf8(bytes, size);
    // npos means that no malformed sequence was found. Any other value is put into the message, so
    // that the user can find the place in the statement.
    if (std::string::npos != offset)
    {
        throw ErrorException(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"StatementTextInvalidUtf8"),
                             {NumberConverter::ConvertUInt64ToWString(offset)});
    }
}

// Being noreturn, it lets the callers go on after their check as if the attribute were known.
// HY092 is the ODBC state for an invalid attribute identifier.
[[noreturn]] void RaiseUnknownAttribute(SQLINTEGER attribute)
{
    throw ErrorException(DIAG_HY092, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidAttrIdent"),
                         {NumberConverter::ConvertInt32ToWString(attribute)});
}

SQLCHAR* AsText(SQLPOINTER value)
{
    return static_cast<SQLCHAR*>(value);
}

// Changes the pointer type only: no byte is converted, and a null pointer stays null.
const char* AsChars(const SQLCHAR* text)
{
    return reinterpret_cast<const char*>(text);
}

} // namespace

// Looks in the fixed key map first and asks the connection's custom attributes only when the map
// has no entry. An identifier that neither knows raises HY092, so the narrow get and set calls
// fail on it before the connection's own attribute call is reached.
bool AnsiRoutine::IsTextConnectionAttribute(Connection& connection, SQLINTEGER attribute)
{
    int32_t type = 0;
    if (!AttributeKeyMaps::FindConnectionAttributeType(attribute, type))
    {
        ConnectionAttributes& attributes = connection.GetAttributes();
        if (!attributes.IsCustomAttribute(attribute))
        {
            // Does not return, so the type below is asked for only when the identifier is a known
            // custom attribute.
            RaiseUnknownAttribute(attribute);
        }
        type = attributes.GetCustomAttributeType(attribute);
    }
    return AttributeData::TYPE_WSTRING == type;
}

// Same two-step search as for connections, but against the statement map and the statement's own
// custom attributes.
bool AnsiRoutine::IsTextStatementAttribute(Statement& statement, SQLINTEGER attribute)
{
    int32_t type = 0;
    if (!AttributeKeyMaps::FindStatementAttributeType(attribute, type))
    {
        StatementAttributes& attributes = statement.GetAttributes();
        if (!attributes.IsCustomAttribute(attribute))
        {
            RaiseUnknownAttribute(attribute);
        }
        type = attributes.GetCustomAttributeType(attribute);
    }
    return AttributeData::TYPE_WSTRING == type;
}

// Relies on the numbering in the ODBC headers, where the text fields run from SQL_DIAG_SQLSTATE
// (4) to SQL_DIAG_SERVER_NAME (11) with the integer SQL_DIAG_NATIVE (5) among them. So 6 gives
// true, while 5 and 12 give false. An unknown field also gives false and is left to the
// diagnostics to answer.
bool AnsiRoutine::IsTextDiagnosticField(SQLSMALLINT field)
{
    return (SQL_DIAG_SQLSTATE <= field) && (field <= SQL_DIAG_SERVER_NAME) && (SQL_DIAG_NATIVE != field);
}

SQLRETURN AnsiRoutine::SQLBrowseConnect(Connection& connection, SQLCHAR* input, SQLSMALLINT inputLength,
                                        SQLCHAR* output, SQLSMALLINT bufferLength, SQLSMALLINT* outputLength)
{
    AnsiInputText in(AsChars(input), inputLength, IN_CHARACTERS, SHORT_LENGTH);
    // The last argument records whether the application asked for the length, as it may pass a
    // null pointer for it.
    AnsiOutputText out(reinterpret_cast<char*>(output), bufferLength, IN_CHARACTERS,
                       SHORT_LENGTH, ONCE_ONLY, nullptr != outputLength);
    // The lambda captures by reference, so it may run only while this function is active. It gives
    // the wide call the scratch buffer and its length, never the application's output buffer,
    // which is sized for narrow text.
    return CallWithAnsiOutput<SQLSMALLINT>(
        out, outputLength, &connection.GetDiagnostics(), true, nullptr,
        [&](void* scratch, SQLSMALLINT length, SQLSMALLINT* written) {
            return connection.SQLBrowseConnectW(in.Get(), static_cast<SQLSMALLINT>(in.GetLength()),
                                                static_cast<SQLWCHAR*>(scratch), length, written);
        });
}

SQLRETURN AnsiRoutine::SQLColAttribute(Statement& statement, SQLUSMALLINT column, SQLUSMALLINT field,
                                       SQLPOINTER characterValue, SQLSMALLINT bufferLength,
                                       SQLSMALLINT* stringLength, SQLLEN* numericValue)
{
    // A numeric attribute is returned through numericValue, so there is no text to convert and the
    // application's pointers can go straight through.
    if (!WideOutputTask::IsCharacterAttribute(field))
    {
        return statement.SQLColAttributeW(column, field, characterValue, bufferLength, stringLength, numericValue);
    }
    AnsiOutputText out(static_cast<char*>(characterValue), bufferLength, IN_BYTES, SHORT_LENGTH, REPEATABLE,
                       nullptr != stringLength);
    return CallWithAnsiOutput<SQLSMALLINT>(out, stringLength, &statement.GetDiagnostics(), false, nullptr,
                                           [&](void* scratch, SQLSMALLINT length, SQLSMALLINT* written) {
                                               // numericValue bypasses the conversion. If the call
                                               // is repeated, the number is simply written again.
                                               return statement.SQLColAttributeW(column, field, scratch, length,
                                                                                 written, numericValue);
                                           });
}

SQLRETURN AnsiRoutine::SQLConnect(Connection& connection, SQLCHAR* serverName, SQLSMALLINT serverNameLength,
                                  SQLCHAR* userName, SQLSMALLINT userNameLength, SQLCHAR* authentication,
                                  SQLSMALLINT authenticationLength)
{
    // All three texts are converted before the connection is asked for anything, so a conversion
    // that throws leaves no half-made connection.
    AnsiInputText server(AsChars(serverName), serverNameLength, IN_CHARACTERS, SHORT_LENGTH);
    AnsiInputText user(AsChars(userName), userNameLength, IN_CHARACTERS, SHORT_LENGTH);
    AnsiInputText password(AsChars(authentication), authenticationLength, IN_CHARACTERS, SHORT_LENGTH);
    // The lengths must be those of the converted text, not the caller's. In UTF-8 an "é" takes 2
    // bytes but only 1 UTF-16 unit, and the caller may also have passed SQL_NTS.
    return connection.SQLConnectW(server.Get(), static_cast<SQLSMALLINT>(server.GetLength()), user.Get(),
                                  static_cast<SQLSMALLINT>(user.GetLength()), password.Get(),
                                  static_cast<SQLSMALLINT>(password.GetLength()));
}

SQLRETURN AnsiRoutine::SQLDescribeCol(Statement& statement, SQLUSMALLINT column, SQLCHAR* name,
                                      SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* dataType,
                                      SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    AnsiOutputText out(reinterpret_cast<char*>(name), bufferLength, IN_CHARACTERS, SHORT_LENGTH, REPEATABLE,
                       nullptr != nameLength);
    // Only the column name is text. The type, size, digits and nullability are written by the wide
    // call directly into the caller's variables.
    return CallWithAnsiOutput<SQLSMALLINT>(
        out, nameLength, &statement.GetDiagnostics(), false, nullptr,
        [&](void* scratch, SQLSMALLINT length, SQLSMALLINT* written) {
            return statement.SQLDescribeColW(column, static_cast<SQLWCHAR*>(scratch), length, written, dataType,
                                             columnSize, decimalDigits, nullable);
        });
}

SQLRETURN AnsiRoutine::SQLDriverConnect(Connection& connection, SQLHWND window, SQLCHAR* input,
                                        SQLSMALLINT inputLength, SQLCHAR* output, SQLSMALLINT bufferLength,
                                        SQLSMALLINT* outputLength, SQLUSMALLINT completion)
{
    AnsiInputText in(AsChars(input), inputLength, IN_CHARACTERS, SHORT_LENGTH);
    // ONCE_ONLY matters here: a second run would connect again, and could prompt the user again,
    // depending on completion.
    AnsiOutputText out(reinterpret_cast<char*>(output), bufferLength, IN_CHARACTERS, SHORT_LENGTH, ONCE_ONLY,
                       nullptr != outputLength);
    return CallWithAnsiOutput<SQLSMALLINT>(
        out, outputLength, &connection.GetDiagnostics(), false, nullptr,
        [&](void* scratch, SQLSMALLINT length, SQLSMALLINT* written) {
            return connection.SQLDriverConnectW(window, in.Get(), static_cast<SQLSMALLINT>(in.GetLength()),
                                                static_cast<SQLWCHAR*>(scratch), length, written, completion);
        });
}

SQLRETURN AnsiRoutine::SQLExecDirect(Statement& statement, SQLCHAR* text, SQLINTEGER textLength)
{
    // Must come before the conversion. Afterwards a malformed sequence is already U+FFFD and
    // cannot be told from a U+FFFD the application really sent.
    CheckStatementBytes(text, textLength);
    AnsiInputText in(AsChars(text), textLength, IN_CHARACTERS, LONG_LENGTH);
    in.AllowRelease();
    // Direct execution is started through the parent connection, with the statement as an
    // argument, whereas SQLPrepare calls the statement itself.
    return statement.GetParentConnection().SQLExecDirectW(statement, in.Get(),
                                                          static_cast<SQLINTEGER>(in.GetLength()));
}

SQLRETURN AnsiRoutine::SQLPrepare(Statement& statement, SQLCHAR* text, SQLINTEGER textLength)
{
    // Same check as in SQLExecDirect, and needed here as well, because a prepared statement's text
    // is not seen again when it is executed.
    CheckStatementBytes(text, textLength);
    AnsiInputText in(AsChars(text), textLength, IN_CHARACTERS, LONG_LENGTH);
    in.AllowRelease();
    return statement.SQLPrepareW(in.Get(), static_cast<SQLINTEGER>(in.GetLength()));
}

SQLRETURN AnsiRoutine::SQLSetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                                         SQLINTEGER stringLength)
{
    // The attribute is tested before the null check, so an unknown identifier raises HY092 even
    // with a null value. For an attribute that is not text, value may hold an integer instead of
    // an address, so it must not be read as a string. A null text value has nothing to convert and
    // goes on as it is.
    if (!IsTextConnectionAttribute(connection, attribute) || (nullptr == value))
    {
        return connection.SQLSetConnectAttr(attribute, value, stringLength);
    }
    AnsiInputText in(AsChars(AsText(value)), stringLength, IN_BYTES, LONG_LENGTH);
    // The length passed on is in bytes, as IN_BYTES was given above: a three-letter ASCII value
    // goes on with length 6.
    return connection.SQLSetConnectAttr(attribute, in.Get(), static_cast<SQLINTEGER>(in.GetLength()));
}

SQLRETURN AnsiRoutine::SQLGetConnectAttr(Connection& connection, SQLINTEGER attribute, SQLPOINTER value,
                                         SQLINTEGER bufferLength, SQLINTEGER* stringLength)
{
    // A value that is not text is written by the connection straight into the caller's variable.
    // Sending it through the text conversion would corrupt it.
    if (!IsTextConnectionAttribute(connection, attribute))
    {
        return connection.SQLGetConnectAttr(attribute, value, bufferLength, stringLength);
    }
    AnsiOutputText out(static_cast<char*>(value), bufferLength, IN_BYTES, LONG_LENGTH, REPEATABLE,
                       nullptr != stringLength);
    return CallWithAnsiOutput<SQLINTEGER>(out, stringLength, &connection.GetDiagnostics(), false, nullptr,
                                          [&](void* scratch, SQLINTEGER length, SQLINTEGER* written) {
                                              return connection.SQLGetConnectAttr(attribute, scratch, length,
                                                                                  written);
                                          });
}

SQLRETURN AnsiRoutine::SQLGetInfo(Connection& connection, SQLUSMALLINT infoType, SQLPOINTER value,
                                  SQLSMALLINT bufferLength, SQLSMALLINT* stringLength)
{
    // A type without a kind is no text: the connection answers it, with
    // HY096 for a type no one answers, as on the wide road.
    int32_t kind = 0;
    // kind has a meaning only when the search succeeds, so the order of the two tests matters.
    // Unlike the attribute calls, an unknown type raises nothing here.
    if (!AttributeKeyMaps::FindInfoValueKind(infoType, kind) || (AttributeData::TYPE_WSTRING != kind))
    {
        return connection.SQLGetInfoW(infoType, value, bufferLength, stringLength);
    }
    AnsiOutputText out(static_cast<char*>(value), bufferLength, IN_BYTES, SHORT_LENGTH, REPEATABLE,
                       nullptr != stringLength);
    return CallWithAnsiOutput<SQLSMALLINT>(out, stringLength, &connection.GetDiagnostics(), false, nullptr,
                                           [&](void* scratch, SQLSMALLINT length, SQLSMALLINT* written) {
                                               return connection.SQLGetInfoW(infoType, scratch, length, written);
                                           });
}

SQLRETURN AnsiRoutine::SQLNativeSql(Connection& connection, SQLCHAR* input, SQLINTEGER inputLength,
                                    SQLCHAR* output, SQLINTEGER bufferLength, SQLINTEGER* outputLength)
{
    // Both texts use LONG_LENGTH because this call's lengths are SQLINTEGER: SQL text may well be
    // longer than 32767 characters.
    AnsiInputText in(AsChars(input), inputLength, IN_CHARACTERS, LONG_LENGTH);
    AnsiOutputText out(reinterpret_cast<char*>(output), bufferLength, IN_CHARACTERS, LONG_LENGTH, REPEATABLE,
                       nullptr != outputLength);
    return CallWithAnsiOutput<SQLINTEGER>(
        out, outputLength, &connection.GetDiagnostics(), false, nullptr,
        [&](void* scratch, SQLINTEGER length, SQLINTEGER* written) {
            return connection.SQLNativeSqlW(in.Get(), static_cast<SQLINTEGER>(in.GetLength()),
                                            static_cast<SQLWCHAR*>(scratch), length, written);
        });
}

SQLRETURN AnsiRoutine::SQLGetStmtAttr(Statement& statement, SQLINTEGER attribute, SQLPOINTER value,
                                      SQLINTEGER bufferLength, SQLINTEGER* stringLength)
{
    // Raises HY092 for an unknown attribute before any buffer is touched.
    if (!IsTextStatementAttribute(statement, attribute))
    {
        return statement.SQLGetStmtAttrW(attribute, value, bufferLength, stringLength);
    }
    AnsiOutputText out(static_cast<char*>(value), bufferLength, IN_BYTES, LONG_LENGTH, REPEATABLE,
                       nullptr != stringLength);
    return CallWithAnsiOutput<SQLINTEGER>(out, stringLength, &statement.GetDiagnostics(), false, nullptr,
                                          [&](void* scratch, SQLINTEGER length, SQLINTEGER* written) {
                                              return statement.SQLGetStmtAttrW(attribute, scratch, length,
                                                                               written);
                                          });
}

SQLRETURN AnsiRoutine::SQLSetStmtAttr(Statement& statement, SQLINTEGER attribute, SQLPOINTER value,
                                      SQLINTEGER stringLength)
{
    // As in SQLSetConnectAttr, the identifier is checked even when value is null, and an integer
    // carried in the pointer is passed on unread.
    if (!IsTextStatementAttribute(statement, attribute) || (nullptr == value))
    {
        return statement.SQLSetStmtAttrW(attribute, value, stringLength);
    }
    AnsiInputText in(AsChars(AsText(value)), stringLength, IN_BYTES, LONG_LENGTH);
    return statement.SQLSetStmtAttrW(attribute, in.Get(), static_cast<SQLINTEGER>(in.GetLength()));
}

SQLRETURN AnsiRoutine::SQLGetCursorName(Statement& statement, SQLCHAR* name, SQLSMALLINT bufferLength,
                                        SQLSMALLINT* nameLength)
{
    // The name is a SQLCHAR* argument, so its lengths count characters, unlike the SQLPOINTER
    // value of SQLGetStmtAttr.
    AnsiOutputText out(reinterpret_cast<char*>(name), bufferLength, IN_CHARACTERS, SHORT_LENGTH, REPEATABLE,
                       nullptr != nameLength);
    return CallWithAnsiOutput<SQLSMALLINT>(out, nameLength, &statement.GetDiagnostics(), false, nullptr,
                                           [&](void* scratch, SQLSMALLINT length, SQLSMALLINT* written) {
                                               return statement.SQLGetCursorNameW(static_cast<SQLWCHAR*>(scratch),
                                                                                  length, written);
                                           });
}

SQLRETURN AnsiRoutine::SQLSetCursorName(Statement& statement, SQLCHAR* name, SQLSMALLINT nameLength)
{
    AnsiInputText in(AsChars(name), nameLength, IN_CHARACTERS, SHORT_LENGTH);
    // Passes the converted length, so the statement never sees SQL_NTS from the caller.
    return statement.SQLSetCursorNameW(in.Get(), static_cast<SQLSMALLINT>(in.GetLength()));
}

SQLRETURN AnsiRoutine::SQLGetDescField(Descriptor& descriptor, SQLSMALLINT record, SQLSMALLINT field,
                                       SQLPOINTER value, SQLINTEGER bufferLength, SQLINTEGER* stringLength)
{
    // Descriptor fields and column attributes share their SQL_DESC_ identifiers, so one test
    // serves both. The cast is needed because the field is signed here and unsigned in
    // SQLColAttribute.
    if (!WideOutputTask::IsCharacterAttribute(static_cast<SQLUSMALLINT>(field)))
    {
        return descriptor.SQLGetDescFieldW(record, field, value, bufferLength, stringLength);
    }
    AnsiOutputText out(static_cast<char*>(value), bufferLength, IN_BYTES, LONG_LENGTH, REPEATABLE,
                       nullptr != stringLength);
    return CallWithAnsiOutput<SQLINTEGER>(out, stringLength, &descriptor.GetDiagnostics(), false, nullptr,
                                          [&](void* scratch, SQLINTEGER length, SQLINTEGER* written) {
                                              return descriptor.SQLGetDescFieldW(record, field, scratch, length,
                                                                                 written);
                                          });
}

SQLRETURN AnsiRoutine::SQLSetDescField(Descriptor& descriptor, SQLSMALLINT record, SQLSMALLINT field,
                                       SQLPOINTER value, SQLINTEGER bufferLength)
{
    // Numeric fields may carry their value in the pointer itself, so only a character field with a
    // non-null value is read as text. For such a field bufferLength is the length of the incoming
    // text in bytes, or SQL_NTS.
    if (!WideOutputTask::IsCharacterAttribute(static_cast<SQLUSMALLINT>(field)) || (nullptr == value))
    {
        return descriptor.SQLSetDescFieldW(record, field, value, bufferLength);
    }
    AnsiInputText in(AsChars(AsText(value)), bufferLength, IN_BYTES, LONG_LENGTH);
    return descriptor.SQLSetDescFieldW(record, field, in.Get(), static_cast<SQLINTEGER>(in.GetLength()));
}

SQLRETURN AnsiRoutine::SQLGetDescRec(Descriptor& descriptor, SQLSMALLINT record, SQLCHAR* name,
                                     SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* type,
                                     SQLSMALLINT* subType, SQLLEN* length, SQLSMALLINT* precision,
                                     SQLSMALLINT* scale, SQLSMALLINT* nullable)
{
    AnsiOutputText out(reinterpret_cast<char*>(name), bufferLength, IN_CHARACTERS, SHORT_LENGTH, REPEATABLE,
                       nullptr != nameLength);
    return CallWithAnsiOutput<SQLSMALLINT>(
        out, nameLength, &descriptor.GetDiagnostics(), false, nullptr,
        [&](void* scratch, SQLSMALLINT size, SQLSMALLINT* written) {
            return descriptor.SQLGetDescRecW(record, static_cast<SQLWCHAR*>(scratch), size, written, type, subType,
                                             length, precision, scale, nullable);
        });
}

SQLRETURN AnsiRoutine::SQLGetDiagField(HandleDiagnostics& diagnostics, SQLSMALLINT record, SQLSMALLINT field,
                                       SQLPOINTER value, SQLSMALLINT bufferLength, SQLSMALLINT* stringLength)
{
    if (!IsTextDiagnosticField(field))
    {
        return diagnostics.SQLGetDiagField(record, field, value, bufferLength, stringLength);
    }
    // Checked only for text fields, since the length does not matter to an integer field. The
    // refusal is just a return code: a call that reads diagnostics must not add records to them.
    if (bufferLength < 0)
    {
        return SQL_ERROR;
    }
    AnsiOutputText out(static_cast<char*>(value), bufferLength, IN_BYTES, SHORT_LENGTH, REPEATABLE,
                       nullptr != stringLength);
    // Null is passed below in place of the diagnostics, so that reading a record does not change
    // the list being read. Truncation is reported through this flag instead and ends up in the
    // driver log.
    bool isCut = false;
    SQLRETURN result =
        CallWithAnsiOutput<SQLSMALLINT>(out, stringLength, nullptr, false, &isCut,
                                        [&](void* scratch, SQLSMALLINT length, SQLSMALLINT* written) {
                                            return diagnostics.SQLGetDiagField(record, field, scratch, length,
                                                                               written);
                                        });
    if (isCut)
    {
        ILogger* log = Driver::GetInstance().GetDriverLog();
        // The driver may have no log, and the missing warning must not change the result.
        if (nullptr != log)
        {
            log->LogWarning("", "CInterface", "SQLGetDiagField", "%s", "StrRightTruncWarn");
        }
    }
    return result;
}

SQLRETURN AnsiRoutine::SQLGetDiagRec(HandleDiagnostics& diagnostics, SQLSMALLINT record, SQLCHAR* sqlState,
                                     SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT bufferLength,
                                     SQLSMALLINT* textLength)
{
    // SQLSTATE: five characters and a NUL, always ASCII.
    char16_t wideState[6] = {};
    AnsiOutputText out(reinterpret_cast<char*>(message), bufferLength, IN_CHARACTERS, SHORT_LENGTH, REPEATABLE,
                       nullptr != textLength);
    bool isCut = false;
    SQLRETURN result = CallWithAnsiOutput<SQLSMALLINT>(
        out, textLength, nullptr, false, &isCut, [&](void* scratch, SQLSMALLINT length, SQLSMALLINT* written) {
            // The state goes into a local wide buffer, because the caller's buffer holds only
            // narrow characters. When the caller wants no state, null is passed on and nothing is
            // converted later.
            return diagnostics.SQLGetDiagRec(record, (nullptr == sqlState) ? nullptr : wideState, nativeError,
                                             static_cast<char16_t*>(scratch), length, written);
        });
    // With any other result, such as SQL_NO_DATA past the last record, there is no state to copy,
    // so the caller's sqlState is left untouched.
    if ((SQL_SUCCESS != result) && (SQL_SUCCESS_WITH_INFO != result))
    {
        return result;
    }
    if (nullptr != sqlState)
    {
        std::string state;
        // All five characters must survive as ASCII, or the fixed-size copy below would read past
        // the end of a shorter string. On failure sqlState is not written, though the message and
        // native error may already have been.
        if (!orvel_wstring(wideState, 5).ToAscii(state) || (5 != state.size()))
        {
            return SQL_ERROR;
        }
        // The caller's buffer must have room for six bytes: "HY000", for example, and its NUL.
        // ODBC passes no length for it, so this cannot be checked.
        std::memcpy(sqlState, state.data(), 5);
        sqlState[5] = '\0';
    }
    // Only the message can be cut, as the state has a fixed size. The return code stays as
    // CallWithAnsiOutput gave it, and the log entry is extra.
    if (isCut)
    {
        ILogger* log = Driver::GetInstance().GetDriverLog();
        if (nullptr != log)
        {
            log->LogWarning("", "CInterface", "SQLGetDiagRec", "%s", "StrRightTruncWarn");
        }
    }
    return result;
}

} // namespace ODBC
} // namespace Orvel
