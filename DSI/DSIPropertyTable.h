#pragma once

#include <cstdint>
#include <map>

#include "Support/AutoPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
class AttributeData;
}

namespace DSI {

// A property table of the data-store objects: int32 ids to owned values.
class DSIPropertyTable
{
public:
    typedef std::map<int32_t, Support::AttributeData*> Map;

    // The object's own key for an id it lacks ("DSIDriverPropNotFound", ...).
    explicit DSIPropertyTable(const char16_t* notFoundKey) : m_notFoundKey(notFoundKey) {}
    ~DSIPropertyTable();

    DSIPropertyTable(const DSIPropertyTable&) = delete;
    DSIPropertyTable& operator=(const DSIPropertyTable&) = delete;

    // Still owned by the table; throws the not-found key with the id.
    Support::AttributeData* Get(int32_t propertyId) const;
    // Null when absent.
    Support::AttributeData* Find(int32_t propertyId) const;
    // Stores the value, deleting any value the id had.
    void Set(int32_t propertyId, Support::AutoPtr<Support::AttributeData> value);
    // Empties the out table (deleting its values), then fills it with copies.
    void CloneInto(Map& properties) const;
    bool IsEmpty() const noexcept { return m_properties.empty(); }

    // A DSIException (HY000) with the key and the id as its one parameter.
    [[noreturn]] static void ThrowForId(const char16_t* key, int32_t propertyId);

private:
    Map m_properties;
    const char16_t* m_notFoundKey;
};

} // namespace DSI
} // namespace Orvel
