#pragma once

#include <cstdint>

#include <sql.h>

#include "ODBC/DescriptorHeader.h"
#include "ODBC/HandleDiagnostics.h"
#include "Support/CriticalSection.h"

namespace Orvel {
namespace Support {
class ILogger;
} // namespace Support

namespace ODBC {

class Connection;
class DescriptorDeleteListener;

// The object behind an ODBC descriptor handle, and the base of its four
// kinds (implementation row, implementation parameter, implicit and
// explicit application descriptors). The five public methods are the ODBC
// functions: each takes the descriptor's locks, clears the diagnostics,
// runs a virtual operation, posts what it raised and answers the SQLRETURN.
// The rest of the ODBC layer uses the virtual and internal operations.
//
// Locks: the descriptor's own lock guards the header and the records. A kind
// whose fields come from its owner (the implementation row descriptor reads
// the statement's result) names the owner's lock as its outer lock, which the
// public methods take first. SQLCopyDesc takes the outer locks, then the two
// descriptor locks, each pair in the order of the handle values.
class Descriptor
{
public:
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    virtual ~Descriptor();

    uintptr_t GetHandle() const { return m_handle; }
    // The owning connection (explicit descriptors) or the owning statement's.
    Connection& GetConnection() { return m_connection; }
    HandleDiagnostics& GetDiagnostics() { return m_diagnostics; }
    Support::CriticalSection& GetLock() { return m_lock; }

    // The ODBC functions; lengths as the functions define them.
    SQLRETURN SQLCopyDesc(Descriptor& source); // called on the target
    SQLRETURN SQLGetDescFieldW(SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                               SQLINTEGER bufferLength, SQLINTEGER* stringLength);
    SQLRETURN SQLGetDescRecW(SQLSMALLINT record, SQLWCHAR* name, SQLSMALLINT bufferLength,
                             SQLSMALLINT* nameLength, SQLSMALLINT* type, SQLSMALLINT* subType, SQLLEN* length,
                             SQLSMALLINT* precision, SQLSMALLINT* scale, SQLSMALLINT* nullable);
    SQLRETURN SQLSetDescFieldW(SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                               SQLINTEGER bufferLength);
    SQLRETURN SQLSetDescRec(SQLSMALLINT record, SQLSMALLINT type, SQLSMALLINT subType, SQLLEN length,
                            SQLSMALLINT precision, SQLSMALLINT scale, SQLPOINTER data, SQLLEN* stringLength,
                            SQLLEN* indicator);

    // ---- Virtual operations ----
    virtual bool IsExplicit() const { return false; }
    // Only explicit descriptors keep listeners; the others throw
    // ODBCInternalException "CannotAssocNonExpDescWithDeleteListener".
    virtual void AddDeleteListener(DescriptorDeleteListener* listener);
    virtual void RemoveDeleteListener(DescriptorDeleteListener* listener);
    // Reads a field; diagnostics (or null) receive a text truncation warning.
    virtual void GetField(HandleDiagnostics* diagnostics, int16_t recordNumber, int16_t fieldId, void* value,
                          int32_t bufferLength, int32_t* stringLength, bool lengthsInCharacters) = 0;
    // Stores a field whose value is passed by pointer (pointer fields: the
    // pointer is the value; strings: the application's text and its length).
    virtual void SetFieldValue(int16_t recordNumber, int16_t fieldId, void* value, int32_t bufferLength) = 0;
    virtual bool HasRecord(int16_t recordNumber) = 0;
    // Throws ODBCInternalException "CannotDropRecOfImplRowDesc" here.
    virtual void DropRecord(int16_t recordNumber);
    // SQLSetDescField: the writability check, then the value read by its
    // kind and stored through SetFieldValue.
    virtual void SetField(int16_t recordNumber, int16_t fieldId, void* value, int32_t bufferLength);
    // Runs with this descriptor's and the source's locks held.
    virtual void CopyFrom(Descriptor& source) = 0;
    virtual void GetRecord(HandleDiagnostics* diagnostics, int16_t recordNumber, SQLWCHAR* name,
                           int16_t bufferLength, int16_t* stringLength, int16_t* type, int16_t* subType,
                           SQLLEN* length, int16_t* precision, int16_t* scale, int16_t* nullable) = 0;
    virtual void SetRecord(int16_t recordNumber, int16_t type, int16_t subType, SQLLEN length,
                           int16_t precision, int16_t scale, void* data, SQLLEN* stringLength,
                           SQLLEN* indicator) = 0;
    // Throws for a field that SQLSetDescField may not write on this kind.
    virtual void CheckFieldWritable(int16_t fieldId) = 0;
    virtual bool IsHeaderField(int16_t fieldId) = 0;

    // ---- Internal operations ----
    // A header field into value (8 or 2 bytes) and its length (or null).
    // Throws ODBCInternalException "InvalidOutputBuff" for a null value and
    // "DescFieldNotSupported" for a record field.
    void GetHeaderFieldInternal(int16_t fieldId, void* value, int32_t* length);
    // A numeric or pointer record field, under the lock. Throws
    // "InvalidOutputBuff" for a null value, "CannotGetStrDescFieldInNonStrMethod"
    // for a text field.
    void GetRecordFieldInternal(int16_t recordNumber, int16_t fieldId, void* value);
    // Writes a header field: value points at the number (64 bits for
    // ARRAY_SIZE and BIND_TYPE, 16 for COUNT), or is itself the pointer for
    // the three pointer fields. A record field throws ErrorException
    // "InvalidDescFieldIdent" (HY091).
    void SetHeaderFieldInternal(int16_t fieldId, void* value);
    // Copies the type and size fields of one record of the source into one
    // of this descriptor, concise type first so that its defaults are then
    // overwritten by the copied sizes.
    void CopyRecordTypeFields(Descriptor& source, int16_t sourceRecord, int16_t targetRecord);

    // The header's COUNT, never negative.
    uint16_t GetCount();

protected:
    // The diagnostics take the parent's locale and ODBC version.
    Descriptor(uintptr_t handle, Connection& connection, HandleDiagnostics& parentDiagnostics,
               int16_t allocType);

    // A lock to take before this descriptor's own in the public methods, or
    // null (the implementation row descriptor gives its statement's).
    virtual Support::CriticalSection* GetOuterLock() { return nullptr; }

    // Header read and write for the kinds' GetField and SetFieldValue.
    void ReadHeaderField(int16_t fieldId, void* value, int32_t* length);
    void WriteHeaderField(int16_t fieldId, void* value);

    // The log of the connection or statement.
    Support::ILogger* GetLog() { return m_log; }

    uintptr_t m_handle;
    DescriptorHeader m_header;
    HandleDiagnostics m_diagnostics;
    Support::ILogger* m_log;
    Support::CriticalSection m_lock;
    Connection& m_connection;

private:
    template <typename Body> SQLRETURN RunPublic(const char* methodName, int16_t fieldId, const Body& body);
};

} // namespace ODBC
} // namespace Orvel
