/*
 * Keeps property values by id and owns them through raw pointers, so each removal from a map is
 * paired with a delete. Lookups hand out the table's own pointer, valid only until that id is set
 * again or the table dies; there is no locking here, so sharing it between threads is up to the
 * owner.
 */
#include "DSI/DSIPropertyTable.h"

#include "DSI/DSIException.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace DSI {

DSIPropertyTable::~DSIPropertyTable()
{
    for (auto& entry : m_properties)
    {
        delete entry.second;
    }
}

Support::AttributeData* DSIPropertyTable::Get(int32_t propertyId) const
{
    Support::AttributeData* value = Find(propertyId);
    if (nullptr == value)
    {
        ThrowForId(m_notFoundKey, propertyId);
    }
    return value;
}

void DSIPropertyTable::ThrowForId(const char16_t* key, int32_t propertyId)
{
    throw DSIException(Support::orvel_wstring(key),
                       {Support::NumberConverter::ConvertInt32ToWString(propertyId)});
}

Support::AttributeData* DSIPropertyTable::Find(int32_t propertyId) const
{
    auto found = m_properties.find(propertyId);
    return (m_properties.end() == found) ? nullptr : found->second;
}

void DSIPropertyTable::Set(int32_t propertyId, Support::AutoPtr<Support::AttributeData> value)
{
    // A new id gets a null slot, and deleting null does nothing, so first store and replacement
    // share this path.
    Support::AttributeData*& slot = m_properties[propertyId];
    delete slot;
    slot = value.Detach();
}

void DSIPropertyTable::CloneInto(Map& properties) const
{
    for (auto& entry : properties)
    {
        delete entry.second;
    }
    properties.clear();
    for (const auto& entry : m_properties)
    {
        properties[entry.first] = entry.second->Clone().Detach();
    }
}

} // namespace DSI
} // namespace Orvel
