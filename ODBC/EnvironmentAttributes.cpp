/*
 * Reads and writes the environment's attributes, sending each to the data store's environment when
 * the key map gives it a property key, and otherwise to the values stored here. Writes come
 * through SetAttribute and reads through LookUp, and both refuse everything but the ODBC version
 * until one has been accepted. SetAttribute, GetAttribute and GetOdbcVersion take m_lock; LookUp
 * takes no lock and relies on its callers for it.
 */
#include "ODBC/EnvironmentAttributes.h"

#include <sql.h>
#include <sqlext.h>

#include "DSI/DSITrace.h"
#include "DSI/IEnvironment.h"
#include "ODBC/AttributeKeyMaps.h"
#include "ODBC/Environment.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/NoDataException.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ILogger.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// How the driver manager's wide characters are formed: 1 UTF-16, 2 UTF-8, 3 UTF-32.
uint32_t GetDriverManagerCharacterForm()
{
    // Byte order does not matter, only the unit: both UTF-16 encodings give 1. An encoding not
    // listed gives 0.
    switch (orvel_wstring::GetDriverManagerEncoding())
    {
    case ENC_UTF8:
        return 2;
    case ENC_UTF16_LE:
    case ENC_UTF16_BE:
        return 1;
    case ENC_UTF32_LE:
    case ENC_UTF32_BE:
        return 3;
    default:
        return 0;
    }
}

constexpr int32_t ATTR_DRIVER_MANAGER_CHARACTER_FORM = 1065;

[[noreturn]] void RaiseFunctionSequenceError()
{
    throw ErrorException(DIAG_HY010, COMPONENT_ID_ODBC, orvel_wstring(u"FuncSeqErr"));
}

} // namespace

EnvironmentAttributes::EnvironmentAttributes(Environment& environment, HandleDiagnostics& diagnostics)
    : Attributes(diagnostics), m_environment(environment),
      m_types(AttributeKeyMaps::GetEnvironmentAttributeTypes()), m_isOdbcVersionSet(false)
{
    // The defaults go straight to StoreValue because SetAttribute would raise HY010 here: no
    // version has been set yet.
    StoreValue(SQL_ATTR_CONNECTION_POOLING, AttributeData::MakeNewUInt32AttributeData(0));
    StoreValue(SQL_ATTR_CP_MATCH, AttributeData::MakeNewUInt32AttributeData(0));
    StoreValue(ATTR_APPLICATION_KEY, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"")));
    StoreValue(ATTR_PRIVATE_DRIVER_LOCATION, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"")));
    StoreValue(ATTR_DRIVER_MANAGER_CHARACTER_FORM,
               AttributeData::MakeNewUInt32AttributeData(GetDriverManagerCharacterForm()));
}

void EnvironmentAttributes::OnParentAttributeChanged(int32_t attribute, uint64_t value, int32_t)
{
    // Takes the same path as a direct set, so a change that arrives before the version is refused
    // too. The length is passed on as 0, whatever the parent gave.
    SetAttribute(attribute, value, 0);
}

void EnvironmentAttributes::SetAttribute(int32_t attribute, uint64_t value, int32_t length)
{
    ILogger* log = m_environment.GetLog();
    DSI::DSITrace::LogEntry(log, "Orvel::ODBC", "EnvironmentAttributes", "SetAttribute");
    CriticalSectionLock lock(m_lock);
    if ((SQL_ATTR_ODBC_VERSION != attribute) && !m_isOdbcVersionSet)
    {
        RaiseFunctionSequenceError();
    }
    // The type decides how the raw 64-bit value is read, so an attribute without one is refused
    // before its value is used.
    const auto type = m_types.find(attribute);
    if (m_types.end() == type)
    {
        throw ODBCInternalException(orvel_wstring(u"CannotFindAttrType"));
    }
    AutoPtr<AttributeData> data = MakeAttributeValue(value, type->second, length);
    const bool isVersion = SQL_ATTR_ODBC_VERSION == attribute;
    // Read now because data is moved away below, while the version is still needed after the
    // store.
    const int32_t version = isVersion ? data->GetInt32Value() : 0;
    if (isVersion)
    {
        if (nullptr != log)
        {
            log->LogInfo("Orvel::ODBC", "EnvironmentAttributes", "SetAttribute",
                         "Setting ODBC version to: %u", static_cast<uint32_t>(value));
        }
        HandleDiagnostics::CheckOdbcVersion(version);
    }

    int32_t key = 0;
    if (AttributeKeyMaps::FindEnvironmentAttributeKey(attribute, key))
    {
        m_environment.GetDataStoreEnvironment()->SetProperty(key, std::move(data));
    }
    else
    {
        StoreValue(attribute, std::move(data));
    }
    // Runs only once the store has succeeded: if SetProperty throws, the diagnostics keep their
    // earlier version and a first attempt leaves the other attributes locked.
    if (isVersion)
    {
        m_diagnostics.SetOdbcVersion(version);
        m_isOdbcVersionSet = true;
    }
    // Listeners hear of the change last, still under m_lock, and get the raw value as it was
    // passed in.
    NotifyListeners(attribute, value, length);
}

AttributeData* EnvironmentAttributes::LookUp(int32_t attribute)
{
    if ((SQL_ATTR_ODBC_VERSION != attribute) && !m_isOdbcVersionSet)
    {
        RaiseFunctionSequenceError();
    }
    int32_t key = 0;
    if (AttributeKeyMaps::FindEnvironmentAttributeKey(attribute, key))
    {
        return m_environment.GetDataStoreEnvironment()->GetProperty(key);
    }
    AttributeData* data = FindValue(attribute);
    // Reached only for an attribute without a property key that has no value stored here.
    if (nullptr == data)
    {
        throw NoDataException(orvel_wstring(u"AttrValNotFound"));
    }
    return data;
}

void EnvironmentAttributes::GetAttribute(int32_t attribute, void* out, int32_t bufferLength,
                                         int32_t* outLength)
{
    CriticalSectionLock lock(m_lock);
    // LookUp runs before the write, so when it raises, WriteAttributeValue is never called.
    WriteAttributeValue(&m_diagnostics, LookUp(attribute), bufferLength, out, outLength);
}

AttributeData* EnvironmentAttributes::GetOdbcVersion()
{
    CriticalSectionLock lock(m_lock);
    return LookUp(SQL_ATTR_ODBC_VERSION);
}

} // namespace ODBC
} // namespace Orvel
