/*
 * Sends each attribute of a connection to the place that holds it: the value store inherited from
 * Attributes, a keyed property of the data store's connection or one of its custom properties. The
 * lookups in AttributeKeyMaps choose the place for both setting and reading. A set passes the
 * support and read-only checks, is converted to typed data, is stored and is then announced to the
 * listeners. The entry points do this under m_lock; GetKind and CopyAttributeValue rely on their
 * caller to hold it.
 */
#include "ODBC/ConnectionAttributes.h"

#include <sql.h>
#include <sqlext.h>

#include "DSI/DSITrace.h"
#include "DSI/IConnection.h"
#include "ODBC/AttributeKeyMaps.h"
#include "ODBC/Connection.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/NoDataException.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// Marked noreturn so that methods with a result can end in this call without a return after it.
// The id goes into the message in decimal.
[[noreturn]] void RaiseInvalidIdentifier(int32_t attribute)
{
    throw ErrorException(DIAG_HY092, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidAttrIdent"),
                         {NumberConverter::ConvertInt32ToWString(attribute)});
}

void RequireAsyncSupport(bool isSupported)
{
    if (!isSupported)
    {
        // HYC00 says that an optional feature is not there; HY092 would call the identifier itself
        // invalid.
        throw ErrorException(DIAG_HYC00, COMPONENT_ID_ODBC, orvel_wstring(u"SetAsyncEnabNotSupported"));
    }
}

} // namespace

ConnectionAttributes::ConnectionAttributes(Connection& connection, HandleDiagnostics& diagnostics)
    : Attributes(diagnostics), m_connection(connection)
{
    // CopyAttributeValue raises NoDataException for an own-stored connection attribute without a
    // value, so the switches begin with 0 and not with nothing.
    StoreValue(SQL_ATTR_ASYNC_ENABLE, AttributeData::MakeNewUIntNativeAttributeData(0));
    StoreValue(SQL_ATTR_METADATA_ID, AttributeData::MakeNewUInt32AttributeData(0));
    StoreValue(SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, AttributeData::MakeNewUInt32AttributeData(0));
}

void ConnectionAttributes::OnParentAttributeChanged(int32_t attribute, uint64_t value, int32_t)
{
    // The parent's length is dropped and 0 passed on. The checks of a direct set apply here too,
    // so this can throw as well.
    SetAttribute(attribute, value, 0);
}

// Asks the connection table, then the statement table and the data store last, so a custom
// property cannot take over an id that either table knows. An id that nobody claims is logged,
// when there is a log, and then refused.
int32_t ConnectionAttributes::GetKind(int32_t attribute, bool& isStatementAttribute)
{
    int32_t kind = 0;
    isStatementAttribute = false;
    if (AttributeKeyMaps::FindConnectionAttributeType(attribute, kind))
    {
        return kind;
    }
    if (AttributeKeyMaps::FindStatementAttributeType(attribute, kind))
    {
        isStatementAttribute = true;
        return kind;
    }
    DSI::IConnection* dataStore = m_connection.GetDataStoreConnection();
    if (dataStore->IsCustomProperty(attribute))
    {
        return dataStore->GetCustomPropertyType(attribute);
    }
    ILogger* log = m_connection.GetLog();
    if (nullptr != log)
    {
        log->LogInfo("Orvel::ODBC", "ConnectionAttributes", "SetAttribute", "Invalid attribute: %d",
                     static_cast<int>(attribute));
    }
    RaiseInvalidIdentifier(attribute);
}

void ConnectionAttributes::SetAttribute(int32_t attribute, uint64_t value, int32_t length)
{
    DSI::DSITrace::LogEntry(m_connection.GetLog(), "Orvel::ODBC", "ConnectionAttributes", "SetAttribute");
    // Held until the listeners have been told, so that two threads setting one attribute reach the
    // store and the listeners in the same order.
    CriticalSectionLock lock(m_lock);
    // Only switching on needs support; a value of 0 skips this test.
    if ((SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE == attribute) && (1 == value))
    {
        RequireAsyncSupport(1 == m_connection.GetInfo(SQL_ASYNC_DBC_FUNCTIONS)->GetUInt32Value());
    }
    if ((SQL_ATTR_ASYNC_ENABLE == attribute) && (1 == value))
    {
        // The mode tells apart several levels of support, so anything but 0 will do, while the
        // switch above needs exactly 1.
        RequireAsyncSupport(0 != m_connection.GetInfo(SQL_ASYNC_MODE)->GetUInt32Value());
    }
    // Both tables are asked because statement attributes can be set on a connection too.
    if (AttributeKeyMaps::IsReadOnlyConnectionAttribute(attribute) ||
        AttributeKeyMaps::IsReadOnlyStatementAttribute(attribute))
    {
        throw ErrorException(DIAG_HY092, COMPONENT_ID_ODBC, orvel_wstring(u"CannotSetReadOnlyAttr"));
    }

    bool isStatementAttribute = false;
    const int32_t kind = GetKind(attribute, isStatementAttribute);
    // Converted before anything is stored: a value that cannot be converted leaves the old one in
    // place.
    AutoPtr<AttributeData> data = MakeAttributeValue(value, kind, length);
    if (isStatementAttribute)
    {
        if (!AttributeKeyMaps::IsValidStatementValue(attribute, value))
        {
            if (SQL_ATTR_CURSOR_TYPE == attribute)
            {
                // Only forward-only cursors: the request is noted and dropped.
                m_diagnostics.PostWarning(DIAG_01S02, COMPONENT_ID_ODBC,
                                          orvel_wstring(u"OptAttrValChangedWarn"), UNKNOWN_ROW_NUMBER,
                                          UNKNOWN_COLUMN_NUMBER);
                // Leaves before the store and the listeners: the earlier default stays, and the
                // caller sees a warning instead of an error.
                return;
            }
            throw ErrorException(DIAG_HY024, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidAttrVal"));
        }
        StoreValue(attribute, std::move(data));
    }
    else
    {
        int32_t key = 0;
        // Tested before the key lookup, so an own-stored id stays here even if it also has a key.
        // Ids unknown to all have been refused by GetKind, before the last branch could pass them
        // to the data store.
        if (AttributeKeyMaps::IsOwnStoredConnectionAttribute(attribute))
        {
            StoreValue(attribute, std::move(data));
        }
        else if (AttributeKeyMaps::FindConnectionAttributeKey(attribute, key))
        {
            m_connection.GetDataStoreConnection()->SetProperty(key, std::move(data));
        }
        else
        {
            m_connection.GetDataStoreConnection()->SetCustomProperty(attribute, std::move(data));
        }
    }
    // Reached only once the value has been accepted. The listeners get the caller's own value and
    // length, since data has been moved away by now.
    NotifyListeners(attribute, value, length);
}

namespace {

// Null stays null, so that "not set" survives the copy.
AutoPtr<AttributeData> CopyOf(const AttributeData* value)
{
    return (nullptr == value) ? AutoPtr<AttributeData>() : value->Clone();
}

} // namespace

AutoPtr<AttributeData> ConnectionAttributes::GetAttributeValue(int32_t attribute)
{
    CriticalSectionLock lock(m_lock);
    return CopyAttributeValue(attribute);
}

AutoPtr<AttributeData> ConnectionAttributes::CopyAttributeValue(int32_t attribute)
{
    // A statement attribute is answered here only if a value is held; without one the search goes
    // on through the connection attributes and the custom properties.
    if (AttributeKeyMaps::IsStatementAttribute(attribute))
    {
        AttributeData* stored = FindValue(attribute);
        if (nullptr != stored)
        {
            return stored->Clone();
        }
    }
    // Reading this one is refused as an unknown id would be, before the data store is asked.
    if (SQL_ATTR_ANSI_APP == attribute)
    {
        RaiseInvalidIdentifier(attribute);
    }
    if (AttributeKeyMaps::IsOwnStoredConnectionAttribute(attribute))
    {
        AttributeData* stored = FindValue(attribute);
        if (nullptr == stored)
        {
            // Tells a known attribute without a value apart from an unknown identifier, which ends
            // in HY092.
            throw NoDataException(orvel_wstring(u"AttrValNotFound"));
        }
        return stored->Clone();
    }
    int32_t key = 0;
    DSI::IConnection* dataStore = m_connection.GetDataStoreConnection();
    if (AttributeKeyMaps::FindConnectionAttributeKey(attribute, key))
    {
        return dataStore->GetProperty(key);
    }
    if (dataStore->IsCustomProperty(attribute))
    {
        return CopyOf(dataStore->GetCustomProperty(attribute));
    }
    RaiseInvalidIdentifier(attribute);
}

void ConnectionAttributes::GetAttribute(int32_t attribute, void* out, int32_t bufferLength,
                                        int32_t* outLength)
{
    CriticalSectionLock lock(m_lock);
    // The temporary copy lives until the end of this statement, so the plain pointer taken from it
    // stays valid while the value is written out.
    WriteAttributeValue(&m_diagnostics, CopyAttributeValue(attribute).Get(), bufferLength, out, outLength);
}

AutoPtr<AttributeData> ConnectionAttributes::GetStatementDefault(int32_t attribute)
{
    CriticalSectionLock lock(m_lock);
    int32_t kind = 0;
    if (AttributeKeyMaps::IsOwnStoredStatementAttribute(attribute) ||
        AttributeKeyMaps::IsOwnStoredConnectionAttribute(attribute))
    {
        return CopyOf(FindValue(attribute));
    }
    if (AttributeKeyMaps::FindStatementAttributeType(attribute, kind) ||
        AttributeKeyMaps::FindConnectionAttributeType(attribute, kind))
    {
        // A known id that is not stored here gives null, and only an unknown one raises an error.
        return AutoPtr<AttributeData>();
    }
    RaiseInvalidIdentifier(attribute);
}

AutoPtr<AttributeData> ConnectionAttributes::GetStoredStatementValue(int32_t attribute)
{
    CriticalSectionLock lock(m_lock);
    // Raises nothing, unlike GetStatementDefault: an id that is no statement attribute gives null,
    // just as an unset one does.
    return CopyOf(AttributeKeyMaps::IsStatementAttribute(attribute) ? FindValue(attribute) : nullptr);
}

bool ConnectionAttributes::IsCustomAttribute(int32_t attribute)
{
    CriticalSectionLock lock(m_lock);
    return m_connection.GetDataStoreConnection()->IsCustomProperty(attribute);
}

int32_t ConnectionAttributes::GetCustomAttributeType(int32_t attribute)
{
    CriticalSectionLock lock(m_lock);
    DSI::IConnection* dataStore = m_connection.GetDataStoreConnection();
    if (!dataStore->IsCustomProperty(attribute))
    {
        RaiseInvalidIdentifier(attribute);
    }
    return dataStore->GetCustomPropertyType(attribute);
}

} // namespace ODBC
} // namespace Orvel
