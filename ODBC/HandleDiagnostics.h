#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Support/CriticalSection.h"
#include "Support/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
class ILogger;
class IMessageSource;
} // namespace Support

namespace ODBC {

class DataWarningOrError;

// One diagnostic record of a handle.
struct DiagRecord
{
    Support::orvel_wstring m_message;
    // What SQL_DIAG_MESSAGE_TEXT returns: m_message, or the handle's shared
    // truncation message.
    const Support::orvel_wstring* m_messageInUse = nullptr;
    int64_t m_rowNumber = -1;
    int32_t m_columnNumber = -1;
    int32_t m_diagState = 0;
    char m_sqlState[8] = {};
    int32_t m_rank = 0;
    int32_t m_nativeError = 0;
};

// The diagnostic records of one ODBC handle. The handle clears it at the
// start of every ODBC function and posts its errors to it; converters and
// the data store post warnings to it through IWarningListener; the
// application reads it with SQLGetDiagField and SQLGetDiagRec.
//
// SQLSTATEs come from the DiagState table and are mapped to ODBC 2.x ones
// for an application that declared ODBC 2.x; a data store's own SQLSTATE is
// reported unchanged. Message texts are resolved through the handle's
// message source in the handle's locale when posted. Records are ranked and
// sorted (by row, then errors before warnings) the first time a record field
// is read after a posting.
//
// Every operation takes the object's lock, which is the innermost lock of a
// handle: only the message source and the string converter are called under it.
class HandleDiagnostics : public Support::IWarningListener
{
public:
    // Neither the message source nor anything else given is owned; the
    // source must outlive this object (it lives as long as the data store's
    // driver). A null source leaves messages at their keys.
    HandleDiagnostics(Support::IMessageSource* messageSource, const Support::orvel_wstring& serverName,
                      const Support::orvel_wstring& connectionName);
    ~HandleDiagnostics() override;

    HandleDiagnostics(const HandleDiagnostics&) = delete;
    HandleDiagnostics& operator=(const HandleDiagnostics&) = delete;

    std::string GetLocale();
    // Stores the locale and loads the shared truncation message in it.
    void SetLocale(const std::string& locale);

    // Errors. A DiagState outside the error states (15 to 106) is posted as
    // HY000; a custom SQLSTATE is used unchanged with DiagState HY000.
    void PostError(const Support::ErrorException& exception);
    void PostError(const std::string& customState, int32_t componentId,
                   const Support::orvel_wstring& messageKey, int64_t rowNumber, int32_t columnNumber);
    void PostError(const std::string& customState, int32_t componentId,
                   const Support::orvel_wstring& messageKey,
                   const std::vector<Support::orvel_wstring>& messageParameters, int64_t rowNumber,
                   int32_t columnNumber);
    void PostError(Support::DiagState diagState, int32_t componentId,
                   const Support::orvel_wstring& messageKey, int64_t rowNumber, int32_t columnNumber);
    void PostError(Support::DiagState diagState, int32_t componentId,
                   const Support::orvel_wstring& messageKey,
                   const std::vector<Support::orvel_wstring>& messageParameters, int64_t rowNumber,
                   int32_t columnNumber);
    // Finished text and native error code.
    void PostErrorText(const std::string& customState, int32_t nativeError,
                       const Support::orvel_wstring& text, int64_t rowNumber, int32_t columnNumber);
    void PostErrorText(Support::DiagState diagState, int32_t nativeError, const Support::orvel_wstring& text,
                       int64_t rowNumber, int32_t columnNumber);

    // Warnings. A warning posted with an error DiagState carries that error's
    // SQLSTATE but ranks as DiagState 0; a DiagState outside the table
    // carries HY000's.
    void PostWarningText(const std::string& customState, int32_t nativeError,
                         const Support::orvel_wstring& text, int64_t rowNumber, int32_t columnNumber);
    void PostWarningText(Support::DiagState diagState, int32_t nativeError,
                         const Support::orvel_wstring& text, int64_t rowNumber, int32_t columnNumber);
    // An exception as a warning, for its row and column: the failure of a
    // later parameter set names that set.
    void PostWarning(const Support::ErrorException& exception, const std::string& customState);
    void PostWarning(const Support::ErrorException& exception, Support::DiagState diagState) override;
    void PostWarning(const std::string& customState, int32_t componentId,
                     const Support::orvel_wstring& messageKey,
                     const std::vector<Support::orvel_wstring>& messageParameters, int64_t rowNumber,
                     int32_t columnNumber);
    void PostWarning(Support::DiagState diagState, int32_t componentId,
                     const Support::orvel_wstring& messageKey,
                     const std::vector<Support::orvel_wstring>& messageParameters, int64_t rowNumber,
                     int32_t columnNumber);
    void PostWarning(const std::string& customState, int32_t componentId,
                     const Support::orvel_wstring& messageKey, int64_t rowNumber, int32_t columnNumber);
    void PostWarning(Support::DiagState diagState, int32_t componentId,
                     const Support::orvel_wstring& messageKey, int64_t rowNumber,
                     int32_t columnNumber) override;

    // The outcome of converting one cell of a fetched row.
    void PostDataWarningOrError(const DataWarningOrError& outcome);
    // A truncation of a cell: the preloaded message, no lookup.
    void PostTruncationWarning(const Support::ErrorException& truncation);

    // The boundary of a handle's ODBC method, called inside a catch block:
    // posts the failure in flight (an ErrorException as it is, running out
    // of memory as "MemAllocErr", anything else as "GenErr"), logs it at
    // error level with the method's name and answers SQL_ERROR. A failure
    // while posting or logging is swallowed.
    int16_t PostCurrentFailure(Support::ILogger* log, const char* className, const char* methodName);

    // Moves the records to the pool and resets the header counts, when
    // anything was posted since the last clear. Inline: every call clears its
    // handle's diagnostics, mostly empty.
    void Clear()
    {
        m_isNamingParameterSets.store(false, std::memory_order_relaxed);
        if (0 != m_postedKinds.load(std::memory_order_acquire))
        {
            ClearRecords();
        }
    }

    // Until the next Clear, the text of a record with a row number names it
    // as the parameter set: an array's failure read by its text alone (as
    // pyodbc shows it) still finds its line.
    void NameParameterSets() { m_isNamingParameterSets.store(true, std::memory_order_relaxed); }

    int32_t GetRecordCount();
    // Anything posted since the last clear: Clear has work.
    bool HasPosted() { return 0 != m_postedKinds.load(std::memory_order_acquire); }
    bool HasError() { return 0 != (m_postedKinds.load(std::memory_order_acquire) & POSTED_ERROR); }
    bool HasWarning() { return 0 != (m_postedKinds.load(std::memory_order_acquire) & POSTED_WARNING); }
    // Whether a record carries the SQLSTATE (mapped first for ODBC 2.x).
    bool HasSqlState(const std::string& sqlState);
    // 2, 3 or 380; any other value raises HY024 "InvalidAttrVal".
    void SetOdbcVersion(int32_t version);
    static void CheckOdbcVersion(int32_t version);
    int32_t GetOdbcVersion();

    void SetRowCount(int64_t rowCount);
    void SetCursorRowCount(int64_t rowCount);

    // The common reader of both ODBC functions. Text is written in bytes or
    // characters as asked, and truncated tells whether it was cut.
    void GetDiagField(int16_t recordNumber, int16_t fieldIdentifier, int16_t bufferLength,
                      bool lengthsInBytes, void* value, bool& truncated, int16_t* stringLength);

    int16_t SQLGetDiagField(int16_t recordNumber, int16_t fieldIdentifier, void* value, int16_t bufferLength,
                            int16_t* stringLength);
    int16_t SQLGetDiagRec(int16_t recordNumber, char16_t* sqlState, int32_t* nativeError, char16_t* message,
                          int16_t bufferLength, int16_t* textLength);

private:
    // Clear's work when something was posted.
    void ClearRecords();

    DiagRecord& TakeRecord();
    // The SQLSTATE of a DiagState, mapped for ODBC 2.x.
    std::string MapSqlState(int32_t diagState) const;
    // A null text takes the shared truncation message; the SQLSTATE is its
    // first five characters.
    void AddRecord(bool isError, const char* sqlState, int32_t diagState, int32_t nativeError,
                   const Support::orvel_wstring* text, int64_t rowNumber, int32_t columnNumber);
    void AddError(Support::ErrorException& exception);
    void AddWarning(const char* sqlState, int32_t diagState, int32_t nativeError,
                    const Support::orvel_wstring& text, int64_t rowNumber, int32_t columnNumber);
    // Under m_lock.
    void LoadTruncationMessage();
    void AddTruncationWarning(const char* sqlState, int32_t diagState, int64_t rowNumber,
                              int32_t columnNumber);
    // The SQLSTATE and DiagState a warning is recorded with; only states from
    // the table take the truncation shortcut.
    struct WarningState
    {
        std::string m_sqlState;
        int32_t m_diagState;
        bool m_isFromTable;
    };
    static WarningState CustomWarningState(const std::string& customState);
    // Under the lock: reads the ODBC version.
    WarningState TableWarningState(Support::DiagState diagState) const;
    // ownNativeError: the native error that replaces the message's (an
    // exception's own, such as Cassandra's code), or null.
    void PostWarningRecord(const WarningState& state, int32_t componentId,
                           const Support::orvel_wstring& messageKey,
                           const std::vector<Support::orvel_wstring>* messageParameters, int64_t rowNumber,
                           int32_t columnNumber, const int32_t* ownNativeError = nullptr);
    void PostExceptionAsWarning(const Support::ErrorException& exception, const WarningState& state);
    void LoadWarning(int32_t componentId, const Support::orvel_wstring& messageKey,
                     const std::vector<Support::orvel_wstring>* messageParameters,
                     Support::orvel_wstring& text, int32_t& nativeError);
    void SortRecords();

    // The kinds of record posted since the last clear (POSTED_ bits), in one
    // word: written under the lock; read without it by the checks every call
    // makes (a call that posted nothing pays no lock for them). First, so
    // that it shares the owning handle's hot cache line where the handle
    // places this object.
    static constexpr uint8_t POSTED_ERROR = 1;
    static constexpr uint8_t POSTED_WARNING = 2;
    std::atomic<uint8_t> m_postedKinds;
    std::atomic<bool> m_isNamingParameterSets{false};
    int64_t m_rowCount;
    int64_t m_cursorRowCount;
    std::string m_dynamicFunction;
    int32_t m_dynamicFunctionCode;
    Support::orvel_wstring m_serverName;
    Support::orvel_wstring m_connectionName;
    Support::orvel_wstring m_truncationMessage;
    std::string m_locale;
    Support::CriticalSection m_lock;
    std::vector<std::unique_ptr<DiagRecord>> m_freeRecords;
    std::vector<std::unique_ptr<DiagRecord>> m_records;
    Support::IMessageSource* m_messageSource;
    int32_t m_truncationNativeError;
    // Whether m_truncationMessage holds the message of m_locale.
    bool m_isTruncationMessageLoaded;
    bool m_isSorted;
    int32_t m_odbcVersion;
};

} // namespace ODBC
} // namespace Orvel
