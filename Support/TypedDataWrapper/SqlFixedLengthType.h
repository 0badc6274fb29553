#pragma once

#include <cstdint>
#include <memory>

#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace Support {

// Holds a fixed-size value inside itself: a number, bit, date, time,
// timestamp, interval or GUID record, chosen by the metadata's type id. The
// record's address never changes and its length is the record's size from
// creation on; no allocation is needed to read or write it.
class SqlFixedLengthType : public SqlData
{
public:
    // The record starts at its initial value: zero, 1900-01-01, 00:00:00, a
    // zero interval that is not negative, an invalid all-zero GUID. Throws
    // SupportException "SQLTDWTypeNotSupported" for an id with no record.
    explicit SqlFixedLengthType(SqlTypeMetadata* metadata);
    ~SqlFixedLengthType() override;

    void* GetBuffer() override { return m_value; }
    // Does nothing: the length stays the record's size.
    void SetLength(uint32_t length) override;
    // Throws InvalidOperationException "InvalidOperation" ("AttachBuffer").
    void AttachBuffer(void* buffer, uint32_t length) override;

    // The record size of a type id; 0 for an id without a fixed-length record.
    static uint32_t GetRecordSize(int32_t tdwType);

    void AcceptLongNumbers() override;
    bool SetLongNumber(const TDWLongNumber& number) override;
    const TDWLongNumber* GetLongNumber() const override { return m_longNumber.get(); }

private:
    // Room for the largest record (the 38-byte exact numeric), aligned for
    // the 64-bit numbers.
    alignas(8) unsigned char m_value[40];
    bool m_acceptsLongNumbers = false;
    // Made by the first long number, then reused.
    std::unique_ptr<TDWLongNumber> m_longNumber;
};

} // namespace Support
} // namespace Orvel
