#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace ODBC {

class HandleDiagnostics;

// The attribute store of one handle: answers SQLSet...Attr and SQLGet...Attr
// once the handle and its state have accepted the call, keeping each value
// in its own map or in the data store's properties.
//
// value is the application's ValuePtr taken as a 64-bit word (an integer
// attribute carries the integer, a pointer or text attribute the address);
// length is the application's string length in bytes. Every operation holds
// the store's lock.
class Attributes
{
public:
    explicit Attributes(HandleDiagnostics& diagnostics);
    virtual ~Attributes();

    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    virtual void OnParentAttributeChanged(int32_t attribute, uint64_t value, int32_t length) = 0;
    virtual void GetAttribute(int32_t attribute, void* out, int32_t bufferLength, int32_t* outLength) = 0;
    virtual void SetAttribute(int32_t attribute, uint64_t value, int32_t length) = 0;
    // Removes the first occurrence; the others keep their order.
    virtual void RemoveListener(Attributes* listener);

    // Appends when not already listening.
    void AddListener(Attributes* listener);
    // Tells each listener, in order, about a value set successfully.
    void NotifyListeners(int32_t attribute, uint64_t value, int32_t length);

    // The application's value as an attribute value of the kind: a pointer,
    // wide text read from the application (length in bytes, or SQL_NTS), or
    // the low 16, 32 or all 64 bits as a signed or unsigned integer. A
    // negative length other than SQL_NTS is HY090; an unusable kind
    // "AttrTypeNotSupported" (HY000).
    static Support::AutoPtr<Support::AttributeData> MakeAttributeValue(uint64_t value, int32_t kind,
                                                                       int32_t length);

    // Writes the value into the application's buffer: 8 bytes for pointers
    // and native integers, 4 and 2 for the smaller integers, text through
    // the wide-text output in bytes (a cut posts 01004 on the diagnostics).
    // A null out writes nothing, a null outLength reports nothing.
    static void WriteAttributeValue(HandleDiagnostics* diagnostics, const Support::AttributeData* data,
                                    int32_t bufferLength, void* out, int32_t* outLength);

protected:
    // Replaces (and releases) the value held for the attribute.
    void StoreValue(int32_t attribute, Support::AutoPtr<Support::AttributeData> data);
    // The held value, or null.
    Support::AttributeData* FindValue(int32_t attribute) const;

    std::map<int32_t, Support::AutoPtr<Support::AttributeData>> m_attributes;
    std::vector<Attributes*> m_listeners;
    HandleDiagnostics& m_diagnostics;
    Support::CriticalSection m_lock;
};

} // namespace ODBC
} // namespace Orvel
