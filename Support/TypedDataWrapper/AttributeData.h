#pragma once

#include <cstdint>

#include "Support/AutoPtr.h"
#include "Support/BlockCache.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// The value of a property or attribute with a tag saying what it holds:
// driver, connection and statement properties, ODBC attributes, SQLGetInfo
// values and custom descriptor fields. Made on the heap by the factories and
// owned through AutoPtr or by the map that holds it.
//
// Getters widen but never narrow, and never convert between signed and
// unsigned of the same width; any other tag raises InvalidOperationException
// "InvalidOperation". Not locked: an object belongs to one owner.
// Property values are copied at every prepare: from the block cache.
class AttributeData : public BlockCached
{
public:
    // Tags (tag 1 is not used).
    static constexpr int32_t TYPE_POINTER = 0; // void*, not owned
    static constexpr int32_t TYPE_WSTRING = 2; // owned heap orvel_wstring
    static constexpr int32_t TYPE_INT32 = 3;
    static constexpr int32_t TYPE_UINT32 = 4;
    static constexpr int32_t TYPE_INT16 = 5;
    static constexpr int32_t TYPE_UINT16 = 6;
    static constexpr int32_t TYPE_INT_NATIVE = 7;  // int64
    static constexpr int32_t TYPE_UINT_NATIVE = 8; // uint64

    // A uint32 of value 0.
    AttributeData() noexcept;
    ~AttributeData();

    AttributeData(const AttributeData&) = delete;
    AttributeData& operator=(const AttributeData&) = delete;

    static AutoPtr<AttributeData> MakeNewInt16AttributeData(int16_t value);
    static AutoPtr<AttributeData> MakeNewUInt16AttributeData(uint16_t value);
    static AutoPtr<AttributeData> MakeNewInt32AttributeData(int32_t value);
    static AutoPtr<AttributeData> MakeNewUInt32AttributeData(uint32_t value);
    static AutoPtr<AttributeData> MakeNewIntNativeAttributeData(int64_t value);
    static AutoPtr<AttributeData> MakeNewUIntNativeAttributeData(uint64_t value);
    static AutoPtr<AttributeData> MakeNewPointerAttributeData(void* value);

    // Copies the text (a NULL text stays NULL).
    static AutoPtr<AttributeData> MakeNewWStringAttributeData(const orvel_wstring& value);
    // Takes the text over; the argument is left NULL.
    static AutoPtr<AttributeData> MakeNewWStringAttributeData(orvel_wstring&& value);
    // Takes ownership of the heap text.
    static AutoPtr<AttributeData> MakeNewWStringAttributeData(AutoPtr<orvel_wstring> value);

    int32_t GetAttributeType() const noexcept { return m_attributeType; }

    uint64_t GetUIntNativeValue() const; // tags 8; 4 zero-extended
    int64_t GetIntNativeValue() const;   // tags 7; 3 sign-extended
    uint32_t GetUInt32Value() const;     // tags 4; 6 zero-extended
    int32_t GetInt32Value() const;       // tags 3; 6 zero-extended; 5 sign-extended
    uint16_t GetUInt16Value() const;     // tag 6
    int16_t GetInt16Value() const;       // tag 5
    // The held text, still owned by this object (tag 2).
    orvel_wstring* GetWStringValue() const;
    void* GetPointerValue() const; // tag 0

    // A new object of the same tag; a text is copied into a new heap text, a
    // pointer is copied, not what it points to.
    AutoPtr<AttributeData> Clone() const;

private:
    explicit AttributeData(int32_t attributeType) noexcept;

    [[noreturn]] void RaiseWrongType(const char* getter, int line) const;

    int32_t m_attributeType;
    union
    {
        void* m_pointer;
        orvel_wstring* m_wstring;
        int16_t m_int16;
        uint16_t m_uint16;
        int32_t m_int32;
        uint32_t m_uint32;
        int64_t m_int64;
        uint64_t m_uint64;
    } m_value;
};

} // namespace Support
} // namespace Orvel
