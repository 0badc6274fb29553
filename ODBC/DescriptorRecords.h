#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ODBC/NoDataException.h"
#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace ODBC {

// The record vector of an application or parameter descriptor: slot i holds
// record i or nothing; slot 0 always exists. The owner keeps COUNT, which
// the growing and dropping operations update through the reference given.
template <typename Record> class DescriptorRecords
{
public:
    DescriptorRecords() : m_records(1) {}

    // The record, or null for an empty slot or a number outside the vector.
    Record* Get(int16_t number) const
    {
        return IsInside(number) ? m_records[static_cast<size_t>(number)].Get() : nullptr;
    }

    // The record, the default for an empty slot inside the vector, else
    // NoDataException with the key.
    Record& GetOrDefault(int16_t number, Record& defaultRecord, const char16_t* noDataKey) const
    {
        if (!IsInside(number))
        {
            throw NoDataException(Support::orvel_wstring(noDataKey));
        }
        Record* record = m_records[static_cast<size_t>(number)].Get();
        return (nullptr == record) ? defaultRecord : *record;
    }

    // The record, made by make() when the slot is empty; growing the vector
    // sets count to the number.
    template <typename Make> Record& GetOrCreate(int16_t number, int16_t& count, const Make& make)
    {
        if (0 > number)
        {
            throw Support::ErrorException(Support::DIAG_07009, Support::COMPONENT_ID_ODBC,
                                          Support::orvel_wstring(u"InvalidDescIndex"));
        }
        const size_t slot = static_cast<size_t>(number);
        if (slot >= m_records.size())
        {
            m_records.resize(slot + 1);
            count = number;
        }
        if (m_records[slot].IsNull())
        {
            m_records[slot] = Support::AutoPtr<Record>(make());
        }
        return *m_records[slot];
    }

    // count + 1 slots: what lies above goes, new slots are empty.
    void Resize(int16_t count) { m_records.resize(static_cast<size_t>(count < 0 ? 0 : count) + 1); }

    // Drops the record when it exists; when it was the highest (number ==
    // count), count falls to the highest record left and the vector shrinks
    // with it. Answers whether a record was dropped.
    bool Drop(int16_t number, int16_t& count)
    {
        if (nullptr == Get(number))
        {
            return false;
        }
        m_records[static_cast<size_t>(number)].Reset();
        if (number == count)
        {
            int16_t highest = number;
            while ((0 < highest) && m_records[static_cast<size_t>(highest)].IsNull())
            {
                --highest;
            }
            count = highest;
            Resize(highest);
        }
        return true;
    }

    // Succeeds when needed is 0, or count >= needed and records 1..needed
    // all exist; else ErrorException "DescRecNotSeq" (07002).
    void CheckSequential(uint16_t needed, int16_t count) const
    {
        bool isSequential = (0 == needed) || ((0 <= count) && (static_cast<uint16_t>(count) >= needed));
        for (uint16_t number = 1; isSequential && (number <= needed); ++number)
        {
            isSequential = (number < m_records.size()) && !m_records[number].IsNull();
        }
        if (!isSequential)
        {
            throw Support::ErrorException(Support::DIAG_07002, Support::COMPONENT_ID_ODBC,
                                          Support::orvel_wstring(u"DescRecNotSeq"));
        }
    }

    size_t GetSlotCount() const { return m_records.size(); }

private:
    bool IsInside(int16_t number) const
    {
        return (0 <= number) && (static_cast<size_t>(number) < m_records.size());
    }

    std::vector<Support::AutoPtr<Record>> m_records;
};

} // namespace ODBC
} // namespace Orvel
