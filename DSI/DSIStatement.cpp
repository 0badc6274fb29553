/*
 * Keeps a statement's properties and checks proposed values against limits that are stored as
 * properties in the same table. Access to the table is under m_propertiesLock, and what leaves it
 * is a copy, because another thread may replace a value at any time. IsValidPropertyValue and
 * GetNearestValidPropertyValue both work on a snapshot from GetLimits, so they compare without
 * holding the lock. The log and the message source come from the parent connection, which is not
 * owned and must outlive their use.
 */
#include "DSI/DSIStatement.h"

#include "DSI/DSIException.h"
#include "DSI/IConnection.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace DSI {

using Support::AttributeData;
using Support::AutoPtr;
using Support::orvel_wstring;

namespace {

const char16_t* const PROPERTY_NOT_FOUND_KEY = u"DSIStmtPropNotFound";

struct AttributeMapping
{
    int32_t m_attribute;
    int32_t m_property;
};

// ODBC statement attribute -> statement property.
constexpr AttributeMapping ATTRIBUTE_MAP[] = {{3, DSI_STMT_MAX_LENGTH},
                                              {1, DSI_STMT_MAX_ROWS},
                                              {0, DSI_STMT_QUERY_TIMEOUT},
                                              {11, DSI_STMT_RETRIEVE_DATA}};

// A limit id that is missing from the table means no such limit. The constructor's defaults fill
// only 100, 104 and 105, so the row limits and the query handler start unlimited.
struct LimitMapping
{
    int32_t m_property;
    int32_t m_upperLimit;
    int32_t m_lowerLimit;
};

// Statement property -> the properties that hold its upper and lower limits.
constexpr LimitMapping LIMIT_MAP[] = {{DSI_STMT_MAX_LENGTH, 100, 101},
                                      {DSI_STMT_MAX_ROWS, 102, 103},
                                      {DSI_STMT_QUERY_TIMEOUT, 104, 105},
                                      {DSI_STMT_QUERY_HANDLER, 106, 107}};

} // namespace

DSIStatement::DSIStatement(IConnection* parentConnection, bool loadDefaults)
    : m_properties(PROPERTY_NOT_FOUND_KEY), m_warningListener(nullptr), m_parentConnection(parentConnection)
{
    // Without the defaults the table starts empty, and GetProperty throws for each id until it has
    // been set.
    if (loadDefaults)
    {
        // Named with its class because the derived part doesn't exist yet: an override of
        // SetProperty is not run for the defaults.
        DSIStatement::SetProperty(DSI_STMT_MAX_LENGTH, AttributeData::MakeNewUIntNativeAttributeData(0));
        DSIStatement::SetProperty(DSI_STMT_MAX_ROWS, AttributeData::MakeNewUIntNativeAttributeData(0));
        DSIStatement::SetProperty(DSI_STMT_QUERY_TIMEOUT, AttributeData::MakeNewUIntNativeAttributeData(0));
        DSIStatement::SetProperty(DSI_STMT_UNMAPPED, AttributeData::MakeNewUInt16AttributeData(0));
        DSIStatement::SetProperty(DSI_STMT_RETRIEVE_DATA, AttributeData::MakeNewUIntNativeAttributeData(1));
        DSIStatement::SetProperty(DSI_STMT_QUERY_HANDLER, AttributeData::MakeNewUIntNativeAttributeData(1));
        // There is no default for 101, so a maximum length from 0 to 4294967295 is valid.
        DSIStatement::SetProperty(100, AttributeData::MakeNewUIntNativeAttributeData(4294967295u));
        // An upper limit of 0 counts as absent, so with the lower limit of 0 below every timeout
        // is valid. The two equal zeros are not taken for a fixed value, as that needs an upper
        // limit.
        DSIStatement::SetProperty(104, AttributeData::MakeNewUIntNativeAttributeData(0));
        DSIStatement::SetProperty(105, AttributeData::MakeNewUIntNativeAttributeData(0));
    }
}

DSIStatement::~DSIStatement() = default;

int32_t DSIStatement::GetPropertyForAttribute(int32_t attribute)
{
    for (const AttributeMapping& mapping : ATTRIBUTE_MAP)
    {
        if (mapping.m_attribute == attribute)
        {
            return mapping.m_property;
        }
    }
    // 0 is none of the DSI_STMT_ ids, so it can't be mistaken for a mapping.
    return 0;
}

Support::SharedPtr<Support::IMessageSource> DSIStatement::GetMessageSource()
{
    return m_parentConnection->GetMessageSource();
}

void DSIStatement::CloneProperties(std::map<int32_t, AttributeData*>& properties)
{
    std::lock_guard<std::mutex> lock(m_propertiesLock);
    m_properties.CloneInto(properties);
}

// There are no custom properties at this level. No return is needed, as ThrowForId is declared
// noreturn.
AttributeData* DSIStatement::GetCustomProperty(int32_t propertyId)
{
    DSIPropertyTable::ThrowForId(u"CustomPropNotFound", propertyId);
}

int32_t DSIStatement::GetCustomPropertyType(int32_t propertyId)
{
    DSIPropertyTable::ThrowForId(u"CustomPropNotFound", propertyId);
}

void DSIStatement::SetCustomProperty(int32_t propertyId, AutoPtr<AttributeData>)
{
    DSIPropertyTable::ThrowForId(u"CustomPropNotFound", propertyId);
}

Support::ILogger* DSIStatement::GetLog()
{
    return m_parentConnection->GetLog();
}

AutoPtr<AttributeData> DSIStatement::GetProperty(int32_t propertyId)
{
    std::lock_guard<std::mutex> lock(m_propertiesLock);
    // Cloned while the lock is held: the table's own value could be deleted by a SetProperty on
    // another thread as soon as it is released.
    return m_properties.Get(propertyId)->Clone();
}

void DSIStatement::SetProperty(int32_t propertyId, AutoPtr<AttributeData> value)
{
    std::lock_guard<std::mutex> lock(m_propertiesLock);
    m_properties.Set(propertyId, std::move(value));
}

// Takes both limits under one lock, so they belong to the same moment, and copies them, so the
// result stays valid after the lock is gone.
DSIStatement::Limits DSIStatement::GetLimits(int32_t propertyId)
{
    for (const LimitMapping& mapping : LIMIT_MAP)
    {
        if (mapping.m_property != propertyId)
        {
            continue;
        }
        Limits limits;
        std::lock_guard<std::mutex> lock(m_propertiesLock);
        if (const AttributeData* upper = m_properties.Find(mapping.m_upperLimit))
        {
            limits.m_upper = upper->GetUIntNativeValue();
            // Only the upper limit treats 0 as none; a stored lower limit of 0 is a real limit,
            // though no unsigned value falls below it.
            limits.m_hasUpper = 0 != limits.m_upper;
            limits.m_upperValue = upper->Clone();
        }
        if (const AttributeData* lower = m_properties.Find(mapping.m_lowerLimit))
        {
            limits.m_lower = lower->GetUIntNativeValue();
            limits.m_hasLower = true;
            limits.m_lowerValue = lower->Clone();
        }
        return limits;
    }
    DSIPropertyTable::ThrowForId(u"DSIStmtPropLimitNotFound", propertyId);
}

bool DSIStatement::IsValidPropertyValue(int32_t propertyId, const AttributeData& proposed)
{
    // This property has no entry in LIMIT_MAP, so GetLimits would throw for it; any value is
    // accepted instead.
    if (DSI_STMT_RETRIEVE_DATA == propertyId)
    {
        return true;
    }
    const Limits limits = GetLimits(propertyId);
    const uint64_t value = proposed.GetUIntNativeValue();
    if (limits.m_hasUpper)
    {
        // Equal limits fix the property to that single value.
        if (limits.m_hasLower && (limits.m_lower == limits.m_upper))
        {
            return value == limits.m_upper;
        }
        if (value > limits.m_upper)
        {
            return false;
        }
    }
    return !(limits.m_hasLower && (value < limits.m_lower));
}

// An empty result means there is nothing to substitute, either because the value is within its
// limits or because the property is fixed. With limits of 10 and 100, 500 gives a copy of the 100,
// 3 gives a copy of the 10, and 50 gives an empty pointer.
AutoPtr<AttributeData> DSIStatement::GetNearestValidPropertyValue(int32_t propertyId,
                                                                  const AttributeData& proposed)
{
    const Limits limits = GetLimits(propertyId);
    const uint64_t value = proposed.GetUIntNativeValue();
    if (limits.m_hasUpper && limits.m_hasLower && (limits.m_upper == limits.m_lower))
    {
        return AutoPtr<AttributeData>();
    }
    if (limits.m_hasUpper && (value > limits.m_upper))
    {
        // Cloned again because limits is const and frees its own copies on return, while the
        // caller needs a value to own.
        return limits.m_upperValue->Clone();
    }
    if (limits.m_hasLower && (value < limits.m_lower))
    {
        return limits.m_lowerValue->Clone();
    }
    return AutoPtr<AttributeData>();
}

} // namespace DSI
} // namespace Orvel
