/*
 * Tests the key buffers that hold one column value as a pointer and a length, and the factory
 * method that picks a buffer class from the type metadata. Fixed-length types get a buffer that
 * embeds the value, while variable-length and custom types get a copying or an attached one,
 * depending on the copy argument. The tests feed segments through SetData, read them back with
 * GetSegment and compare addresses as well as bytes, since the address shows who holds the
 * storage. A null data pointer stands for NULL throughout.
 */
#include "SQLEngine/DSIExt/DSIExtKeyBuffer.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtAttachedKeyBuffer.h"
#include "SQLEngine/DSIExt/DSIExtFixedLengthKeyBuffer.h"
#include "SQLEngine/DSIExt/DSIExtVarLengthKeyBuffer.h"
#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {
namespace {

using Support::AutoPtr;
using Support::SqlTypeMetadata;

AutoPtr<SqlTypeMetadata> Type(int16_t sqlType, bool isUnsigned = false)
{
    return Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, false);
}

// The segment just refers to the bytes and copies nothing, so they have to stay alive as long as a
// buffer may still point at them.
DSIExtKeySegment Segment(const void* data, uint32_t length)
{
    return DSIExtKeySegment{data, length};
}

// Takes the bytes by length, so the value needs no terminator. A NULL segment must not be passed
// with a length above zero, as std::string would read from the null pointer.
std::string Bytes(const DSIExtKeySegment& segment)
{
    return std::string(static_cast<const char*>(segment.m_data), segment.m_length);
}

TEST(DSIExtKeyBufferTest, FixedLengthTypesEmbedARecordOfTheirWidth)
{
    const struct
    {
        int16_t m_sqlType;
        bool m_isUnsigned;
        uint32_t m_width;
    } rows[] = {
        {SQL_TINYINT, false, 1},
        {SQL_TINYINT, true, 1},
        {SQL_BIT, false, 1},
        {SQL_SMALLINT, false, 2},
        {SQL_SMALLINT, true, 2},
        {SQL_INTEGER, false, 4},
        {SQL_INTEGER, true, 4},
        {SQL_BIGINT, false, 8},
        {SQL_BIGINT, true, 8},
        {SQL_REAL, false, 4},
        {SQL_FLOAT, false, 8},
        {SQL_DOUBLE, false, 8},
        {SQL_NUMERIC, false, 38},
        {SQL_DECIMAL, false, 38},
        {SQL_TYPE_DATE, false, 6},
        {SQL_TYPE_TIME, false, 12},
        {SQL_TYPE_TIMESTAMP, false, 16},
        {SQL_GUID, false, 20},
        {SQL_INTERVAL_YEAR, false, 8},
        {SQL_INTERVAL_MINUTE, false, 8},
        {SQL_INTERVAL_SECOND, false, 12},
        {SQL_INTERVAL_YEAR_TO_MONTH, false, 12},
        {SQL_INTERVAL_DAY_TO_HOUR, false, 12},
        {SQL_INTERVAL_DAY_TO_MINUTE, false, 16},
        {SQL_INTERVAL_DAY_TO_SECOND, false, 24},
        {SQL_INTERVAL_HOUR_TO_MINUTE, false, 12},
        {SQL_INTERVAL_HOUR_TO_SECOND, false, 20},
        {SQL_INTERVAL_MINUTE_TO_SECOND, false, 16},
    };
    // The widest row needs 38 bytes and the refusal check names one more, so 64 leave room. The
    // bytes run from 1 to 64, all different and none zero, so a shifted or cleared copy fails the
    // comparison.
    std::vector<uint8_t> value(64);
    for (size_t i = 0; i < value.size(); ++i)
    {
        value[i] = static_cast<uint8_t>(i + 1);
    }
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.m_sqlType);
        // The copy argument makes no difference for a fixed-length type: the buffer owns its bytes
        // in both passes.
        for (bool copy : {false, true})
        {
            AutoPtr<SqlTypeMetadata> type = Type(row.m_sqlType, row.m_isUnsigned);
            AutoPtr<DSIExtKeyBuffer> buffer = DSIExtKeyBuffer::MakeNewKeyBuffer(type.Get(), copy);
            EXPECT_TRUE(buffer->OwnsBytes());
            // A buffer that was never given a value already reads as NULL.
            EXPECT_EQ(nullptr, buffer->GetSegment().m_data);
            buffer->SetData(Segment(value.data(), row.m_width));
            const DSIExtKeySegment held = buffer->GetSegment();
            // This has to stop the test on a mismatch, because the memcmp below reads m_width
            // bytes from the held segment.
            ASSERT_EQ(row.m_width, held.m_length);
            EXPECT_NE(static_cast<const void*>(value.data()), held.m_data);
            EXPECT_EQ(0, std::memcmp(value.data(), held.m_data, row.m_width));
            // A value of another width is refused, never read past its end.
            EXPECT_THROW(buffer->SetData(Segment(value.data(), row.m_width + 1)), SEInvalidArgumentException);
            // For the one-byte types this passes length 0 with a valid pointer, which is refused
            // as well: NULL is told by the null pointer, not by the length.
            EXPECT_THROW(buffer->SetData(Segment(value.data(), row.m_width - 1)), SEInvalidArgumentException);
            buffer->SetData(Segment(nullptr, 0));
            EXPECT_EQ(nullptr, buffer->GetSegment().m_data);
            EXPECT_EQ(0u, buffer->GetSegment().m_length);
        }
    }
    // Signedness picks the buffer.
    AutoPtr<SqlTypeMetadata> unsignedInteger = Type(SQL_INTEGER, true);
    AutoPtr<SqlTypeMetadata> signedInteger = Type(SQL_INTEGER, false);
    AutoPtr<DSIExtKeyBuffer> forUnsigned = DSIExtKeyBuffer::MakeNewKeyBuffer(unsignedInteger.Get(), false);
    AutoPtr<DSIExtKeyBuffer> forSigned = DSIExtKeyBuffer::MakeNewKeyBuffer(signedInteger.Get(), false);
    // Both buffers are 4 bytes wide and would pass the checks above alike, so the template
    // argument is what tells them apart.
    EXPECT_NE(nullptr, dynamic_cast<DSIExtFixedLengthKeyBuffer<unsigned int>*>(forUnsigned.Get()));
    EXPECT_NE(nullptr, dynamic_cast<DSIExtFixedLengthKeyBuffer<int>*>(forSigned.Get()));
}

TEST(DSIExtKeyBufferTest, VariableLengthAndCustomTypesCopyOrAttachAsAsked)
{
    // SQL_INTEGER stands at the end as the odd one out: without the custom type code set below it
    // would get a fixed-length buffer and both casts would give null.
    for (int16_t sqlType : {SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR,
                            SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY, SQL_INTEGER})
    {
        SCOPED_TRACE(sqlType);
        AutoPtr<SqlTypeMetadata> type = Type(sqlType);
        if (SQL_INTEGER == sqlType)
        {
            // A custom type is variable-length whatever its SQL type.
            type->SetCustomTypeCode(3);
        }
        AutoPtr<DSIExtKeyBuffer> copying = DSIExtKeyBuffer::MakeNewKeyBuffer(type.Get(), true);
        AutoPtr<DSIExtKeyBuffer> attached = DSIExtKeyBuffer::MakeNewKeyBuffer(type.Get(), false);
        EXPECT_NE(nullptr, dynamic_cast<DSIExtVarLengthKeyBuffer*>(copying.Get()));
        EXPECT_NE(nullptr, dynamic_cast<DSIExtAttachedKeyBuffer*>(attached.Get()));
        EXPECT_TRUE(copying->OwnsBytes());
        EXPECT_FALSE(attached->OwnsBytes());
    }
}

TEST(DSIExtKeyBufferTest, TypesOutsideTheTableAreRefused)
{
    AutoPtr<SqlTypeMetadata> type = Type(SQL_INTEGER);
    // The metadata is made for a valid type first and then changed in place, so that the refusal
    // comes from the key buffer factory and not from the metadata factory.
    type->m_sqlType = 0;
    try
    {
        DSIExtKeyBuffer::MakeNewKeyBuffer(type.Get(), true);
        ADD_FAILURE() << "type 0 made a buffer";
    }
    catch (const Support::SupportException& error)
    {
        EXPECT_EQ(Support::orvel_wstring(u"SQLTypeNotSupported"), error.GetMessageKey());
        // The size is asserted first because the next line indexes the parameters; the second one
        // carries the number of the refused type.
        ASSERT_EQ(2u, error.GetMessageParameters().size());
        EXPECT_EQ(Support::orvel_wstring(u"0"), error.GetMessageParameters()[1]);
    }
}

TEST(DSIExtKeyBufferTest, ACopyingBufferGrowsOnlyAndClonesExactly)
{
    DSIExtVarLengthKeyBuffer buffer;
    const char ten[] = "0123456789";
    buffer.SetData(Segment(ten, 10));
    EXPECT_EQ(10u, buffer.GetCapacity());
    // Kept to show that the 4 and 8 byte values below reuse the 10 byte storage instead of
    // allocating again.
    const void* storage = buffer.GetSegment().m_data;
    buffer.SetData(Segment("abcd", 4));
    EXPECT_EQ("abcd", Bytes(buffer.GetSegment()));
    // Longer than the value before it but still within the capacity: 8 of 10 bytes, so growth is
    // judged by capacity and not by the current length.
    buffer.SetData(Segment("ABCDEFGH", 8));
    EXPECT_EQ("ABCDEFGH", Bytes(buffer.GetSegment()));
    EXPECT_EQ(storage, buffer.GetSegment().m_data);
    EXPECT_EQ(10u, buffer.GetCapacity());

    buffer.SetData(Segment("wxyz", 4));
    AutoPtr<DSIExtKeyBuffer> clone = buffer.Clone();
    EXPECT_EQ("wxyz", Bytes(clone->GetSegment()));
    // The clone is sized for the value, 4 bytes, and does not take over the capacity of 10.
    EXPECT_EQ(4u, static_cast<DSIExtVarLengthKeyBuffer*>(clone.Get())->GetCapacity());

    // Empty is not NULL; NULL keeps the storage.
    buffer.SetData(Segment("", 0));
    EXPECT_NE(nullptr, buffer.GetSegment().m_data);
    EXPECT_EQ(0u, buffer.GetSegment().m_length);
    // The null pointer decides: the length of 7 given with it is dropped and the segment reports
    // 0.
    buffer.SetData(Segment(nullptr, 7));
    EXPECT_EQ(nullptr, buffer.GetSegment().m_data);
    EXPECT_EQ(0u, buffer.GetSegment().m_length);
    EXPECT_EQ(10u, buffer.GetCapacity());
    // A value of its own is copied safely.
    buffer.SetData(Segment("again", 5));
    // Source and target are the same storage here, so SetData must not release or overwrite it
    // before the bytes are taken.
    buffer.SetData(buffer.GetSegment());
    EXPECT_EQ("again", Bytes(buffer.GetSegment()));
}

// An attached buffer keeps the caller's pointer, so the caller's bytes must outlive it and changes
// to them show through. Cloning cuts that tie: the clone made before the change still reads "key"
// while the buffer reads "Key".
TEST(DSIExtKeyBufferTest, AnAttachedBufferPointsAtTheCallersBytesAndClonesIntoItsOwn)
{
    DSIExtAttachedKeyBuffer buffer;
    char value[] = "key";
    buffer.SetData(Segment(value, 3));
    EXPECT_EQ(static_cast<const void*>(value), buffer.GetSegment().m_data);
    AutoPtr<DSIExtKeyBuffer> clone = buffer.Clone();
    value[0] = 'K';
    EXPECT_EQ("Key", Bytes(buffer.GetSegment()));
    EXPECT_EQ("key", Bytes(clone->GetSegment()));
    EXPECT_TRUE(clone->OwnsBytes());
}

TEST(DSIExtKeyBufferTest, ClonesOfNullAreNull)
{
    AutoPtr<SqlTypeMetadata> date = Type(SQL_TYPE_DATE);
    AutoPtr<DSIExtKeyBuffer> fixed = DSIExtKeyBuffer::MakeNewKeyBuffer(date.Get(), false);
    DSIExtVarLengthKeyBuffer copying;
    DSIExtAttachedKeyBuffer attached;
    // The casts give the list one element type, which the braces need to be deduced as a list of
    // base pointers.
    for (DSIExtKeyBuffer* buffer :
         {fixed.Get(), static_cast<DSIExtKeyBuffer*>(&copying), static_cast<DSIExtKeyBuffer*>(&attached)})
    {
        AutoPtr<DSIExtKeyBuffer> clone = buffer->Clone();
        EXPECT_EQ(nullptr, clone->GetSegment().m_data);
        EXPECT_EQ(0u, clone->GetSegment().m_length);
    }
    // A fixed-length clone holds the value.
    const uint8_t day[6] = {1, 2, 3, 4, 5, 6};
    fixed->SetData(Segment(day, 6));
    AutoPtr<DSIExtKeyBuffer> clone = fixed->Clone();
    ASSERT_EQ(6u, clone->GetSegment().m_length);
    EXPECT_EQ(0, std::memcmp(day, clone->GetSegment().m_data, 6));
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
