/*
 * Collects the errors and warnings of one ODBC handle as records and answers the application's
 * diagnostic reads from them. Posting calls settle a SQLSTATE, a DiagState and a text, then meet
 * in AddRecord, which takes a record from a pool, fills it and marks the list unsorted. Reads go
 * through GetDiagField, which sorts the list before it picks a record by number; ClearRecords
 * sends the records back to the pool. Methods that hold m_lock call others that take it again, so
 * the lock must be re-entrant.
 */
#include "ODBC/HandleDiagnostics.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <sql.h>
#include <sqlext.h>

#include "DSI/DSILogUtilities.h"
#include "ODBC/DataWarningOrError.h"
#include "ODBC/OrvelWStringHelper.h"
#include "ODBC/SqlStateTable.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ILogger.h"
#include "Support/IMessageSource.h"
#include "Support/NumberConverter.h"
#include "Support/OrvelSettingReader.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// Both the key looked up in the message source and, when there is no source, the text the
// application sees.
const char16_t* const TRUNCATION_KEY = u"StrRightTruncWarn";
const char* const ORIGIN_ODBC = "ODBC 3.0";
const char* const ORIGIN_ISO = "ISO 9075";

void CopySqlState(const char* source, char (&target)[8])
{
    // Zeroing all 8 bytes first keeps the result terminated: at most 5 are copied, so "HY000"
    // leaves three zeros and a longer custom state is cut to five characters.
    std::memset(target, 0, sizeof(target));
    std::memcpy(target, source, strnlen(source, 5));
}

bool IsTruncationKey(int32_t componentId, const orvel_wstring& messageKey)
{
    // The component is compared first: the same key under another component is another message,
    // and a mismatch avoids building the string.
    return (COMPONENT_ID_ODBC == componentId) && (orvel_wstring(TRUNCATION_KEY) == messageKey);
}

// Errors whose cause ends a transaction rank above the others.
bool IsTransactionState(int32_t diagState)
{
    // A state listed here gains 50 in ComputeRank, which puts it ahead of the other errors of its
    // row.
    switch (diagState)
    {
    case DIAG_08007:
    case DIAG_25000:
    case DIAG_25S01:
    case DIAG_25S02:
    case DIAG_25S03:
    case DIAG_40001:
    case DIAG_40002:
    case DIAG_40003:
    case DIAG_HY012:
        return true;
    default:
        return false;
    }
}

// The class comes from the SQLSTATE text, not from whether the record was posted as an error: a
// warning that carries an error's SQLSTATE ranks among the errors. Higher ranks are reported
// first: 250 or 251 for transaction states, 200 or 201 for other errors, 100 for class 02, 0 or 1
// for class 01.
int32_t ComputeRank(const DiagRecord& record)
{
    const bool odbcDefined = SqlStateTable::IsOdbcDefined(record.m_diagState);
    if (0 == std::strncmp(record.m_sqlState, "01", 2))
    {
        return odbcDefined ? 0 : 1;
    }
    if (0 == std::strncmp(record.m_sqlState, "02", 2))
    {
        return 100;
    }
    // The extra 1 puts a state not defined by ODBC just before an ODBC-defined one of the same
    // group, without reaching the next group.
    return (IsTransactionState(record.m_diagState) ? 250 : 200) + (odbcDefined ? 0 : 1);
}

// Errors outside the error states are general errors.
int32_t ClampToErrorState(int32_t diagState)
{
    // The upper bound is exclusive, as DIAG_STATE_COUNT is the number of states and not a state.
    return ((DIAG_07001 <= diagState) && (diagState < DIAG_STATE_COUNT)) ? diagState : DIAG_HY000;
}

// A warning posted with any other state ranks and reports its origin as 01000.
int32_t ClampToWarningState(int32_t diagState)
{
    // Changes only the DiagState kept in the record; the SQLSTATE text travels separately and
    // still shows the state that was posted.
    return IsWarningState(static_cast<DiagState>(diagState)) ? diagState : DIAG_01000;
}

// Copies exactly size bytes without looking at a buffer length, so the application's buffer must
// be as wide as the field. memcpy also serves a buffer that is not aligned for the number. A null
// value skips the write.
void WriteNumber(void* value, const void* number, size_t size)
{
    if (nullptr != value)
    {
        std::memcpy(value, number, size);
    }
}

} // namespace

// Until SetOdbcVersion is called the handle behaves as ODBC 3.80, so SQLSTATEs are not mapped to
// 2.x.
HandleDiagnostics::HandleDiagnostics(IMessageSource* messageSource, const orvel_wstring& serverName,
                                     const orvel_wstring& connectionName)
    : m_postedKinds(0), m_rowCount(0), m_cursorRowCount(0), m_dynamicFunctionCode(0),
      m_serverName(serverName), m_connectionName(connectionName), m_messageSource(messageSource),
      m_truncationNativeError(-1), m_isTruncationMessageLoaded(false), m_isSorted(false),
      m_odbcVersion(SQL_OV_ODBC3_80)
{
    // Only stores the locale at this point: m_isTruncationMessageLoaded is still false, so no
    // message is read while a handle is being created.
    SetLocale(OrvelSettingReader::GetDriverLocale());
}

HandleDiagnostics::~HandleDiagnostics()
{
    // Clear moves the records to the pool; the two vectors of unique_ptr free them when the
    // members are destroyed.
    Clear();
}

std::string HandleDiagnostics::GetLocale()
{
    CriticalSectionLock lock(m_lock);
    // Returned as a copy made under the lock, so a SetLocale on another thread cannot change the
    // string while the caller reads it.
    return m_locale;
}

void HandleDiagnostics::SetLocale(const std::string& locale)
{
    CriticalSectionLock lock(m_lock);
    m_locale = locale;
    // Loaded when the first truncation is posted: most handles post none,
    // and the process's first load parses the message files. Once loaded, a
    // new locale reloads it at once for the records that show it.
    if (m_isTruncationMessageLoaded)
    {
        // Records hold a pointer to m_truncationMessage, not a copy, so truncations already posted
        // show the new locale's text from here on. Other records keep the text they were posted
        // with.
        LoadTruncationMessage();
    }
}

void HandleDiagnostics::LoadTruncationMessage()
{
    m_isTruncationMessageLoaded = true;
    if (nullptr == m_messageSource)
    {
        // Without a source the key stands in for the text and -1 for the native error, the same
        // fallback LoadWarning uses.
        m_truncationMessage = orvel_wstring(TRUNCATION_KEY);
        m_truncationNativeError = -1;
        return;
    }
    m_messageSource->LoadMessage(m_locale, orvel_wstring(TRUNCATION_KEY), COMPONENT_ID_ODBC,
                                 m_truncationMessage, m_truncationNativeError);
}

// Appends a record and returns it with whatever its last use left in it, so the caller must set
// every field that is read later. AddRecord sets all but m_rank, which SortRecords computes before
// comparing. The reference stays valid when m_records grows, because the vector holds pointers.
DiagRecord& HandleDiagnostics::TakeRecord()
{
    std::unique_ptr<DiagRecord> record;
    if (m_freeRecords.empty())
    {
        record.reset(new DiagRecord);
    }
    else
    {
        record = std::move(m_freeRecords.back());
        m_freeRecords.pop_back();
    }
    m_records.push_back(std::move(record));
    return *m_records.back();
}

// Reads m_odbcVersion, so the caller holds m_lock. The mapping is done when a record is posted: a
// later SetOdbcVersion leaves existing records as they are.
std::string HandleDiagnostics::MapSqlState(int32_t diagState) const
{
    const std::string sqlState = SqlStateTable::GetSqlState(diagState);
    return (SQL_OV_ODBC2 == m_odbcVersion) ? SqlStateTable::MapToOdbc2(sqlState) : sqlState;
}

// The common end of every posting path; the caller holds m_lock. It stores sqlState as given, so
// any mapping to ODBC 2.x must be done before.
void HandleDiagnostics::AddRecord(bool isError, const char* sqlState, int32_t diagState,
                                  int32_t nativeError, const orvel_wstring* text, int64_t rowNumber,
                                  int32_t columnNumber)
{
    DiagRecord& record = TakeRecord();
    record.m_rowNumber = rowNumber;
    record.m_columnNumber = columnNumber;
    record.m_diagState = diagState;
    record.m_nativeError = nativeError;
    if (nullptr == text)
    {
        // The pooled record may still hold an old message; it is emptied because the shared text
        // is used instead.
        record.m_message.Clear();
        record.m_messageInUse = &m_truncationMessage;
    }
    else
    {
        record.m_message = *text;
        // The suffix goes on the record's own copy, so the caller's text is untouched. With naming
        // on, "Bad value" for row 3 becomes "Bad value (parameter set 3)"; row -1 gets no suffix,
        // nor does the shared truncation message.
        if ((rowNumber >= 1) && m_isNamingParameterSets.load(std::memory_order_relaxed))
        {
            record.m_message += orvel_wstring(u" (parameter set ") +
                                NumberConverter::ConvertInt64ToWString(rowNumber) + orvel_wstring(u")");
        }
        record.m_messageInUse = &record.m_message;
    }
    CopySqlState(sqlState, record.m_sqlState);
    // The new record sits at the end whatever its row and rank, so the next read of a record field
    // must sort again.
    m_isSorted = false;
    // A separate load and store are enough because writers hold m_lock. The release store pairs
    // with the acquire loads in Clear, HasPosted, HasError and HasWarning, which read the bits
    // without the lock.
    m_postedKinds.store(m_postedKinds.load(std::memory_order_relaxed) |
                            (isError ? POSTED_ERROR : POSTED_WARNING),
                        std::memory_order_release);
}

// Resolves the text in the current locale and records it, with m_lock held. An exception's custom
// SQLSTATE is used unmapped, while its DiagState is still clamped for ranking and origin.
void HandleDiagnostics::AddError(ErrorException& exception)
{
    const orvel_wstring text = exception.GetMessageText(m_messageSource, m_locale);
    const int32_t diagState = ClampToErrorState(exception.GetDiagState());
    // The conditional yields a std::string that lives until the end of the full expression, so the
    // pointer from c_str stays valid throughout AddRecord.
    AddRecord(true,
              (exception.HasCustomState() ? exception.GetCustomState() : MapSqlState(diagState)).c_str(),
              diagState, exception.GetNativeErrorCode(), &text, exception.GetRowNumber(),
              exception.GetColumnNumber());
}

void HandleDiagnostics::PostError(const ErrorException& exception)
{
    CriticalSectionLock lock(m_lock);
    // AddError takes a non-const exception to resolve its text; working on a copy leaves the
    // caller's object unchanged.
    ErrorException copy(exception);
    AddError(copy);
}

void HandleDiagnostics::PostError(const std::string& customState, int32_t componentId,
                                  const orvel_wstring& messageKey, int64_t rowNumber, int32_t columnNumber)
{
    // The exception is built before the lock is taken; the other overloads that take a message key
    // go the same way, so every keyed error is resolved in AddError.
    PostError(ErrorException(customState, componentId, messageKey, rowNumber, columnNumber));
}

void HandleDiagnostics::PostError(const std::string& customState, int32_t componentId,
                                  const orvel_wstring& messageKey,
                                  const std::vector<orvel_wstring>& messageParameters, int64_t rowNumber,
                                  int32_t columnNumber)
{
    PostError(
        ErrorException(customState, componentId, messageKey, messageParameters, rowNumber, columnNumber));
}

void HandleDiagnostics::PostError(DiagState diagState, int32_t componentId, const orvel_wstring& messageKey,
                                  int64_t rowNumber, int32_t columnNumber)
{
    PostError(ErrorException(diagState, componentId, messageKey, rowNumber, columnNumber));
}

void HandleDiagnostics::PostError(DiagState diagState, int32_t componentId, const orvel_wstring& messageKey,
                                  const std::vector<orvel_wstring>& messageParameters, int64_t rowNumber,
                                  int32_t columnNumber)
{
    PostError(ErrorException(diagState, componentId, messageKey, messageParameters, rowNumber, columnNumber));
}

void HandleDiagnostics::PostErrorText(const std::string& customState, int32_t nativeError,
                                      const orvel_wstring& text, int64_t rowNumber, int32_t columnNumber)
{
    CriticalSectionLock lock(m_lock);
    // A custom state has no DiagState of its own, so HY000 stands in for the transaction check and
    // the subclass origin. The class part of the rank still follows the custom text.
    AddRecord(true, customState.c_str(), DIAG_HY000, nativeError, &text, rowNumber, columnNumber);
}

void HandleDiagnostics::PostErrorText(DiagState diagState, int32_t nativeError, const orvel_wstring& text,
                                      int64_t rowNumber, int32_t columnNumber)
{
    CriticalSectionLock lock(m_lock);
    // Clamped before the lookup, so the SQLSTATE shown and the DiagState stored agree: a warning
    // state posted here becomes HY000 in both.
    const int32_t state = ClampToErrorState(diagState);
    AddRecord(true, MapSqlState(state).c_str(), state, nativeError, &text, rowNumber, columnNumber);
}

void HandleDiagnostics::AddWarning(const char* sqlState, int32_t diagState, int32_t nativeError,
                                   const orvel_wstring& text, int64_t rowNumber, int32_t columnNumber)
{
    AddRecord(false, sqlState, ClampToWarningState(diagState), nativeError, &text, rowNumber, columnNumber);
}

// Records a truncation that points at the shared message. The message is loaded at the first
// truncation, and later ones cost no lookup. Callers already hold m_lock, which the AddRecord
// after the inner block depends on.
void HandleDiagnostics::AddTruncationWarning(const char* sqlState, int32_t diagState, int64_t rowNumber,
                                             int32_t columnNumber)
{
    int32_t nativeError = 0;
    {
        // Under the lock, as SetLocale reloads the message.
        CriticalSectionLock lock(m_lock);
        if (!m_isTruncationMessageLoaded)
        {
            LoadTruncationMessage();
        }
        // Copied into the record, unlike the text: a later locale change replaces the shared
        // message but not the native error of records already posted.
        nativeError = m_truncationNativeError;
    }
    AddRecord(false, sqlState, ClampToWarningState(diagState), nativeError, nullptr, rowNumber, columnNumber);
}

// Null messageParameters selects the lookup without parameters, while an empty vector still
// selects the one with them. The caller holds m_lock because m_locale is read.
void HandleDiagnostics::LoadWarning(int32_t componentId, const orvel_wstring& messageKey,
                                    const std::vector<orvel_wstring>* messageParameters, orvel_wstring& text,
                                    int32_t& nativeError)
{
    nativeError = -1;
    if (nullptr == m_messageSource)
    {
        text = messageKey;
        return;
    }
    if (nullptr == messageParameters)
    {
        m_messageSource->LoadMessage(m_locale, messageKey, componentId, text, nativeError);
    }
    else
    {
        m_messageSource->LoadMessage(m_locale, messageKey, componentId, *messageParameters, text,
                                     nativeError);
    }
}

HandleDiagnostics::WarningState HandleDiagnostics::CustomWarningState(const std::string& customState)
{
    // Custom states are kept out of the truncation shortcut, which would replace the caller's
    // SQLSTATE with the table's.
    return WarningState{customState, DIAG_01000, false};
}

HandleDiagnostics::WarningState HandleDiagnostics::TableWarningState(DiagState diagState) const
{
    return WarningState{MapSqlState(diagState), diagState, true};
}

void HandleDiagnostics::PostWarningRecord(const WarningState& state, int32_t componentId,
                                          const orvel_wstring& messageKey,
                                          const std::vector<orvel_wstring>* messageParameters,
                                          int64_t rowNumber, int32_t columnNumber, const int32_t* ownNativeError)
{
    CriticalSectionLock lock(m_lock);
    // The shortcut uses the shared text and its native error; messageParameters and ownNativeError
    // play no part in it.
    if (state.m_isFromTable && IsTruncationKey(componentId, messageKey))
    {
        // The table's text, never mapped: the shared message is the 3.x one.
        AddTruncationWarning(SqlStateTable::GetSqlState(state.m_diagState), state.m_diagState, rowNumber,
                             columnNumber);
        return;
    }
    orvel_wstring text;
    int32_t nativeError = -1;
    LoadWarning(componentId, messageKey, messageParameters, text, nativeError);
    // An exception's own native error takes precedence over the one that came with the message.
    AddWarning(state.m_sqlState.c_str(), state.m_diagState, (nullptr == ownNativeError) ? nativeError : *ownNativeError,
               text, rowNumber, columnNumber);
}

void HandleDiagnostics::PostExceptionAsWarning(const ErrorException& exception, const WarningState& state)
{
    // For a formatted message GetMessageKey returns the finished text, so it is recorded directly
    // and not looked up.
    if (exception.IsMessageFormatted())
    {
        CriticalSectionLock lock(m_lock);
        AddWarning(state.m_sqlState.c_str(), state.m_diagState, exception.GetNativeErrorCode(),
                   exception.GetMessageKey(), exception.GetRowNumber(), exception.GetColumnNumber());
        return;
    }
    // Held in a local because its address is passed on; it must outlive the PostWarningRecord
    // call.
    const int32_t ownNativeError = exception.GetNativeErrorCode();
    PostWarningRecord(state, exception.GetComponentId(), exception.GetMessageKey(),
                      &exception.GetMessageParameters(), exception.GetRowNumber(), exception.GetColumnNumber(),
                      exception.HasOwnNativeErrorCode() ? &ownNativeError : nullptr);
}

void HandleDiagnostics::PostWarningText(const std::string& customState, int32_t nativeError,
                                        const orvel_wstring& text, int64_t rowNumber, int32_t columnNumber)
{
    CriticalSectionLock lock(m_lock);
    AddWarning(customState.c_str(), DIAG_01000, nativeError, text, rowNumber, columnNumber);
}

void HandleDiagnostics::PostWarningText(DiagState diagState, int32_t nativeError, const orvel_wstring& text,
                                        int64_t rowNumber, int32_t columnNumber)
{
    CriticalSectionLock lock(m_lock);
    AddWarning(MapSqlState(diagState).c_str(), diagState, nativeError, text, rowNumber, columnNumber);
}

void HandleDiagnostics::PostWarning(const ErrorException& exception, const std::string& customState)
{
    // No lock is needed here: CustomWarningState reads no member, and the posting itself locks.
    PostExceptionAsWarning(exception, CustomWarningState(customState));
}

void HandleDiagnostics::PostWarning(const ErrorException& exception, DiagState diagState)
{
    // Taken before TableWarningState, which reads the ODBC version, and kept until the record is
    // added, so SetOdbcVersion cannot come between. The other DiagState overloads do the same.
    CriticalSectionLock lock(m_lock);
    PostExceptionAsWarning(exception, TableWarningState(diagState));
}

void HandleDiagnostics::PostWarning(const std::string& customState, int32_t componentId,
                                    const orvel_wstring& messageKey,
                                    const std::vector<orvel_wstring>& messageParameters, int64_t rowNumber,
                                    int32_t columnNumber)
{
    PostWarningRecord(CustomWarningState(customState), componentId, messageKey, &messageParameters, rowNumber,
                      columnNumber);
}

void HandleDiagnostics::PostWarning(DiagState diagState, int32_t componentId, const orvel_wstring& messageKey,
                                    const std::vector<orvel_wstring>& messageParameters, int64_t rowNumber,
                                    int32_t columnNumber)
{
    CriticalSectionLock lock(m_lock);
    PostWarningRecord(TableWarningState(diagState), componentId, messageKey, &messageParameters, rowNumber,
                      columnNumber);
}

void HandleDiagnostics::PostWarning(const std::string& customState, int32_t componentId,
                                    const orvel_wstring& messageKey, int64_t rowNumber, int32_t columnNumber)
{
    PostWarningRecord(CustomWarningState(customState), componentId, messageKey, nullptr, rowNumber,
                      columnNumber);
}

void HandleDiagnostics::PostWarning(DiagState diagState, int32_t componentId, const orvel_wstring& messageKey,
                                    int64_t rowNumber, int32_t columnNumber)
{
    CriticalSectionLock lock(m_lock);
    PostWarningRecord(TableWarningState(diagState), componentId, messageKey, nullptr, rowNumber,
                      columnNumber);
}

// Sends a conversion's outcome to the matching overload. The formatted check comes before the
// parameter check, because finished text must not be looked up as a key.
void HandleDiagnostics::PostDataWarningOrError(const DataWarningOrError& outcome)
{
    if (outcome.IsError())
    {
        PostError(outcome);
    }
    else if (outcome.IsMessageFormatted())
    {
        PostWarningText(outcome.GetDiagState(), outcome.GetNativeErrorCode(), outcome.GetMessageKey(),
                        outcome.GetRowNumber(), outcome.GetColumnNumber());
    }
    else if (outcome.HasParameters())
    {
        PostWarning(outcome.GetDiagState(), outcome.GetComponentId(), outcome.GetMessageKey(),
                    outcome.GetMessageParameters(), outcome.GetRowNumber(), outcome.GetColumnNumber());
    }
    else
    {
        PostWarning(outcome.GetDiagState(), outcome.GetComponentId(), outcome.GetMessageKey(),
                    outcome.GetRowNumber(), outcome.GetColumnNumber());
    }
}

void HandleDiagnostics::PostTruncationWarning(const ErrorException& truncation)
{
    CriticalSectionLock lock(m_lock);
    // The SQLSTATE shown is that of 01004 whatever the exception carries; the exception's own
    // DiagState, clamped to a warning state, decides the subclass origin.
    AddTruncationWarning(SqlStateTable::GetSqlState(DIAG_01004), truncation.GetDiagState(),
                         truncation.GetRowNumber(), truncation.GetColumnNumber());
}

int16_t HandleDiagnostics::PostCurrentFailure(ILogger* log, const char* className, const char* methodName)
{
    const char* const logNamespace = "Orvel::ODBC";
    try
    {
        try
        {
            // Rethrows the exception being handled so the handlers below can sort it by type.
            // Called with no exception in flight, this ends the process through std::terminate.
            throw;
        }
        catch (ErrorException& exception)
        {
            PostError(exception);
            if (nullptr != log)
            {
                log->LogError(logNamespace, className, methodName, exception);
            }
        }
        catch (const std::bad_alloc&)
        {
            ErrorException exception(DIAG_HY001, COMPONENT_ID_ODBC, orvel_wstring(u"MemAllocErr"));
            PostError(exception);
            if (nullptr != log)
            {
                log->LogError(logNamespace, className, methodName, exception);
            }
        }
        catch (...)
        {
            // Logs the original failure while it is still the current exception; the record posted
            // next says only "GenErr".
            DSI::DSILogUtilities::LogCurrentFailure(log, logNamespace, className, methodName);
            ErrorException exception(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"GenErr"));
            PostError(exception);
            if (nullptr != log)
            {
                log->LogError(logNamespace, className, methodName, exception);
            }
        }
    }
    catch (...)
    {}
    // Reached even when posting or logging threw, for instance when memory ran out again, so no
    // exception leaves the ODBC function through here.
    return SQL_ERROR;
}

void HandleDiagnostics::ClearRecords()
{
    CriticalSectionLock lock(m_lock);
    // Clear tested the bits without the lock; they are read again now that no other thread can be
    // posting or clearing.
    if (0 == m_postedKinds.load(std::memory_order_relaxed))
    {
        return;
    }
    if (m_freeRecords.empty())
    {
        // With an empty pool a swap hands over all records at once, without moving them one by one
        // or allocating. m_records is left empty with the pool's old storage.
        m_freeRecords.swap(m_records);
    }
    else
    {
        for (auto& record : m_records)
        {
            m_freeRecords.push_back(std::move(record));
        }
        m_records.clear();
    }
    m_rowCount = 0;
    m_cursorRowCount = 0;
    m_dynamicFunctionCode = 0;
    // Stored last, after the records and counts are reset, so a lock-free reader that sees 0 also
    // sees the finished clear.
    m_postedKinds.store(0, std::memory_order_release);
}

int32_t HandleDiagnostics::GetRecordCount()
{
    CriticalSectionLock lock(m_lock);
    return static_cast<int32_t>(m_records.size());
}

bool HandleDiagnostics::HasSqlState(const std::string& sqlState)
{
    CriticalSectionLock lock(m_lock);
    // Table states were mapped when posted, so the wanted state is mapped the same way before
    // comparing.
    const std::string wanted =
        (SQL_OV_ODBC2 == m_odbcVersion) ? SqlStateTable::MapToOdbc2(sqlState) : sqlState;
    for (const auto& record : m_records)
    {
        // Compares with the char array as a C string, which relies on the zero padding from
        // CopySqlState.
        if (wanted == record->m_sqlState)
        {
            return true;
        }
    }
    return false;
}

void HandleDiagnostics::CheckOdbcVersion(int32_t version)
{
    if ((SQL_OV_ODBC2 != version) && (SQL_OV_ODBC3 != version) && (SQL_OV_ODBC3_80 != version))
    {
        throw ErrorException(DIAG_HY024, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidAttrVal"));
    }
}

void HandleDiagnostics::SetOdbcVersion(int32_t version)
{
    // Checked before anything is stored: an invalid version throws and the old one stays in force.
    CheckOdbcVersion(version);
    CriticalSectionLock lock(m_lock);
    m_odbcVersion = version;
}

int32_t HandleDiagnostics::GetOdbcVersion()
{
    CriticalSectionLock lock(m_lock);
    return m_odbcVersion;
}

void HandleDiagnostics::SetRowCount(int64_t rowCount)
{
    CriticalSectionLock lock(m_lock);
    m_rowCount = rowCount;
}

void HandleDiagnostics::SetCursorRowCount(int64_t rowCount)
{
    CriticalSectionLock lock(m_lock);
    m_cursorRowCount = rowCount;
}

// Puts records in the order their numbers refer to; the caller holds m_lock. Posting after a read
// can therefore move a record to another number.
void HandleDiagnostics::SortRecords()
{
    // Fewer than two records need no order, so their m_rank is left uncomputed.
    if (m_isSorted || (m_records.size() < 2))
    {
        return;
    }
    for (auto& record : m_records)
    {
        record->m_rank = ComputeRank(*record);
    }
    // Being stable, the sort keeps records of equal row and rank in posting order. Example: a
    // warning and then an error for row 2, and a last warning for row -1, come out as row -1, the
    // row 2 error, the row 2 warning.
    std::stable_sort(m_records.begin(), m_records.end(),
                     [](const std::unique_ptr<DiagRecord>& left, const std::unique_ptr<DiagRecord>& right) {
                         if (left->m_rowNumber != right->m_rowNumber)
                         {
                             return left->m_rowNumber < right->m_rowNumber;
                         }
                         return left->m_rank > right->m_rank;
                     });
    m_isSorted = true;
}

// Answers header fields at once, whatever recordNumber is, and record fields from the sorted list.
// Bad identifiers and record numbers are raised as exceptions, which the two ODBC functions turn
// into SQL_ERROR.
void HandleDiagnostics::GetDiagField(int16_t recordNumber, int16_t fieldIdentifier, int16_t bufferLength,
                                     bool lengthsInBytes, void* value, bool& truncated, int16_t* stringLength)
{
    CriticalSectionLock lock(m_lock);
    truncated = false;
    auto writeText = [&](const orvel_wstring& text) {
        // Only text fields look at the sign. ODBC's type markers such as SQL_IS_INTEGER are
        // negative lengths, and an application may pass one with a numeric field, where
        // bufferLength is ignored.
        if (bufferLength < 0)
        {
            throw ErrorException(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"NoBinaryDiagFields"));
        }
        OrvelWStringHelper::CopyToBufferWithLength(text, !lengthsInBytes, value, bufferLength, stringLength,
                                                   nullptr, &truncated);
    };

    switch (fieldIdentifier)
    {
    case SQL_DIAG_NUMBER:
    {
        // Narrowed to 32 bits first, because WriteNumber copies the variable's full size and a
        // size_t could overrun the application's integer.
        const int32_t count = static_cast<int32_t>(m_records.size());
        WriteNumber(value, &count, sizeof(count));
        return;
    }
    case SQL_DIAG_ROW_COUNT:
        WriteNumber(value, &m_rowCount, sizeof(m_rowCount));
        return;
    case SQL_DIAG_DYNAMIC_FUNCTION:
        writeText(orvel_wstring::FromAscii(m_dynamicFunction));
        return;
    case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
        WriteNumber(value, &m_dynamicFunctionCode, sizeof(m_dynamicFunctionCode));
        return;
    case SQL_DIAG_CURSOR_ROW_COUNT:
        WriteNumber(value, &m_cursorRowCount, sizeof(m_cursorRowCount));
        return;
    // Record fields leave this switch to have recordNumber checked. Unknown identifiers are
    // rejected before that check.
    case SQL_DIAG_SQLSTATE:
    case SQL_DIAG_NATIVE:
    case SQL_DIAG_MESSAGE_TEXT:
    case SQL_DIAG_CLASS_ORIGIN:
    case SQL_DIAG_SUBCLASS_ORIGIN:
    case SQL_DIAG_CONNECTION_NAME:
    case SQL_DIAG_SERVER_NAME:
    case SQL_DIAG_ROW_NUMBER:
    case SQL_DIAG_COLUMN_NUMBER:
        break;
    default:
        throw ErrorException(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidDiagIdent"),
                             {NumberConverter::ConvertInt16ToWString(fieldIdentifier)});
    }

    // The test for less than 1 must come first: a negative number cast to size_t would become
    // huge.
    if ((recordNumber < 1) || (static_cast<size_t>(recordNumber) > m_records.size()))
    {
        // The callers check the number first; reaching here is a caller's fault.
        throw ErrorException(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidDiagRecNum"));
    }
    SortRecords();
    // ODBC numbers records from 1, the vector from 0; the reference is taken after the sort, which
    // moves the entries.
    const DiagRecord& record = *m_records[static_cast<size_t>(recordNumber) - 1];
    switch (fieldIdentifier)
    {
    case SQL_DIAG_SQLSTATE:
        writeText(orvel_wstring::FromAscii(record.m_sqlState));
        return;
    case SQL_DIAG_NATIVE:
        WriteNumber(value, &record.m_nativeError, sizeof(record.m_nativeError));
        return;
    case SQL_DIAG_MESSAGE_TEXT:
        writeText(*record.m_messageInUse);
        return;
    case SQL_DIAG_CLASS_ORIGIN:
        // Decided by the SQLSTATE text, so it follows a custom state as well; the subclass origin
        // below goes by the stored DiagState instead.
        writeText(orvel_wstring::FromAscii((0 == std::strncmp(record.m_sqlState, "IM", 2)) ? ORIGIN_ODBC
                                                                                           : ORIGIN_ISO));
        return;
    case SQL_DIAG_SUBCLASS_ORIGIN:
        writeText(orvel_wstring::FromAscii(SqlStateTable::IsOdbcDefined(record.m_diagState) ? ORIGIN_ODBC
                                                                                            : ORIGIN_ISO));
        return;
    case SQL_DIAG_CONNECTION_NAME:
        writeText(m_connectionName);
        return;
    case SQL_DIAG_SERVER_NAME:
        writeText(m_serverName);
        return;
    case SQL_DIAG_ROW_NUMBER:
        WriteNumber(value, &record.m_rowNumber, sizeof(record.m_rowNumber));
        return;
    // Only SQL_DIAG_COLUMN_NUMBER gets here, as the first switch let no other identifier through.
    // A new record field needs a case in both switches, or it would be answered with the column
    // number.
    default:
        WriteNumber(value, &record.m_columnNumber, sizeof(record.m_columnNumber));
        return;
    }
}

int16_t HandleDiagnostics::SQLGetDiagField(int16_t recordNumber, int16_t fieldIdentifier, void* value,
                                           int16_t bufferLength, int16_t* stringLength)
{
    try
    {
        // Held across the count check and the read, so a Clear on another thread cannot remove the
        // record in between.
        CriticalSectionLock lock(m_lock);
        const bool isHeaderField = (SQL_DIAG_NUMBER == fieldIdentifier) ||
                                   (SQL_DIAG_ROW_COUNT == fieldIdentifier) ||
                                   (SQL_DIAG_DYNAMIC_FUNCTION == fieldIdentifier) ||
                                   (SQL_DIAG_DYNAMIC_FUNCTION_CODE == fieldIdentifier) ||
                                   (SQL_DIAG_CURSOR_ROW_COUNT == fieldIdentifier);
        if (!isHeaderField)
        {
            if (recordNumber <= 0)
            {
                return SQL_ERROR;
            }
            // With two records, numbers 1 and 2 are read, 3 gives SQL_NO_DATA, which ends an
            // application's loop, and 0 gives SQL_ERROR.
            if (static_cast<size_t>(recordNumber) > m_records.size())
            {
                return SQL_NO_DATA;
            }
        }
        bool truncated = false;
        GetDiagField(recordNumber, fieldIdentifier, bufferLength, true, value, truncated, stringLength);
        return truncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (...)
    {
        // The failure is reported by the return code alone; posting it would change the records
        // being read.
        return SQL_ERROR;
    }
}

int16_t HandleDiagnostics::SQLGetDiagRec(int16_t recordNumber, char16_t* sqlState, int32_t* nativeError,
                                         char16_t* message, int16_t bufferLength, int16_t* textLength)
{
    try
    {
        CriticalSectionLock lock(m_lock);
        if (recordNumber <= 0)
        {
            return SQL_ERROR;
        }
        if (static_cast<size_t>(recordNumber) > m_records.size())
        {
            return SQL_NO_DATA;
        }
        bool truncated = false;
        if (nullptr != nativeError)
        {
            // The zero length is ignored, as numeric fields are written at their own size.
            GetDiagField(recordNumber, SQL_DIAG_NATIVE, 0, false, nativeError, truncated, nullptr);
        }
        if (nullptr != sqlState)
        {
            // Six characters hold the five of a SQLSTATE and the terminator.
            GetDiagField(recordNumber, SQL_DIAG_SQLSTATE, 6, false, sqlState, truncated, nullptr);
        }
        // Only a cut message counts for SQL_SUCCESS_WITH_INFO, so whatever the earlier reads set
        // is dropped.
        truncated = false;
        // A caller may pass only textLength to learn the length. A negative bufferLength matters
        // only in this branch, where it ends in SQL_ERROR after the native error and SQLSTATE have
        // been written.
        if ((nullptr != message) || (nullptr != textLength))
        {
            GetDiagField(recordNumber, SQL_DIAG_MESSAGE_TEXT, bufferLength, false, message, truncated,
                         textLength);
        }
        return truncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (...)
    {
        return SQL_ERROR;
    }
}

} // namespace ODBC
} // namespace Orvel
