#pragma once

#include <cstdint>

#include <sql.h>

#include "ODBC/HandleDiagnostics.h"

namespace Orvel {
namespace ODBC {

class Connection;

// Stand-in for the descriptor object until it lands: the public calls the
// entry points make, each refusing with "FuncSeqErr".
class Descriptor
{
public:
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    virtual ~Descriptor();

    uintptr_t GetHandle() const { return m_handle; }
    Connection& GetConnection() { return m_connection; }
    HandleDiagnostics& GetDiagnostics() { return m_diagnostics; }

    SQLRETURN SQLCopyDesc(Descriptor& source); // called on the target
    SQLRETURN SQLGetDescFieldW(SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value, SQLINTEGER bufferLength,
                               SQLINTEGER* stringLength);
    SQLRETURN SQLGetDescRecW(SQLSMALLINT record, SQLWCHAR* name, SQLSMALLINT bufferLength,
                             SQLSMALLINT* nameLength, SQLSMALLINT* type, SQLSMALLINT* subType, SQLLEN* length,
                             SQLSMALLINT* precision, SQLSMALLINT* scale, SQLSMALLINT* nullable);
    SQLRETURN SQLSetDescFieldW(SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value, SQLINTEGER bufferLength);
    SQLRETURN SQLSetDescRec(SQLSMALLINT record, SQLSMALLINT type, SQLSMALLINT subType, SQLLEN length,
                            SQLSMALLINT precision, SQLSMALLINT scale, SQLPOINTER data, SQLLEN* stringLength,
                            SQLLEN* indicator);

protected:
    Descriptor(uintptr_t handle, Connection& connection);

private:
    uintptr_t m_handle;
    Connection& m_connection;
    HandleDiagnostics m_diagnostics;
};

} // namespace ODBC
} // namespace Orvel
