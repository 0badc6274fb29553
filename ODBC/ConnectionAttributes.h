#pragma once

#include <cstdint>

#include "ODBC/Attributes.h"

namespace Orvel {
namespace ODBC {

class Connection;

// The attributes of one connection. The asynchronous switches and
// SQL_ATTR_METADATA_ID are kept here, as is every statement attribute set on
// the connection (the default of its later statements, passed on at once to
// the statement stores listening); the other connection attributes live in
// the data store's connection, as properties or custom properties.
class ConnectionAttributes : public Attributes
{
public:
    ConnectionAttributes(Connection& connection, HandleDiagnostics& diagnostics);

    void OnParentAttributeChanged(int32_t attribute, uint64_t value, int32_t length) override;
    void GetAttribute(int32_t attribute, void* out, int32_t bufferLength, int32_t* outLength) override;
    void SetAttribute(int32_t attribute, uint64_t value, int32_t length) override;

    // The getters answer a copy taken under the store's lock: another thread
    // may set the attribute again (and free the value held) at any time.
    // The value as held here or by the data store.
    Support::AutoPtr<Support::AttributeData> GetAttributeValue(int32_t attribute);
    // What a new statement starts from: an own-stored statement attribute's
    // value set here, or null.
    Support::AutoPtr<Support::AttributeData> GetStatementDefault(int32_t attribute);
    // The value set here for a statement attribute, or null.
    Support::AutoPtr<Support::AttributeData> GetStoredStatementValue(int32_t attribute);
    bool IsCustomAttribute(int32_t attribute);
    // "InvalidAttrIdent" (HY092) when the data store does not claim the id.
    int32_t GetCustomAttributeType(int32_t attribute);

private:
    // GetAttributeValue under the lock.
    Support::AutoPtr<Support::AttributeData> CopyAttributeValue(int32_t attribute);
    // The kind of a connection, statement or custom attribute.
    int32_t GetKind(int32_t attribute, bool& isStatementAttribute);

    Connection& m_connection;
};

} // namespace ODBC
} // namespace Orvel
