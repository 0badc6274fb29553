// Feeds the CQL native protocol response decoder what a node sends: frames
// one after another (a 9-byte header, then the body), read as the client's
// connection reads them. Every body goes through the envelope (tracing id,
// warnings, custom payload) and the decoder of its opcode: ERROR,
// AUTHENTICATE, EVENT, RESULT (void, rows, set keyspace, prepared, schema
// change). A PREPARED result's metadata serves later rows sent without
// metadata. Every cell of the rows is then read by every value decoder of the
// client (scalars, varint, decimal, duration, the splitting of collections,
// tuples and UDTs, recursively) and by the driver's conversions to SQL data
// and text; CQL type texts found in text cells go through the type-text
// parser.
//
// Properties: decoding either gives a result or raises ProtocolError (a
// getter an error code); each value, element and field lies inside the body
// it came from; a varint read as an exact numeric comes back as its shortest
// two's-complement form.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CQLClient/src/protocol/DataType.h"
#include "CQLClient/src/protocol/Frame.h"
#include "CQLClient/src/protocol/ProtocolError.h"
#include "CQLClient/src/protocol/ResponseDecoder.h"
#include "CQLClient/src/protocol/ResultData.h"
#include "CQLClient/src/protocol/Value.h"
#include "CQLClient/src/protocol/ValueCodec.h"
#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"
#include "CassandraODBC/DataEngine/CassandraValueConverter.h"
#include "Support/ErrorException.h"
#include "tests/Fuzz/FuzzSupport.h"

using namespace Orvel;
using namespace Orvel::CQLClient;
using CassandraODBC::CassandraValueConverter;

namespace {

const char* const TARGET = "cql";

// Nested values are followed this deep (types nest at most 32 deep).
constexpr int MAX_DEPTH = 40;

void CheckInside(const Value& value, const uint8_t* begin, const uint8_t* end)
{
    if (value.isNull() || (0 == value.size))
    {
        return;
    }
    Fuzz::Check((value.data >= begin) && (value.data <= end) &&
                    (static_cast<size_t>(value.size) <= static_cast<size_t>(end - value.data)),
                TARGET, "a value reaches outside the bytes it came from");
}

// The shortest big-endian two's-complement form of the bytes.
std::vector<uint8_t> Shortest(const uint8_t* bytes, size_t size)
{
    size_t first = 0;
    while ((first + 1 < size) && (((0x00 == bytes[first]) && (0 == (bytes[first + 1] & 0x80))) ||
                                  ((0xFF == bytes[first]) && (0 != (bytes[first + 1] & 0x80)))))
    {
        ++first;
    }
    return std::vector<uint8_t>(bytes + first, bytes + size);
}

void CheckVarint(const uint8_t* bytes, size_t size)
{
    if (0 == size)
    {
        return;
    }
    try
    {
        const Support::TDWExactNumericType number = CassandraValueConverter::VarintToExactNumeric(bytes, size);
        Fuzz::Check(CassandraValueConverter::ExactNumericToVarint(number, false) == Shortest(bytes, size), TARGET,
                    "a varint does not come back from its exact numeric");
    }
    catch (const Support::ErrorException&)
    {}
}

// The driver's reading of the value as the SQL type of its CQL type.
void ReadAsSql(const Value& value)
{
    const CassValue* handle = reinterpret_cast<const CassValue*>(&value);
    const int32_t cqlType = value.valueType();
    try
    {
        // Raises for a type the driver does not serve.
        const int16_t sqlType = CassandraODBC::CassandraTypeMapping::GetResultColumnSqlType(
            cqlType, CassandraODBC::ConnectionSettings());
        if (CassandraValueConverter::IsByteSqlType(sqlType))
        {
            const void* bytes = nullptr;
            size_t size = 0;
            std::string scratch;
            if (CassandraValueConverter::ReadBytes(cqlType, handle, sqlType, bytes, size, scratch) &&
                CassandraValueConverter::IsOwnBytes(cqlType, sqlType))
            {
                Value own = value;
                own.data = static_cast<const uint8_t*>(bytes);
                own.size = static_cast<int32_t>(size);
                CheckInside(own, value.data, value.data + value.size);
            }
        }
        else if (const size_t recordSize = CassandraValueConverter::RecordSize(sqlType))
        {
            alignas(16) unsigned char record[64];
            Fuzz::Check(recordSize <= sizeof(record), TARGET, "a record larger than expected");
            CassandraValueConverter::ReadRecord(handle, sqlType, record);
        }
    }
    catch (const Support::ErrorException&)
    {}
    try
    {
        std::string text;
        CassandraValueConverter::ScalarText(handle, 64, text);
    }
    catch (const Support::ErrorException&)
    {}
}

void ReadValue(const Value& value, int depth)
{
    if ((nullptr == value.type) || (depth > MAX_DEPTH))
    {
        return;
    }
    const uint8_t* begin = value.data;
    const uint8_t* end = value.isNull() ? value.data : value.data + value.size;
    cass_bool_t boolean;
    int8_t int8;
    int16_t int16;
    int32_t int32;
    uint32_t uint32;
    int64_t int64;
    float real;
    double number;
    CassUuid uuid;
    CassInet inet;
    (void)ValueCodec::getBool(value, boolean);
    (void)ValueCodec::getInt8(value, int8);
    (void)ValueCodec::getInt16(value, int16);
    (void)ValueCodec::getInt32(value, int32);
    (void)ValueCodec::getUint32(value, uint32);
    (void)ValueCodec::getInt64(value, int64);
    (void)ValueCodec::getFloat(value, real);
    (void)ValueCodec::getDouble(value, number);
    (void)ValueCodec::getUuid(value, uuid);
    (void)ValueCodec::getInet(value, inet);
    const uint8_t* varint = nullptr;
    size_t varintSize = 0;
    int32_t scale = 0;
    if (CASS_OK == ValueCodec::getDecimal(value, varint, varintSize, scale))
    {
        Fuzz::Check((varint >= begin) && (varint <= end) && (varintSize <= static_cast<size_t>(end - varint)),
                    TARGET, "a decimal's digits reach outside the value");
        CheckVarint(varint, varintSize);
    }
    if ((CASS_VALUE_TYPE_VARINT == value.valueType()) && !value.isNull())
    {
        CheckVarint(value.data, static_cast<size_t>(value.size));
    }
    int32_t months = 0;
    int32_t days = 0;
    int64_t nanoseconds = 0;
    if (CASS_OK == ValueCodec::getDuration(value, months, days, nanoseconds))
    {
        (void)CassandraValueConverter::DurationToText(months, days, nanoseconds);
    }
    std::vector<Value> parts;
    if (ValueCodec::splitCollection(value, parts) || ValueCodec::splitFields(value, parts))
    {
        for (const Value& part : parts)
        {
            CheckInside(part, begin, end);
            ReadValue(part, depth + 1);
        }
    }
    if (0 == depth)
    {
        ReadAsSql(value);
    }
}

void ReadResult(const ResultData& result)
{
    const uint8_t* begin = result.body.data();
    const uint8_t* end = begin + result.body.size();
    if (ResultKind::Rows != result.kind)
    {
        return;
    }
    Fuzz::Check(result.cells.size() == result.rowCount * result.columnCount, TARGET, "cells of rows x columns");
    for (const Value& cell : result.cells)
    {
        CheckInside(cell, begin, end);
        ReadValue(cell, 0);
        if ((CASS_VALUE_TYPE_VARCHAR == cell.valueType()) && (cell.size > 0))
        {
            // Type texts of system_schema rows.
            (void)DataType::fromCqlText(cell.bytes());
        }
    }
}

void Decode(int version, const FrameHeader& header, std::vector<uint8_t> body,
            std::shared_ptr<const ResultMetadata>& prepared)
{
    try
    {
        const size_t offset = ResponseDecoder::messageOffset(header.flags, body);
        Fuzz::Check(offset <= body.size(), TARGET, "message offset past the body");
        const uint8_t* message = body.data() + offset;
        const size_t size = body.size() - offset;
        switch (static_cast<Opcode>(header.opcode))
        {
        case Opcode::Error:
        {
            const ServerError error = ResponseDecoder::decodeError(message, size);
            Fuzz::Check(error.message.size() <= size, TARGET, "an error message longer than its body");
            break;
        }
        case Opcode::Authenticate:
            (void)ResponseDecoder::decodeAuthenticate(message, size);
            break;
        case Opcode::Event:
            (void)ResponseDecoder::decodeEvent(message, size);
            break;
        case Opcode::Result:
        {
            std::shared_ptr<ResultData> result = ResponseDecoder::decodeResult(version, std::move(body), offset, prepared);
            if (ResultKind::Prepared == result->kind)
            {
                prepared = result->metadata;
            }
            ReadResult(*result);
            break;
        }
        default:
            break;
        }
    }
    catch (const ProtocolError&)
    {}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::shared_ptr<const ResultMetadata> prepared;
    size_t offset = 0;
    while (size - offset >= kFrameHeaderSize)
    {
        const FrameHeader header = FrameHeader::decode(data + offset);
        const int version = header.version & 0x7F;
        // What the connection refuses before it reads a body.
        if ((0 == (header.version & 0x80)) || (version < 3) || (version > 5) || (header.length > kMaxFrameBody) ||
            (header.length > size - offset - kFrameHeaderSize))
        {
            break;
        }
        const uint8_t* start = data + offset + kFrameHeaderSize;
        offset += kFrameHeaderSize + header.length;
        Decode(version, header, std::vector<uint8_t>(start, start + header.length), prepared);
    }
    return 0;
}
