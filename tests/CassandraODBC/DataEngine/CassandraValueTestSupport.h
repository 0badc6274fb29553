#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "CQLClient/src/api/Handles.h"
#include "CQLClient/src/protocol/DataType.h"
#include "CQLClient/src/protocol/Value.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

typedef std::vector<uint8_t> Bytes;
typedef std::shared_ptr<const CQLClient::DataType> TypePtr;

inline Bytes BigEndian(uint64_t value, int count)
{
    Bytes out;
    for (int i = count - 1; i >= 0; --i)
    {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    return out;
}

inline Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
    {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// An element of a collection, tuple or user-defined type: [int length] bytes;
// a negative length is null.
inline Bytes Item(const Bytes& bytes)
{
    return Join({BigEndian(bytes.size(), 4), bytes});
}
inline Bytes NullItem()
{
    return BigEndian(0xFFFFFFFFu, 4);
}

// A collection of items: [int count] then the items.
inline Bytes Items(std::initializer_list<Bytes> items)
{
    Bytes out = BigEndian(items.size(), 4);
    for (const Bytes& item : items)
    {
        const Bytes one = Item(item);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// A map of key, value, key, value...: [int entry count] then the items.
inline Bytes Entries(std::initializer_list<Bytes> items)
{
    Bytes out = Items(items);
    const Bytes count = BigEndian(items.size() / 2, 4);
    std::copy(count.begin(), count.end(), out.begin());
    return out;
}

// Cassandra's signed vint, as durations carry it.
inline Bytes VInt(int64_t value)
{
    const uint64_t zigzag = (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
    int extra = 0;
    while ((extra < 8) && (0 != (zigzag >> (7 * (extra + 1)))))
    {
        ++extra;
    }
    Bytes out;
    if (8 == extra)
    {
        out.push_back(0xFF);
        const Bytes rest = BigEndian(zigzag, 8);
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    }
    out.push_back(static_cast<uint8_t>((0xFF00u >> extra) & 0xFF) |
                  static_cast<uint8_t>(zigzag >> (8 * extra)));
    const Bytes rest = BigEndian(zigzag, extra);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

inline TypePtr CqlType(const char* text)
{
    return CQLClient::DataType::fromCqlText(text);
}

inline TypePtr DurationType()
{
    auto type = std::make_shared<CQLClient::DataType>();
    type->type = CASS_VALUE_TYPE_CUSTOM;
    type->customClass = "org.apache.cassandra.db.marshal.DurationType";
    return type;
}

inline TypePtr UserType(std::vector<std::string> names, std::vector<TypePtr> types)
{
    auto type = std::make_shared<CQLClient::DataType>();
    type->type = CASS_VALUE_TYPE_UDT;
    type->name = "address";
    type->fieldNames = std::move(names);
    type->subTypes = std::move(types);
    return type;
}

// One value held the way a result holds it, reachable through the C API.
struct HeldValue
{
    HeldValue(TypePtr type, Bytes bytes, bool isNull = false)
        : m_type(std::move(type)), m_bytes(std::move(bytes))
    {
        m_value.type = m_type.get();
        m_value.data = m_bytes.data();
        m_value.size = isNull ? -1 : static_cast<int32_t>(m_bytes.size());
    }
    const CassValue* Handle() const { return CQLClient::toHandle<CassValue>(&m_value); }

    TypePtr m_type;
    Bytes m_bytes;
    CQLClient::Value m_value;
};

// The key of the error the call raised, empty when it raised none.
template <typename Call> std::string RaisedKey(Call call)
{
    try
    {
        call();
    }
    catch (const Support::ErrorException& exception)
    {
        return exception.GetMessageKey().ToUtf8String();
    }
    return std::string();
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
