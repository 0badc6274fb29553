/*
 * Collects the values of an IN list and answers lookups by binary search. A round runs Clear,
 * optionally Reserve, then Add for each value, then Seal, and only then Find, because Find relies
 * on the order that Seal establishes. Signed integers are widened to int64_t and skip the
 * comparator; other types are stored as bytes in one shared buffer, with entries that give offset
 * and length.
 */
#include "SQLEngine/Executor/ETree/Boolean/ETValueSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <sqlext.h>

#include "SQLEngine/Executor/ETree/ETNode.h"

namespace Orvel {
namespace SQLEngine {

namespace {

template <typename T> int64_t ReadNumber(const void* bytes)
{
    T number = 0;
    // Copying avoids any demand on the alignment of the source buffer; the conversion on return
    // extends the sign.
    std::memcpy(&number, bytes, sizeof(number));
    return number;
}

// Whether the type is a signed TINYINT, SMALLINT, INTEGER or BIGINT.
bool IsSignedInteger(const Support::SqlTypeMetadata& type)
{
    switch (type.GetSqlType())
    {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        // Unsigned types go through the comparator, since an unsigned BIGINT of 2^63 or more does
        // not fit the int64_t store.
        return !type.m_isUnsigned;
    default:
        return false;
    }
}

} // namespace

ETValueSet::ETValueSet(const Support::SqlTypeMetadata& type, Support::AutoPtr<ICellComparator> comparator)
    : m_sqlType(type.GetSqlType()), m_comparator(std::move(comparator)), m_isSignedInteger(IsSignedInteger(type))
{
    // Required even for signed integers, although their path never calls it.
    if (m_comparator.IsNull())
    {
        ETNode::RaiseInvalidArgument("ETValueSet", "SQLEngine/Executor/ETree/Boolean/ETValueSet.cpp",
                                     __LINE__);
    }
}

void ETValueSet::Clear()
{
    m_numbers.clear();
    m_bytes.clear();
    m_entries.clear();
    m_hasNull = false;
    m_hasValues = false;
    m_expectedCount = 0;
}

void ETValueSet::Reserve(uint64_t count)
{
    if (m_isSignedInteger)
    {
        m_numbers.reserve(static_cast<size_t>(count));
        return;
    }
    m_entries.reserve(static_cast<size_t>(count));
    // The byte buffer cannot be sized yet because the value length is unknown; Add does it at the
    // first stored value.
    m_expectedCount = count;
}

void ETValueSet::Release()
{
    Clear();
    // clear() keeps the capacity, so swapping with an empty temporary is what gives the memory
    // back.
    std::vector<int64_t>().swap(m_numbers);
    std::string().swap(m_bytes);
    std::vector<Entry>().swap(m_entries);
}

bool ETValueSet::IsNaN(const Support::SqlData& value) const
{
    switch (m_sqlType)
    {
    case 7: // REAL
    {
        float number = 0;
        std::memcpy(&number, value.GetBuffer(), sizeof(number));
        return std::isnan(number);
    }
    case 6: // FLOAT
    case 8: // DOUBLE
    {
        double number = 0;
        std::memcpy(&number, value.GetBuffer(), sizeof(number));
        return std::isnan(number);
    }
    default:
        return false;
    }
}

void ETValueSet::Add(const Support::SqlData& value)
{
    // Set before the NULL and NaN exits, so a list holding only those still counts as having
    // values.
    m_hasValues = true;
    if (value.IsNull())
    {
        m_hasNull = true;
        return;
    }
    if (m_isSignedInteger)
    {
        m_numbers.push_back(NumberOf(value));
        return;
    }
    if (IsNaN(value))
    {
        return;
    }
    if (m_entries.empty() && (0 != m_expectedCount))
    {
        // For example, an expected count of 1000 and a first value of 8 bytes reserve 8000 bytes.
        m_bytes.reserve(static_cast<size_t>(m_expectedCount * value.GetLength()));
    }
    // An offset stays valid when m_bytes reallocates, where a pointer would not. It must be taken
    // before the append.
    m_entries.push_back(Entry{m_bytes.size(), value.GetLength()});
    m_bytes.append(static_cast<const char*>(value.GetBuffer()), value.GetLength());
}

int32_t ETValueSet::Compare(const Entry& entry, const void* bytes, uint32_t length)
{
    return m_comparator->Compare(m_bytes.data() + entry.m_offset, static_cast<int32_t>(entry.m_length), bytes,
                                 static_cast<int32_t>(length));
}

int64_t ETValueSet::NumberOf(const Support::SqlData& value) const
{
    const void* bytes = value.GetBuffer();
    switch (m_sqlType)
    {
    case SQL_TINYINT:
        return ReadNumber<int8_t>(bytes);
    case SQL_SMALLINT:
        return ReadNumber<int16_t>(bytes);
    case SQL_INTEGER:
        return ReadNumber<int32_t>(bytes);
    default:
        return ReadNumber<int64_t>(bytes);
    }
}

void ETValueSet::Seal()
{
    if (m_isSignedInteger)
    {
        std::sort(m_numbers.begin(), m_numbers.end());
        m_numbers.erase(std::unique(m_numbers.begin(), m_numbers.end()), m_numbers.end());
        return;
    }
    auto order = [this](const Entry& left, const Entry& right) {
        return Compare(left, m_bytes.data() + right.m_offset, right.m_length) < 0;
    };
    auto same = [this](const Entry& left, const Entry& right) {
        return 0 == Compare(left, m_bytes.data() + right.m_offset, right.m_length);
    };
    // Only the entries move. Adding "b", "a", "b" leaves three bytes in m_bytes but, if the
    // comparator holds equal only identical bytes, two entries, at "a" and at one "b".
    std::sort(m_entries.begin(), m_entries.end(), order);
    m_entries.erase(std::unique(m_entries.begin(), m_entries.end(), same), m_entries.end());
}

ETBoolean ETValueSet::Find(const Support::SqlData& value)
{
    // With the list (1, NULL), looking up 1 gives TRUE and looking up 2 gives UNKNOWN, since the
    // NULL might have matched.
    const ETBoolean missing = m_hasNull ? ET_UNKNOWN : ET_FALSE;
    if (m_isSignedInteger)
    {
        return std::binary_search(m_numbers.begin(), m_numbers.end(), NumberOf(value)) ? ET_TRUE : missing;
    }
    if (IsNaN(value))
    {
        return missing;
    }
    const void* bytes = value.GetBuffer();
    const uint32_t length = value.GetLength();
    // The 0 only fills the parameter lower_bound demands; the lambda ignores it and compares with
    // the captured bytes.
    auto found = std::lower_bound(m_entries.begin(), m_entries.end(), 0, [&](const Entry& entry, int) {
        return Compare(entry, bytes, length) < 0;
    });
    return ((m_entries.end() != found) && (0 == Compare(*found, bytes, length))) ? ET_TRUE : missing;
}

} // namespace SQLEngine
} // namespace Orvel
