/*
 * Implements ODBC statement attributes by routing every get or set to the place that holds the
 * value: a descriptor header field, a descriptor handle, the attribute store of this object, or
 * the data store's statement properties. Construction seeds the values from the connection's
 * defaults, and the object then listens to the connection so that later changes there reach the
 * statement. Setting runs through permission checks, routing, conversion to a typed value and
 * validation, in that order. A value that the data store replaces with its nearest valid one has
 * its predecessor kept until RestorePreviousValues puts it back. The public accessors take the
 * object's lock, and the internal helpers LookUp and SetInDataStore rely on it being held.
 */
#include "ODBC/StatementAttributes.h"

#include <cstring>

#include <sql.h>
#include <sqlext.h>

#include "DSI/DSIStatement.h"
#include "DSI/DSITrace.h"
#include "DSI/IConnection.h"
#include "ODBC/DescriptorHeader.h"
#include "DSI/IStatement.h"
#include "ODBC/AttributeKeyMaps.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/IStatementAttributeOwner.h"
#include "ODBC/NoDataException.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// Maps one statement attribute to the descriptor and header field that really hold it. For
// example, SQL_ATTR_PARAMSET_SIZE is SQL_DESC_ARRAY_SIZE on the APD, so no copy of it is kept with
// the statement's own values.
struct DescriptorField
{
    int32_t m_attribute;
    StatementDescriptor m_descriptor;
    int16_t m_field;
};

// The statement attributes that are header fields of a descriptor.
constexpr DescriptorField DESCRIPTOR_FIELDS[] = {
    {SQL_ATTR_ROW_BIND_TYPE, StatementDescriptor::ARD, SQL_DESC_BIND_TYPE},
    {SQL_ATTR_PARAM_BIND_OFFSET_PTR, StatementDescriptor::APD, SQL_DESC_BIND_OFFSET_PTR},
    {SQL_ATTR_PARAM_BIND_TYPE, StatementDescriptor::APD, SQL_DESC_BIND_TYPE},
    {SQL_ATTR_PARAM_OPERATION_PTR, StatementDescriptor::APD, SQL_DESC_ARRAY_STATUS_PTR},
    {SQL_ATTR_PARAM_STATUS_PTR, StatementDescriptor::IPD, SQL_DESC_ARRAY_STATUS_PTR},
    {SQL_ATTR_PARAMS_PROCESSED_PTR, StatementDescriptor::IPD, SQL_DESC_ROWS_PROCESSED_PTR},
    {SQL_ATTR_PARAMSET_SIZE, StatementDescriptor::APD, SQL_DESC_ARRAY_SIZE},
    {SQL_ATTR_ROW_BIND_OFFSET_PTR, StatementDescriptor::ARD, SQL_DESC_BIND_OFFSET_PTR},
    {SQL_ATTR_ROW_OPERATION_PTR, StatementDescriptor::ARD, SQL_DESC_ARRAY_STATUS_PTR},
    {SQL_ATTR_ROW_STATUS_PTR, StatementDescriptor::IRD, SQL_DESC_ARRAY_STATUS_PTR},
    {SQL_ATTR_ROWS_FETCHED_PTR, StatementDescriptor::IRD, SQL_DESC_ROWS_PROCESSED_PTR},
    {SQL_ATTR_ROW_ARRAY_SIZE, StatementDescriptor::ARD, SQL_DESC_ARRAY_SIZE},
};

// Returns a pointer into the constant table, which stays valid for the life of the program, or
// null when the attribute isn't a descriptor header field. Both SetAttribute and GetAttribute use
// that null to go on to the other kinds of attribute.
const DescriptorField* FindDescriptorField(int32_t attribute)
{
    for (const DescriptorField& field : DESCRIPTOR_FIELDS)
    {
        if (field.m_attribute == attribute)
        {
            return &field;
        }
    }
    return nullptr;
}

// Every attribute other than the three named ones yields the IPD, so callers must first make sure
// that they hold a descriptor handle attribute.
StatementDescriptor GetHandleDescriptor(int32_t attribute)
{
    switch (attribute)
    {
    case SQL_ATTR_APP_ROW_DESC:
        return StatementDescriptor::ARD;
    case SQL_ATTR_APP_PARAM_DESC:
        return StatementDescriptor::APD;
    case SQL_ATTR_IMP_ROW_DESC:
        return StatementDescriptor::IRD;
    default:
        return StatementDescriptor::IPD;
    }
}

// Being noreturn lets LookUp end with this call without returning a value.
[[noreturn]] void RaiseInvalidIdentifier(int32_t attribute)
{
    throw ErrorException(DIAG_HY092, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidAttrIdent"),
                         {NumberConverter::ConvertInt32ToWString(attribute)});
}

[[noreturn]] void RaiseInvalidValue()
{
    throw ErrorException(DIAG_HY024, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidAttrVal"));
}

// The data store's connection property behind SQL_ATTR_AUTO_IPD; null when
// it has none.
AutoPtr<AttributeData> GetAutoIpdProperty(Connection& connection)
{
    int32_t key = 0;
    if (!AttributeKeyMaps::FindConnectionAttributeKey(SQL_ATTR_AUTO_IPD, key))
    {
        return AutoPtr<AttributeData>();
    }
    // Only an ErrorException is turned into the null result; an exception of another type still
    // reaches the caller.
    try
    {
        return connection.GetDataStoreConnection()->GetProperty(key);
    }
    catch (const ErrorException&)
    {
        return AutoPtr<AttributeData>();
    }
}

} // namespace

StatementAttributes::StatementAttributes(IStatementAttributeOwner& statement,
                                         ConnectionAttributes& connectionAttributes)
    : Attributes(statement.GetDiagnostics()), m_statement(statement),
      m_connectionAttributes(connectionAttributes)
{
    const AutoPtr<AttributeData> autoIpd = GetAutoIpdProperty(statement.GetConnection());
    // A missing property counts as off: a property value of 1 stores 1, while null, 0 or 2 stores
    // 0.
    const bool isAutoIpd = !autoIpd.IsNull() && (1 == autoIpd->GetUIntNativeValue());
    StoreValue(SQL_ATTR_ENABLE_AUTO_IPD, AttributeData::MakeNewUIntNativeAttributeData(isAutoIpd ? 1 : 0));

    // These attributes are kept in this object. Each takes the connection's default if there is
    // one and it passes validation, otherwise the built-in default, so a bad connection value
    // can't make construction fail here.
    for (const int32_t attribute : {-2, -1, 2, 4, 6, 7, 9, 12, 14, 10014})
    {
        const AutoPtr<AttributeData> inherited = connectionAttributes.GetStatementDefault(attribute);
        // The connection keeps SQL_ATTR_METADATA_ID as a uint32.
        const uint64_t value = inherited.IsNull() ? 0 : inherited->GetUIntNativeValue();
        const bool isUsable =
            !inherited.IsNull() && AttributeKeyMaps::IsValidStatementValue(attribute, value);
        StoreValue(attribute, AttributeData::MakeNewUIntNativeAttributeData(
                                  isUsable ? value : AttributeKeyMaps::GetStatementDefault(attribute)));
    }

    DSI::IStatement* dataStore = statement.GetDataStoreStatement();
    // These values live in the data store. An inherited value that is missing, has no property key
    // or isn't valid there is skipped without a warning, which leaves the data store's current
    // value in force.
    for (const int32_t attribute : {0, 1, 3, 11})
    {
        const int32_t key = DSI::DSIStatement::GetPropertyForAttribute(attribute);
        const AutoPtr<AttributeData> inherited = connectionAttributes.GetStoredStatementValue(attribute);
        if ((0 != key) && !inherited.IsNull() && dataStore->IsValidPropertyValue(key, *inherited))
        {
            // The data store gets its own clone, so the inherited object isn't handed over.
            dataStore->SetProperty(key, inherited->Clone());
        }
    }
    // Registering comes last because a constructor that throws never runs the destructor, and an
    // earlier registration would leave the connection with a pointer to a dead object.
    connectionAttributes.AddListener(this);
}

// The connection holds a plain pointer to this object, so it must be removed before the object
// goes away.
StatementAttributes::~StatementAttributes()
{
    m_connectionAttributes.RemoveListener(this);
}

// Passes a connection change through the same checks as a direct set. SQL_ATTR_ASYNC_ENABLE is
// left out, so changing it on the connection doesn't alter a statement that already exists.
void StatementAttributes::OnParentAttributeChanged(int32_t attribute, uint64_t value, int32_t length)
{
    if ((SQL_ATTR_ASYNC_ENABLE != attribute) && (AttributeKeyMaps::IsOwnStoredStatementAttribute(attribute) ||
                                                 AttributeKeyMaps::IsInheritedStatementAttribute(attribute)))
    {
        SetAttribute(attribute, value, length);
    }
}

// The order of the tests matters: attributes that are refused or belong to descriptors are dealt
// with first, because the type lookup and storage below apply only to the rest. Listeners are told
// only on the path that reaches the end, not after a descriptor change or a dropped request.
void StatementAttributes::SetAttribute(int32_t attribute, uint64_t value, int32_t length)
{
    DSI::DSITrace::LogEntry(m_statement.GetLog(), "Orvel::ODBC", "StatementAttributes", "SetAttribute");
    CriticalSectionLock lock(m_lock);
    // Only switching on is refused when the connection reports an SQL_ASYNC_MODE of 0; setting the
    // value 0 is still accepted.
    if ((SQL_ATTR_ASYNC_ENABLE == attribute) && (1 == value) &&
        (0 == m_statement.GetConnection().GetInfo(SQL_ASYNC_MODE)->GetUInt32Value()))
    {
        throw ErrorException(DIAG_HYC00, COMPONENT_ID_ODBC, orvel_wstring(u"SetAsyncEnabNotSupported"));
    }
    if ((SQL_ATTR_IMP_ROW_DESC == attribute) || (SQL_ATTR_IMP_PARAM_DESC == attribute))
    {
        throw ErrorException(DIAG_HY017, COMPONENT_ID_ODBC, orvel_wstring(u"CannotSetImpDescHandle"));
    }
    if (SQL_ATTR_ROW_NUMBER == attribute)
    {
        throw ErrorException(DIAG_HY092, COMPONENT_ID_ODBC, orvel_wstring(u"CannotSetReadOnlyAttr"));
    }
    if (const DescriptorField* field = FindDescriptorField(attribute))
    {
        // The size is checked before it reaches the descriptor. A SQL_ATTR_ROW_ARRAY_SIZE of 100,
        // for instance, goes through this check and then becomes SQL_DESC_ARRAY_SIZE 100 on the
        // ARD.
        if (SQL_DESC_ARRAY_SIZE == field->m_field)
        {
            DescriptorHeader::CheckArraySize(value);
        }
        m_statement.SetDescriptorHeaderField(field->m_descriptor, field->m_field, value, length);
        return;
    }
    if ((SQL_ATTR_APP_ROW_DESC == attribute) || (SQL_ATTR_APP_PARAM_DESC == attribute))
    {
        m_statement.SetApplicationDescriptor(GetHandleDescriptor(attribute), static_cast<uintptr_t>(value));
        return;
    }
    // This block only vets the request; an accepted value carries on to the normal conversion and
    // storage below.
    if (SQL_ATTR_ENABLE_AUTO_IPD == attribute)
    {
        const AutoPtr<AttributeData> autoIpd = GetAutoIpdProperty(m_statement.GetConnection());
        if (autoIpd.IsNull())
        {
            throw ODBCInternalException(orvel_wstring(u"ObtainCheckingConnAttrFailed"));
        }
        if ((0 == autoIpd->GetUInt32Value()) && (1 == value))
        {
            throw ErrorException(DIAG_HYC00, COMPONENT_ID_ODBC, orvel_wstring(u"AutoPopIpdNotSupported"));
        }
    }

    DSI::IStatement* dataStore = m_statement.GetDataStoreStatement();
    int32_t kind = 0;
    // The type decides how the raw 64-bit value is read. Attributes missing from the built-in map
    // must be custom properties of the data store, which then supplies the type.
    if (!AttributeKeyMaps::FindStatementAttributeType(attribute, kind))
    {
        if (!dataStore->IsCustomProperty(attribute))
        {
            ILogger* log = m_statement.GetLog();
            if (nullptr != log)
            {
                log->LogInfo("Orvel::ODBC", "StatementAttributes", "SetAttribute", "Invalid attribute: %d",
                             static_cast<int>(attribute));
            }
            RaiseInvalidIdentifier(attribute);
        }
        kind = dataStore->GetCustomPropertyType(attribute);
    }
    AutoPtr<AttributeData> data = MakeAttributeValue(value, kind, length);

    if (AttributeKeyMaps::IsOwnStoredStatementAttribute(attribute))
    {
        // There are three outcomes: a valid value is stored, a substitutable one gives warning
        // 01S02 and leaves the stored value as it was, and anything else raises HY024.
        if (!AttributeKeyMaps::IsValidStatementValue(attribute, value))
        {
            if (!AttributeKeyMaps::IsSubstitutedStatementValue(attribute, value))
            {
                RaiseInvalidValue();
            }
            // Only forward-only, read-only, non-scrollable, insensitive
            // cursors: the request is noted and dropped.
            m_diagnostics.PostWarning(DIAG_01S02, COMPONENT_ID_ODBC, orvel_wstring(u"OptAttrValChangedWarn"),
                                      UNKNOWN_ROW_NUMBER, UNKNOWN_COLUMN_NUMBER);
            return;
        }
        StoreValue(attribute, std::move(data));
        // The statement keeps its own asynchronous flag, which has to follow the stored value.
        if (SQL_ATTR_ASYNC_ENABLE == attribute)
        {
            m_statement.SetAsyncEnabled(1 == value);
        }
    }
    else
    {
        SetInDataStore(attribute, std::move(data));
    }
    NotifyListeners(attribute, value, length);
}

// Hands the value to the data store, which takes ownership of it. Key 0 means that the attribute
// has no built-in property and is passed on as a custom one. The caller must hold the lock.
void StatementAttributes::SetInDataStore(int32_t attribute, AutoPtr<AttributeData> data)
{
    DSI::IStatement* dataStore = m_statement.GetDataStoreStatement();
    const int32_t key = DSI::DSIStatement::GetPropertyForAttribute(attribute);
    if (0 == key)
    {
        dataStore->SetCustomProperty(attribute, std::move(data));
        return;
    }
    if (dataStore->IsValidPropertyValue(key, *data))
    {
        dataStore->SetProperty(key, std::move(data));
        return;
    }
    // Only attributes that a statement inherits from its connection may be replaced by a nearby
    // value; others are rejected outright.
    if (!AttributeKeyMaps::IsInheritedStatementAttribute(attribute))
    {
        RaiseInvalidValue();
    }
    // The substitute is fetched before anything changes, so a failure here leaves both the saved
    // values and the data store untouched. If 500 is requested and the nearest valid value is 100,
    // the old value is saved, 01S02 is posted and 100 takes effect.
    AutoPtr<AttributeData> substitute = dataStore->GetNearestValidPropertyValue(key, *data);
    if (substitute.IsNull())
    {
        RaiseInvalidValue();
    }
    // The value in force before goes back to the data store when the cursor closes.
    m_previousValues[attribute] = dataStore->GetProperty(key);
    m_diagnostics.PostWarning(DIAG_01S02, COMPONENT_ID_ODBC, orvel_wstring(u"OptAttrValChangedWarn"),
                              UNKNOWN_ROW_NUMBER, UNKNOWN_COLUMN_NUMBER);
    dataStore->SetProperty(key, std::move(substitute));
}

// Finds the value without locking, so callers must hold the lock. An attribute kept here but never
// stored raises NoDataException, an unknown one raises HY092, and a custom property without a
// value gives null.
AutoPtr<AttributeData> StatementAttributes::LookUp(int32_t attribute)
{
    if (AttributeKeyMaps::IsOwnStoredStatementAttribute(attribute))
    {
        AttributeData* stored = FindValue(attribute);
        if (nullptr == stored)
        {
            throw NoDataException(orvel_wstring(u"AttrValNotFound"));
        }
        // A clone lets the caller keep the value after the lock is released, even if the stored
        // one is replaced.
        return stored->Clone();
    }
    DSI::IStatement* dataStore = m_statement.GetDataStoreStatement();
    const int32_t key = DSI::DSIStatement::GetPropertyForAttribute(attribute);
    if (0 != key)
    {
        return dataStore->GetProperty(key);
    }
    if (dataStore->IsCustomProperty(attribute))
    {
        AttributeData* custom = dataStore->GetCustomProperty(attribute);
        return (nullptr == custom) ? AutoPtr<AttributeData>() : custom->Clone();
    }
    RaiseInvalidIdentifier(attribute);
}

// Follows the same routing as SetAttribute, so a value is read from where it was written.
void StatementAttributes::GetAttribute(int32_t attribute, void* out, int32_t bufferLength, int32_t* outLength)
{
    CriticalSectionLock lock(m_lock);
    if (const DescriptorField* field = FindDescriptorField(attribute))
    {
        m_statement.GetDescriptorHeaderField(field->m_descriptor, field->m_field, out, bufferLength,
                                             outLength);
        return;
    }
    if (AttributeKeyMaps::IsDescriptorHandleAttribute(attribute))
    {
        // With a null buffer the call succeeds and writes nothing. This branch never sets
        // outLength.
        if (nullptr != out)
        {
            // The handle value is what the application holds as its SQLHDESC.
            const uintptr_t handle = m_statement.GetDescriptorHandle(GetHandleDescriptor(attribute));
            const SQLHANDLE asHandle = reinterpret_cast<SQLHANDLE>(handle);
            std::memcpy(out, &asHandle, sizeof(asHandle));
        }
        return;
    }
    // The temporary returned by LookUp lives until the end of this statement, so the raw pointer
    // stays valid throughout the call.
    WriteAttributeValue(&m_diagnostics, LookUp(attribute).Get(), bufferLength, out, outLength);
}

AutoPtr<AttributeData> StatementAttributes::GetAttributeValue(int32_t attribute)
{
    CriticalSectionLock lock(m_lock);
    return LookUp(attribute);
}

bool StatementAttributes::IsCustomAttribute(int32_t attribute)
{
    CriticalSectionLock lock(m_lock);
    return m_statement.GetDataStoreStatement()->IsCustomProperty(attribute);
}

// Raises HY092 for an attribute that the data store doesn't know as custom, including built-in
// ones.
int32_t StatementAttributes::GetCustomAttributeType(int32_t attribute)
{
    CriticalSectionLock lock(m_lock);
    DSI::IStatement* dataStore = m_statement.GetDataStoreStatement();
    if (!dataStore->IsCustomProperty(attribute))
    {
        RaiseInvalidIdentifier(attribute);
    }
    return dataStore->GetCustomPropertyType(attribute);
}

// Gives each saved value back to the data store. SetInDataStore saves an entry only after ruling
// out key 0, so the key lookup here finds a real property.
void StatementAttributes::RestorePreviousValues()
{
    CriticalSectionLock lock(m_lock);
    DSI::IStatement* dataStore = m_statement.GetDataStoreStatement();
    for (auto& previous : m_previousValues)
    {
        dataStore->SetProperty(DSI::DSIStatement::GetPropertyForAttribute(previous.first),
                               std::move(previous.second));
    }
    // The values have been moved out, so the emptied entries must go; a second call then has
    // nothing to restore.
    m_previousValues.clear();
}

} // namespace ODBC
} // namespace Orvel
