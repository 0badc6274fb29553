/*
 * Turns the raw 64-bit values and buffers of ODBC attribute calls into typed AttributeData and
 * back, keeps one such object for each attribute id, and passes changes on to listening stores.
 * MakeAttributeValue builds the object, StoreValue and FindValue keep and look it up, and
 * WriteAttributeValue copies it out to the caller. The listener methods take m_lock; StoreValue
 * and FindValue take no lock themselves, so their callers have to serialise access to the map.
 */
#include "ODBC/Attributes.h"

#include <algorithm>
#include <cstring>

#include "ODBC/HandleDiagnostics.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/OrvelWStringHelper.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DriverManagerStringConverter.h"
#include "Support/ErrorException.h"
#include "Support/Platform.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// T comes from the getter's return type and sets how many bytes are written; a 16-bit value writes
// 2 bytes and reports 2. Either pointer may be null on its own, so a caller can ask for the length
// alone. The copy is bytewise because out need not be aligned for T.
template <typename T> void WriteValue(const T& value, void* out, int32_t* outLength)
{
    if (nullptr != out)
    {
        std::memcpy(out, &value, sizeof(value));
    }
    if (nullptr != outLength)
    {
        *outLength = static_cast<int32_t>(sizeof(value));
    }
}

} // namespace

Attributes::Attributes(HandleDiagnostics& diagnostics) : m_diagnostics(diagnostics) {}

Attributes::~Attributes() {}

// The list holds plain pointers, so a listener has to be removed before it is destroyed.
// NotifyListeners keeps m_lock for its whole round, so a removal from another thread waits for
// that round to end. An unknown listener is ignored.
void Attributes::RemoveListener(Attributes* listener)
{
    CriticalSectionLock lock(m_lock);
    const auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (m_listeners.end() != found)
    {
        m_listeners.erase(found);
    }
}

// A second add of the same listener does nothing, so each change reaches it once and one removal
// is enough.
void Attributes::AddListener(Attributes* listener)
{
    CriticalSectionLock lock(m_lock);
    if (m_listeners.end() == std::find(m_listeners.begin(), m_listeners.end(), listener))
    {
        m_listeners.push_back(listener);
    }
}

// Listeners are called with m_lock held, so OnParentAttributeChanged must not add or remove
// listeners on this store: the list is being walked.
void Attributes::NotifyListeners(int32_t attribute, uint64_t value, int32_t length)
{
    CriticalSectionLock lock(m_lock);
    for (Attributes* listener : m_listeners)
    {
        listener->OnParentAttributeChanged(attribute, value, length);
    }
}

// The kind decides whether value is read as a number or as an address; length matters for strings
// alone.
AutoPtr<AttributeData> Attributes::MakeAttributeValue(uint64_t value, int32_t kind, int32_t length)
{
    switch (kind)
    {
    case AttributeData::TYPE_POINTER:
        return AttributeData::MakeNewPointerAttributeData(reinterpret_cast<void*>(value));
    case AttributeData::TYPE_WSTRING:
    {
        // NUL_TERMINATED is the one negative length with a meaning; others are refused before the
        // text is read.
        if ((length < 0) && (orvel_wstring::NUL_TERMINATED != length))
        {
            throw ErrorException(DIAG_HY090, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidStringLength"));
        }
        orvel_wstring text;
        Platform::GetInstance()->GetDriverManagerConverter()->ToWString(reinterpret_cast<const void*>(value),
                                                                        length, true, text);
        return AttributeData::MakeNewWStringAttributeData(std::move(text));
    }
    case AttributeData::TYPE_INT32:
        // Only the low 32 bits count, so 0xFFFFFFFF gives -1 whether or not the caller
        // sign-extended it to 64 bits.
        return AttributeData::MakeNewInt32AttributeData(static_cast<int32_t>(static_cast<uint32_t>(value)));
    case AttributeData::TYPE_UINT32:
        return AttributeData::MakeNewUInt32AttributeData(static_cast<uint32_t>(value));
    case AttributeData::TYPE_INT16:
        return AttributeData::MakeNewInt16AttributeData(static_cast<int16_t>(static_cast<uint16_t>(value)));
    case AttributeData::TYPE_UINT16:
        // Higher bits are dropped without an error: 65537 becomes 1.
        return AttributeData::MakeNewUInt16AttributeData(static_cast<uint16_t>(value));
    case AttributeData::TYPE_INT_NATIVE:
        return AttributeData::MakeNewIntNativeAttributeData(static_cast<int64_t>(value));
    case AttributeData::TYPE_UINT_NATIVE:
        return AttributeData::MakeNewUIntNativeAttributeData(value);
    default:
        throw ErrorException(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"AttrTypeNotSupported"));
    }
}

// For the fixed-size kinds bufferLength is not looked at, so out must have room for the whole
// value. Only the string case uses bufferLength and diagnostics.
void Attributes::WriteAttributeValue(HandleDiagnostics* diagnostics, const AttributeData* data,
                                     int32_t bufferLength, void* out, int32_t* outLength)
{
    switch (data->GetAttributeType())
    {
    case AttributeData::TYPE_POINTER:
        WriteValue(data->GetPointerValue(), out, outLength);
        return;
    case AttributeData::TYPE_INT_NATIVE:
        WriteValue(data->GetIntNativeValue(), out, outLength);
        return;
    case AttributeData::TYPE_UINT_NATIVE:
        WriteValue(data->GetUIntNativeValue(), out, outLength);
        return;
    case AttributeData::TYPE_INT32:
        WriteValue(data->GetInt32Value(), out, outLength);
        return;
    case AttributeData::TYPE_UINT32:
        WriteValue(data->GetUInt32Value(), out, outLength);
        return;
    case AttributeData::TYPE_INT16:
        WriteValue(data->GetInt16Value(), out, outLength);
        return;
    case AttributeData::TYPE_UINT16:
        WriteValue(data->GetUInt16Value(), out, outLength);
        return;
    case AttributeData::TYPE_WSTRING:
        OrvelWStringHelper::CopyToBufferWithLength32(*data->GetWStringValue(), false, out, bufferLength,
                                                     outLength, diagnostics);
        return;
    default:
        throw ODBCInternalException(orvel_wstring(u"AttrDataTypeNotRecog"));
    }
}

void Attributes::StoreValue(int32_t attribute, AutoPtr<AttributeData> data)
{
    m_attributes[attribute] = std::move(data);
}

// Uses find because operator[] would insert an empty entry for an unknown id. The map keeps
// ownership of the result, and a later StoreValue for the same id replaces it, so the pointer
// should not be held across one.
AttributeData* Attributes::FindValue(int32_t attribute) const
{
    const auto found = m_attributes.find(attribute);
    return (m_attributes.end() == found) ? nullptr : found->second.Get();
}

} // namespace ODBC
} // namespace Orvel
