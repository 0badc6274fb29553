#pragma once

#include <cstdint>

namespace Orvel {
namespace Support {

class SqlTypeMetadata;
struct TDWLongNumber;

// Holds one SQL value: a column value, a parameter value, a literal or an
// intermediate result. It knows the value's type, whether it is SQL NULL, its
// length in bytes and where its bytes are. Converters read and write values
// only through this interface.
//
// Made by SqlDataFactory; one layout per type: SqlFixedLengthType (the value
// record inside the holder), SqlVarLengthOwnedType (a growing buffer of its
// own) or SqlVarLengthAttachedType (a buffer that belongs to someone else).
// Not locked: one owner uses it from one thread at a time.
class SqlData
{
public:
    virtual ~SqlData();

    SqlData(const SqlData&) = delete;
    SqlData& operator=(const SqlData&) = delete;

    // The value's bytes: the record of a fixed-length holder, the owned
    // buffer, or the attached buffer (null until one is attached).
    virtual void* GetBuffer() = 0;
    const void* GetBuffer() const { return const_cast<SqlData*>(this)->GetBuffer(); }

    // Makes room for a value of length bytes and sets the length. A
    // fixed-length holder ignores it; an attached holder refuses it.
    virtual void SetLength(uint32_t length) = 0;

    // Attaches a buffer that stays the caller's; only the attached holder
    // accepts it.
    virtual void AttachBuffer(void* buffer, uint32_t length) = 0;

    // The type of the value; not owned.
    SqlTypeMetadata* GetMetadata() const noexcept { return m_metadata; }
    // Length of the value in bytes.
    uint32_t GetLength() const noexcept { return m_length; }
    // SQL NULL; independent of the bytes and length held.
    bool IsNull() const noexcept { return m_isNull; }
    void SetNull(bool isNull) noexcept { m_isNull = isNull; }
    // An exact number too long for the type's record, for a holder whose
    // user converts the value only into application buffers and accepted
    // such numbers (AcceptLongNumbers; exact numeric holders only): the
    // number is kept beside the record, which is marked
    // TDWExactNumericType::LONG_NUMBER; true. Any other holder keeps nothing:
    // false, and the reader raises as for any value its type cannot hold.
    virtual void AcceptLongNumbers() {}
    virtual bool SetLongNumber(const TDWLongNumber& number)
    {
        (void)number;
        return false;
    }
    // The number SetLongNumber kept last (null when none): the value only
    // while the record is marked.
    virtual const TDWLongNumber* GetLongNumber() const { return nullptr; }

    // A 64-bit field for the holder's users: the converters keep the full
    // byte length of the value they last wrote here. 0 at creation; whoever
    // copies a holder's value copies it too.
    int64_t GetTag() const noexcept { return m_tag; }
    void SetTag(int64_t tag) noexcept { m_tag = tag; }

protected:
    SqlData(SqlTypeMetadata* metadata, uint32_t length) noexcept
        : m_metadata(metadata), m_length(length), m_tag(0), m_isNull(false)
    {}

    SqlTypeMetadata* m_metadata;
    uint32_t m_length;
    int64_t m_tag;
    bool m_isNull;
};

} // namespace Support
} // namespace Orvel
