/*
 * Checks which value holder the SQL data factory builds for a type description and how that holder
 * manages its length and bytes. A test makes the metadata first, may adjust its fields, and then
 * hands it to the factory, because the holder's kind and starting capacity follow from what the
 * metadata says at that moment. Three holders come out: a fixed-length record, a buffer the holder
 * owns and grows, and one that points at memory supplied by the caller. AttachBuffer on the first
 * two and SetLength on the last are expected to raise, with the operation and the class named in
 * the exception's parameters.
 */
#include "Support/TypedDataWrapper/SqlData.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/InvalidArgumentException.h"
#include "Support/InvalidOperationException.h"
#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlFixedLengthType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlVarLengthAttachedType.h"
#include "Support/TypedDataWrapper/SqlVarLengthOwnedType.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace Support {
namespace {

// The last argument matters for variable-length types: 0 leads to the owned holder and 1 to the
// attached one. Fixed-length types get the same holder with either value.
AutoPtr<SqlTypeMetadata> MakeMetadata(int16_t sqlType, bool isUnsigned = false, int32_t attached = 0)
{
    return SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, attached);
}

AutoPtr<SqlData> MakeData(SqlTypeMetadata* metadata)
{
    return SqlDataFactory::GetInstance()->MakeNewSqlData(metadata);
}

// The holder kind of a type and the initial length and bytes of its value.
TEST(SqlDataTest, FixedLengthHoldersOfEveryType)
{
    // Interval lengths are 4 bytes per field plus 4 for the sign and its padding: a year is 4 + 4
    // = 8, a second with its fraction 8 + 4 = 12, and day to second, with five fields, 20 + 4 =
    // 24.
    const struct
    {
        int16_t m_code;
        bool m_unsigned;
        uint32_t m_length;
    } cases[] = {
        {SQL_BIT, false, 1},
        {SQL_TINYINT, false, 1},
        {SQL_TINYINT, true, 1},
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
        {SQL_DATE, false, 6},
        {SQL_TYPE_TIME, false, 12},
        {SQL_TYPE_TIMESTAMP, false, 16},
        {SQL_INTERVAL_YEAR, false, 8},
        {SQL_INTERVAL_MONTH, false, 8},
        {SQL_INTERVAL_DAY, false, 8},
        {SQL_INTERVAL_HOUR, false, 8},
        {SQL_INTERVAL_MINUTE, false, 8},
        {SQL_INTERVAL_SECOND, false, 12},
        {SQL_INTERVAL_YEAR_TO_MONTH, false, 12},
        {SQL_INTERVAL_DAY_TO_HOUR, false, 12},
        {SQL_INTERVAL_HOUR_TO_MINUTE, false, 12},
        {SQL_INTERVAL_DAY_TO_MINUTE, false, 16},
        {SQL_INTERVAL_MINUTE_TO_SECOND, false, 16},
        {SQL_INTERVAL_HOUR_TO_SECOND, false, 20},
        {SQL_INTERVAL_DAY_TO_SECOND, false, 24},
        {SQL_GUID, false, 20},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "code " << c.m_code << (c.m_unsigned ? " unsigned" : ""));
        // Asks for an attached holder on purpose, to show that a fixed-length type still gets its
        // own record. The metadata is declared before the data, so it is destroyed after the
        // holder that refers to it.
        AutoPtr<SqlTypeMetadata> metadata = MakeMetadata(c.m_code, c.m_unsigned, 1);
        AutoPtr<SqlData> data = MakeData(metadata.Get());
        // A wrong holder kind ends the whole test here, so the remaining rows of the table are not
        // tried.
        ASSERT_NE(nullptr, dynamic_cast<SqlFixedLengthType*>(data.Get()));
        EXPECT_EQ(metadata.Get(), data->GetMetadata());
        EXPECT_EQ(c.m_length, data->GetLength());
        EXPECT_FALSE(data->IsNull());
        EXPECT_EQ(0, data->GetTag());

        // Numbers, intervals and the GUID start as all-zero bytes (a zero
        // interval that is not negative; a GUID that is not valid).
        if ((SQL_TYPE_DATE != c.m_code) && (SQL_DATE != c.m_code) && (SQL_TYPE_TIMESTAMP != c.m_code) &&
            (SQL_NUMERIC != c.m_code) && (SQL_DECIMAL != c.m_code))
        {
            // 24 bytes cover the longest record compared here, day to second. The 38-byte numeric
            // would run past this array, and it is among the types the condition leaves out.
            const unsigned char zeros[24] = {};
            EXPECT_EQ(0, std::memcmp(zeros, data->GetBuffer(), data->GetLength()));
        }

        // The record's address and length never change.
        void* const buffer = data->GetBuffer();
        // Both calls are ignored rather than refused: a length of 0 does not empty the record and
        // 1000 does not enlarge it.
        data->SetLength(0);
        data->SetLength(1000);
        EXPECT_EQ(c.m_length, data->GetLength());
        EXPECT_EQ(buffer, data->GetBuffer());
    }
}

// Reads the fresh records through their own structures. Dates and timestamps start at 1900-01-01
// rather than at zero bytes, which is why the table test above leaves them out of its comparison
// with zeros.
TEST(SqlDataTest, InitialRecordValues)
{
    AutoPtr<SqlTypeMetadata> dateType = MakeMetadata(SQL_TYPE_DATE);
    AutoPtr<SqlData> date = MakeData(dateType.Get());
    const TDWDate* dateValue = static_cast<const TDWDate*>(date->GetBuffer());
    EXPECT_EQ(1900, dateValue->Year);
    EXPECT_EQ(1, dateValue->Month);
    EXPECT_EQ(1, dateValue->Day);

    AutoPtr<SqlTypeMetadata> timestampType = MakeMetadata(SQL_TYPE_TIMESTAMP);
    AutoPtr<SqlData> timestamp = MakeData(timestampType.Get());
    const TDWTimestamp* timestampValue = static_cast<const TDWTimestamp*>(timestamp->GetBuffer());
    EXPECT_EQ(1900, timestampValue->Year);
    EXPECT_EQ(1, timestampValue->Month);
    EXPECT_EQ(1, timestampValue->Day);
    EXPECT_EQ(0, timestampValue->Hour);
    EXPECT_EQ(0, timestampValue->Minute);
    EXPECT_EQ(0, timestampValue->Second);
    EXPECT_EQ(0u, timestampValue->Fraction);
    // Six 16-bit fields and a 32-bit fraction: 12 + 4 = 16 bytes.
    EXPECT_EQ(16u, timestamp->GetLength());

    AutoPtr<SqlTypeMetadata> timeType = MakeMetadata(SQL_TYPE_TIME);
    AutoPtr<SqlData> time = MakeData(timeType.Get());
    const TDWTime* timeValue = static_cast<const TDWTime*>(time->GetBuffer());
    EXPECT_EQ(0, timeValue->Hour);
    EXPECT_EQ(0u, timeValue->Fraction);

    AutoPtr<SqlTypeMetadata> guidType = MakeMetadata(SQL_GUID);
    AutoPtr<SqlData> guid = MakeData(guidType.Get());
    EXPECT_FALSE(static_cast<const TDWGuid*>(guid->GetBuffer())->IsValid);

    AutoPtr<SqlTypeMetadata> secondType = MakeMetadata(SQL_INTERVAL_DAY_TO_SECOND);
    AutoPtr<SqlData> second = MakeData(secondType.Get());
    const TDWDaySecondInterval* interval = static_cast<const TDWDaySecondInterval*>(second->GetBuffer());
    EXPECT_EQ(0u, interval->Day);
    EXPECT_EQ(0u, interval->Fraction);
    EXPECT_FALSE(interval->IsNegative);

    AutoPtr<SqlTypeMetadata> numericType = MakeMetadata(SQL_NUMERIC);
    AutoPtr<SqlData> numeric = MakeData(numericType.Get());
    const TDWExactNumericType* number = static_cast<const TDWExactNumericType*>(numeric->GetBuffer());
    // The numeric record is judged by its members and by IsZero, since the table test does not
    // compare its bytes.
    EXPECT_EQ(0, number->IsInvalid);
    EXPECT_EQ(0, number->Exponent);
    EXPECT_TRUE(number->IsZero());
}

TEST(SqlDataTest, OwnedBufferGrowth)
{
    // The starting capacity is the declared length, capped at 256. Growth doubles the capacity
    // until the length fits: 10 becomes 20, 40, 80 for a length of 41, and a capacity of 0 goes
    // through 1 and 2 to 4 for a length of 3. From 65536 on the capacity is exactly the length, so
    // 65535 ends at 10 * 8192 = 81920 while 65536 gets 65536.
    const struct
    {
        int64_t m_declared;
        uint64_t m_initialCapacity;
        uint32_t m_length;
        uint64_t m_capacity;
    } cases[] = {
        {10, 10, 5, 10}, // fits: no growth
        {10, 10, 10, 10},
        {10, 10, 11, 20},
        {10, 10, 41, 80},
        {0, 0, 0, 0},
        {0, 0, 1, 1},
        {0, 0, 3, 4},
        {256, 256, 257, 512},
        {300, 256, 300, 512},
        {2147483647, 256, 300, 512}, // a 2 GB column starts small
        {-1, 256, 100, 256},         // unsigned comparison
        {10, 10, 65535, 81920},
        {10, 10, 65536, 65536}, // exact from 64 KiB up
        {10, 10, 70000, 70000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "declared " << c.m_declared << " length " << c.m_length);
        AutoPtr<SqlTypeMetadata> metadata = MakeMetadata(SQL_VARCHAR);
        // Must be set before MakeData, because the starting capacity is derived from it when the
        // holder is built. A declared length of -1 counts as a huge unsigned number and so meets
        // the cap of 256.
        metadata->m_lengthOrIntervalPrecision = c.m_declared;
        AutoPtr<SqlData> data = MakeData(metadata.Get());
        SqlVarLengthOwnedType* owned = dynamic_cast<SqlVarLengthOwnedType*>(data.Get());
        ASSERT_NE(nullptr, owned);
        EXPECT_EQ(c.m_initialCapacity, owned->GetCapacity());
        EXPECT_EQ(0u, owned->GetLength());
        owned->SetLength(c.m_length);
        EXPECT_EQ(c.m_capacity, owned->GetCapacity());
        EXPECT_EQ(c.m_length, owned->GetLength());
        // Holds for the row with capacity 0 and length 0 as well: an empty value still has a
        // buffer address that is not null.
        EXPECT_NE(nullptr, owned->GetBuffer());
        std::memset(owned->GetBuffer(), 'x', c.m_length); // the whole length is writable
    }
}

TEST(SqlDataTest, OwnedBufferKeepsContentsWhileItFits)
{
    AutoPtr<SqlTypeMetadata> metadata = MakeMetadata(SQL_VARBINARY);
    metadata->SetLengthOrIntervalPrecision(8);
    AutoPtr<SqlData> data = MakeData(metadata.Get());
    // 8 bytes fit the declared capacity of 8, so neither this call nor the later ones reallocate.
    // That is the condition under which contents are expected to stay.
    data->SetLength(8);
    std::memcpy(data->GetBuffer(), "abcdefgh", 8);
    void* const buffer = data->GetBuffer();
    data->SetLength(3);
    EXPECT_EQ(buffer, data->GetBuffer());
    // Compares 8 bytes although the length is now 3: shrinking changes the length alone and leaves
    // the tail in place, so going back to 8 brings the old value back.
    EXPECT_EQ(0, std::memcmp("abcdefgh", data->GetBuffer(), 8));
    data->SetLength(8);
    EXPECT_EQ(0, std::memcmp("abcdefgh", data->GetBuffer(), 8));

    // NULL is independent of the bytes.
    data->SetNull(true);
    EXPECT_TRUE(data->IsNull());
    EXPECT_EQ(8u, data->GetLength());
    data->SetTag(-5);
    EXPECT_EQ(-5, data->GetTag());
}

TEST(SqlDataTest, AttachedBuffer)
{
    for (const int16_t code : {SQL_CHAR, SQL_WLONGVARCHAR, SQL_LONGVARBINARY})
    {
        AutoPtr<SqlTypeMetadata> metadata = MakeMetadata(code, false, 1);
        AutoPtr<SqlData> data = MakeData(metadata.Get());
        ASSERT_NE(nullptr, dynamic_cast<SqlVarLengthAttachedType*>(data.Get())) << code;
        EXPECT_EQ(nullptr, data->GetBuffer());
        EXPECT_EQ(0u, data->GetLength());

        // The holder exposes this very array, as the address comparison shows. It lives on the
        // stack, so the holder must not try to free it.
        char bytes[5] = {'h', 'e', 'l', 'l', 'o'};
        data->AttachBuffer(bytes, 5);
        EXPECT_EQ(static_cast<void*>(bytes), data->GetBuffer());
        EXPECT_EQ(5u, data->GetLength());

        // Written out instead of using EXPECT_THROW because the message key and parameters are
        // checked too. ADD_FAILURE is reached when SetLength returns normally.
        try
        {
            data->SetLength(3);
            ADD_FAILURE();
        }
        catch (const InvalidOperationException& e)
        {
            EXPECT_EQ(u"InvalidOperation", e.GetMessageKey().ToStdWString());
            ASSERT_EQ(3u, e.GetMessageParameters().size());
            EXPECT_EQ(u"SetLength", e.GetMessageParameters()[0].ToStdWString());
            EXPECT_EQ(u"TypedDataWrapper/SqlVarLengthAttachedType",
                      e.GetMessageParameters()[1].ToStdWString());
        }
        // The refused call must leave the attachment as it was, still 5 bytes long and not 3.
        EXPECT_EQ(5u, data->GetLength());
    }
}

TEST(SqlDataTest, AttachBufferRefusedByOtherHolders)
{
    const struct
    {
        int16_t m_code;
        // The class that the exception names. An integer's fixed-length holder reports the base
        // class SqlData, while the owned holder reports itself.
        const char16_t* m_unit;
    } cases[] = {
        {SQL_INTEGER, u"TypedDataWrapper/SqlData"},
        {SQL_VARCHAR, u"TypedDataWrapper/SqlVarLengthOwnedType"},
    };
    for (const auto& c : cases)
    {
        AutoPtr<SqlTypeMetadata> metadata = MakeMetadata(c.m_code);
        AutoPtr<SqlData> data = MakeData(metadata.Get());
        // Taken before the call, so that the checks after the catch can show that a refused
        // attachment changed neither the length nor the buffer.
        const uint32_t length = data->GetLength();
        char bytes[4] = {};
        try
        {
            data->AttachBuffer(bytes, 4);
            ADD_FAILURE() << c.m_code;
        }
        catch (const InvalidOperationException& e)
        {
            ASSERT_EQ(3u, e.GetMessageParameters().size());
            EXPECT_EQ(u"AttachBuffer", e.GetMessageParameters()[0].ToStdWString());
            EXPECT_EQ(std::u16string(c.m_unit), e.GetMessageParameters()[1].ToStdWString());
        }
        EXPECT_EQ(length, data->GetLength());
        EXPECT_NE(static_cast<void*>(bytes), data->GetBuffer());
    }
}

TEST(SqlDataTest, TypesWithoutHolderRaise)
{
    for (const int32_t id : {79, 0, 35, 38, -1, 80})
    {
        AutoPtr<SqlTypeMetadata> metadata = MakeMetadata(0);
        // Overwrites the type id after the metadata has been made, which lets ids that have no
        // holder, even negative ones, reach the factory.
        metadata->m_tdwType = static_cast<TDWType>(id);
        try
        {
            MakeData(metadata.Get());
            ADD_FAILURE() << id;
        }
        catch (const SupportException& e)
        {
            EXPECT_EQ(u"SQLTDWTypeNotSupported", e.GetMessageKey().ToStdWString());
            ASSERT_EQ(1u, e.GetMessageParameters().size());
            // The single parameter is the id in decimal, for example "-1".
            EXPECT_EQ(std::to_string(id), e.GetMessageParameters()[0].ToUtf8String());
        }
    }
    EXPECT_THROW(MakeData(nullptr), InvalidArgumentException);
}

TEST(SqlDataTest, CustomHookWins)
{
    class CustomFactory : public SqlDataFactory
    {
    public:
        // The factory asks this hook first. An empty pointer means that the hook declines, and the
        // standard choice by type follows.
        AutoPtr<SqlData> CreateNewCustomSqlData(const SqlTypeMetadata* metadata) override
        {
            if (0 == metadata->m_customTypeCode)
            {
                return AutoPtr<SqlData>();
            }
            // The cast is needed because the hook receives const metadata while the holder's
            // constructor takes a non-const pointer.
            return AutoPtr<SqlData>(new SqlVarLengthAttachedType(const_cast<SqlTypeMetadata*>(metadata)));
        }
    };
    // A local factory, so the shared instance used by the other tests keeps its standard
    // behaviour.
    CustomFactory factory;
    AutoPtr<SqlTypeMetadata> metadata = MakeMetadata(SQL_VARCHAR);
    EXPECT_NE(nullptr, dynamic_cast<SqlVarLengthOwnedType*>(factory.MakeNewSqlData(metadata.Get()).Get()));
    // The metadata still describes a VARCHAR with no attachment, which gave the owned holder one
    // line earlier. With the custom code at 4 the hook answers, and the attached holder wins.
    metadata->SetCustomTypeCode(4);
    EXPECT_NE(nullptr, dynamic_cast<SqlVarLengthAttachedType*>(factory.MakeNewSqlData(metadata.Get()).Get()));
}

} // namespace
} // namespace Support
} // namespace Orvel
