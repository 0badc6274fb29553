/*
 * Carries the default form of the ODBC statement functions and the shared steps for preparing,
 * executing and describing that the numbered states build on. A text goes through InternalPrepare
 * into a query handler, which must be installed in the statement before BindResultColumns
 * describes its result; DoExecute then checks the parameter descriptors and runs the handler's
 * executor. Functions that may change the state return the next state with the return code, and a
 * null state asks for no change. The states share the statement's handler, its descriptors and its
 * prepared flag, so a step that replaces one of them has to keep the others in line.
 */
#include "ODBC/StatementState.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <sqlext.h>

#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSILogUtilities.h"
#include "DSI/DSITrace.h"
#include "DSI/IConnection.h"
#include "DSI/IDataEngine.h"
#include "DSI/IDriver.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "ODBC/AnsiText.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/CatalogFunctionTable.h"
#include "ODBC/Connection.h"
#include "ODBC/DescriptorFieldInfo.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/NoDataException.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/OrvelWStringHelper.h"
#include "ODBC/QueryHandler.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementAttributes.h"
#include "ODBC/StatementStateAllocated.h"
#include "ODBC/StatementStateCursor.h"
#include "ODBC/StatementStateExecuted.h"
#include "ODBC/StatementStateNeedData.h"
#include "ODBC/StatementStatePrepared.h"
#include "ODBC/TypeConversionInfoCheck.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DriverManagerStringConverter.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/NumberConverter.h"
#include "Support/StringUtilities.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

const char* const NAMESPACE = "Orvel::ODBC";
const char* const CLASS_NAME = "StatementState";

[[noreturn]] void Raise(DiagState state, const char16_t* key)
{
    throw ErrorException(state, COMPONENT_ID_ODBC, orvel_wstring(key));
}

bool IsTypeCodeInTable(int16_t code)
{
    return (TypeConversionInfo::MIN_ODBC_CODE <= code) && (code <= TypeConversionInfo::MAX_ODBC_CODE);
}

bool IsSupportedCType(int16_t cType)
{
    // Custom codes are settled by the registered custom types alone and do not fall through to the
    // table.
    if (SqlCDataTypeUtilities::FIRST_CUSTOM_C_TYPE <= cType)
    {
        return SqlCDataTypeUtilities::GetInstance()->IsCustomCType(cType);
    }
    // The range test comes first, so that a code outside the table is not used for the lookup.
    return IsTypeCodeInTable(cType) &&
           (TDW_SQL_NOTYPE != TypeConversionInfo::GetInstance().GetTDWTypeForCType(cType));
}

// Only for fields whose value is 16 bits wide: GetField gets the address of an int16_t and a
// buffer length of 0. A wider field needs a variable of its own width, as the SQL_DESC_LENGTH
// reads in this class have.
int16_t ReadInt16Field(Descriptor& descriptor, int16_t record, int16_t field)
{
    int16_t value = 0;
    descriptor.GetField(nullptr, record, field, &value, 0, nullptr, false);
    return value;
}

} // namespace

// ---- shared helpers ----

bool StatementState::IsSupportedSqlType(int16_t sqlType)
{
    // SQL type codes start at -11 (SQL_GUID).
    if ((SQL_GUID <= sqlType) && (sqlType <= TypeConversionInfo::MAX_ODBC_CODE))
    {
        // Both ends of the range belong to the table: -11 is looked up here, -12 goes to the
        // custom types. A code inside the range that the table maps to nothing is refused without
        // asking the custom types.
        return TDW_SQL_NOTYPE != TypeConversionInfo::GetInstance().GetTDWTypeForSqlType(sqlType);
    }
    return SqlDataTypeUtilities::GetInstance()->IsCustomSqlType(sqlType);
}

void StatementState::RaiseSequenceError()
{
    Raise(DIAG_HY010, u"FuncSeqErr");
}

void StatementState::RaiseInvalidCursorState()
{
    Raise(DIAG_24000, u"InvalidCursorState");
}

// For a caller that answers with a return code instead of an exception: the error is posted to the
// statement's diagnostics, logged if there is a log, and SQL_ERROR comes back in either case.
SQLRETURN StatementState::PostError(DiagState state, const char16_t* key, const char* methodName)
{
    const ErrorException error(state, COMPONENT_ID_ODBC, orvel_wstring(key));
    m_statement.GetDiagnostics().PostError(error);
    if (ILogger* log = m_statement.GetLog())
    {
        ErrorException logged(error);
        log->LogError("Orvel::ODBC", "Statement", methodName, logged);
    }
    return SQL_ERROR;
}

// Of the negative lengths only SQL_NTS (-3), the mark of a null-terminated text, is taken. With
// units of 2 bytes the longest length is 2147483647 / 2 = 1073741823. Neither test applies to a
// null text, which goes to the converter with whatever length came along.
orvel_wstring StatementState::ToWideText(const SQLWCHAR* text, int32_t length)
{
    static_assert(sizeof(SQLWCHAR) == 2, "the driver manager's wide text is UTF-16");
    // A length whose bytes do not fit a 32-bit count is no length of a text.
    if ((nullptr != text) && (((length < 0) && (SQL_NTS != length)) ||
                              (length > static_cast<int32_t>(INT32_MAX / sizeof(SQLWCHAR)))))
    {
        Raise(DIAG_HY090, u"InvalidStringLength");
    }
    orvel_wstring result;
    Platform::GetInstance()->GetDriverManagerConverter()->ToWString(text, length, false, result);
    return result;
}

void StatementState::LogEntry(const char* className, const char* methodName)
{
    DSI::DSITrace::LogEntry(m_statement.GetLog(), NAMESPACE, className, methodName);
}

// To be called from a catch block: what is logged is the exception being handled at that moment.
void StatementState::LogFailure(const char* className, const char* methodName)
{
    DSI::DSILogUtilities::LogCurrentFailure(m_statement.GetLog(), NAMESPACE, className, methodName);
}

// A missing value and a type without a case both give 0, so a caller cannot tell them from a
// stored 0. The switches read through this are compared with 1, which makes an absent one count as
// off.
int64_t StatementState::GetNumber(const AttributeData* value)
{
    if (nullptr == value)
    {
        return 0;
    }
    switch (value->GetAttributeType())
    {
    case AttributeData::TYPE_UINT_NATIVE:
        return static_cast<int64_t>(value->GetUIntNativeValue());
    case AttributeData::TYPE_INT_NATIVE:
        return value->GetIntNativeValue();
    case AttributeData::TYPE_UINT32:
        return value->GetUInt32Value();
    case AttributeData::TYPE_INT16:
        return value->GetInt16Value();
    case AttributeData::TYPE_UINT16:
    case AttributeData::TYPE_INT32:
        return value->GetInt32Value();
    default:
        return 0;
    }
}

int64_t StatementState::GetDriverNumber(int32_t property)
{
    return GetNumber(DSI::DSIDriverSingleton::GetDriver()->GetProperty(property));
}

bool StatementState::IsApproximateSizeAsPrecision()
{
    return 1 == GetDriverNumber(DSI::DSI_DRIVER_APPROXIMATE_SIZE_IS_PRECISION);
}

// The reference is good until SetQueryHandler replaces the handler, which the statement owns.
QueryHandler& StatementState::GetPreparedQuery()
{
    QueryHandler* handler = m_statement.GetQueryHandler();
    if (nullptr == handler)
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidQueryMgr"));
    }
    return *handler;
}

// A statement without a handler, a handler without a current result and a plain row count all
// answer false. The answer decides between states 3 and 2 after a prepare and between 5 and 4
// after an execution.
bool StatementState::HasResultSet()
{
    QueryHandler* handler = m_statement.GetQueryHandler();
    DSI::IResult* result = (nullptr != handler) ? handler->GetCurrentResult() : nullptr;
    return (nullptr != result) && (DSI::RESULT_TYPE_ROW_COUNT != result->GetResultType());
}

// ---- the default operations ----

void StatementState::SQLBindCol(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                                SQLLEN bufferLength, SQLLEN* indicator)
{
    LogEntry(CLASS_NAME, "SQLBindCol");
    // Column 0 is the bookmark column in ODBC.
    if (0 == column)
    {
        Raise(DIAG_HYC00, u"BookmarkColumnNotSupported");
    }
    if (!IsSupportedCType(targetType))
    {
        Raise(DIAG_HYC00, u"SqlCTypeNotSupported");
    }
    AppDescriptor& ard = m_statement.GetARD();
    // Held to the end of the call, also while the catch block drops the record, so no other thread
    // sees a half-written binding.
    CriticalSectionLock lock(ard.GetLock());
    // The descriptor's record numbers are 16-bit signed.
    const int16_t record = static_cast<int16_t>(column);
    try
    {
        const AutoPtr<AttributeData> maximumValue =
            m_statement.GetParentConnection().GetInfo(SQL_MAX_COLUMNS_IN_SELECT);
        const uint32_t maximum = static_cast<uint32_t>(GetNumber(maximumValue.Get()));
        // A maximum of 0 is ODBC's way of saying that no limit is known.
        uint32_t limit = maximum;
        bool isFromResultSet = false;
        // With a query at hand its own column count bounds the binding as well: a maximum of 100
        // and 3 columns give a limit of 3, and so do a maximum of 0 and 3 columns.
        if (QueryHandler* handler = m_statement.GetQueryHandler())
        {
            DSI::IResult* result = handler->GetCurrentResult();
            limit = 0;
            if ((nullptr != result) && (DSI::RESULT_TYPE_ROW_COUNT != result->GetResultType()))
            {
                DSI::IColumns* columns = result->GetSelectColumns();
                const uint32_t count = (nullptr != columns) ? columns->GetColumnCount() : 0;
                limit = (0 == maximum) ? count : std::min(maximum, count);
                isFromResultSet = true;
            }
        }
        // A limit of 0 is not enough to refuse a column; it must come from a maximum or from a
        // result set. Without a handler and with a maximum of 0, column 5 passes here although the
        // limit is 0.
        if ((column > limit) && ((0 != maximum) || isFromResultSet))
        {
            Raise(DIAG_07009, u"InvalidDescIndex");
        }
        // Still needed when no limit applied above: column 40000 would have become record -25536.
        if ((column > static_cast<SQLUSMALLINT>(std::numeric_limits<int16_t>::max())))
        {
            Raise(DIAG_07009, u"InvalidDescIndex");
        }
        // A null target unbinds the column. This comes after the range tests, so unbinding a
        // column out of range is an error as well.
        if (nullptr == targetValue)
        {
            ard.DropRecord(record);
            return;
        }
        // Numbers are handed over by the address of a local, pointer fields as the pointer itself,
        // which SQL_IS_POINTER marks.
        int16_t type = targetType;
        ard.SetFieldValue(record, SQL_DESC_CONCISE_TYPE, &type, SQL_IS_SMALLINT);
        SQLLEN length = bufferLength;
        ard.SetFieldValue(record, SQL_DESC_OCTET_LENGTH, &length, SQL_IS_INTEGER);
        // In ODBC a change of a record's type or length unbinds it, so the data pointer has to
        // follow both. The two pointers after it are deferred fields and leave the binding alone.
        ard.SetFieldValue(record, SQL_DESC_DATA_PTR, targetValue, SQL_IS_POINTER);
        // One argument feeds both fields: the length of a value and its null mark arrive in the
        // same SQLLEN.
        ard.SetFieldValue(record, SQL_DESC_OCTET_LENGTH_PTR, indicator, SQL_IS_POINTER);
        ard.SetFieldValue(record, SQL_DESC_INDICATOR_PTR, indicator, SQL_IS_POINTER);
    }
    catch (...)
    {
        // A failed call drops the column's record, a binding made before the call included. The
        // range errors raised above pass through here too, and a column above 32767 has no record
        // to drop.
        LogFailure(CLASS_NAME, "SQLBindCol");
        if (column <= static_cast<SQLUSMALLINT>(std::numeric_limits<int16_t>::max()))
        {
            ard.DropRecord(record);
        }
        throw;
    }
}

// Spreads one parameter over two descriptors: the APD takes the application's side (C type,
// buffer, indicator), the IPD the SQL side (type, direction, size). The tests ahead of the locks
// touch neither descriptor, so a call they refuse leaves an earlier binding as it was.
void StatementState::SQLBindParameter(SQLUSMALLINT parameter, SQLSMALLINT ioType, SQLSMALLINT valueType,
                                      SQLSMALLINT parameterType, SQLULEN columnSize,
                                      SQLSMALLINT decimalDigits, SQLPOINTER value, SQLLEN bufferLength,
                                      SQLLEN* indicator)
{
    LogEntry(CLASS_NAME, "SQLBindParameter");
    if (!IsSupportedCType(valueType))
    {
        Raise(DIAG_HY003, u"SqlCTypeNotSupported");
    }
    if (!IsSupportedSqlType(parameterType))
    {
        Raise(DIAG_HY004, u"SqlTypeNotSupported");
    }
    // Two types can each be supported and still have no conversion between them; the message names
    // both.
    if (!CanConvertCToSql(valueType, parameterType))
    {
        throw ErrorException(DIAG_07006, COMPONENT_ID_ODBC, orvel_wstring(u"DataConvNotSupported"),
                             {SqlCDataTypeUtilities::GetInstance()->GetCTypeName(valueType),
                              SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(parameterType)});
    }
    // Record numbers are 16-bit signed; parameter 0 is no parameter.
    if ((0 == parameter) || (parameter > static_cast<SQLUSMALLINT>(std::numeric_limits<int16_t>::max())))
    {
        Raise(DIAG_07009, u"InvalidDescIndex");
    }
    const int16_t record = static_cast<int16_t>(parameter);
    AppDescriptor& apd = m_statement.GetAPD();
    ImplParamDescriptor& ipd = m_statement.GetIPD();
    // The APD is locked before the IPD, here and in DoExecute. Code that takes both has to keep
    // this order, or two threads can each wait for the other's lock.
    CriticalSectionLock apdLock(apd.GetLock());
    CriticalSectionLock ipdLock(ipd.GetLock());
    // The counts from before the call tell the catch block whether the call added a record.
    const uint16_t apdCount = apd.GetCount();
    const uint16_t ipdCount = ipd.GetCount();
    try
    {
        apd.SetFieldValue(record, SQL_DESC_OCTET_LENGTH_PTR, indicator, SQL_IS_POINTER);
        apd.SetFieldValue(record, SQL_DESC_INDICATOR_PTR, indicator, SQL_IS_POINTER);
        int16_t cType = valueType;
        apd.SetFieldValue(record, SQL_DESC_CONCISE_TYPE, &cType, SQL_IS_SMALLINT);
        SQLLEN length = bufferLength;
        apd.SetFieldValue(record, SQL_DESC_OCTET_LENGTH, &length, SQL_IS_INTEGER);

        int16_t sqlType = parameterType;
        ipd.SetFieldValue(record, SQL_DESC_CONCISE_TYPE, &sqlType, SQL_IS_SMALLINT);
        int16_t direction = ioType;
        ipd.SetFieldValue(record, SQL_DESC_PARAMETER_TYPE, &direction, SQL_IS_SMALLINT);
        const SqlDataTypeUtilities& types = *SqlDataTypeUtilities::GetInstance();
        // Sizes beyond 16 bits cannot be a precision: kept to the field's range.
        int16_t precisionFromSize =
            static_cast<int16_t>(std::min<SQLULEN>(columnSize, std::numeric_limits<int16_t>::max()));
        int16_t digits = decimalDigits;
        // The SQL type decides what the size and the digits mean. SQL_VARCHAR with size 20 stores
        // a length of 20; SQL_DECIMAL with size 10 and 2 digits stores precision 10 and scale 2. A
        // type that matches no branch leaves both arguments unused.
        if (types.IsCharacterOrBinary(parameterType))
        {
            SQLULEN size = columnSize;
            ipd.SetFieldValue(record, SQL_DESC_LENGTH, &size, SQL_IS_UINTEGER);
        }
        else if (types.IsExactNumeric(parameterType))
        {
            ipd.SetFieldValue(record, SQL_DESC_PRECISION, &precisionFromSize, SQL_IS_SMALLINT);
            ipd.SetFieldValue(record, SQL_DESC_SCALE, &digits, SQL_IS_SMALLINT);
        }
        else if (types.IsInteger(parameterType))
        {
            // An integer type takes neither size nor digits. Its sign follows the C type:
            // SQL_C_ULONG makes the parameter unsigned, SQL_C_LONG signed. A C type that is no
            // integer, such as SQL_C_CHAR, says nothing about the sign, and the field is left
            // alone.
            if (SqlCDataTypeUtilities::GetInstance()->IsInteger(valueType))
            {
                // SQL_C_TINYINT is signed, as SQL_C_SHORT and SQL_C_LONG are.
                int16_t isUnsigned = ((SQL_C_UTINYINT == valueType) || (SQL_C_UBIGINT == valueType) ||
                                      (SQL_C_ULONG == valueType) || (SQL_C_USHORT == valueType))
                                         ? SQL_TRUE
                                         : SQL_FALSE;
                ipd.SetFieldValue(record, SQL_DESC_UNSIGNED, &isUnsigned, SQL_IS_SMALLINT);
            }
        }
        else if (types.IsApproximateNumeric(parameterType))
        {
            ipd.SetFieldValue(record, SQL_DESC_PRECISION, &precisionFromSize, SQL_IS_SMALLINT);
        }
        else if (types.IsTimeOrTimestamp(parameterType) || (SQL_INTERVAL_SECOND == parameterType) ||
                 (SQL_INTERVAL_DAY_TO_SECOND == parameterType) ||
                 (SQL_INTERVAL_HOUR_TO_SECOND == parameterType) ||
                 (SQL_INTERVAL_MINUTE_TO_SECOND == parameterType))
        {
            // Here the digits count the fractional digits of the seconds, which a descriptor keeps
            // as the precision. A timestamp bound with size 23 and 3 digits stores 3, and the size
            // is not used.
            ipd.SetFieldValue(record, SQL_DESC_PRECISION, &digits, SQL_IS_SMALLINT);
        }
        // The address goes in last, when the type and length that describe it are set and the IPD
        // has accepted its fields: if one of them is refused, the new address is not stored.
        apd.SetFieldValue(record, SQL_DESC_DATA_PTR, value, SQL_IS_POINTER);
    }
    catch (...)
    {
        LogFailure(CLASS_NAME, "SQLBindParameter");
        // Undoes only records this call added. With 2 parameters bound, a failed bind of parameter
        // 3 has moved the count from 2 to 3 and is dropped; a failed bind of parameter 2 leaves
        // the count at 2, and the record stays. Each descriptor is judged by its own count, since
        // the failure may come before the IPD was reached.
        if (apd.GetCount() != apdCount)
        {
            apd.DropRecord(record);
        }
        if (ipd.GetCount() != ipdCount)
        {
            ipd.DropRecord(record);
        }
        throw;
    }
}

// With no cancelable call running this does nothing and is no error. The state does not change in
// either case.
std::unique_ptr<StatementState> StatementState::SQLCancel()
{
    LogEntry(CLASS_NAME, "SQLCancel");
    // Only flags are raised here: the running call releases what it holds
    // once it sees them.
    if (m_statement.IsInCancelableCall())
    {
        m_statement.GetDataStoreStatement()->OnCancel();
        if (QueryHandler* handler = m_statement.GetQueryHandler())
        {
            handler->Cancel();
        }
    }
    return nullptr;
}

// Closing a cursor that is not open is an error here, in contrast to SQLFreeStmt with SQL_CLOSE,
// which passes silently.
std::unique_ptr<StatementState> StatementState::SQLCloseCursor()
{
    LogEntry(CLASS_NAME, "SQLCloseCursor");
    RaiseInvalidCursorState();
}

// Each output pointer may be null and is then skipped. The fields are read under one hold of the
// IRD's lock, so name, type and size belong to the same result.
SQLRETURN StatementState::SQLDescribeColW(SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT bufferLength,
                                          SQLSMALLINT* nameLength, SQLSMALLINT* dataType, SQLULEN* columnSize,
                                          SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    LogEntry(CLASS_NAME, "SQLDescribeColW");
    ImplRowDescriptor& ird = m_statement.GetIRD();
    CriticalSectionLock lock(ird.GetLock());
    if ((0 == column) || (column > ird.GetCount()))
    {
        Raise(DIAG_07009, u"InvalidDescIndex");
    }
    const int16_t record = static_cast<int16_t>(column);
    if ((nullptr != name) || (nullptr != nameLength))
    {
        int32_t length = 0;
        // The buffer length counts characters here.
        ird.GetField(&m_statement.GetDiagnostics(), record, SQL_DESC_NAME, name, bufferLength, &length, true);
        // The full length is reported, not the part that was copied, but no more than the 32767 an
        // SQLSMALLINT can hold.
        if (nullptr != nameLength)
        {
            *nameLength =
                static_cast<SQLSMALLINT>(std::min<int32_t>(length, std::numeric_limits<int16_t>::max()));
        }
    }
    // Read even if the caller did not ask for the type, because the size and the digits depend on
    // it.
    const int16_t type = ReadInt16Field(ird, record, SQL_DESC_CONCISE_TYPE);
    if (nullptr != dataType)
    {
        *dataType = type;
    }
    if (nullptr != columnSize)
    {
        // A driver property decides whether an approximate numeric reports its precision or its
        // length as the size. A negative precision is reported as 0, since the output is unsigned
        // and -1 would turn into a huge size.
        if (SqlDataTypeUtilities::GetInstance()->IsApproximateNumeric(type) && IsApproximateSizeAsPrecision())
        {
            const int16_t precision = ReadInt16Field(ird, record, SQL_DESC_PRECISION);
            *columnSize = static_cast<SQLULEN>(std::max<int16_t>(precision, 0));
        }
        else
        {
            SQLULEN length = 0;
            ird.GetField(nullptr, record, SQL_DESC_LENGTH, &length, 0, nullptr, false);
            *columnSize = length;
        }
    }
    if (nullptr != decimalDigits)
    {
        // Time types keep their fractional digits in the precision, the other types theirs in the
        // scale. SQL_TIME and SQL_TIMESTAMP are the ODBC 2 codes of the same types and are tested
        // alongside the ODBC 3 ones.
        const bool isTime = (SQL_TIME == type) || (SQL_TIMESTAMP == type) || (SQL_TYPE_TIME == type) ||
                            (SQL_TYPE_TIMESTAMP == type);
        *decimalDigits = ReadInt16Field(ird, record, isTime ? SQL_DESC_PRECISION : SQL_DESC_SCALE);
    }
    if (nullptr != nullable)
    {
        *nullable = ReadInt16Field(ird, record, SQL_DESC_NULLABLE);
    }
    return SQL_SUCCESS;
}

void StatementState::SQLDescribeParam(SQLUSMALLINT parameter, SQLSMALLINT* dataType, SQLULEN* parameterSize,
                                      SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    LogEntry(CLASS_NAME, "SQLDescribeParam");
    // A prepared statement describes its parameters until it is prepared
    // again or freed, also after it ran; a statement run directly does not.
    if (!m_statement.IsPrepared())
    {
        RaiseSequenceError();
    }
    ImplParamDescriptor& ipd = m_statement.GetIPD();
    CriticalSectionLock lock(ipd.GetLock());
    // A parameter the descriptor does not describe is an invalid index, not
    // an internal error.
    if ((0 == parameter) || (parameter > ipd.GetCount()) || !ipd.HasRecord(static_cast<int16_t>(parameter)))
    {
        // The count alone does not settle it, because it is the highest record number: with only
        // parameter 3 described the count is 3, yet 1 and 2 have no record. The count is tested
        // first, which keeps the cast of the number in range.
        throw ErrorException(DIAG_07009, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidDescIndex"));
    }
    const int16_t record = static_cast<int16_t>(parameter);
    int16_t type = 0;
    ipd.GetField(nullptr, record, SQL_DESC_CONCISE_TYPE, &type, 0, nullptr, false);
    if (nullptr != nullable)
    {
        ipd.GetField(nullptr, record, SQL_DESC_NULLABLE, nullable, 0, nullptr, false);
    }
    if (nullptr != dataType)
    {
        *dataType = type;
    }
    const SqlDataTypeUtilities& types = *SqlDataTypeUtilities::GetInstance();
    if (nullptr != parameterSize)
    {
        // The same rule as in SQLDescribeColW, so a column and a parameter of one type report
        // their sizes alike.
        if (types.IsApproximateNumeric(type) && StatementState::IsApproximateSizeAsPrecision())
        {
            int16_t precision = 0;
            ipd.GetField(nullptr, record, SQL_DESC_PRECISION, &precision, 0, nullptr, false);
            *parameterSize = static_cast<SQLULEN>(std::max<int16_t>(precision, 0));
        }
        else
        {
            SQLULEN length = 0;
            ipd.GetField(nullptr, record, SQL_DESC_LENGTH, &length, 0, nullptr, false);
            *parameterSize = length;
        }
    }
    if (nullptr != decimalDigits)
    {
        *decimalDigits = 0;
        // The output already holds 0, which stands for types with neither fractional seconds nor a
        // scale. A timestamp of precision 6 reports 6, a DECIMAL(10,2) reports 2.
        if (types.IsTimeOrTimestamp(type) || (SQL_INTERVAL_SECOND == type) ||
            (SQL_INTERVAL_DAY_TO_SECOND == type) || (SQL_INTERVAL_HOUR_TO_SECOND == type) ||
            (SQL_INTERVAL_MINUTE_TO_SECOND == type))
        {
            ipd.GetField(nullptr, record, SQL_DESC_PRECISION, decimalDigits, 0, nullptr, false);
        }
        else if ((SQL_NUMERIC == type) || (SQL_DECIMAL == type))
        {
            ipd.GetField(nullptr, record, SQL_DESC_SCALE, decimalDigits, 0, nullptr, false);
        }
    }
}

// Answers HY010 unless the state in force has a form of its own; SQLParamData and SQLPutData do
// the same.
StatementTransition StatementState::SQLExtendedFetch(SQLUSMALLINT, SQLLEN, SQLULEN*, SQLUSMALLINT*)
{
    LogEntry(CLASS_NAME, "SQLExtendedFetch");
    RaiseSequenceError();
}

std::unique_ptr<StatementState> StatementState::SQLFreeStmt(SQLUSMALLINT option)
{
    LogEntry(CLASS_NAME, "SQLFreeStmt");
    switch (option)
    {
    // Nothing to do in the default form: it has no cursor to close, and dropping the statement is
    // not done here. Both still succeed.
    case SQL_CLOSE:
    case SQL_DROP:
        break;
    case SQL_UNBIND:
    {
        AppDescriptor& ard = m_statement.GetARD();
        CriticalSectionLock lock(ard.GetLock());
        int16_t count = 0;
        // In ODBC, lowering the count of a descriptor removes the records above it, so a count of
        // 0 unbinds all columns at once. SQL_RESET_PARAMS does the same with the APD; the IPD
        // keeps its records.
        ard.SetHeaderFieldInternal(SQL_DESC_COUNT, &count);
        ard.SetBindingsChanged(true);
        break;
    }
    case SQL_RESET_PARAMS:
    {
        AppDescriptor& apd = m_statement.GetAPD();
        CriticalSectionLock lock(apd.GetLock());
        int16_t count = 0;
        apd.SetHeaderFieldInternal(SQL_DESC_COUNT, &count);
        break;
    }
    default:
        Raise(DIAG_HY092, u"InvalidFreeStmtOptionIdent");
    }
    return nullptr;
}

void StatementState::SQLGetCursorNameW(SQLWCHAR* name, SQLSMALLINT bufferLength, SQLSMALLINT* nameLength)
{
    LogEntry(CLASS_NAME, "SQLGetCursorNameW");
    const orvel_wstring cursorName = m_statement.GetCursorName();
    // The buffer length counts characters; the helper reports the full
    // length in characters of the driver manager's encoding.
    OrvelWStringHelper::CopyToBufferWithLength(cursorName, true, name, bufferLength, nameLength,
                                               &m_statement.GetDiagnostics(), nullptr);
}

void StatementState::SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                                     SQLINTEGER* stringLength)
{
    LogEntry(CLASS_NAME, "SQLGetStmtAttrW");
    m_statement.GetAttributes().GetAttribute(attribute, value, bufferLength, stringLength);
}

void StatementState::SQLNumParams(SQLSMALLINT* count)
{
    LogEntry(CLASS_NAME, "SQLNumParams");
    // Tested before the handler, so a null output succeeds even without a query. A count above
    // 32767 is reported as 32767.
    if (nullptr == count)
    {
        return;
    }
    QueryHandler* handler = m_statement.GetQueryHandler();
    if (nullptr == handler)
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidQueryMgr"));
    }
    *count = static_cast<SQLSMALLINT>(std::min<uint16_t>(
        handler->GetNumParams(), static_cast<uint16_t>(std::numeric_limits<int16_t>::max())));
}

void StatementState::SQLNumResultCols(SQLSMALLINT* count)
{
    LogEntry(CLASS_NAME, "SQLNumResultCols");
    if (nullptr == count)
    {
        return;
    }
    ImplRowDescriptor& ird = m_statement.GetIRD();
    CriticalSectionLock lock(ird.GetLock());
    // A statement without a result (an INSERT, every time): answered
    // without the descriptor's "no data".
    if (ird.IsPopulated() && (0 == ird.GetCount()))
    {
        *count = 0;
        return;
    }
    // The descriptor throws when it has no result to describe. For this function that is an
    // answer, 0 columns, and not an error.
    try
    {
        int16_t value = 0;
        ird.GetHeaderFieldInternal(SQL_DESC_COUNT, &value, nullptr);
        *count = value;
    }
    catch (const NoDataException&)
    {
        *count = 0;
    }
}

StatementTransition StatementState::SQLParamData(SQLPOINTER*)
{
    LogEntry(CLASS_NAME, "SQLParamData");
    RaiseSequenceError();
}

// Keeps the current state. PrepareAndChooseState takes the same steps and then picks a state from
// the result, so a change to one belongs in the other too.
StatementTransition StatementState::SQLPrepareW(const SQLWCHAR* text, SQLINTEGER textLength)
{
    LogEntry(CLASS_NAME, "SQLPrepareW");
    // Asked before DoPrepare drops the old query: if no transaction can be begun, the statement
    // still has it.
    if (!m_statement.GetParentConnection().GetTransactionManager().BeginTransaction(&m_statement))
    {
        return {nullptr, SQL_ERROR};
    }
    DoPrepare(text, textLength);
    // Reached only if DoPrepare succeeded, since it reports failure by throwing.
    m_statement.SetPrepared(true);
    return {nullptr, SQL_SUCCESS};
}

StatementTransition StatementState::SQLPutData(SQLPOINTER, SQLLEN)
{
    LogEntry(CLASS_NAME, "SQLPutData");
    RaiseSequenceError();
}

void StatementState::SQLRowCount(SQLLEN* rowCount)
{
    LogEntry(CLASS_NAME, "SQLRowCount");
    if (nullptr == rowCount)
    {
        return;
    }
    QueryHandler* handler = m_statement.GetQueryHandler();
    if (nullptr == handler)
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidQueryMgr"));
    }
    // A result that cannot tell its row count is answered with -1, ODBC's value for a count that
    // is not available. Having no result at all is an internal error instead.
    DSI::IResult* result = handler->GetCurrentResult();
    if (nullptr == result)
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidExecResults"));
    }
    *rowCount = result->HasRowCount() ? static_cast<SQLLEN>(result->GetRowCount()) : -1;
}

void StatementState::SQLSetCursorNameW(const SQLWCHAR* name, SQLSMALLINT nameLength)
{
    LogEntry(CLASS_NAME, "SQLSetCursorNameW");
    // Cursor names are unique within a connection in ODBC, so the name is set through the
    // connection and not on the statement directly.
    m_statement.GetParentConnection().SetCursorNameForStatement(ToWideText(name, nameLength), m_statement);
}

void StatementState::SQLSetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength)
{
    LogEntry(CLASS_NAME, "SQLSetStmtAttrW");
    // The argument is a number for some attributes and an address for others, so it travels as an
    // integer and the attribute decides how to read it.
    m_statement.GetAttributes().SetAttribute(attribute, reinterpret_cast<uintptr_t>(value), stringLength);
}

// ---- preparation and execution ----

std::unique_ptr<QueryHandler> StatementState::InternalPrepare(const SQLWCHAR* text, SQLINTEGER textLength,
                                                              bool isDirect)
{
    // The text an ANSI call decoded for this one is taken as it is; any other
    // is copied, and what an ANSI call converted is read no more.
    orvel_wstring query;
    if (!AnsiInputText::TakeConverted(text, query))
    {
        query = ToWideText(text, textLength);
        AnsiInputText::ReleaseCopied(text);
    }
    // An unpaired surrogate would reach the data store as U+FFFD.
    const size_t badUnit = Support::StringUtilities::FindUnpairedSurrogate(
        query.GetConstBuffer(), static_cast<size_t>(query.GetLength()));
    if (std::u16string::npos != badUnit)
    {
        throw ErrorException(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"StatementTextUnpairedSurrogate"),
                             {Support::NumberConverter::ConvertUInt64ToWString(badUnit)});
    }
    ILogger* log = m_statement.GetLog();
    // The level is asked first, so the text is converted and its passwords are masked only for a
    // log that takes the line.
    if ((nullptr != log) && log->IsLevelOn(4))
    {
        log->LogInfo(NAMESPACE, CLASS_NAME, "InternalPrepare", "Preparing query: %s",
                     DSI::DSILogUtilities::MaskPasswords(query.ToString(ENC_UTF8)).c_str());
    }
    // From here on the translated text replaces the application's. The surrogate test and the log
    // line above have seen the text from before the translation.
    if (1 == GetDriverNumber(DSI::DSI_DRIVER_TRANSLATE_SQL))
    {
        orvel_wstring native;
        m_statement.GetDataStoreStatement()->GetParentConnection()->ToNativeSQL(query, native);
        query = std::move(native);
    }
    std::unique_ptr<QueryHandler> handler;
    try
    {
        DSI::IDataEngine& engine = m_statement.GetDataEngine();
        if (isDirect)
        {
            // Has to come before Prepare, which is the call it is meant for.
            engine.SetDirectExecution();
        }
        // The engine holds the only copy of the text from here on.
        AutoPtr<DSI::IQueryExecutor> executor = engine.Prepare(std::move(query));
        // A null executor is caught here because the handler below takes it over and later steps
        // use it without asking.
        if (executor.IsNull())
        {
            throw ODBCInternalException(orvel_wstring(u"InvalidExecResults"));
        }
        handler.reset(new PreparedQueryHandler(std::move(executor), m_statement));
    }
    catch (const std::bad_alloc&)
    {
        // Only running out of memory is given a new error here; other failures leave the method as
        // they were thrown.
        Raise(DIAG_HY000, u"MemAllocErr");
    }
    // A direct execution is left out because SQLDescribeParam answers only for prepared
    // statements. The old records go first: after a text with 3 parameters, one with a single
    // parameter must not leave records 2 and 3 behind. The new handler is not installed yet, so
    // its executor is taken from the local pointer.
    if (!isDirect && (1 == m_statement.GetAttributeNumber(SQL_ATTR_ENABLE_AUTO_IPD)))
    {
        ImplParamDescriptor& ipd = m_statement.GetIPD();
        CriticalSectionLock lock(ipd.GetLock());
        ipd.ResetRecords();
        ipd.PopulateParameters(handler->GetQueryExecutor().GetDataStoreExecutor());
    }
    return handler;
}

void StatementState::DoPrepare(const SQLWCHAR* text, SQLINTEGER textLength)
{
    // The old handler goes before the new text is prepared, so a failed prepare leaves the
    // statement without a query and not with the previous one.
    m_statement.SetQueryHandler(nullptr);
    std::unique_ptr<QueryHandler> handler = InternalPrepare(text, textLength, false);
    m_statement.SetQueryHandler(std::move(handler));
    // Only the installed handler's result is described.
    m_statement.BindResultColumns();
}

// Checks the bindings against the query, then either stops with SQL_NEED_DATA, with nothing
// executed yet, or runs the query and fills in the row counts of the diagnostics.
SQLRETURN StatementState::DoExecute(QueryHandler& handler)
{
    AppDescriptor& apd = m_statement.GetAPD();
    ImplParamDescriptor& ipd = m_statement.GetIPD();
    // Both locks last until the method returns, so bindings cannot be changed by another thread
    // while the executor works with them. The APD comes first, as in SQLBindParameter.
    CriticalSectionLock apdLock(apd.GetLock());
    CriticalSectionLock ipdLock(ipd.GetLock());
    QueryExecutor& executor = handler.GetQueryExecutor();
    // A statement can be executed repeatedly, so what an earlier run collected for
    // data-at-execution parameters is cleared before the search for them below.
    executor.ClearDataAtExecution();
    const uint16_t count = executor.GetDataStoreExecutor().GetNumParams();
    // Both descriptors are checked against the number of parameters the executor reports, not
    // against the number the application happened to bind.
    apd.CheckRecordsSequential(count);
    ipd.CheckRecordsSequential(count);
    // The application's bind offset lies behind a pointer, so its value is taken once, ahead of
    // the steps that read parameters.
    apd.CaptureBindOffsetValue();
    if (executor.MoveToNextNeedDataParameter())
    {
        return SQL_NEED_DATA;
    }
    // The last point at which a cancel raised during the steps above can stop the call before the
    // query runs.
    m_statement.CheckCancel();
    const SQLRETURN result = ExecuteAndDescribe(executor);
    DSI::IResult* current = handler.GetCurrentResult();
    HandleDiagnostics& diagnostics = m_statement.GetDiagnostics();
    // The count is the result's own only for a row-count result that knows it: an UPDATE of 5 rows
    // sets 5, a SELECT sets -1. DoExecute fills no cursor row count, which is therefore -1 each
    // time.
    const bool isCounted = (nullptr != current) && (DSI::RESULT_TYPE_ROW_COUNT == current->GetResultType()) &&
                           current->HasRowCount();
    diagnostics.SetRowCount(isCounted ? current->GetRowCount() : -1);
    diagnostics.SetCursorRowCount(-1);
    return result;
}

SQLRETURN StatementState::ExecuteAndDescribe(QueryExecutor& executor)
{
    // The execution may replace the results whose columns the IRD describes
    // (a prepared CQL statement makes new ones each time): however it ends,
    // the IRD describes what is there now.
    SQLRETURN result = SQL_ERROR;
    try
    {
        result = executor.Execute();
    }
    catch (...)
    {
        // Needed on the failure path as well, or the IRD could go on pointing at columns of a
        // result the execution has already replaced.
        m_statement.BindResultColumns();
        try
        {
            DescribeReplannedParameters(executor);
        }
        catch (...)
        {
            // The execution's failure is the one to report.
        }
        // A parameter array that stopped at a failed set: the rows the sets
        // before it wrote are still counted.
        QueryHandler* handler = m_statement.GetQueryHandler();
        DSI::IResult* current = (nullptr != handler) ? handler->GetCurrentResult() : nullptr;
        if ((nullptr != current) && (DSI::RESULT_TYPE_ROW_COUNT == current->GetResultType()) &&
            current->HasRowCount())
        {
            m_statement.GetDiagnostics().SetRowCount(current->GetRowCount());
        }
        // The inner catch block has been left by now, so this rethrows the execution's failure and
        // not one from describing the parameters.
        throw;
    }
    m_statement.BindResultColumns();
    DescribeReplannedParameters(executor);
    return result;
}

void StatementState::DescribeReplannedParameters(QueryExecutor& executor)
{
    // TakeParametersReplanned stands first in the test below, so it is called after each
    // execution, also when the statement's parameters are not described. Placed behind the other
    // two conditions it would be skipped for those.
    DSI::IQueryExecutor& dataStoreExecutor = executor.GetDataStoreExecutor();
    // Only a prepared statement's parameters are described, as at prepare.
    if (!dataStoreExecutor.TakeParametersReplanned() || !m_statement.IsPrepared() ||
        (1 != m_statement.GetAttributeNumber(SQL_ATTR_ENABLE_AUTO_IPD)))
    {
        return;
    }
    ImplParamDescriptor& ipd = m_statement.GetIPD();
    // DoExecute already holds this lock on the same thread, so the descriptor's lock has to let
    // its owner in again.
    CriticalSectionLock lock(ipd.GetLock());
    // The records are not reset first, in contrast to InternalPrepare: the statement is the same
    // and its parameters are described anew in place.
    ipd.DescribeParametersAgain(dataStoreExecutor);
}

SQLRETURN StatementState::DoExecDirect(const SQLWCHAR* text, SQLINTEGER textLength)
{
    // Cleared before anything can fail. The prepared query is given up with the next line, so even
    // after an error the statement must not pass as prepared.
    m_statement.SetPrepared(false);
    m_statement.SetQueryHandler(nullptr);
    try
    {
        m_statement.SetQueryHandler(InternalPrepare(text, textLength, true));
        const SQLRETURN result = DoExecute(*m_statement.GetQueryHandler());
        // An error leaves no handler behind, whether it is returned or thrown. SQL_NEED_DATA is
        // not an error: the handler stays, because the need-data state goes on with it.
        if (SQL_ERROR == result)
        {
            m_statement.SetQueryHandler(nullptr);
        }
        return result;
    }
    catch (...)
    {
        LogFailure(CLASS_NAME, "DoExecDirect");
        m_statement.SetQueryHandler(nullptr);
        throw;
    }
}

StatementTransition StatementState::ExecDirectAndChooseState(const SQLWCHAR* text, SQLINTEGER textLength)
{
    const SQLRETURN result = DoExecDirect(text, textLength);
    // The query has not run yet, but its handler can already tell whether it will give a result
    // set. State 8 is handed this as its origin, together with the fact that the execution was
    // direct.
    if (SQL_NEED_DATA == result)
    {
        return {std::unique_ptr<StatementState>(new StatementState8(
                    m_statement, HasResultSet() ? ORIGIN_DIRECT_CURSOR : ORIGIN_DIRECT_ROWCOUNT)),
                result};
    }
    return ChooseExecutedState(result);
}

// The numbers are those of ODBC's statement states: 1 allocated, 2 prepared without and 3 prepared
// with a result set, 4 executed without one, 5 cursor open, 8 waiting for data. The return code is
// passed on and has no part in the choice.
StatementTransition StatementState::ChooseExecutedState(SQLRETURN result)
{
    if (HasResultSet())
    {
        return {std::unique_ptr<StatementState>(new StatementState5(m_statement)), result};
    }
    return {std::unique_ptr<StatementState>(new StatementState4(m_statement)), result};
}

// May be called only while an exception is being handled: the bare throw picks that exception up
// again, and without one the program would be terminated. The exception ends here, turned into a
// diagnostic record, SQL_ERROR and state 1.
StatementTransition StatementState::PostFailureAndReset(const char* className, const char* methodName)
{
    try
    {
        throw;
    }
    catch (...)
    {
        // Logging, dropping the query and posting all happen inside the catch block, where the
        // failure is still the current exception that the helpers look for.
        LogFailure(className, methodName);
        m_statement.SetQueryHandler(nullptr);
        m_statement.GetDiagnostics().PostCurrentFailure(m_statement.GetLog(), className, methodName);
    }
    return {std::unique_ptr<StatementState>(new StatementState1(m_statement)), SQL_ERROR};
}

StatementTransition StatementState::PrepareAndChooseState(const SQLWCHAR* text, SQLINTEGER textLength)
{
    // On false the null state leaves the statement where it was, with its old query still
    // installed.
    if (!m_statement.GetParentConnection().GetTransactionManager().BeginTransaction(&m_statement))
    {
        return {nullptr, SQL_ERROR};
    }
    DoPrepare(text, textLength);
    m_statement.SetPrepared(true);
    // What kind of result the query has is known from the prepare alone: a SELECT leads to state
    // 3, an INSERT to state 2.
    if (HasResultSet())
    {
        return {std::unique_ptr<StatementState>(new StatementState3(m_statement)), SQL_SUCCESS};
    }
    return {std::unique_ptr<StatementState>(new StatementState2(m_statement)), SQL_SUCCESS};
}

void StatementState::GetAttributeWithoutCursor(SQLINTEGER attribute, SQLPOINTER value,
                                               SQLINTEGER bufferLength, SQLINTEGER* stringLength)
{
    // A row number exists only on an open cursor, so it is refused here before the general lookup
    // could answer it.
    if (SQL_ATTR_ROW_NUMBER == attribute)
    {
        RaiseInvalidCursorState();
    }
    // The qualified name calls the base form directly. A plain call would go to the state's own
    // form, which may be the one that called this method.
    StatementState::SQLGetStmtAttrW(attribute, value, bufferLength, stringLength);
}

// Steps to the next result of a batch and picks the state that fits it. The flag tells whether the
// caller has a cursor open, which decides where a row count or the end of the results leads.
StatementTransition StatementState::MoveToNextResultAndChooseState(bool isCursorState)
{
    if (!m_statement.GetParentConnection().GetTransactionManager().BeginTransaction(&m_statement))
    {
        return {nullptr, SQL_ERROR};
    }
    QueryHandler& handler = GetPreparedQuery();
    // The IRD lets go of the old result's columns before it moves on.
    m_statement.GetIRD().Reset();
    if (handler.MoveToNextResult())
    {
        DSI::IResult* result = handler.GetCurrentResult();
        // The handler has just reported another result, so finding none is an internal error.
        if (nullptr == result)
        {
            throw ODBCInternalException(orvel_wstring(u"InvalidStmtResultType"));
        }
        m_statement.BindResultColumns();
        switch (result->GetResultType())
        {
        case DSI::RESULT_TYPE_RESULT_SET:
            return {std::unique_ptr<StatementState>(new StatementState5(m_statement)), SQL_SUCCESS};
        // A row count after a cursor leads to state 4. Without a cursor the statement is taken to
        // be in state 4 already, and the null state keeps it there.
        case DSI::RESULT_TYPE_ROW_COUNT:
            return {isCursorState ? std::unique_ptr<StatementState>(new StatementState4(m_statement))
                                  : nullptr,
                    SQL_SUCCESS};
        default:
            throw ODBCInternalException(orvel_wstring(u"InvalidStmtResultType"));
        }
    }
    // Past the last result the statement falls back to where it was before it ran: to state 1 if
    // the text was executed directly, otherwise to state 3 from a cursor and to state 2 without
    // one. All three answer SQL_NO_DATA.
    if (!m_statement.IsPrepared())
    {
        return {std::unique_ptr<StatementState>(new StatementState1(m_statement)), SQL_NO_DATA};
    }
    if (isCursorState)
    {
        return {std::unique_ptr<StatementState>(new StatementState3(m_statement)), SQL_NO_DATA};
    }
    return {std::unique_ptr<StatementState>(new StatementState2(m_statement)), SQL_NO_DATA};
}

// ---- catalog functions ----

StatementTransition StatementState::ExecuteCatalogFunction(int32_t catalogFunction,
                                                           const std::vector<Variant>& arguments)
{
    LogEntry(CLASS_NAME, "ExecuteCatalogFunction");
    const bool isMetadataId = (SQL_TRUE == m_statement.GetAttributeNumber(SQL_ATTR_METADATA_ID));
    // Both checks come before the old handler is dropped, so a refused catalog call leaves the
    // statement's query in place.
    m_statement.ValidateCatalogArguments(catalogFunction, arguments, isMetadataId);
    m_statement.CheckCatalogSupport(catalogFunction, arguments);
    // One catalog function can ask for several tables. SQLTables, for example, lists catalogs,
    // schemas or table types instead of tables for certain arguments, so the arguments are looked
    // at before the table is chosen.
    const int32_t tableId = CatalogFunctionTable::GetMetadataTableId(
        CatalogFunctionTable::RefineCatalogFunctionId(catalogFunction, arguments, isMetadataId));
    std::vector<Variant> refined = arguments;
    // A list of schemas is taken from the current catalog, whatever the caller passed. The change
    // is made in the copy, as the caller's arguments are read-only; an empty list has nothing to
    // replace.
    if ((CATALOG_TABLES_SCHEMAS == tableId) && !refined.empty())
    {
        refined[0] = Variant(m_statement.GetCurrentCatalog(false));
    }
    // The old result is released before the same data engine is asked for a new one.
    m_statement.SetQueryHandler(nullptr);
    const orvel_wstring escape = m_statement.GetInfoText(SQL_SEARCH_PATTERN_ESCAPE);
    const orvel_wstring quote = m_statement.GetInfoText(SQL_IDENTIFIER_QUOTE_CHAR);
    AutoPtr<DSI::IResult> result =
        m_statement.GetDataEngine().MakeNewMetadataResult(tableId, refined, escape, quote, isMetadataId);
    if (result.IsNull())
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidExecResults"));
    }
    m_statement.SetQueryHandler(
        std::unique_ptr<QueryHandler>(new MetadataQueryHandler(std::move(result), m_statement)));
    m_statement.BindResultColumns();
    // The catalog result has taken the place of a prepared query, so SQLDescribeParam has to
    // refuse the statement from now on.
    m_statement.SetPrepared(false);
    return {nullptr, SQL_SUCCESS};
}

// ---- column attributes ----

StatementTransition StatementState::DoColAttribute(SQLUSMALLINT column, SQLUSMALLINT field,
                                                   SQLPOINTER characterValue, SQLSMALLINT bufferLength,
                                                   SQLSMALLINT* stringLength, SQLLEN* numericValue)
{
    LogEntry(CLASS_NAME, "SQLColAttributeW");
    switch (field)
    {
    // These are fields of a descriptor but no attributes of a column, so they are turned away
    // before the general lookup of identifiers.
    case SQL_DESC_ARRAY_STATUS_PTR:
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
    case SQL_DESC_ROWS_PROCESSED_PTR:
    case SQL_DESC_DATETIME_INTERVAL_CODE:
    case SQL_DESC_ALLOC_TYPE:
        Raise(DIAG_HY091, u"InvalidColAttrFieldIdent");
    default:
        break;
    }
    ImplRowDescriptor& ird = m_statement.GetIRD();
    CriticalSectionLock lock(ird.GetLock());
    // SQL_DESC_COUNT is a header field; every other field needs a column.
    const int16_t record = (column > static_cast<SQLUSMALLINT>(std::numeric_limits<int16_t>::max()))
                               ? -1
                               : static_cast<int16_t>(column);
    try
    {
        uint16_t asked = field;
        // Two lengths are answered from another field when a number is asked for. SQL_DESC_LENGTH
        // of an SQL_DOUBLE reads the precision, and SQL_DESC_OCTET_LENGTH of an SQL_DECIMAL reads
        // the display size; for other types the field stays as asked. SQLDescribeColW consults a
        // driver property for approximate types, this method does not.
        if ((nullptr != numericValue) && ((SQL_DESC_LENGTH == field) || (SQL_DESC_OCTET_LENGTH == field)))
        {
            // The -1 stands for a column above 32767. It is refused here because the column's type
            // is read next.
            if (record < 0)
            {
                Raise(DIAG_07009, u"InvalidDescIndex");
            }
            const int16_t type = ReadInt16Field(ird, record, SQL_DESC_CONCISE_TYPE);
            const SqlDataTypeUtilities& types = *SqlDataTypeUtilities::GetInstance();
            if ((SQL_DESC_LENGTH == field) && types.IsApproximateNumeric(type))
            {
                asked = SQL_DESC_PRECISION;
            }
            else if ((SQL_DESC_OCTET_LENGTH == field) && types.IsExactNumeric(type))
            {
                asked = SQL_DESC_DISPLAY_SIZE;
            }
        }
        // Unknown identifiers are HY091 "InvalidDescFieldIdent".
        const DescFieldValueKind kind = DescriptorFieldInfo::GetDescFieldValueKind(static_cast<int16_t>(asked));
        // A column attribute is a text or a number, so a pointer field is treated like an unknown
        // identifier.
        if (DescFieldValueKind::POINTER == kind)
        {
            DescriptorFieldInfo::RaiseInvalidField();
        }
        // The count belongs to the whole result, so it is answered for a column out of range too.
        if ((record < 0) && (SQL_DESC_COUNT != asked))
        {
            Raise(DIAG_07009, u"InvalidDescIndex");
        }
        if (DescFieldValueKind::STRING == kind)
        {
            int32_t length = 0;
            // The last argument is false where SQLDescribeColW passes true: SQLColAttribute counts
            // its buffer in bytes. A name of 5 characters takes 10 bytes, and the length is
            // reported in bytes as well.
            ird.GetField(&m_statement.GetDiagnostics(), record, static_cast<int16_t>(asked), characterValue,
                         bufferLength, &length, false);
            if (nullptr != stringLength)
            {
                *stringLength =
                    static_cast<SQLSMALLINT>(std::min<int32_t>(length, std::numeric_limits<int16_t>::max()));
            }
            return {nullptr, SQL_SUCCESS};
        }
        if (nullptr != numericValue)
        {
            // Header fields are read as record 0, whatever column was passed.
            const int16_t fieldRecord = (SQL_DESC_COUNT == asked) ? 0 : record;
            switch (kind)
            {
            case DescFieldValueKind::INT16:
            case DescFieldValueKind::UINT16:
                *numericValue = ReadInt16Field(ird, fieldRecord, static_cast<int16_t>(asked));
                break;
            case DescFieldValueKind::INT32:
            case DescFieldValueKind::UINT32:
            {
                // GetField is told no size, so the width of the local has to match the kind of the
                // field. The value is widened to SQLLEN only afterwards.
                int32_t value = 0;
                ird.GetField(nullptr, fieldRecord, static_cast<int16_t>(asked), &value, 0, nullptr, false);
                *numericValue = value;
                break;
            }
            default:
            {
                SQLLEN value = 0;
                ird.GetField(nullptr, fieldRecord, static_cast<int16_t>(asked), &value, 0, nullptr, false);
                *numericValue = value;
                break;
            }
            }
        }
        if (nullptr != stringLength)
        {
            *stringLength = sizeof(SQLLEN);
        }
    }
    catch (const NoDataException&)
    {
        // Without a result to describe no column number is valid. The count fails the same way
        // here, while SQLColAttribute answers it with 0.
        Raise(DIAG_07009, u"InvalidDescIndex");
    }
    return {nullptr, SQL_SUCCESS};
}

StatementTransition StatementState::SQLColAttribute(SQLUSMALLINT field, SQLSMALLINT* stringLength,
                                                    SQLLEN* numericValue)
{
    LogEntry(CLASS_NAME, "SQLColAttribute");
    // The form for a statement whose columns cannot be asked about: the column count is the one
    // field it answers.
    if (SQL_DESC_COUNT != field)
    {
        Raise(DIAG_HY091, u"InvalidDescFieldIdent");
    }
    if (nullptr != numericValue)
    {
        ImplRowDescriptor& ird = m_statement.GetIRD();
        CriticalSectionLock lock(ird.GetLock());
        // As in SQLNumResultCols, a descriptor without a result means 0 columns and not an error.
        try
        {
            int16_t count = 0;
            ird.GetHeaderFieldInternal(SQL_DESC_COUNT, &count, nullptr);
            *numericValue = count;
        }
        catch (const NoDataException&)
        {
            *numericValue = 0;
        }
    }
    if (nullptr != stringLength)
    {
        *stringLength = sizeof(SQLLEN);
    }
    return {nullptr, SQL_SUCCESS};
}

} // namespace ODBC
} // namespace Orvel
