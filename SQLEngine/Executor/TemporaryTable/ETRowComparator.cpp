#include "SQLEngine/Executor/TemporaryTable/ETRowComparator.h"

#include <algorithm>
#include <cmath>

#include "DSI/RowBlockLayout.h"

namespace Orvel {
namespace SQLEngine {

namespace {

constexpr uint32_t FIXED_VALUE_START = 4;
constexpr uint64_t SIGN_BIT = static_cast<uint64_t>(1) << 63;
constexpr uint32_t PREFIX_BYTES = 8;

template <typename Value> Value Read(const unsigned char* bytes)
{
    Value value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

int64_t ReadSigned(const unsigned char* bytes, uint8_t width)
{
    switch (width)
    {
        case 1:
            return Read<int8_t>(bytes);
        case 2:
            return Read<int16_t>(bytes);
        case 4:
            return Read<int32_t>(bytes);
        default:
            return Read<int64_t>(bytes);
    }
}

uint64_t ReadUnsigned(const unsigned char* bytes, uint8_t width)
{
    switch (width)
    {
        case 1:
            return Read<uint8_t>(bytes);
        case 2:
            return Read<uint16_t>(bytes);
        case 4:
            return Read<uint32_t>(bytes);
        default:
            return Read<uint64_t>(bytes);
    }
}

// A float widens to a double exactly, in the same order.
double ReadFloating(const unsigned char* bytes, uint8_t width)
{
    return (4 == width) ? static_cast<double>(Read<float>(bytes)) : Read<double>(bytes);
}

template <typename Value> int32_t Order(Value left, Value right)
{
    return (left < right) ? -1 : ((right < left) ? 1 : 0);
}

// As the built-in floating comparators: NaN equals NaN and follows every
// number; -0 equals +0.
int32_t OrderFloating(double left, double right)
{
    const bool leftIsNaN = std::isnan(left);
    const bool rightIsNaN = std::isnan(right);
    if (leftIsNaN || rightIsNaN)
    {
        return (leftIsNaN == rightIsNaN) ? 0 : (leftIsNaN ? 1 : -1);
    }
    return Order(left, right);
}

// The bits of a double as an unsigned number in the order above: equal
// values (both zeros, every NaN) give one number.
uint64_t OrderedBits(double value)
{
    if (std::isnan(value))
    {
        return UINT64_MAX;
    }
    if (0.0 == value)
    {
        value = 0.0;
    }
    const uint64_t bits = Read<uint64_t>(reinterpret_cast<const unsigned char*>(&value));
    return (0 != (bits & SIGN_BIT)) ? ~bits : (bits | SIGN_BIT);
}

// The length and data of a variable-length cell; a negative length is none.
uint32_t VariableLength(const unsigned char* cell)
{
    const int32_t length = Read<int32_t>(cell + 4);
    return (length < 0) ? 0 : static_cast<uint32_t>(length);
}

// The default collation's text: trailing blanks and tabs do not count.
uint32_t WithoutTrailingPad(const unsigned char* bytes, uint32_t length)
{
    while ((0 < length) && ((0x20 == bytes[length - 1]) || (0x09 == bytes[length - 1])))
    {
        --length;
    }
    return length;
}

int32_t OrderBytes(const ETKeyColumn& key, const unsigned char* left, const unsigned char* right)
{
    const unsigned char* leftData = DSI::GetVariableCellData(left);
    const unsigned char* rightData = DSI::GetVariableCellData(right);
    uint32_t leftLength = VariableLength(left);
    uint32_t rightLength = VariableLength(right);
    if (ETKeyValueKind::BYTE_TEXT == key.m_kind)
    {
        leftLength = WithoutTrailingPad(leftData, leftLength);
        rightLength = WithoutTrailingPad(rightData, rightLength);
    }
    const uint32_t common = std::min(leftLength, rightLength);
    const int order = (0 == common) ? 0 : std::memcmp(leftData, rightData, common);
    if (0 != order)
    {
        return (order < 0) ? -1 : 1;
    }
    return Order(leftLength, rightLength);
}

// The key cell's value comparison: NULL cells are handled by the callers.
int32_t CompareCells(const ETKeyColumn& key, const unsigned char* left, const unsigned char* right)
{
    switch (key.m_kind)
    {
        case ETKeyValueKind::SIGNED:
            return Order(ReadSigned(left + FIXED_VALUE_START, key.m_valueWidth),
                         ReadSigned(right + FIXED_VALUE_START, key.m_valueWidth));
        case ETKeyValueKind::UNSIGNED:
            return Order(ReadUnsigned(left + FIXED_VALUE_START, key.m_valueWidth),
                         ReadUnsigned(right + FIXED_VALUE_START, key.m_valueWidth));
        case ETKeyValueKind::FLOATING:
            return OrderFloating(ReadFloating(left + FIXED_VALUE_START, key.m_valueWidth),
                                 ReadFloating(right + FIXED_VALUE_START, key.m_valueWidth));
        case ETKeyValueKind::BYTES:
        case ETKeyValueKind::BYTE_TEXT:
            return OrderBytes(key, left, right);
        default:
            break;
    }
    if (!key.m_isVariableLength)
    {
        return key.m_comparator->Compare(left + FIXED_VALUE_START, 0, right + FIXED_VALUE_START, 0);
    }
    return key.m_comparator->Compare(DSI::GetVariableCellData(left), Read<int32_t>(left + 4),
                                     DSI::GetVariableCellData(right), Read<int32_t>(right + 4));
}

// The first bytes as a big-endian number, zero-padded: a text that another
// starts with gives a number no larger than the other's.
uint64_t LeadingBytes(const unsigned char* bytes, uint32_t length)
{
    uint64_t value = 0;
    const uint32_t count = std::min(length, PREFIX_BYTES);
    for (uint32_t i = 0; i < count; ++i)
    {
        value |= static_cast<uint64_t>(bytes[i]) << (8 * (PREFIX_BYTES - 1 - i));
    }
    return value;
}

uint64_t PrefixValue(const ETKeyColumn& key, const unsigned char* cell)
{
    switch (key.m_kind)
    {
        case ETKeyValueKind::SIGNED:
            return static_cast<uint64_t>(ReadSigned(cell + FIXED_VALUE_START, key.m_valueWidth)) ^ SIGN_BIT;
        case ETKeyValueKind::UNSIGNED:
            return ReadUnsigned(cell + FIXED_VALUE_START, key.m_valueWidth);
        case ETKeyValueKind::FLOATING:
            return OrderedBits(ReadFloating(cell + FIXED_VALUE_START, key.m_valueWidth));
        case ETKeyValueKind::BYTES:
        case ETKeyValueKind::BYTE_TEXT:
        {
            const unsigned char* data = DSI::GetVariableCellData(cell);
            uint32_t length = VariableLength(cell);
            if (ETKeyValueKind::BYTE_TEXT == key.m_kind)
            {
                length = WithoutTrailingPad(data, length);
            }
            return LeadingBytes(data, length);
        }
        default:
            return 0; // every value alike: the rows decide
    }
}

} // namespace

bool ETRowComparator::Compare(const ETKeySet& keySet, const unsigned char* left, const unsigned char* right)
{
    if (left == right)
    {
        return false;
    }
    for (const ETKeyColumn& key : keySet.GetKeyColumns())
    {
        const unsigned char* leftCell = left + key.m_offset;
        const unsigned char* rightCell = right + key.m_offset;
        const bool leftIsNull = (0 == leftCell[0]);
        const bool rightIsNull = (0 == rightCell[0]);
        if (leftIsNull || rightIsNull)
        {
            if (leftIsNull && rightIsNull)
            {
                continue;
            }
            return leftIsNull ? key.m_isNullsFirst : !key.m_isNullsFirst;
        }
        const int32_t order = CompareCells(key, leftCell, rightCell);
        if (0 != order)
        {
            return key.m_isAscending ? (order < 0) : (order > 0);
        }
    }
    return false;
}

bool ETRowComparator::Equal(const ETKeySet& keySet, const unsigned char* left, const unsigned char* right)
{
    for (const ETKeyColumn& key : keySet.GetKeyColumns())
    {
        const unsigned char* leftCell = left + key.m_offset;
        const unsigned char* rightCell = right + key.m_offset;
        const bool leftIsNull = (0 == leftCell[0]);
        const bool rightIsNull = (0 == rightCell[0]);
        if (leftIsNull != rightIsNull)
        {
            return false;
        }
        if (!leftIsNull && (0 != CompareCells(key, leftCell, rightCell)))
        {
            return false;
        }
    }
    return true;
}

ETRowComparator::Prefix ETRowComparator::MakePrefix(const ETKeySet& keySet, const unsigned char* row)
{
    const ETKeyColumn& key = keySet.GetKeyColumns().front();
    const unsigned char* cell = row + key.m_offset;
    if (0 == cell[0])
    {
        return Prefix{0, key.m_isNullsFirst ? 0u : 2u};
    }
    const uint64_t value = PrefixValue(key, cell);
    return Prefix{key.m_isAscending ? value : ~value, 1u};
}

} // namespace SQLEngine
} // namespace Orvel
