#pragma once

#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CQLClient/src/api/Handles.h"
#include "CQLClient/src/protocol/DataType.h"
#include "CQLClient/src/protocol/Value.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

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

// A holder of the SQL type; character types hold UTF-8 with the given length.
struct Holder
{
    explicit Holder(int16_t sqlType, uint32_t length = 4000)
    {
        m_metadata =
            Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
        if (m_metadata->IsCharacterOrWide())
        {
            m_metadata->m_encoding = Support::ENC_UTF8;
            m_metadata->SetLengthOrIntervalPrecision(length);
        }
        m_data = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(m_metadata.Get());
    }
    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    Support::AutoPtr<Support::SqlData> m_data;
};

template <typename T> T RecordOf(const Support::SqlData& data)
{
    T record;
    std::memcpy(&record, data.GetBuffer(), sizeof(T));
    return record;
}

// The value of the holder as text, "NULL" for SQL NULL.
inline std::string Render(const Support::SqlData& data)
{
    if (data.IsNull())
    {
        return "NULL";
    }
    const Support::SqlTypeMetadata* metadata = data.GetMetadata();
    if (metadata->IsCharacterOrWide())
    {
        return std::string(static_cast<const char*>(data.GetBuffer()), data.GetLength());
    }
    switch (metadata->GetSqlType())
    {
    case SQL_INTEGER:
        return std::to_string(RecordOf<int32_t>(data));
    case SQL_SMALLINT:
        return std::to_string(RecordOf<int16_t>(data));
    case SQL_TINYINT:
        return std::to_string(RecordOf<int8_t>(data));
    case SQL_BIGINT:
        return std::to_string(RecordOf<int64_t>(data));
    case SQL_BIT:
        return std::to_string(RecordOf<uint8_t>(data));
    case SQL_REAL:
        return std::to_string(RecordOf<float>(data));
    case SQL_DOUBLE:
        return std::to_string(RecordOf<double>(data));
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    {
        std::string text;
        RecordOf<Support::TDWExactNumericType>(data).ToString(text, true);
        return text;
    }
    case SQL_TYPE_DATE:
        return RecordOf<Support::TDWDate>(data).ToString();
    case SQL_TYPE_TIME:
        return RecordOf<Support::TDWTime>(data).ToString(9);
    case SQL_TYPE_TIMESTAMP:
        return RecordOf<Support::TDWTimestamp>(data).ToString(9);
    case SQL_GUID:
        return RecordOf<Support::TDWGuid>(data).ToString();
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
    {
        std::string hex(2 * data.GetLength(), ' ');
        DSI::DSITypeUtilities::BinaryToHexChars(static_cast<const unsigned char*>(data.GetBuffer()),
                                                data.GetLength(), &hex[0]);
        return hex;
    }
    default:
        return "?";
    }
}

template <typename T> inline void StoreRecord(Support::SqlData& data, const T& record)
{
    std::memcpy(data.GetBuffer(), &record, sizeof(T));
}

// Fills the holder from the text form of a value of its SQL type. Dates and
// times are parsed without validation, so that invalid records reach the
// converter.
inline void Fill(Support::SqlData& data, const std::string& input)
{
    const Support::orvel_wstring text = Support::orvel_wstring::FromUtf8(input);
    data.SetNull(false);
    switch (data.GetMetadata()->GetSqlType())
    {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    {
        Support::TDWExactNumericType number;
        number.Parse(input.data(), input.size(), true);
        StoreRecord(data, number);
        return;
    }
    case SQL_INTEGER:
        StoreRecord(data, static_cast<int32_t>(std::stoll(input)));
        return;
    case SQL_SMALLINT:
        StoreRecord(data, static_cast<int16_t>(std::stoll(input)));
        return;
    case SQL_TINYINT:
        StoreRecord(data, static_cast<int8_t>(std::stoll(input)));
        return;
    case SQL_BIGINT:
        StoreRecord(data, static_cast<int64_t>(std::stoll(input)));
        return;
    case SQL_BIT:
        StoreRecord(data, static_cast<uint8_t>(std::stoi(input)));
        return;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        StoreRecord(data, std::stod(input));
        return;
    case SQL_REAL:
        StoreRecord(data, std::stof(input));
        return;
    case SQL_DATE:
    case SQL_TYPE_DATE:
    {
        Support::TDWDate date;
        date.Set(text);
        StoreRecord(data, date);
        return;
    }
    case SQL_TIME:
    case SQL_TYPE_TIME:
    {
        Support::TDWTime time;
        time.Set(text);
        StoreRecord(data, time);
        return;
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
    {
        Support::TDWTimestamp timestamp;
        timestamp.Set(text);
        StoreRecord(data, timestamp);
        return;
    }
    case SQL_GUID:
        StoreRecord(data, Support::TDWGuid(input.data(), input.size(), true));
        return;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        data.SetLength(static_cast<uint32_t>(input.size() / 2));
        ASSERT_TRUE(Support::TDWGuid::HexToBytes(input.data(), input.size(),
                                                 static_cast<uint8_t*>(data.GetBuffer()), false));
        return;
    default:
        data.SetLength(static_cast<uint32_t>(input.size()));
        if (!input.empty())
        {
            std::memcpy(data.GetBuffer(), input.data(), input.size());
        }
        return;
    }
}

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
