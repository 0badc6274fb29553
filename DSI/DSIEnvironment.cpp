/*
 * Keeps the properties of one environment behind a lock and forwards log and message-source
 * requests to the parent driver. The constructor stores the defaults, after which SetProperty
 * treats an id that already has a value differently from a new one. The parent driver must be
 * non-null for as long as those requests are made.
 */
#include "DSI/DSIEnvironment.h"

#include "DSI/DSIException.h"
#include "DSI/IDriver.h"
#include "Support/CriticalSectionLock.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace DSI {

using Support::AttributeData;
using Support::AutoPtr;
using Support::orvel_wstring;

namespace {

const char16_t* const PROPERTY_NOT_FOUND_KEY = u"DSIEnvPropNotFound";

} // namespace

DSIEnvironment::DSIEnvironment(IDriver* parentDriver)
    : m_properties(PROPERTY_NOT_FOUND_KEY), m_warningListener(nullptr), m_parentDriver(parentDriver)
{
    // The class name in front makes it plain that this class's own SetProperty runs; a derived
    // override is not reached from a constructor.
    DSIEnvironment::SetProperty(DSI_ENV_OUTPUT_NTS, AttributeData::MakeNewUInt32AttributeData(1));
    DSIEnvironment::SetProperty(DSI_ENV_MAX_DRIVER_CONNECTIONS, AttributeData::MakeNewUInt16AttributeData(0));
    DSIEnvironment::SetProperty(DSI_ENV_ODBC_VERSION, AttributeData::MakeNewInt32AttributeData(3));
    DSIEnvironment::SetProperty(DSI_ENV_APPLICATION_KEY,
                                AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"")));
    DSIEnvironment::SetProperty(DSI_ENV_PRIVATE_DRIVER_LOCATION,
                                AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"")));
}

DSIEnvironment::~DSIEnvironment() = default;

Support::SharedPtr<Support::IMessageSource> DSIEnvironment::GetMessageSource()
{
    return m_parentDriver->GetMessageSource();
}

// The base only refuses, leaving the map untouched; an environment that supports cloning has to
// override this.
void DSIEnvironment::CloneProperties(std::map<int32_t, AttributeData*>&)
{
    throw DSIException(orvel_wstring(u"FuncNotSupported"));
}

Support::ILogger* DSIEnvironment::GetLog()
{
    return m_parentDriver->GetDriverLog();
}

AttributeData* DSIEnvironment::GetProperty(int32_t propertyId)
{
    Support::CriticalSectionLock lock(m_lock);
    return m_properties.Get(propertyId);
}

void DSIEnvironment::SetProperty(int32_t propertyId, AutoPtr<AttributeData> value)
{
    Support::CriticalSectionLock lock(m_lock);
    // An id without a value is stored unchecked, which is how the constructor puts in the
    // defaults.
    if (nullptr == m_properties.Find(propertyId))
    {
        m_properties.Set(propertyId, std::move(value));
        return;
    }
    if (DSI_ENV_OUTPUT_NTS == propertyId)
    {
        // The caller may hand the flag over as an unsigned or a signed integer, so the getter is
        // chosen by the value's type.
        const bool isOn = (AttributeData::TYPE_UINT32 == value->GetAttributeType())
                              ? (0 != value->GetUInt32Value())
                              : (0 != value->GetInt32Value());
        if (!isOn)
        {
            throw Support::ErrorException(Support::DIAG_HYC00, Support::COMPONENT_ID_DSI,
                                          orvel_wstring(u"EnvAttrOutputNtsNotSupported"));
        }
        // An accepted value is not stored: the default of 1 already says the same, and value is
        // freed on return.
        return;
    }
    m_properties.Set(propertyId, std::move(value));
}

} // namespace DSI
} // namespace Orvel
