/*
 * Decides which of two rows, given as raw bytes, sorts first, and condenses a row's first key into
 * a number that can settle the question without reading the rows. Compare and Equal walk the key
 * columns, settle NULLs from each cell's first byte, and give two non-NULL cells to CompareCells,
 * which picks a numeric, byte-wise, comparator or long-value path. MakePrefix takes its number
 * from PrefixValue, which must order values as CompareCells does, or a sort on prefixes would
 * contradict one on rows. No state is kept here between calls; whole long values come from the
 * key's m_longValues reader.
 */
#include "SQLEngine/Executor/TemporaryTable/ETRowComparator.h"

#include <algorithm>
#include <cmath>

#include "DSI/RowBlockLayout.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace SQLEngine {

namespace {

constexpr uint32_t FIXED_VALUE_START = 4;
constexpr uint64_t SIGN_BIT = static_cast<uint64_t>(1) << 63;
constexpr uint32_t PREFIX_BYTES = 8;

// Copies the bytes out because a cell's address need not be aligned for Value, and reading through
// a cast pointer would break the aliasing rules.
template <typename Value> Value Read(const unsigned char* bytes)
{
    Value value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// The return widens with the sign: a one-byte 0xFF becomes -1. A width other than 1, 2 or 4 reads
// eight bytes, so the cell must hold that many.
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

// Widens with zeros, so the one-byte 0xFF that ReadSigned takes as -1 is 255 here; the key's kind
// has to choose the right reader.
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

Support::TDWExactNumericType ReadExact(const unsigned char* cell)
{
    Support::TDWExactNumericType value;
    // The cell must hold the type's own in-memory form, since its bytes replace the object's as
    // they are, with no conversion.
    std::memcpy(static_cast<void*>(&value), cell + FIXED_VALUE_START, sizeof(value));
    return value;
}

// A float widens to a double exactly, in the same order.
double ReadFloating(const unsigned char* bytes, uint8_t width)
{
    return (4 == width) ? static_cast<double>(Read<float>(bytes)) : Read<double>(bytes);
}

// Compares instead of subtracting: a difference can overflow for 64-bit values, and for unsigned
// lengths 3 - 5 would wrap to a large positive number.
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
    // Order alone would call NaN equal to every number, as both of its tests are false; then 1 and
    // 2 would each tie with NaN yet differ from each other, which no sort can work with.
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
        // Above every number: positive infinity, the largest, gives 0xFFF0000000000000.
        return UINT64_MAX;
    }
    if (0.0 == value)
    {
        // The test is also true for -0, whose sign bit this clears. Otherwise -0 would give
        // 0x7FFFFFFFFFFFFFFF and +0 0x8000000000000000, and two equal keys would get different
        // prefixes.
        value = 0.0;
    }
    const uint64_t bits = Read<uint64_t>(reinterpret_cast<const unsigned char*>(&value));
    // Negative doubles have larger bits the further they are from zero, so inverting them all
    // reverses that order and clears the top bit; the others gain the top bit and land above. For
    // example -2.0 (0xC000...) gives 0x3FFF..., -1.0 (0xBFF0...) gives 0x400F... and 1.0
    // (0x3FF0...) gives 0xBFF0....
    return (0 != (bits & SIGN_BIT)) ? ~bits : (bits | SIGN_BIT);
}

bool IsPad(unsigned char byte)
{
    return (0x20 == byte) || (0x09 == byte);
}

// The default collation's text: trailing blanks and tabs do not count.
uint32_t WithoutTrailingPad(const unsigned char* bytes, uint32_t length)
{
    // The length is tested first so that an empty text reads no byte. A text of nothing but pad
    // shrinks to length 0 and so equals the empty one.
    while ((0 < length) && IsPad(bytes[length - 1]))
    {
        --length;
    }
    return length;
}

// Bytes, then the shorter first; text (BYTE_TEXT) without its trailing pad.
int32_t OrderByteValues(ETKeyValueKind kind, const unsigned char* leftData, uint32_t leftLength,
                        const unsigned char* rightData, uint32_t rightLength)
{
    if (ETKeyValueKind::BYTE_TEXT == kind)
    {
        leftLength = WithoutTrailingPad(leftData, leftLength);
        rightLength = WithoutTrailingPad(rightData, rightLength);
    }
    const uint32_t common = std::min(leftLength, rightLength);
    // memcmp looks at the bytes as unsigned and is not called for zero bytes, where a data pointer
    // might be null. "abc" and "abcd" tie on three bytes, and the lengths 3 and 4 then give -1.
    const int order = (0 == common) ? 0 : std::memcmp(leftData, rightData, common);
    if (0 != order)
    {
        return (order < 0) ? -1 : 1;
    }
    return Order(leftLength, rightLength);
}

int32_t OrderBytes(const ETKeyColumn& key, const unsigned char* left, const unsigned char* right)
{
    return OrderByteValues(key.m_kind, DSI::GetVariableCellData(left), DSI::GetVariableCellLength(left),
                           DSI::GetVariableCellData(right), DSI::GetVariableCellLength(right));
}

// The kind is a parameter of its own because CompareLongCells passes the key's m_longKind, not its
// m_kind.
int32_t CompareValues(const ETKeyColumn& key, ETKeyValueKind kind, const unsigned char* leftData,
                      uint32_t leftLength, const unsigned char* rightData, uint32_t rightLength)
{
    if ((ETKeyValueKind::BYTES == kind) || (ETKeyValueKind::BYTE_TEXT == kind))
    {
        return OrderByteValues(kind, leftData, leftLength, rightData, rightLength);
    }
    return key.m_comparator->Compare(leftData, static_cast<int32_t>(leftLength), rightData,
                                     static_cast<int32_t>(rightLength));
}

// Cells of a long-data key, which may hold only a value's first bytes (as
// does a cell referencing its value). Where
// both hold whole values, or (in a plain byte order) their bytes differ where
// both values go on, the cells decide; otherwise the whole values do. The
// row is the cell less its offset.
int32_t CompareLongCells(const ETKeyColumn& key, const unsigned char* left, const unsigned char* right)
{
    const unsigned char* leftData = DSI::GetVariableCellData(left);
    const unsigned char* rightData = DSI::GetVariableCellData(right);
    uint32_t leftLength = DSI::GetVariableCellLength(left);
    uint32_t rightLength = DSI::GetVariableCellLength(right);
    // A cell that exactly reaches the limit counts as possibly cut, since its length alone cannot
    // tell a value that ends there from one that goes on.
    const bool isLeftWhole = (leftLength < key.m_longCellLimit) && (DSI::CELL_REFERENCED_VALUE != left[0]);
    const bool isRightWhole = (rightLength < key.m_longCellLimit) && (DSI::CELL_REFERENCED_VALUE != right[0]);
    const ETKeyValueKind kind = key.m_longKind;
    if (!isLeftWhole || !isRightWhole)
    {
        if ((ETKeyValueKind::BYTES == kind) || (ETKeyValueKind::BYTE_TEXT == kind))
        {
            const uint32_t common = std::min(leftLength, rightLength);
            // Why pad bytes cannot decide: "a" with one trailing blank against "a" with a byte
            // 0x01 differs at 0x20 and 0x01, which would put the left last, yet without its pad
            // the left is a shorter "a" and sorts first.
            const auto difference = std::mismatch(leftData, leftData + common, rightData);
            // A pad byte may end a text, which then orders by its length.
            if ((leftData + common != difference.first) &&
                ((ETKeyValueKind::BYTES == kind) || (!IsPad(*difference.first) && !IsPad(*difference.second))))
            {
                return (*difference.first < *difference.second) ? -1 : 1;
            }
        }
        if (!isLeftWhole)
        {
            // Side 0 here and side 1 for the right value select separate buffers, so the second
            // read leaves the first value intact. The length is replaced along with the data.
            leftData = key.m_longValues->ReadWholeValue(0, left - key.m_offset, key.m_longColumn, leftLength);
        }
        if (!isRightWhole)
        {
            rightData = key.m_longValues->ReadWholeValue(1, right - key.m_offset, key.m_longColumn, rightLength);
        }
    }
    return CompareValues(key, kind, leftData, leftLength, rightData, rightLength);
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
        case ETKeyValueKind::EXACT:
            // The value 2 stands for equal here; subtracting it gives the negative, zero or
            // positive result the callers test for.
            return Support::TDWExactNumericType::Compare(ReadExact(left), ReadExact(right)) - 2;
        default:
            break;
    }
    if (!key.m_isVariableLength)
    {
        return key.m_comparator->Compare(left + FIXED_VALUE_START, 0, right + FIXED_VALUE_START, 0);
    }
    // The reader is looked at only here, so a key that has one must carry an m_kind outside the
    // cases above, or its cells would be compared as if they were whole.
    if (nullptr != key.m_longValues)
    {
        return CompareLongCells(key, left, right);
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
        // The first byte goes to the top: "ab" gives 0x6162000000000000 and "abc"
        // 0x6162630000000000. Zero padding makes "a" and "a" followed by a zero byte tie, so equal
        // numbers do not prove equal keys.
        value |= static_cast<uint64_t>(bytes[i]) << (8 * (PREFIX_BYTES - 1 - i));
    }
    return value;
}

uint64_t PrefixValue(const ETKeyColumn& key, const unsigned char* cell)
{
    switch (key.m_kind)
    {
        case ETKeyValueKind::SIGNED:
            // Flipping the sign bit moves negatives below the rest in unsigned order: -1 becomes
            // 0x7FFFFFFFFFFFFFFF, 0 becomes 0x8000000000000000.
            return static_cast<uint64_t>(ReadSigned(cell + FIXED_VALUE_START, key.m_valueWidth)) ^ SIGN_BIT;
        case ETKeyValueKind::UNSIGNED:
            return ReadUnsigned(cell + FIXED_VALUE_START, key.m_valueWidth);
        case ETKeyValueKind::FLOATING:
            return OrderedBits(ReadFloating(cell + FIXED_VALUE_START, key.m_valueWidth));
        case ETKeyValueKind::BYTES:
        case ETKeyValueKind::BYTE_TEXT:
        {
            const unsigned char* data = DSI::GetVariableCellData(cell);
            uint32_t length = DSI::GetVariableCellLength(cell);
            if (ETKeyValueKind::BYTE_TEXT == key.m_kind)
            {
                // Trimmed as in OrderByteValues; otherwise "a" and "a" with a trailing blank would
                // get 0x61 and 0x6120 as leading bytes, and the prefixes would separate texts that
                // compare equal.
                length = WithoutTrailingPad(data, length);
            }
            return LeadingBytes(data, length);
        }
        case ETKeyValueKind::EXACT:
            return Support::TDWExactNumericType::GetOrderPrefix(ReadExact(cell));
        default:
            return 0; // every value alike: the rows decide
    }
}

} // namespace

bool ETRowComparator::Compare(const ETKeySet& keySet, const unsigned char* left, const unsigned char* right)
{
    // A strict order must say false for a row against itself, and this says so without reading any
    // cell.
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
            // NULL placement is applied as it stands, whatever the direction: m_isAscending does
            // not turn it round.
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

// Direction and NULL placement play no part here, so true means that Compare puts neither row
// before the other.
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
    // Needs a key set with at least one column, as front() of an empty list is undefined.
    const ETKeyColumn& key = keySet.GetKeyColumns().front();
    const unsigned char* cell = row + key.m_offset;
    if (0 == cell[0])
    {
        // All NULLs share the value 0, so two of them tie and the later keys decide. The rank,
        // compared before the value, keeps them apart from real values that also give 0.
        return Prefix{0, key.m_isNullsFirst ? 0u : 2u};
    }
    const uint64_t value = PrefixValue(key, cell);
    // Inverting reverses the order for a descending key: of 5 and 7, ~7 is the smaller number, so
    // 7 comes first.
    return Prefix{key.m_isAscending ? value : ~value, 1u};
}

} // namespace SQLEngine
} // namespace Orvel
