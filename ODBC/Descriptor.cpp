/*
 * Carries the ODBC descriptor calls from the application to the field and record methods of a
 * descriptor. The public calls clear the diagnostics, enter the locks, do the work and turn
 * exceptions into return codes; RunPublic holds that frame, except for SQLCopyDesc, which has two
 * descriptors to lock. The outer lock is entered before the descriptor's own, and new code has to
 * keep that order. The internal getters and setters let their exceptions reach the caller and,
 * unlike SetField, take values by address.
 */
#include "ODBC/Descriptor.h"

#include <algorithm>
#include <cstring>

#include <sqlext.h>

#include "DSI/IConnection.h"
#include "ODBC/Connection.h"
#include "ODBC/DescriptorFieldInfo.h"
#include "ODBC/InvalidTypeException.h"
#include "ODBC/NoDataException.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

const char* const LOG_NAMESPACE = "Orvel::ODBC";
const char* const CLASS_NAME = "Descriptor";
// No field to name in the log line.
constexpr int32_t NO_FIELD = -1;

// Up to four locks entered in the order given and left in reverse; a null
// entry or one already held by an earlier entry is skipped.
class LockSet
{
public:
    LockSet(std::initializer_list<CriticalSection*> sections)
    {
        for (CriticalSection* section : sections)
        {
            // Two descriptors may answer with the same outer lock, and a copy onto itself names
            // both of its locks twice. Skipping repeats keeps one Leave for each Enter.
            if ((nullptr == section) ||
                (std::find(m_sections, m_sections + m_count, section) != m_sections + m_count))
            {
                continue;
            }
            // A lock is recorded only after it has been entered, so the destructor leaves exactly
            // the locks that were taken.
            section->Enter();
            m_sections[m_count++] = section;
        }
    }
    ~LockSet()
    {
        while (0 < m_count)
        {
            m_sections[--m_count]->Leave();
        }
    }
    // A copy would leave the same locks a second time.
    LockSet(const LockSet&) = delete;
    LockSet& operator=(const LockSet&) = delete;

private:
    CriticalSection* m_sections[4] = {};
    size_t m_count = 0;
};

void CheckRecordNumber(int16_t recordNumber)
{
    // Zero passes, because header fields are addressed with record 0.
    if (0 > recordNumber)
    {
        throw ErrorException(DIAG_07009, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidDescIndex"));
    }
}

} // namespace

Descriptor::Descriptor(uintptr_t handle, Connection& connection, HandleDiagnostics& parentDiagnostics,
                       int16_t allocType)
    : m_handle(handle), m_header(allocType),
      m_diagnostics(connection.GetDataStoreConnection()->GetMessageSource().Get(), orvel_wstring(u""),
                    orvel_wstring(u"")),
      m_log(connection.GetLog()), m_connection(connection)
{
    // Locale and ODBC version are read from the parent once, at construction; a later change on
    // the parent is not picked up here.
    m_diagnostics.SetLocale(parentDiagnostics.GetLocale());
    m_diagnostics.SetOdbcVersion(parentDiagnostics.GetOdbcVersion());
}

Descriptor::~Descriptor() {}

// Frame of the public calls: the body runs with the locks held and reports failure by throwing.
// The template is defined in this source file, so it can be used only from here unless it is moved
// to the header.
template <typename Body>
SQLRETURN Descriptor::RunPublic(const char* methodName, int16_t fieldId, const Body& body)
{
    if ((nullptr != m_log) && (5 < m_log->GetLogLevel()))
    {
        m_log->LogFunctionEntry(LOG_NAMESPACE, CLASS_NAME, methodName);
    }
    // Records of the previous call go first, so that the HasWarning test below speaks for this
    // call alone.
    m_diagnostics.Clear();
    try
    {
        if ((NO_FIELD != fieldId) && (nullptr != m_log) && (3 < m_log->GetLogLevel()))
        {
            m_log->LogInfo(LOG_NAMESPACE, CLASS_NAME, methodName, "FieldIdentifier: %s (%d)",
                           DescriptorFieldInfo::GetName(fieldId), static_cast<int>(fieldId));
        }
        // The set lives inside the try block: HasWarning is still evaluated under the locks, but
        // they are already released when the handler posts a failure.
        LockSet locks({GetOuterLock(), &m_lock});
        body();
        return m_diagnostics.HasWarning() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (...)
    {
        // Catching everything here keeps C++ exceptions raised by the body from crossing the C
        // interface into the application.
        return m_diagnostics.PostCurrentFailure(m_log, CLASS_NAME, methodName);
    }
}

namespace {

// Getters: a value that does not exist is SQL_NO_DATA without a record.
template <typename Body> void AnswerNoData(SQLRETURN& result, const Body& body)
{
    // The exception ends here, so RunPublic sees a normal return and posts nothing. The result is
    // written only in that case and must be initialised by the caller.
    try
    {
        body();
    }
    catch (const NoDataException&)
    {
        result = SQL_NO_DATA;
    }
}

// Setters: a refused type code is HY021 with the refusal's component and key.
template <typename Body> void ReportInvalidType(const Body& body)
{
    try
    {
        body();
    }
    catch (const InvalidTypeException& exception)
    {
        throw ErrorException(DIAG_HY021, exception.GetComponentId(), exception.GetMessageKey(),
                             exception.GetMessageParameters());
    }
}

} // namespace

// Copies the source into this descriptor; diagnostics are cleared and posted on this one, the
// target. RunPublic is not used because it would lock only one side.
SQLRETURN Descriptor::SQLCopyDesc(Descriptor& source)
{
    if ((nullptr != m_log) && (5 < m_log->GetLogLevel()))
    {
        m_log->LogFunctionEntry(LOG_NAMESPACE, CLASS_NAME, "SQLCopyDesc");
    }
    m_diagnostics.Clear();
    try
    {
        // One order for every pair: the owners' locks before the descriptors',
        // each pair by handle value, so that two copies in opposite
        // directions cannot wait for each other.
        Descriptor& first = (m_handle <= source.m_handle) ? *this : source;
        Descriptor& second = (m_handle <= source.m_handle) ? source : *this;
        // With handles 5 and 9, a copy in either direction enters the outer lock of 5, the outer
        // lock of 9, then the locks of 5 and 9 themselves.
        LockSet locks({first.GetOuterLock(), second.GetOuterLock(), &first.m_lock, &second.m_lock});
        ReportInvalidType([&] { CopyFrom(source); });
        return m_diagnostics.HasWarning() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (...)
    {
        return m_diagnostics.PostCurrentFailure(m_log, CLASS_NAME, "SQLCopyDesc");
    }
}

SQLRETURN Descriptor::SQLGetDescFieldW(SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                                       SQLINTEGER bufferLength, SQLINTEGER* stringLength)
{
    // Kept outside the lambda because the body returns nothing: after a missing value RunPublic
    // would report plain success.
    SQLRETURN noData = SQL_SUCCESS;
    const SQLRETURN result = RunPublic("SQLGetDescFieldW", field, [&] {
        CheckRecordNumber(record);
        AnswerNoData(noData, [&] {
            if (SQL_DESC_BIND_TYPE == field)
            {
                // The application's buffer is an SQLINTEGER: write 4 bytes only.
                uint64_t bindType = 0;
                // The read goes to an eight-byte local, so its full width never reaches the
                // application's four-byte buffer.
                GetField(&m_diagnostics, record, field, &bindType, bufferLength, nullptr, false);
                const uint32_t narrow = static_cast<uint32_t>(bindType);
                // The value and the length are each optional here, so a caller can ask for just
                // one of them.
                if (nullptr != value)
                {
                    std::memcpy(value, &narrow, sizeof(narrow));
                }
                if (nullptr != stringLength)
                {
                    *stringLength = static_cast<SQLINTEGER>(sizeof(narrow));
                }
                return;
            }
            GetField(&m_diagnostics, record, field, value, bufferLength, stringLength, false);
        });
    });
    // SQL_NO_DATA takes precedence over whatever RunPublic returned, including a success with
    // warnings.
    return (SQL_NO_DATA == noData) ? SQL_NO_DATA : result;
}

SQLRETURN Descriptor::SQLGetDescRecW(SQLSMALLINT record, SQLWCHAR* name, SQLSMALLINT bufferLength,
                                     SQLSMALLINT* nameLength, SQLSMALLINT* type, SQLSMALLINT* subType,
                                     SQLLEN* length, SQLSMALLINT* precision, SQLSMALLINT* scale,
                                     SQLSMALLINT* nullable)
{
    SQLRETURN noData = SQL_SUCCESS;
    // The call reads several fields at once, so NO_FIELD suppresses the log line that names a
    // single one.
    const SQLRETURN result = RunPublic("SQLGetDescRecW", NO_FIELD, [&] {
        CheckRecordNumber(record);
        AnswerNoData(noData, [&] {
            GetRecord(&m_diagnostics, record, name, bufferLength, nameLength, type, subType, length,
                      precision, scale, nullable);
        });
    });
    return (SQL_NO_DATA == noData) ? SQL_NO_DATA : result;
}

SQLRETURN Descriptor::SQLSetDescFieldW(SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                                       SQLINTEGER bufferLength)
{
    return RunPublic("SQLSetDescFieldW", field, [&] {
        CheckRecordNumber(record);
        ReportInvalidType([&] {
            if (SQL_DESC_BIND_TYPE == field)
            {
                // The value is an SQLINTEGER passed in the pointer: its low 32 bits.
                const uint64_t bindType = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value));
                // SetField expects the number in the pointer itself, so it is packed back with the
                // upper half cleared: 0xFFFFFFFF00000018 arrives as 0x18, a row size of 24 bytes.
                SetField(record, field, reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(bindType)),
                         sizeof(uint64_t));
                return;
            }
            SetField(record, field, value, bufferLength);
        });
    });
}

SQLRETURN Descriptor::SQLSetDescRec(SQLSMALLINT record, SQLSMALLINT type, SQLSMALLINT subType, SQLLEN length,
                                    SQLSMALLINT precision, SQLSMALLINT scale, SQLPOINTER data,
                                    SQLLEN* stringLength, SQLLEN* indicator)
{
    return RunPublic("SQLSetDescRec", NO_FIELD, [&] {
        CheckRecordNumber(record);
        // Wraps the whole record write, so a type code refused with InvalidTypeException is
        // reported as HY021 whichever step refuses it.
        ReportInvalidType([&] {
            SetRecord(record, type, subType, length, precision, scale, data, stringLength, indicator);
        });
    });
}

void Descriptor::AddDeleteListener(DescriptorDeleteListener*)
{
    // Throws without looking at the listener, so nothing is registered and there is nothing to
    // undo.
    throw ODBCInternalException(orvel_wstring(u"CannotAssocNonExpDescWithDeleteListener"));
}

void Descriptor::RemoveDeleteListener(DescriptorDeleteListener*)
{
    throw ODBCInternalException(orvel_wstring(u"CannotAssocNonExpDescWithDeleteListener"));
}

void Descriptor::DropRecord(int16_t)
{
    throw ODBCInternalException(orvel_wstring(u"CannotDropRecOfImplRowDesc"));
}

// ODBC passes numeric fields in the pointer argument itself, while SetFieldValue reads them from
// memory. The number is therefore cut to the field's width and handed over by address: for a
// 16-bit field, 0x10005 becomes 5.
void Descriptor::SetField(int16_t recordNumber, int16_t fieldId, void* value, int32_t bufferLength)
{
    // Checked before the value is decoded, so a field that may not be written is refused without
    // reaching SetFieldValue.
    CheckFieldWritable(fieldId);
    const uint64_t bits = reinterpret_cast<uintptr_t>(value);
    switch (DescriptorFieldInfo::GetDescFieldValueKind(fieldId))
    {
    // Signed and unsigned fields share a branch because only the bytes matter: 0xFFFF is the same
    // two bytes whether it is read as -1 or 65535.
    case DescFieldValueKind::INT16:
    case DescFieldValueKind::UINT16:
    {
        int16_t narrow = static_cast<int16_t>(bits);
        // The address is that of a local variable, so SetFieldValue has to read the number before
        // it returns and must not keep the pointer.
        SetFieldValue(recordNumber, fieldId, &narrow, bufferLength);
        return;
    }
    case DescFieldValueKind::INT32:
    case DescFieldValueKind::UINT32:
    {
        int32_t narrow = static_cast<int32_t>(bits);
        SetFieldValue(recordNumber, fieldId, &narrow, bufferLength);
        return;
    }
    case DescFieldValueKind::SQLLEN:
    case DescFieldValueKind::SQLULEN:
    {
        uint64_t wide = bits;
        SetFieldValue(recordNumber, fieldId, &wide, bufferLength);
        return;
    }
    // Here the pointer is the value, or points to the text, so it goes through untouched;
    // bufferLength matters for the text.
    case DescFieldValueKind::POINTER:
    case DescFieldValueKind::STRING:
    default:
        SetFieldValue(recordNumber, fieldId, value, bufferLength);
        return;
    }
}

void Descriptor::GetHeaderFieldInternal(int16_t fieldId, void* value, int32_t* length)
{
    if (nullptr == value)
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidOutputBuff"));
    }
    if (!IsHeaderField(fieldId))
    {
        throw ODBCInternalException(orvel_wstring(u"DescFieldNotSupported"));
    }
    // Header fields use record 0. With no diagnostics passed, no warning can be posted to this
    // descriptor by the read.
    GetField(nullptr, 0, fieldId, value, 0, length, false);
}

void Descriptor::GetRecordFieldInternal(int16_t recordNumber, int16_t fieldId, void* value)
{
    LockSet locks({GetOuterLock(), &m_lock});
    if (nullptr == value)
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidOutputBuff"));
    }
    // Text is refused because this method has no buffer length to pass on; the caller's variable
    // must match the width of the numeric or pointer field.
    if (DescriptorFieldInfo::IsStringField(fieldId))
    {
        throw ODBCInternalException(orvel_wstring(u"CannotGetStrDescFieldInNonStrMethod"));
    }
    GetField(nullptr, recordNumber, fieldId, value, 0, nullptr, false);
}

// Takes the address of the value, not the value in the pointer as SetField does, and skips the
// CheckFieldWritable test, so it can also write header fields closed to the application.
void Descriptor::SetHeaderFieldInternal(int16_t fieldId, void* value)
{
    if (!IsHeaderField(fieldId))
    {
        DescriptorFieldInfo::RaiseInvalidField();
    }
    SetFieldValue(0, fieldId, value, 0);
}

// The caller must hold the source's locks across the call if the seven fields are to belong
// together, since each read enters and leaves them on its own. Nothing is undone when a write
// throws: fields copied up to then stay in the target.
void Descriptor::CopyRecordTypeFields(Descriptor& source, int16_t sourceRecord, int16_t targetRecord)
{
    // One variable for each field width, 2, 4 and 8 bytes. A read writes the full width of its
    // field, so a narrower variable would be overrun.
    int16_t small = 0;
    int32_t medium = 0;
    uint64_t large = 0;
    source.GetRecordFieldInternal(sourceRecord, SQL_DESC_CONCISE_TYPE, &small);
    // The concise type goes first because writing it also sets the verbose type and subcode of a
    // DescRecord; the later writes then put the source's own values on top.
    SetFieldValue(targetRecord, SQL_DESC_CONCISE_TYPE, &small, SQL_IS_SMALLINT);
    source.GetRecordFieldInternal(sourceRecord, SQL_DESC_DATETIME_INTERVAL_CODE, &small);
    SetFieldValue(targetRecord, SQL_DESC_DATETIME_INTERVAL_CODE, &small, SQL_IS_SMALLINT);
    source.GetRecordFieldInternal(sourceRecord, SQL_DESC_DATETIME_INTERVAL_PRECISION, &medium);
    SetFieldValue(targetRecord, SQL_DESC_DATETIME_INTERVAL_PRECISION, &medium, SQL_IS_INTEGER);
    source.GetRecordFieldInternal(sourceRecord, SQL_DESC_PRECISION, &small);
    SetFieldValue(targetRecord, SQL_DESC_PRECISION, &small, SQL_IS_SMALLINT);
    source.GetRecordFieldInternal(sourceRecord, SQL_DESC_SCALE, &small);
    SetFieldValue(targetRecord, SQL_DESC_SCALE, &small, SQL_IS_SMALLINT);
    source.GetRecordFieldInternal(sourceRecord, SQL_DESC_LENGTH, &large);
    SetFieldValue(targetRecord, SQL_DESC_LENGTH, &large, SQL_IS_UINTEGER);
    source.GetRecordFieldInternal(sourceRecord, SQL_DESC_OCTET_LENGTH, &large);
    SetFieldValue(targetRecord, SQL_DESC_OCTET_LENGTH, &large, SQL_IS_UINTEGER);
}

uint16_t Descriptor::GetCount()
{
    LockSet locks({GetOuterLock(), &m_lock});
    // A negative count is raised to 0 before the cast; otherwise -1 would come back as 65535.
    return static_cast<uint16_t>(std::max<int16_t>(0, m_header.m_count));
}

void Descriptor::ReadHeaderField(int16_t fieldId, void* value, int32_t* length)
{
    m_header.GetField(fieldId, value, length);
}

void Descriptor::WriteHeaderField(int16_t fieldId, void* value)
{
    // Only the count is checked here. It is copied out of the caller's memory and refused before
    // the header changes, so a negative count leaves the old one in force.
    if (SQL_DESC_COUNT == fieldId)
    {
        int16_t count = 0;
        std::memcpy(&count, value, sizeof(count));
        if (0 > count)
        {
            // The count sizes the record vector.
            throw ErrorException(DIAG_07009, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidDescIndex"));
        }
    }
    m_header.SetField(fieldId, value);
}

} // namespace ODBC
} // namespace Orvel
