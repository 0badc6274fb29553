/*
 * Builds, reads and copies values whose tag names the union member in use. A factory passes the
 * tag to the constructor and then writes the matching member; nothing here changes the tag later,
 * so the getters, Clone and the destructor can pick the member from the tag alone. A getter
 * returns its member, widened where that is allowed, or raises through RaiseWrongType. Text is the
 * one owned kind: all three text factories and Clone end in the factory that takes an AutoPtr, and
 * the destructor deletes what it stored.
 */
#include "Support/TypedDataWrapper/AttributeData.h"

#include <string>
#include <vector>

#include "Support/InvalidArgumentException.h"
#include "Support/InvalidOperationException.h"

namespace Orvel {
namespace Support {

namespace {

const char* const SOURCE_UNIT = "AttributeData";

} // namespace

AttributeData::AttributeData() noexcept : m_attributeType(TYPE_UINT32)
{
    m_value.m_uint64 = 0;
}

AttributeData::AttributeData(int32_t attributeType) noexcept : m_attributeType(attributeType)
{
    // Clears all eight bytes whatever the tag, so a text object starts with a null pointer the
    // destructor can delete, and a narrow value leaves no random bytes behind it.
    m_value.m_uint64 = 0;
}

AttributeData::~AttributeData()
{
    // A TYPE_POINTER value is not owned and must not be deleted here. A null text needs no test,
    // as delete accepts null.
    if (TYPE_WSTRING == m_attributeType)
    {
        delete m_value.m_wstring;
    }
}

AutoPtr<AttributeData> AttributeData::MakeNewInt16AttributeData(int16_t value)
{
    AutoPtr<AttributeData> data(new AttributeData(TYPE_INT16));
    data->m_value.m_int16 = value;
    return data;
}

AutoPtr<AttributeData> AttributeData::MakeNewUInt16AttributeData(uint16_t value)
{
    AutoPtr<AttributeData> data(new AttributeData(TYPE_UINT16));
    data->m_value.m_uint16 = value;
    return data;
}

AutoPtr<AttributeData> AttributeData::MakeNewInt32AttributeData(int32_t value)
{
    AutoPtr<AttributeData> data(new AttributeData(TYPE_INT32));
    data->m_value.m_int32 = value;
    return data;
}

AutoPtr<AttributeData> AttributeData::MakeNewUInt32AttributeData(uint32_t value)
{
    AutoPtr<AttributeData> data(new AttributeData(TYPE_UINT32));
    data->m_value.m_uint32 = value;
    return data;
}

AutoPtr<AttributeData> AttributeData::MakeNewIntNativeAttributeData(int64_t value)
{
    AutoPtr<AttributeData> data(new AttributeData(TYPE_INT_NATIVE));
    data->m_value.m_int64 = value;
    return data;
}

AutoPtr<AttributeData> AttributeData::MakeNewUIntNativeAttributeData(uint64_t value)
{
    AutoPtr<AttributeData> data(new AttributeData(TYPE_UINT_NATIVE));
    data->m_value.m_uint64 = value;
    return data;
}

AutoPtr<AttributeData> AttributeData::MakeNewPointerAttributeData(void* value)
{
    AutoPtr<AttributeData> data(new AttributeData(TYPE_POINTER));
    data->m_value.m_pointer = value;
    return data;
}

AutoPtr<AttributeData> AttributeData::MakeNewWStringAttributeData(const orvel_wstring& value)
{
    return MakeNewWStringAttributeData(AutoPtr<orvel_wstring>(new orvel_wstring(value)));
}

AutoPtr<AttributeData> AttributeData::MakeNewWStringAttributeData(orvel_wstring&& value)
{
    // The new string is allocated before the swap, so if that allocation fails the caller's text
    // is still in place.
    AutoPtr<orvel_wstring> text(new orvel_wstring());
    text->Swap(value);
    return MakeNewWStringAttributeData(std::move(text));
}

AutoPtr<AttributeData> AttributeData::MakeNewWStringAttributeData(AutoPtr<orvel_wstring> value)
{
    // If the allocation fails, value still owns the text and releases it.
    AutoPtr<AttributeData> data(new AttributeData(TYPE_WSTRING));
    // Detach gives up ownership without freeing, which leaves this object's destructor as the only
    // owner. An empty AutoPtr gives an object with a null text, so callers of GetWStringValue must
    // expect null.
    data->m_value.m_wstring = value.Detach();
    return data;
}

// Does not return, which is why the getters' default branches need no return statement. The line
// passed in is the getter's own, not this one.
void AttributeData::RaiseWrongType(const char* getter, int line) const
{
    RaiseInvalidOperation(getter, SOURCE_UNIT, line);
}

uint64_t AttributeData::GetUIntNativeValue() const
{
    // Accepts its own width and the next narrower unsigned tag only: a uint16 raises, although its
    // value would fit.
    switch (m_attributeType)
    {
    case TYPE_UINT_NATIVE:
        return m_value.m_uint64;
    case TYPE_UINT32:
        return m_value.m_uint32;
    default:
        RaiseWrongType("GetUIntNativeValue", __LINE__);
    }
}

int64_t AttributeData::GetIntNativeValue() const
{
    switch (m_attributeType)
    {
    case TYPE_INT_NATIVE:
        return m_value.m_int64;
    case TYPE_INT32:
        return m_value.m_int32;
    default:
        RaiseWrongType("GetIntNativeValue", __LINE__);
    }
}

uint32_t AttributeData::GetUInt32Value() const
{
    switch (m_attributeType)
    {
    case TYPE_UINT32:
        return m_value.m_uint32;
    case TYPE_UINT16:
        return m_value.m_uint16;
    default:
        RaiseWrongType("GetUInt32Value", __LINE__);
    }
}

int32_t AttributeData::GetInt32Value() const
{
    // Both 16-bit tags fit in an int32 and keep their value: a uint16 of 65535 gives 65535, an
    // int16 of -1 gives -1. A uint32 is refused, since values above 2147483647 would turn
    // negative.
    switch (m_attributeType)
    {
    case TYPE_INT32:
        return m_value.m_int32;
    case TYPE_UINT16:
        return m_value.m_uint16;
    case TYPE_INT16:
        return m_value.m_int16;
    default:
        RaiseWrongType("GetInt32Value", __LINE__);
    }
}

uint16_t AttributeData::GetUInt16Value() const
{
    if (TYPE_UINT16 != m_attributeType)
    {
        RaiseWrongType("GetUInt16Value", __LINE__);
    }
    return m_value.m_uint16;
}

int16_t AttributeData::GetInt16Value() const
{
    if (TYPE_INT16 != m_attributeType)
    {
        RaiseWrongType("GetInt16Value", __LINE__);
    }
    return m_value.m_int16;
}

orvel_wstring* AttributeData::GetWStringValue() const
{
    if (TYPE_WSTRING != m_attributeType)
    {
        RaiseWrongType("GetWStringValue", __LINE__);
    }
    return m_value.m_wstring;
}

void* AttributeData::GetPointerValue() const
{
    if (TYPE_POINTER != m_attributeType)
    {
        RaiseWrongType("GetPointerValue", __LINE__);
    }
    return m_value.m_pointer;
}

AutoPtr<AttributeData> AttributeData::Clone() const
{
    switch (m_attributeType)
    {
    // Text needs its own branch: copying the union would leave two objects deleting the same
    // string. A null text stays null in the clone.
    case TYPE_WSTRING:
    {
        AutoPtr<orvel_wstring> text;
        if (nullptr != m_value.m_wstring)
        {
            text.Reset(new orvel_wstring(*m_value.m_wstring));
        }
        return MakeNewWStringAttributeData(std::move(text));
    }
    case TYPE_POINTER:
    case TYPE_INT32:
    case TYPE_UINT32:
    case TYPE_INT16:
    case TYPE_UINT16:
    case TYPE_INT_NATIVE:
    case TYPE_UINT_NATIVE:
    {
        AutoPtr<AttributeData> data(new AttributeData(m_attributeType));
        // Copies the whole union, so one branch serves every tag that owns nothing.
        data->m_value = m_value;
        return data;
    }
    // The constructor stores its tag unchecked, so a tag added without a case above ends here
    // instead of being copied with the wrong ownership.
    default:
    {
        std::vector<orvel_wstring> parameters;
        parameters.push_back(orvel_wstring::FromAscii(SOURCE_UNIT));
        parameters.push_back(orvel_wstring::FromAscii(std::to_string(__LINE__)));
        throw InvalidArgumentException(SupportErrorInfo(SupportError::InvalidArgument), parameters);
    }
    }
}

} // namespace Support
} // namespace Orvel
