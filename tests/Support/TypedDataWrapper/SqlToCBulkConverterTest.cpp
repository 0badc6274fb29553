// The block converters: the row loops around a value step (NULL rows, null
// targets, strides, the row counter, the layouts) and the factory, whose
// converters must write what the row converter of the same pair writes.

#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/InvalidArgumentException.h"
#include "Support/InvalidOperationException.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

using namespace Orvel::Support;

namespace {

// Buffers are filled with this byte before a conversion, so a byte that still holds it afterwards
// was not written. The literal 0x5A5A5A5A in the 32-bit tests is the same byte repeated four
// times.
constexpr unsigned char UNTOUCHED = 0x5A;
// The same pattern for a 64-bit length slot. The lengths in these tests are small, so a slot that
// still holds this value was not written.
constexpr int64_t UNTOUCHED_SLOT = 0x5A5A5A5A5A5A5A5A;

// Records each posted result with the row counter at the time it came.
class RecordingListener : public IBulkConversionListener
{
public:
    // Tests start the counter at values such as 7 or 41, so a converter that reset it instead of
    // carrying it on would be noticed.
    explicit RecordingListener(uint64_t counter = 1) : m_counter(counter) {}

    // The counter is stored as it stands at the moment of the post, which is how a test learns the
    // row a result belongs to. The result is copied, so it can be read after Convert has returned.
    void PostResult(const ConversionResult& result) override { m_posted.push_back({m_counter, result}); }
    // Hands out a reference, so a caller can advance the counter in place without going through
    // SetRowCounter.
    uint64_t& GetRowCounter() override { return m_counter; }
    void SetRowCounter(const uint64_t& rowCounter) override { m_counter = rowCounter; }

    uint64_t m_counter;
    std::vector<std::pair<uint64_t, ConversionResult>> m_posted;
};

// Starts from the factory's description and overrides just what the caller names. ENC_UNSET here
// means "keep the factory's encoding", so a test that needs the encoding to be unset has to assign
// m_encoding itself afterwards.
AutoPtr<SqlTypeMetadata> SqlType(int16_t sqlType, EncodingType encoding = ENC_UNSET, int16_t precision = -1)
{
    AutoPtr<SqlTypeMetadata> metadata =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
    if (ENC_UNSET != encoding)
    {
        metadata->m_encoding = encoding;
    }
    // Zero is a real precision and is stored; a negative one keeps the type's default.
    if (0 <= precision)
    {
        metadata->m_precision = precision;
    }
    return metadata;
}

// The buffer length goes into the description. Convert gets a target length of its own as an
// argument, and the converter classes differ in which of the two they use, so tests may give
// different numbers.
AutoPtr<SqlCTypeMetadata> CType(int16_t cType, int64_t bufferLength)
{
    AutoPtr<SqlCTypeMetadata> metadata =
        SqlCTypeMetadataFactory::GetInstance()->MakeNewSqlCTypeMetadata(cType);
    metadata->m_octetLength = bufferLength;
    return metadata;
}

AutoPtr<SqlToCBulkConverter> MakeConverter(int16_t sqlType, int16_t cType, int64_t bufferLength,
                                           EncodingType encoding = ENC_UNSET)
{
    SqlToCBulkConverterFactory factory(nullptr);
    // The two descriptions are temporaries of this statement and the factory ends with the
    // function, while the converter is returned and used later. What it needs from them must
    // therefore be taken over during CreateConverter.
    AutoPtr<SqlToCBulkConverter> converter =
        factory.CreateConverter(*SqlType(sqlType, encoding), *CType(cType, bufferLength));
    // EXPECT rather than ASSERT, because the fatal assertions return without a value and so
    // compile only in functions returning void.
    EXPECT_FALSE(converter.IsNull()) << sqlType << " -> " << cType;
    return converter;
}

// Gives the object's own bytes, which is the form in which a value lies in a block. The explicit
// size keeps zero bytes, which a C string would end at.
template <typename T> std::string Record(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Rows of one column laid out at a fixed stride: 8-byte value slots.
struct StridedRows
{
    // m_block points into this object's own string and vector, so the rows must outlive the
    // conversion, and a copied object would still have a block that points at the first one.
    explicit StridedRows(const std::vector<const char*>& texts)
    {
        // The filler is a visible character, so a step that read beyond a row's length would carry
        // an X into the output.
        m_values.assign(texts.size() * 8, 'X');
        for (size_t row = 0; row < texts.size(); ++row)
        {
            if (nullptr == texts[row])
            {
                // A NULL row is marked by its length alone; its value slot keeps the filler.
                m_lengths.push_back(BULK_NULL_LENGTH);
                continue;
            }
            // A text may have at most 8 characters, since nothing here stops a longer one from
            // running into the next slot or past the end of the string.
            const size_t length = std::strlen(texts[row]);
            std::memcpy(&m_values[row * 8], texts[row], length);
            m_lengths.push_back(static_cast<int64_t>(length));
        }
        // The pointers are taken after the loop because push_back can move the vector's storage.
        m_block.m_layout = BULK_LAYOUT_STRIDED;
        m_block.m_rowCount = texts.size();
        m_block.m_values = m_values.data();
        m_block.m_valueStride = 8;
        m_block.m_lengths = m_lengths.data();
        m_block.m_lengthStride = sizeof(int64_t);
    }

    std::string m_values;
    std::vector<int64_t> m_lengths;
    BulkDataBlock m_block;
};

TEST(SqlToCBulkConverterTest, AnEmptyBlockWritesNothing)
{
    AutoPtr<SqlToCBulkConverter> converter = MakeConverter(SQL_INTEGER, SQL_C_SLONG, 4);
    // The row count and the value pointers are left at their defaults; the expected return of 0
    // rests on the default row count being zero.
    BulkDataBlock block;
    block.m_layout = BULK_LAYOUT_STRIDED;
    int32_t target = 0x5A5A5A5A;
    int64_t slot = UNTOUCHED_SLOT;
    RecordingListener listener(7);
    EXPECT_EQ(0u, converter->Convert(block, &target, 4, 4, &slot, 8, &listener));
    EXPECT_EQ(0x5A5A5A5A, target);
    EXPECT_EQ(UNTOUCHED_SLOT, slot);
    EXPECT_EQ(7u, listener.m_counter);
}

TEST(SqlToCBulkConverterTest, NullRowsWriteOnlyTheNullMarker)
{
    // The element size and the strides are 8 bytes for both the text and the slots, so the three
    // rows cover both arrays completely and any stray write in the target is seen.
    AutoPtr<SqlToCBulkConverter> converter = MakeConverter(SQL_VARCHAR, SQL_C_CHAR, 8, ENC_UTF8);
    StridedRows rows({nullptr, nullptr, nullptr});
    char target[3][8];
    std::memset(target, UNTOUCHED, sizeof(target));
    int64_t slots[3] = {};
    RecordingListener listener;
    EXPECT_EQ(3u, converter->Convert(rows.m_block, target, 8, 8, slots, 8, &listener));
    for (int64_t slot : slots)
    {
        EXPECT_EQ(BULK_NULL_LENGTH, slot);
    }
    for (size_t i = 0; i < sizeof(target); ++i)
    {
        ASSERT_EQ(UNTOUCHED, reinterpret_cast<unsigned char*>(target)[i]) << i;
    }
    // The counter starts at 1 and moves for NULL rows as well: 1 + 3 = 4.
    EXPECT_EQ(4u, listener.m_counter);
    EXPECT_TRUE(listener.m_posted.empty());
}

// Without a target the rows still get their full lengths, at the slots'
// own stride (row-wise length slots).
TEST(SqlToCBulkConverterTest, ANullTargetStillGivesLengths)
{
    // The capacity of 4 would cut "defghij" to three characters, yet the slot has to say 7: the
    // length reported is that of the whole value, not of what would fit.
    AutoPtr<SqlToCBulkConverter> converter = MakeConverter(SQL_VARCHAR, SQL_C_CHAR, 4, ENC_UTF8);
    StridedRows rows({"abc", "defghij", nullptr, ""});
    int64_t slots[8];
    std::fill(std::begin(slots), std::end(slots), UNTOUCHED_SLOT);
    RecordingListener listener;
    // A slot stride of 16 bytes puts row r at slots[2 * r], so the four rows use the indexes 0, 2,
    // 4 and 6, and the odd ones must stay as they were.
    EXPECT_EQ(4u, converter->Convert(rows.m_block, nullptr, 4, 4, slots, 2 * sizeof(int64_t), &listener));
    EXPECT_EQ(3, slots[0]);
    EXPECT_EQ(7, slots[2]);
    EXPECT_EQ(BULK_NULL_LENGTH, slots[4]);
    EXPECT_EQ(0, slots[6]);
    for (int i = 1; i < 8; i += 2)
    {
        EXPECT_EQ(UNTOUCHED_SLOT, slots[i]) << i;
    }
}

TEST(SqlToCBulkConverterTest, UnknownAndCustomLayoutsRaiseBeforeWriting)
{
    AutoPtr<SqlToCBulkConverter> converter = MakeConverter(SQL_INTEGER, SQL_C_SLONG, 4);
    const int32_t values[2] = {1, 2};
    const int64_t lengths[2] = {4, 4};
    // 0x7FFF and 0x8000 lie on the two sides of a boundary: unknown layouts below it are an
    // invalid argument, while those from it upwards count as custom and are an invalid operation,
    // up to the largest 32-bit value.
    const struct
    {
        uint32_t m_layout;
        bool m_custom;
    } cases[] = {{0, false}, {3, false}, {0x7FFF, false}, {0x8000, true}, {0xFFFFFFFFu, true}};
    for (const auto& c : cases)
    {
        // Apart from the layout the block is a valid strided one with two rows, so the layout is
        // the only reason for a throw.
        BulkDataBlock block;
        block.m_layout = c.m_layout;
        block.m_rowCount = 2;
        block.m_values = values;
        block.m_valueStride = 4;
        block.m_lengths = lengths;
        block.m_lengthStride = 8;
        int32_t target[2] = {0x5A5A5A5A, 0x5A5A5A5A};
        int64_t slots[2] = {UNTOUCHED_SLOT, UNTOUCHED_SLOT};
        RecordingListener listener(5);
        if (c.m_custom)
        {
            EXPECT_THROW(converter->Convert(block, target, 4, 4, slots, 8, &listener),
                         InvalidOperationException)
                << c.m_layout;
        }
        else
        {
            EXPECT_THROW(converter->Convert(block, target, 4, 4, slots, 8, &listener),
                         InvalidArgumentException)
                << c.m_layout;
        }
        EXPECT_EQ(0x5A5A5A5A, target[0]) << c.m_layout;
        EXPECT_EQ(0x5A5A5A5A, target[1]) << c.m_layout;
        EXPECT_EQ(UNTOUCHED_SLOT, slots[0]) << c.m_layout;
        // An unchanged counter shows that the layout is checked before the row loop is entered,
        // not on the first row.
        EXPECT_EQ(5u, listener.m_counter) << c.m_layout;
    }
}

TEST(SqlToCBulkConverterTest, TheLayoutErrorsCarryTheirKeys)
{
    AutoPtr<SqlToCBulkConverter> converter = MakeConverter(SQL_INTEGER, SQL_C_SLONG, 4);
    // A default block has layout 0, which is not a known layout. It also has no rows, so the error
    // must come even when there would be nothing to convert.
    BulkDataBlock block;
    RecordingListener listener;
    int64_t slot = 0;
    try
    {
        converter->Convert(block, nullptr, 4, 4, &slot, 8, &listener);
        // Reached only when Convert returns normally; without it a missing exception would let the
        // test pass.
        ADD_FAILURE() << "layout 0 converted";
    }
    catch (const InvalidArgumentException& error)
    {
        EXPECT_EQ("InvalidArgument", error.GetMessageKey().ToUtf8String());
    }
    block.m_layout = BULK_LAYOUT_CUSTOM;
    try
    {
        converter->Convert(block, nullptr, 4, 4, &slot, 8, &listener);
        ADD_FAILURE() << "custom layout converted";
    }
    catch (const InvalidOperationException& error)
    {
        EXPECT_EQ("InvalidOperation", error.GetMessageKey().ToUtf8String());
    }
}

// A warning is posted under the row being converted; the counter moves once
// per row and carries on from block to block, whatever the layout.
TEST(SqlToCBulkConverterTest, TheCounterNumbersRowsAcrossBlocks)
{
    AutoPtr<SqlToCBulkConverter> converter = MakeConverter(SQL_VARCHAR, SQL_C_CHAR, 4, ENC_UTF8);
    StridedRows first({"a", "bb", "cccc", nullptr, "ddd"});
    char target[8][4];
    std::memset(target, UNTOUCHED, sizeof(target));
    int64_t slots[8] = {};
    // The rows of the first block are numbered 41 to 45. The third, "cccc", is row 43 and needs
    // five bytes with its terminator, so it is cut to "ccc" and posted under 43. After five rows
    // the counter stands at 46.
    RecordingListener listener(41);

    EXPECT_EQ(5u, converter->Convert(first.m_block, target, 4, 4, slots, 8, &listener));
    EXPECT_EQ(46u, listener.m_counter);
    ASSERT_EQ(1u, listener.m_posted.size());
    EXPECT_EQ(43u, listener.m_posted[0].first);
    EXPECT_EQ(CONV_STRING_RIGHT_TRUNCATION, listener.m_posted[0].second.ConversionResultCode);
    EXPECT_STREQ("ccc", target[2]);
    // The slot keeps the full length of 4 although only three characters were stored.
    EXPECT_EQ(4, slots[2]);
    EXPECT_STREQ("ddd", target[4]);

    const std::string texts[2] = {"ee", "fffff"};
    // An indirect block takes a pointer and a length from each pair, so no separate length array
    // or strides are set below.
    const BulkValuePair pairs[2] = {{texts[0].data(), 2}, {texts[1].data(), 5}};
    BulkDataBlock second;
    second.m_layout = BULK_LAYOUT_INDIRECT;
    second.m_rowCount = 2;
    second.m_values = pairs;
    // Convert writes from the start of the pointers it is given, so the caller moves target and
    // slots on by the five rows already done. The counter is the one thing carried over by the
    // listener: "ee" is row 46 and "fffff" is row 47.
    EXPECT_EQ(2u, converter->Convert(second, target[5], 4, 4, slots + 5, 8, &listener));
    EXPECT_EQ(48u, listener.m_counter);
    ASSERT_EQ(2u, listener.m_posted.size());
    EXPECT_EQ(47u, listener.m_posted[1].first);
    EXPECT_STREQ("ee", target[5]);
    EXPECT_STREQ("fff", target[6]);
    EXPECT_EQ(5, slots[6]);
    // Seven rows were converted in all, so the eighth element must not have been touched.
    EXPECT_EQ(UNTOUCHED, static_cast<unsigned char>(target[7][0]));
}

// A step that throws on its second row.
struct ThrowOnSecondRowStep
{
    // The returned value becomes the row's length slot. Nothing is written to the target, so the
    // step also works with a null one.
    int64_t operator()(const void*, int64_t length, void*, IBulkConversionListener&)
    {
        if (1 == ++m_calls)
        {
            return length;
        }
        throw std::runtime_error("step failed");
    }

    // Counts across the rows of a block, which works because the row loops keep one step object
    // instead of making a new one per row.
    int m_calls = 0;
};

// An exception leaves Convert at once: the counter counts the rows finished
// before the failing one, whose slot holds the target length argument.
TEST(SqlToCBulkConverterTest, AThrowingStepStopsTheBlock)
{
    // The loops are instantiated directly with a step of the test's own, so their behaviour is
    // seen apart from any real conversion.
    SqlToCBulkRowLoops<ThrowOnSecondRowStep> converter;
    StridedRows rows({"a", "bb", "ccc"});
    int64_t slots[3] = {UNTOUCHED_SLOT, UNTOUCHED_SLOT, UNTOUCHED_SLOT};
    RecordingListener listener(10);
    // No row has length 9, so a 9 in a slot can only be the target length argument. It is written
    // before the step runs and replaced by the step's return value: slot 0 ends as 1, slot 1 keeps
    // the 9 because its step throws, and slot 2 is never reached.
    EXPECT_THROW(converter.Convert(rows.m_block, nullptr, 9, 9, slots, 8, &listener), std::runtime_error);
    EXPECT_EQ(11u, listener.m_counter);
    EXPECT_EQ(1, slots[0]);
    EXPECT_EQ(9, slots[1]);
    EXPECT_EQ(UNTOUCHED_SLOT, slots[2]);
}

// Each indirect row is read through its own pointer; a NULL row's pointer
// is never followed. The target stride is a row-wise record's.
TEST(SqlToCBulkConverterTest, IndirectRowsFollowTheirOwnPointers)
{
    AutoPtr<SqlToCBulkConverter> converter = MakeConverter(SQL_INTEGER, SQL_C_SLONG, 4);
    const int32_t first = -17;
    const int32_t third = 2147483647;
    // The middle pair has a null pointer, so following it would crash instead of giving a wrong
    // number.
    const BulkValuePair pairs[3] = {{&first, 4}, {nullptr, BULK_NULL_LENGTH}, {&third, 4}};
    BulkDataBlock block;
    block.m_layout = BULK_LAYOUT_INDIRECT;
    block.m_rowCount = 3;
    block.m_values = pairs;
    int32_t records[3][3];
    std::memset(records, UNTOUCHED, sizeof(records));
    int64_t slots[3] = {};
    RecordingListener listener;
    // Elements are 4 bytes long but 12 bytes apart, because a record has three integers; row r
    // therefore writes records[r][0] and nothing else.
    EXPECT_EQ(3u, converter->Convert(block, records, 4, sizeof(records[0]), slots, 8, &listener));
    EXPECT_EQ(-17, records[0][0]);
    EXPECT_EQ(0x5A5A5A5A, records[1][0]);
    EXPECT_EQ(2147483647, records[2][0]);
    EXPECT_EQ(0x5A5A5A5A, records[0][1]); // the rest of each record is left alone
    EXPECT_EQ(4, slots[0]);
    EXPECT_EQ(BULK_NULL_LENGTH, slots[1]);
    EXPECT_EQ(4, slots[2]);
}

TEST(SqlToCBulkConverterFactoryTest, CellsWithoutABlockConverter)
{
    // Each cell is given twice: the ODBC codes build the descriptions for CreateConverter, and the
    // internal ids are what HasCell expects. Both must agree that there is no block converter.
    const struct
    {
        int16_t m_sqlType;
        int16_t m_cType;
        int32_t m_sqlId;
        int32_t m_cId;
    } cells[] = {
        {SQL_BIT, SQL_C_TYPE_DATE, TDW_SQL_BIT, TDW_C_TYPE_DATE},
        {SQL_DOUBLE, SQL_C_GUID, TDW_SQL_DOUBLE, TDW_C_GUID},
        {SQL_INTERVAL_DAY, SQL_C_DOUBLE, TDW_SQL_INTERVAL_DAY, TDW_C_DOUBLE},
        {SQL_BINARY, SQL_C_BIT, TDW_SQL_BINARY, TDW_C_BIT},
    };
    SqlToCBulkConverterFactory factory(nullptr);
    for (const auto& cell : cells)
    {
        EXPECT_FALSE(SqlToCBulkConverterFactory::HasCell(cell.m_sqlId, cell.m_cId)) << cell.m_sqlType;
        // A pair without a block converter gives a null pointer rather than an exception, so
        // callers have to test the result before using it.
        EXPECT_TRUE(factory.CreateConverter(*SqlType(cell.m_sqlType), *CType(cell.m_cType, 8)).IsNull())
            << cell.m_sqlType << " -> " << cell.m_cType;
    }
    // The row table's C_LONG cells are left out; the ODBC code SQL_C_LONG
    // stands for C_SLONG and keeps its block converter.
    for (int32_t sqlId : {TDW_SQL_CHAR, TDW_SQL_NUMERIC, TDW_SQL_DECIMAL})
    {
        // Shows that the row factory does have these cells, so their absence below is particular
        // to the block table.
        EXPECT_NE(nullptr, SqlConverterFactory::GetInstance()->GetSqlToCCreator(sqlId, TDW_C_LONG)) << sqlId;
        EXPECT_FALSE(SqlToCBulkConverterFactory::HasCell(sqlId, TDW_C_LONG)) << sqlId;
        EXPECT_TRUE(SqlToCBulkConverterFactory::HasCell(sqlId, TDW_C_SLONG)) << sqlId;
    }
    EXPECT_FALSE(factory.CreateConverter(*SqlType(SQL_DECIMAL), *CType(SQL_C_LONG, 4)).IsNull());
}

// The neighbours of the table's few empty cells, and the columns no row fills.
TEST(SqlToCBulkConverterFactoryTest, TheTableHasExactlyItsCells)
{
    // Several empty cells are listed with a filled neighbour, such as SINTEGER beside UINTEGER or
    // INTERVAL_MINUTE beside INTERVAL_HOUR, so a table shifted by one row would fail.
    const struct
    {
        int32_t m_sqlId;
        int32_t m_cId;
        bool m_filled;
    } cells[] = {
        {TDW_SQL_SINTEGER, TDW_C_INTERVAL_MINUTE_TO_SECOND, false},
        {TDW_SQL_UINTEGER, TDW_C_INTERVAL_MINUTE_TO_SECOND, true},
        {TDW_SQL_CHAR, TDW_C_LONG, false},
        {TDW_SQL_LONGVARCHAR, TDW_C_LONG, true},
        {TDW_SQL_INTERVAL_MINUTE, TDW_C_TINYINT, false},
        {TDW_SQL_INTERVAL_HOUR, TDW_C_TINYINT, true},
        {TDW_SQL_TYPE_DATE, TDW_C_TYPE_TIME, false},
        {TDW_SQL_TYPE_TIME, TDW_C_TYPE_DATE, false},
        {TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_YEAR, false},
        {TDW_SQL_GUID, TDW_C_GUID, true},
    };
    for (const auto& cell : cells)
    {
        EXPECT_EQ(cell.m_filled, SqlToCBulkConverterFactory::HasCell(cell.m_sqlId, cell.m_cId))
            << cell.m_sqlId << " -> " << cell.m_cId;
    }
    // Walks the whole width of the table, so these columns are proven empty for every row id,
    // including ids that stand for no type.
    for (int32_t sqlId = 0; sqlId < BULK_TABLE_WIDTH; ++sqlId)
    {
        for (int32_t cId : {TDW_C_DEFAULT, TDW_C_XML, TDW_C_CUSTOM})
        {
            EXPECT_FALSE(SqlToCBulkConverterFactory::HasCell(sqlId, cId)) << sqlId << " -> " << cId;
        }
        EXPECT_FALSE(SqlToCBulkConverterFactory::HasCell(sqlId, TDW_SQL_NOTYPE));
    }
    for (int32_t cId = 0; cId < BULK_TABLE_WIDTH; ++cId)
    {
        // The matching check for a row: a source without a type has no converter for any column.
        EXPECT_FALSE(SqlToCBulkConverterFactory::HasCell(TDW_SQL_NOTYPE, cId)) << cId;
    }
}

// One value through the row converter and through a one-row block.
struct Outcome
{
    // The complete target buffer with its untouched tail, so comparing two outcomes also compares
    // what was written beyond the declared length.
    std::string m_bytes;
    int64_t m_length = 0;
    // The row path gives at most one code and the block path one per posted result, so equal lists
    // also mean that the block posted no extra results.
    std::vector<int32_t> m_codes;
};

// Larger than the buffer lengths in the comparison cases, which go up to 40, so a small overrun
// lands inside the buffer and shows up in the comparison. Some tests below spell this size as a
// literal 64 and have to change along with it.
constexpr size_t TARGET_CAPACITY = 64;

// The reference side of the comparisons: the value's bytes are placed in an SqlData and converted
// by the row converter into a buffer prepared like the one in ConvertOne.
Outcome ConvertByRow(SqlTypeMetadata& sourceType, const std::string& value, int16_t cType,
                     int64_t bufferLength)
{
    AutoPtr<SqlData> source = SqlDataFactory::GetInstance()->MakeNewSqlData(&sourceType);
    source->SetNull(false);
    source->SetLength(static_cast<uint32_t>(value.size()));
    std::memcpy(source->GetBuffer(), value.data(), value.size());
    CDataWrapper target(cType);
    // The same length goes into the description and into the wrapper, just as ConvertByBlock gives
    // one length for both the stored length and the argument.
    target.Metadata->m_octetLength = bufferLength;
    std::string buffer(TARGET_CAPACITY, static_cast<char>(UNTOUCHED));
    target.Data = &buffer[0];
    target.BufferLength = bufferLength;
    target.HasBuffer = true;
    AutoPtr<ISqlToCConverter> converter =
        SqlConverterFactory::GetInstance()->CreateSqlToCConverter(*source, target, nullptr);
    // The returned result is taken into an AutoPtr and may be null, which means that there was
    // nothing to report; the code list then stays empty.
    AutoPtr<ConversionResult> result(converter->Convert(*source, target));
    Outcome outcome;
    outcome.m_bytes = buffer;
    outcome.m_length = target.OutputLength;
    if (!result.IsNull())
    {
        outcome.m_codes.push_back(result->ConversionResultCode);
    }
    return outcome;
}

// One non-NULL row through a converter made from the given descriptions,
// with Convert's target length argument apart from the stored length.
struct OneRow
{
    std::string m_bytes;
    int64_t m_slot = UNTOUCHED_SLOT;
    std::vector<ConversionResult> m_posted;
};

// Shared by the block tests below. targetLength serves as length and as stride, which does no harm
// because a single row never steps on. Without a target, Convert gets a null pointer and the
// returned bytes are all untouched.
OneRow ConvertOne(SqlTypeMetadata& sourceType, SqlCTypeMetadata& targetType, const std::string& value,
                  int64_t targetLength, bool hasTarget = true)
{
    SqlToCBulkConverterFactory factory(nullptr);
    AutoPtr<SqlToCBulkConverter> converter = factory.CreateConverter(sourceType, targetType);
    OneRow outcome;
    if (converter.IsNull())
    {
        ADD_FAILURE() << "no block converter";
        return outcome;
    }
    const int64_t length = static_cast<int64_t>(value.size());
    // The value and length strides stay at their defaults, since with one row they are never
    // needed to find a second.
    BulkDataBlock block;
    block.m_layout = BULK_LAYOUT_STRIDED;
    block.m_rowCount = 1;
    block.m_values = value.data();
    block.m_lengths = &length;
    std::string buffer(TARGET_CAPACITY, static_cast<char>(UNTOUCHED));
    RecordingListener listener;
    converter->Convert(block, hasTarget ? &buffer[0] : nullptr, targetLength, targetLength, &outcome.m_slot, 8,
                       &listener);
    outcome.m_bytes = buffer;
    for (const auto& posted : listener.m_posted)
    {
        outcome.m_posted.push_back(posted.second);
    }
    return outcome;
}

// Uses one number as stored length and as Convert's argument, so the comparison with the row path
// holds whichever of them a converter class takes as its capacity.
Outcome ConvertByBlock(SqlTypeMetadata& sourceType, const std::string& value, int16_t cType,
                       int64_t bufferLength)
{
    const OneRow row = ConvertOne(sourceType, *CType(cType, bufferLength), value, bufferLength);
    Outcome outcome;
    outcome.m_bytes = row.m_bytes;
    outcome.m_length = row.m_slot;
    for (const ConversionResult& posted : row.m_posted)
    {
        outcome.m_codes.push_back(posted.ConversionResultCode);
    }
    return outcome;
}

// Gives the code units in the machine's byte order. The tests label these bytes ENC_UTF16_LE, so
// they need a little-endian machine.
std::string Utf16(const std::u16string& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// The bytes of an exact number object, as DECIMAL and NUMERIC rows lie in a block.
std::string Decimal(const char16_t* text)
{
    return Record(TDWExactNumericType(orvel_wstring(text)));
}

struct SameAsRowCase
{
    const char* m_name;
    int16_t m_sqlType;
    EncodingType m_encoding;
    int16_t m_precision; // the source's; -1 keeps the type's default
    int16_t m_cType;
    // A std::string rather than a char pointer, because many values hold zero bytes.
    std::string m_value;
    int64_t m_bufferLength;
};

TEST(SqlToCBulkConverterFactoryTest, BlockConvertersWriteWhatTheRowConvertersWrite)
{
    // Buffer lengths pick the branch. "-12345.678" has 10 characters: 20 bytes take it whole, 9
    // cut it in the fraction, and 4 cannot hold even "-12345". The text cut inside a character has
    // 7 bytes; a buffer of 6 leaves room for 5, which ends between the two bytes of its second
    // accented letter. Wide buffers of 9 and 7 bytes are not a multiple of a wide unit, so a
    // partial unit at the end is tested too.
    const SameAsRowCase cases[] = {
        {"integer", SQL_INTEGER, ENC_UNSET, -1, SQL_C_SLONG, Record<int32_t>(-123456), 4},
        {"bigint", SQL_BIGINT, ENC_UNSET, -1, SQL_C_SBIGINT, Record<int64_t>(-9000000000000000000), 8},
        {"double", SQL_DOUBLE, ENC_UNSET, -1, SQL_C_DOUBLE, Record<double>(-2.5e-300), 8},
        {"bit", SQL_BIT, ENC_UNSET, -1, SQL_C_BIT, Record<uint8_t>(1), 1},
        {"smallint", SQL_SMALLINT, ENC_UNSET, -1, SQL_C_SSHORT, Record<int16_t>(-32768), 2},
        {"timestamp", SQL_TYPE_TIMESTAMP, ENC_UNSET, 9, SQL_C_TYPE_TIMESTAMP,
         Record(TDWTimestamp(u"2024-02-29 13:45:06.123456789", true)), 16},
        {"timestamp cut to milliseconds", SQL_TYPE_TIMESTAMP, ENC_UNSET, 3, SQL_C_TYPE_TIMESTAMP,
         Record(TDWTimestamp(u"1969-12-31 23:59:59.987654321", true)), 16},
        {"date", SQL_TYPE_DATE, ENC_UNSET, -1, SQL_C_TYPE_DATE, Record(TDWDate(-44, 3, 15)), 6},
        {"time with fraction", SQL_TYPE_TIME, ENC_UNSET, 6, SQL_C_TYPE_TIME,
         Record(TDWTime(orvel_wstring(u"23:59:58.123456"))), 6},
        {"guid", SQL_GUID, ENC_UNSET, -1, SQL_C_GUID,
         Record(TDWGuid(orvel_wstring(u"01234567-89ab-cdef-0123-456789abcdef"))), 16},
        {"decimal as text", SQL_DECIMAL, ENC_UNSET, -1, SQL_C_CHAR, Decimal(u"-12345.678"), 20},
        {"decimal cut in its fraction", SQL_DECIMAL, ENC_UNSET, -1, SQL_C_CHAR, Decimal(u"-12345.678"), 9},
        {"decimal in too small a buffer", SQL_DECIMAL, ENC_UNSET, -1, SQL_C_CHAR, Decimal(u"-12345.678"), 4},
        {"numeric as text", SQL_NUMERIC, ENC_UNSET, -1, SQL_C_CHAR, Decimal(u"0.000001"), 20},
        {"text", SQL_VARCHAR, ENC_UTF8, -1, SQL_C_CHAR, "plain \xc3\xa9t\xc3\xa9", 20},
        {"text truncated", SQL_VARCHAR, ENC_UTF8, -1, SQL_C_CHAR, "abcdefghij", 6},
        {"text truncated inside a character", SQL_VARCHAR, ENC_UTF8, -1, SQL_C_CHAR,
         "Gr\xc3\xbc\xc3\x9f"
         "e",
         6},
        {"empty text", SQL_VARCHAR, ENC_UTF8, -1, SQL_C_CHAR, "", 6},
        {"wide text", SQL_WVARCHAR, ENC_UTF16_LE, -1, SQL_C_WCHAR, Utf16(u"wide \u00e9\u4e2d"), 40},
        {"wide text truncated", SQL_WVARCHAR, ENC_UTF16_LE, -1, SQL_C_WCHAR, Utf16(u"abcdefgh"), 9},
        {"wide text to narrow", SQL_WVARCHAR, ENC_UTF16_LE, -1, SQL_C_CHAR, Utf16(u"caf\u00e9 au lait"), 40},
        {"wide text to narrow truncated", SQL_WVARCHAR, ENC_UTF16_LE, -1, SQL_C_CHAR, Utf16(u"caf\u00e9"), 4},
        {"narrow text to wide", SQL_VARCHAR, ENC_UTF8, -1, SQL_C_WCHAR, "na\xc3\xafve", 40},
        {"narrow text to wide truncated", SQL_VARCHAR, ENC_UTF8, -1, SQL_C_WCHAR, "na\xc3\xafve", 7},
        {"binary", SQL_BINARY, ENC_UNSET, -1, SQL_C_BINARY, std::string("\x00\x01\xfe\xff", 4), 8},
        {"binary truncated", SQL_VARBINARY, ENC_UNSET, -1, SQL_C_BINARY,
         std::string("\x00\x01\x02\x03\x04\x05", 6), 4},
        {"integer as text", SQL_INTEGER, ENC_UNSET, -1, SQL_C_CHAR, Record<int32_t>(-2147483647 - 1), 20},
        {"integer in too small a text buffer", SQL_INTEGER, ENC_UNSET, -1, SQL_C_CHAR,
         Record<int32_t>(-123456), 4},
        {"bigint as text", SQL_BIGINT, ENC_UNSET, -1, SQL_C_CHAR, Record<int64_t>(1234567890123LL), 20},
        {"timestamp as text", SQL_TYPE_TIMESTAMP, ENC_UNSET, 9, SQL_C_CHAR,
         Record(TDWTimestamp(u"2024-02-29 13:45:06.120000000", true)), 40},
        {"timestamp as text cut", SQL_TYPE_TIMESTAMP, ENC_UNSET, 9, SQL_C_CHAR,
         Record(TDWTimestamp(u"2024-02-29 13:45:06.123456789", true)), 22},
        {"timestamp in too small a text buffer", SQL_TYPE_TIMESTAMP, ENC_UNSET, 3, SQL_C_CHAR,
         Record(TDWTimestamp(u"2024-02-29 13:45:06.123", true)), 12},
        {"integer as double", SQL_INTEGER, ENC_UNSET, -1, SQL_C_DOUBLE, Record<int32_t>(77), 8},
        {"text as integer", SQL_VARCHAR, ENC_UTF8, -1, SQL_C_SLONG, " 42 ", 4},
        {"bad text as integer", SQL_VARCHAR, ENC_UTF8, -1, SQL_C_SLONG, "12x", 4},
        {"double out of a short's range", SQL_DOUBLE, ENC_UNSET, -1, SQL_C_SSHORT, Record<double>(1e6), 2},
        {"double cut to a short", SQL_DOUBLE, ENC_UNSET, -1, SQL_C_SSHORT, Record<double>(-7.75), 2},
        {"numeric by default", SQL_NUMERIC, ENC_UNSET, -1, SQL_C_DEFAULT, Decimal(u"98765.4321"), 20},
    };
    // The wide cells are the same encoding, a wider one or a narrower one
    // depending on the driver manager's.
    const EncodingType previous = orvel_wstring::GetDriverManagerEncoding();
    for (EncodingType driverManager : {ENC_UTF16_LE, ENC_UTF32_LE, ENC_UTF8})
    {
        // The setting is global, so it is changed before either converter of a case is made;
        // otherwise the two paths could work with different encodings.
        orvel_wstring::SetDriverManagerEncoding(driverManager);
        for (const SameAsRowCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.m_name) + ", driver manager encoding " +
                         std::to_string(driverManager));
            AutoPtr<SqlTypeMetadata> sourceType = SqlType(c.m_sqlType, c.m_encoding, c.m_precision);
            // Both paths get the same source description and bytes, so a difference can only come
            // from the converters or from the way they are called.
            const Outcome row = ConvertByRow(*sourceType, c.m_value, c.m_cType, c.m_bufferLength);
            const Outcome block = ConvertByBlock(*sourceType, c.m_value, c.m_cType, c.m_bufferLength);
            // Both paths doing nothing would agree too.
            EXPECT_TRUE(!row.m_codes.empty() ||
                        (std::string::npos != row.m_bytes.find_first_not_of(static_cast<char>(UNTOUCHED))));
            EXPECT_EQ(row.m_bytes, block.m_bytes);
            EXPECT_EQ(row.m_length, block.m_length);
            EXPECT_EQ(row.m_codes, block.m_codes);
        }
    }
    // Put back for the tests that follow. The checks in the loop are EXPECTs, which do not leave
    // the function, so a mismatch still gets here.
    orvel_wstring::SetDriverManagerEncoding(previous);
}

// Exact numbers into text are read from the block's records where they lie,
// and a record at any address reads as the row path's value.
TEST(SqlToCBulkConverterFactoryTest, DecimalRecordsAtAnyAddressWriteTheRowText)
{
    AutoPtr<SqlTypeMetadata> sourceType = SqlType(SQL_DECIMAL);
    // The three values meet the buffers differently: the row of nines fits none of them, "0" fits
    // even the 2-byte one with its terminator, and "-12345.678" fits only the 20-byte one.
    for (const char16_t* text : {u"-12345.678", u"99999999999999999999999999999999999999", u"0"})
    {
        const std::string record = Decimal(text);
        for (int64_t bufferLength : {int64_t{20}, int64_t{9}, int64_t{2}})
        {
            SCOPED_TRACE(orvel_wstring(text).ToUtf8String() + ", buffer " + std::to_string(bufferLength));
            const Outcome row = ConvertByRow(*sourceType, record, SQL_C_CHAR, bufferLength);
            // One converter serves both shifts, so the second conversion also shows that the first
            // left nothing behind in it.
            AutoPtr<SqlToCBulkConverter> converter =
                SqlToCBulkConverterFactory(nullptr).CreateConverter(*sourceType, *CType(SQL_C_CHAR, bufferLength));
            ASSERT_FALSE(converter.IsNull());
            for (size_t shift : {size_t{0}, size_t{1}})
            {
                // The array starts on an 8-byte boundary, so shift 1 is certain to put the record
                // at an odd address. The extra byte in the size leaves room for that shift.
                alignas(8) char values[2 * sizeof(TDWExactNumericType) + 1] = {};
                std::memcpy(values + shift, record.data(), record.size());
                const int64_t length = static_cast<int64_t>(record.size());
                BulkDataBlock block;
                block.m_layout = BULK_LAYOUT_STRIDED;
                block.m_rowCount = 1;
                block.m_values = values + shift;
                block.m_lengths = &length;
                std::string buffer(TARGET_CAPACITY, static_cast<char>(UNTOUCHED));
                int64_t slot = UNTOUCHED_SLOT;
                RecordingListener listener;
                converter->Convert(block, &buffer[0], bufferLength, bufferLength, &slot, 8, &listener);
                std::vector<int32_t> codes;
                for (const auto& posted : listener.m_posted)
                {
                    codes.push_back(posted.second.ConversionResultCode);
                }
                EXPECT_EQ(row.m_bytes, buffer) << "shift " << shift;
                EXPECT_EQ(row.m_length, slot) << "shift " << shift;
                EXPECT_EQ(row.m_codes, codes) << "shift " << shift;
            }
        }
    }
}

// 28 is the size of ODBC's interval structure: 4 bytes of type, 2 of sign, 2 of padding and five
// 4-byte fields. For interval targets m_length carries the leading precision and m_precision that
// of the seconds.
AutoPtr<SqlCTypeMetadata> IntervalCType(int16_t cType, int64_t leadingPrecision, int16_t secondsPrecision)
{
    AutoPtr<SqlCTypeMetadata> metadata = CType(cType, 28);
    metadata->m_length = leadingPrecision;
    metadata->m_precision = secondsPrecision;
    return metadata;
}

// Copies the bytes out instead of casting the pointer, since a string's storage need not be
// aligned for the structure.
template <typename Struct> Struct Read(const std::string& bytes)
{
    Struct value;
    std::memcpy(&value, bytes.data(), sizeof(value));
    return value;
}

// An interval into a C interval of its group writes the whole structure
// whatever length the caller gave, and the slot keeps that length.
TEST(SqlToCBulkConverterSlotTest, IntervalStructuresLeaveTheTargetLengthInTheSlot)
{
    // The first four bytes are 0x32 = 50 in little-endian order and the next four are the sign.
    // The length is given because the literal contains zero bytes.
    const std::string fiftyHours = std::string("\x32\0\0\0\1\0\0\0", 8); // 50 hours, negative
    for (int64_t targetLength : {int64_t{0}, int64_t{7}, int64_t{28}})
    {
        // 50 hours are 2 * 24 + 2, so the fields become 2 days and 2 hours. The sign is kept
        // apart, which is why the fields are compared as positive numbers. A target length of 0 or
        // 7 is smaller than the structure and still must not shorten it.
        const OneRow row = ConvertOne(*SqlType(SQL_INTERVAL_HOUR),
                                      *IntervalCType(SQL_C_INTERVAL_DAY_TO_HOUR, 2, 6), fiftyHours, targetLength);
        const SQL_INTERVAL_STRUCT interval = Read<SQL_INTERVAL_STRUCT>(row.m_bytes);
        EXPECT_EQ(targetLength, row.m_slot);
        EXPECT_EQ(SQL_IS_DAY_TO_HOUR, interval.interval_type);
        EXPECT_EQ(SQL_TRUE, interval.interval_sign);
        EXPECT_EQ(2u, interval.intval.day_second.day);
        EXPECT_EQ(2u, interval.intval.day_second.hour);
        EXPECT_TRUE(row.m_posted.empty());
    }
}

// A number into a multi-field interval is refused row by row; nothing is
// written and the slot keeps the target length argument.
TEST(SqlToCBulkConverterSlotTest, NumbersIntoMultiFieldIntervalsWriteNothing)
{
    // The argument 7 differs from the 28 stored in the description, so the slot shows which of the
    // two it received.
    const OneRow row = ConvertOne(*SqlType(SQL_INTEGER), *IntervalCType(SQL_C_INTERVAL_YEAR_TO_MONTH, 2, 6),
                                  Record<int32_t>(5), 7);
    EXPECT_EQ(7, row.m_slot);
    EXPECT_EQ(std::string(64, static_cast<char>(UNTOUCHED)), row.m_bytes);
    ASSERT_EQ(1u, row.m_posted.size());
    EXPECT_EQ(CONV_INTERVAL_FIELD_OVERFLOW, row.m_posted[0].ConversionResultCode);
    EXPECT_EQ(2, row.m_posted[0].OverflowInfo);
}

// Seconds beyond a C NUMERIC's precision: refused, nothing written, the slot
// as the frame wrote it; a value that fits gets 19.
TEST(SqlToCBulkConverterSlotTest, SecondsBeyondTheNumericPrecisionKeepTheTargetLength)
{
    // A NUMERIC(4,2) has room for two digits before the point. 0x7b is 123 seconds and needs
    // three, so it is refused; 0x0c is 12 seconds and becomes 12.00, which just fits.
    AutoPtr<SqlCTypeMetadata> numeric = CType(SQL_C_NUMERIC, 19);
    numeric->m_precision = 4;
    numeric->m_scale = 2;
    AutoPtr<SqlTypeMetadata> seconds = SqlType(SQL_INTERVAL_SECOND, ENC_UNSET, 6);
    const OneRow refused = ConvertOne(*seconds, *numeric, std::string("\x7b\0\0\0\0\0\0\0\0\0\0\0", 12), 40);
    EXPECT_EQ(40, refused.m_slot);
    ASSERT_EQ(1u, refused.m_posted.size());
    EXPECT_EQ(CONV_NUMERIC_VALUE_OUT_OF_RANGE, refused.m_posted[0].ConversionResultCode);
    EXPECT_EQ(0, refused.m_posted[0].OverflowInfo);
    EXPECT_EQ(std::string(64, static_cast<char>(UNTOUCHED)), refused.m_bytes);
    const OneRow fits = ConvertOne(*seconds, *numeric, std::string("\x0c\0\0\0\0\0\0\0\0\0\0\0", 12), 40);
    // 19 is the size of ODBC's numeric structure: precision, scale and sign take one byte each and
    // the value 16. The argument of 40 is overwritten on success.
    EXPECT_EQ(19, fits.m_slot);
    EXPECT_TRUE(fits.m_posted.empty());
}

// Wide text with a character above U+00FF: refused for every target; the
// integer and interval classes leave the slot as the frame wrote it, the
// date class gives its size.
TEST(SqlToCBulkConverterSlotTest, UnreadableWideTextKeepsTheTargetLengthOfIntegersAndIntervals)
{
    AutoPtr<SqlTypeMetadata> source = SqlType(SQL_WVARCHAR, ENC_UTF16_LE);
    // The fullwidth forms of the digits 1 and 2. They are digits to a reader, but their code units
    // lie above U+00FF.
    const std::string fullWidth = Utf16(u"\xff11\xff12");
    const struct
    {
        int16_t m_cType;
        int64_t m_slot;
    } cases[] = {{SQL_C_SBIGINT, 40}, {SQL_C_INTERVAL_DAY, 40}, {SQL_C_TYPE_DATE, 6}};
    for (const auto& c : cases)
    {
        // IntervalCType is used for all three targets so that one call serves the table. The
        // argument of 40 differs from every size involved, so a 40 in the slot can only be the
        // argument; the date's 6 is three 2-byte fields.
        const OneRow row = ConvertOne(*source, *IntervalCType(c.m_cType, 2, 6), fullWidth, 40);
        EXPECT_EQ(c.m_slot, row.m_slot) << c.m_cType;
        ASSERT_EQ(1u, row.m_posted.size()) << c.m_cType;
        EXPECT_EQ(CONV_INVALID_CHAR_VALUE_FOR_CAST, row.m_posted[0].ConversionResultCode);
    }
    // The same digits as plain code units convert.
    const OneRow plain = ConvertOne(*source, *CType(SQL_C_SBIGINT, 8), Utf16(u"12"), 40);
    EXPECT_EQ(8, plain.m_slot);
    // The stored value is read back as well, which shows that the refusals above come from the
    // characters and not from the source being wide.
    EXPECT_EQ(12, Read<int64_t>(plain.m_bytes));
}

// Text parsed into a floating value leaves the slot at the target length
// argument, which is the capacity a special value is stored in.
TEST(SqlToCBulkConverterSlotTest, TextIntoDoublesKeepsTheTargetLength)
{
    // The special value needs 8 bytes, and that is the length passed here, so it is stored in
    // full.
    const OneRow infinity = ConvertOne(*SqlType(SQL_VARCHAR, ENC_UTF8), *CType(SQL_C_DOUBLE, 8), "inf", 8);
    EXPECT_EQ(8, infinity.m_slot);
    EXPECT_EQ(std::numeric_limits<double>::infinity(), Read<double>(infinity.m_bytes));
    // The largest finite double is about 1.8e308, so -1e400 cannot be held and is reported instead
    // of being turned into an infinity without notice.
    const OneRow overflow = ConvertOne(*SqlType(SQL_VARCHAR, ENC_UTF8), *CType(SQL_C_DOUBLE, 8), "-1e400", 8);
    EXPECT_EQ(8, overflow.m_slot);
    ASSERT_EQ(1u, overflow.m_posted.size());
    EXPECT_EQ(CONV_NUMERIC_VALUE_OUT_OF_RANGE, overflow.m_posted[0].ConversionResultCode);
    EXPECT_EQ(1, overflow.m_posted[0].OverflowInfo);
}

// The same-encoding copies take the stored length as their capacity; the
// transcoding class takes Convert's argument.
TEST(SqlToCBulkConverterTextTest, CapacityOfTheCopyAndTheTranscodingClasses)
{
    // The stored length is 4 and the argument 100, so the result tells them apart: "abc" and a
    // terminator fill 4 bytes, and the fifth stays untouched. The slot still gives the full 5.
    const OneRow copied = ConvertOne(*SqlType(SQL_VARCHAR, ENC_UTF8), *CType(SQL_C_CHAR, 4), "abcde", 100);
    EXPECT_EQ(std::string("abc\0", 4), copied.m_bytes.substr(0, 4));
    EXPECT_EQ(static_cast<char>(UNTOUCHED), copied.m_bytes[4]);
    EXPECT_EQ(5, copied.m_slot);
    ASSERT_EQ(1u, copied.m_posted.size());
    EXPECT_EQ(CONV_STRING_RIGHT_TRUNCATION, copied.m_posted[0].ConversionResultCode);

    // The lengths are now the other way round, 100 stored and 4 passed. Four bytes hold one UTF-16
    // unit and a two-byte terminator, so only "a" is stored. The slot reports all ten characters:
    // 10 * 2 = 20.
    AutoPtr<SqlCTypeMetadata> wide = CType(SQL_C_WCHAR, 100);
    // Set by hand so that the test does not depend on the driver manager's encoding at the time.
    wide->m_encoding = ENC_UTF16_LE;
    const OneRow transcoded = ConvertOne(*SqlType(SQL_VARCHAR, ENC_UTF8), *wide, "abcdefghij", 4);
    EXPECT_EQ(std::string("a\0\0\0", 4), transcoded.m_bytes.substr(0, 4));
    EXPECT_EQ(static_cast<char>(UNTOUCHED), transcoded.m_bytes[4]);
    EXPECT_EQ(20, transcoded.m_slot);
    ASSERT_EQ(1u, transcoded.m_posted.size());
    EXPECT_EQ(CONV_STRING_RIGHT_TRUNCATION, transcoded.m_posted[0].ConversionResultCode);
}

// The text class follows the two descriptions' encodings alone.
TEST(SqlToCBulkConverterTextTest, TheEncodingsChooseTheTextClass)
{
    AutoPtr<SqlCTypeMetadata> utf16 = CType(SQL_C_WCHAR, 40);
    utf16->m_encoding = ENC_UTF16_LE;
    AutoPtr<SqlCTypeMetadata> utf32 = CType(SQL_C_WCHAR, 40);
    utf32->m_encoding = ENC_UTF32_LE;
    const std::string text = Utf16(u"h\u00e9");
    AutoPtr<SqlTypeMetadata> source = SqlType(SQL_WVARCHAR, ENC_UTF16_LE);
    const OneRow same = ConvertOne(*source, *utf16, text, 40);
    // The same encoding copies the 4 bytes and adds a two-byte terminator, 6 in all; the slot
    // leaves the terminator out.
    EXPECT_EQ(text + std::string(2, '\0'), same.m_bytes.substr(0, 6));
    EXPECT_EQ(4, same.m_slot);
    const OneRow other = ConvertOne(*source, *utf32, text, 40);
    // In UTF-32 the two characters take 8 bytes and the terminator 4 more, hence 12 bytes compared
    // and a slot of 8.
    EXPECT_EQ(std::string("h\0\0\0\xe9\0\0\0\0\0\0\0", 12), other.m_bytes.substr(0, 12));
    EXPECT_EQ(8, other.m_slot);
    // Both unset: one-byte units copied as they are.
    AutoPtr<SqlCTypeMetadata> unset = CType(SQL_C_CHAR, 10);
    // Assigned directly, because SqlType treats ENC_UNSET as a request to keep the default.
    unset->m_encoding = ENC_UNSET;
    AutoPtr<SqlTypeMetadata> unsetSource = SqlType(SQL_CHAR);
    unsetSource->m_encoding = ENC_UNSET;
    // These two bytes are not valid UTF-8, so they come through unchanged only if the class copies
    // units without decoding them.
    const OneRow copied = ConvertOne(*unsetSource, *unset, "\xff\xfe", 10);
    EXPECT_EQ(std::string("\xff\xfe\0", 3), copied.m_bytes.substr(0, 3));
    EXPECT_EQ(2, copied.m_slot);
}

// The driver manager's encoding is taken when the converter is made.
TEST(SqlToCBulkConverterTextTest, WideTextKeepsTheDriverManagerEncodingOfItsCreation)
{
    const EncodingType previous = orvel_wstring::GetDriverManagerEncoding();
    orvel_wstring::SetDriverManagerEncoding(ENC_UTF32_LE);
    SqlToCBulkConverterFactory factory(nullptr);
    AutoPtr<SqlToCBulkConverter> converter = factory.CreateConverter(*SqlType(SQL_BIT), *CType(SQL_C_WCHAR, 16));
    // Changed between creation and conversion. The digit "1" must still come out as UTF-32, 4
    // bytes and a 4-byte terminator with a slot of 4; a converter that looked the encoding up in
    // Convert would give UTF-16 and a slot of 2.
    orvel_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    const uint8_t bit = 1;
    const int64_t length = 1;
    BulkDataBlock block;
    block.m_layout = BULK_LAYOUT_STRIDED;
    block.m_rowCount = 1;
    block.m_values = &bit;
    block.m_lengths = &length;
    std::string buffer(16, static_cast<char>(UNTOUCHED));
    int64_t slot = 0;
    RecordingListener listener;
    converter->Convert(block, &buffer[0], 16, 16, &slot, 8, &listener);
    // Restored before the checks, so no outcome of theirs can leave the global setting changed.
    orvel_wstring::SetDriverManagerEncoding(previous);
    EXPECT_EQ(std::string("1\0\0\0\0\0\0\0", 8), buffer.substr(0, 8));
    EXPECT_EQ(4, slot);
}

// Classes that always store take a scratch element when only lengths are
// wanted: the posts are those of a bound buffer.
TEST(SqlToCBulkConverterSlotTest, StoringClassesConvertWithoutATarget)
{
    // 2 is no valid bit, and finding that out takes a real conversion. The post proves that the
    // value was processed although there was no buffer to store it in.
    const OneRow bit = ConvertOne(*SqlType(SQL_VARCHAR, ENC_UTF8), *CType(SQL_C_BIT, 1), "2", 1, false);
    EXPECT_EQ(1, bit.m_slot);
    ASSERT_EQ(1u, bit.m_posted.size());
    EXPECT_EQ(CONV_NUMERIC_VALUE_OUT_OF_RANGE, bit.m_posted[0].ConversionResultCode);
    // "123" has three digits against a leading precision of 2, so the overflow has to be reported
    // here as well, while the slot gets the structure's 28 bytes.
    const OneRow day =
        ConvertOne(*SqlType(SQL_VARCHAR, ENC_UTF8), *IntervalCType(SQL_C_INTERVAL_DAY, 2, 6), "123", 28, false);
    EXPECT_EQ(28, day.m_slot);
    ASSERT_EQ(1u, day.m_posted.size());
    EXPECT_EQ(CONV_INTERVAL_FIELD_OVERFLOW, day.m_posted[0].ConversionResultCode);
}

// C_DEFAULT stands for the SQL type's default C type: REAL gives C_FLOAT.
TEST(SqlToCBulkConverterFactoryTest, DefaultTargetOfRealIsFloat)
{
    // -1.5 is exact in binary, so the comparison below needs no tolerance.
    const float value = -1.5f;
    const OneRow row = ConvertOne(*SqlType(SQL_REAL), *CType(SQL_C_DEFAULT, 4), Record(value), 4);
    EXPECT_EQ(4, row.m_slot);
    EXPECT_EQ(value, Read<float>(row.m_bytes));
}

// C_DEFAULT on NUMERIC is the text of the value, as with C_CHAR.
TEST(SqlToCBulkConverterFactoryTest, DefaultTargetOfNumericIsText)
{
    AutoPtr<SqlTypeMetadata> sourceType = SqlType(SQL_NUMERIC);
    const std::string value = Decimal(u"-98765.4321");
    const Outcome asDefault = ConvertByBlock(*sourceType, value, SQL_C_DEFAULT, 20);
    const Outcome asText = ConvertByBlock(*sourceType, value, SQL_C_CHAR, 20);
    EXPECT_EQ(asText.m_bytes, asDefault.m_bytes);
    EXPECT_EQ(asText.m_length, asDefault.m_length);
    // The literal is needed because the comparisons above would also hold if both targets produced
    // the same wrong text. The text takes 12 bytes with its terminator, so a buffer of 20 does not
    // cut it.
    EXPECT_EQ("-98765.4321", std::string(asDefault.m_bytes.c_str()));
}

} // namespace

namespace {

// Two lowercase digits per byte, high half first, so 0x5a gives "5a". count must not exceed the
// size of the string.
std::string Hex(const std::string& bytes, size_t count)
{
    static const char DIGITS[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < count; ++i)
    {
        // A plain char can be signed; without the cast a byte such as 0xe2 would be negative and
        // give an index outside DIGITS.
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        hex += DIGITS[byte >> 4];
        hex += DIGITS[byte & 15];
    }
    return hex;
}

// Edge cases of the block cells, each with the slot, the last result and the
// element's first bytes ("5a" untouched). Interval sources have a leading
// precision of 9; SECOND sources a seconds precision of 6.
struct EdgeCase
{
    const char* m_name;
    int16_t m_sqlType;
    int16_t m_sourcePrecision; // -1 keeps the default
    int16_t m_cType;
    int64_t m_cLength; // C interval leading precision
    int16_t m_cPrecision;
    int16_t m_cScale;
    std::string m_value;
    // Used as the description's stored length and as Convert's argument alike.
    int64_t m_targetLength;
    int64_t m_slot;
    int32_t m_code; // -1 when nothing is posted
    int32_t m_info; // the overflow or truncation info
    // As many bytes are compared as the text spells out, so a short text leaves the rest of the
    // buffer unchecked.
    const char* m_bytes;
};

// 0x0c is 12 seconds; the next four bytes are 0x0007a120 = 500000, which at a seconds precision of
// 6 is half a second.
const std::string TWELVE_AND_A_HALF_SECONDS("\x0c\0\0\0\x20\xa1\x07\0\0\0\0\0", 12);

// Unlike the comparison with the row converters, the expected bytes are written out, so an error
// shared by both paths would show here.
TEST(SqlToCBulkConverterEdgeTest, CellsAsTheirRulesSay)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 11574 days * 86400 = 999993600 seconds, which has nine digits and is stored as 0x3b9ab100,
    // while one day more would need ten. 12.5 seconds in NUMERIC(10,2) are 1250 = 0x04e2, stored
    // as e2 04, and with scale 8 they are 1250000000 = 0x4a817c80. In timestamp text, 22 bytes
    // hold 21 characters, up to ".1", of the 29 reported. Interval sources leave the structure's
    // two padding bytes at 5a; the integer 42 into days has them zeroed.
    const EdgeCase cases[] = {
        {"11574 days fold into nine-digit seconds", SQL_INTERVAL_DAY, -1, SQL_C_INTERVAL_SECOND, 9, 6, 0,
         std::string("\x36\x2d\0\0\0\0\0\0", 8), 28, 28, -1, 0, "0600000000005a5a5a5a5a5a5a5a5a5a5a5a5a5a00b19a3b"},
        {"50 hours into days drop 2 hours", SQL_INTERVAL_HOUR, -1, SQL_C_INTERVAL_DAY, 2, 6, 0,
         std::string("\x32\0\0\0\0\0\0\0", 8), 28, 28, CONV_FRACTIONAL_TRUNCATION, CONV_FRACTION_NON_NEGATIVE,
         "0300000000005a5a02000000"},
        {"days into day to second get a zero fraction", SQL_INTERVAL_DAY, -1, SQL_C_INTERVAL_DAY_TO_SECOND, 2, 6, 0,
         std::string("\x05\0\0\0\0\0\0\0", 8), 28, 28, -1, 0,
         "0a00000000005a5a0500000000000000000000000000000000000000"},
        {"a fraction of precision 6 in milliseconds", SQL_INTERVAL_SECOND, 6, SQL_C_INTERVAL_SECOND, 2, 3, 0,
         TWELVE_AND_A_HALF_SECONDS, 28, 28, -1, 0, "0600000000005a5a5a5a5a5a5a5a5a5a5a5a5a5a0c000000f4010000"},
        {"a fraction dropped to whole seconds", SQL_INTERVAL_SECOND, 6, SQL_C_INTERVAL_SECOND, 2, 0, 0,
         TWELVE_AND_A_HALF_SECONDS, 28, 28, CONV_FRACTIONAL_TRUNCATION, CONV_FRACTION_NON_NEGATIVE,
         "0600000000005a5a5a5a5a5a5a5a5a5a5a5a5a5a0c00000000000000"},
        {"seconds into NUMERIC(10,2)", SQL_INTERVAL_SECOND, 6, SQL_C_NUMERIC, 0, 10, 2, TWELVE_AND_A_HALF_SECONDS, 19,
         19, -1, 0, "0a0201e20400000000000000000000000000005a"},
        {"seconds into NUMERIC(18,8), a scale above the seconds precision", SQL_INTERVAL_SECOND, 6, SQL_C_NUMERIC, 0,
         18, 8, TWELVE_AND_A_HALF_SECONDS, 19, 19, -1, 0, "120801807c814a0000000000000000000000005a"},
        {"NaN into C NUMERIC", SQL_DOUBLE, -1, SQL_C_NUMERIC, 0, 10, 2, Record(nan), 19, 19,
         CONV_NUMERIC_VALUE_OUT_OF_RANGE, CONV_INFO_UNSPECIFIED, "5a5a5a5a"},
        {"infinity into C SLONG", SQL_DOUBLE, -1, SQL_C_SLONG, 0, 0, 0,
         Record(std::numeric_limits<double>::infinity()), 4, 4, CONV_NUMERIC_VALUE_OUT_OF_RANGE,
         CONV_OVERFLOW_ABOVE_MAXIMUM, "5a5a5a5a"},
        {"NaN into C BIT", SQL_DOUBLE, -1, SQL_C_BIT, 0, 0, 0, Record(nan), 1, 1, CONV_NUMERIC_VALUE_OUT_OF_RANGE,
         CONV_INFO_UNSPECIFIED, "5a"},
        {"timestamp text that drops fraction digits", SQL_TYPE_TIMESTAMP, 9, SQL_C_CHAR, 0, 0, 0,
         Record(TDWTimestamp(u"2024-02-29 13:45:06.123456789", true)), 22, 29, CONV_STRING_RIGHT_TRUNCATION,
         CONV_INFO_UNSPECIFIED, "323032342d30322d32392031333a34353a30362e31005a"},
        {"a small integer into days with leading precision 0", SQL_SMALLINT, -1, SQL_C_INTERVAL_DAY, 0, 6, 0,
         Record<int16_t>(1), 28, 28, CONV_INTERVAL_FIELD_OVERFLOW, CONV_OVERFLOW_ABOVE_MAXIMUM,
         "5a5a5a5a5a5a5a5a5a5a5a5a"},
        {"hexadecimal text with capacity 0", SQL_VARBINARY, -1, SQL_C_CHAR, 0, 0, 0, std::string("\x01\xab", 2), 0, 4,
         CONV_STRING_RIGHT_TRUNCATION, CONV_INFO_UNSPECIFIED, "5a5a"},
        {"text with capacity 0", SQL_VARCHAR, -1, SQL_C_CHAR, 0, 0, 0, "abc", 0, 3, CONV_STRING_RIGHT_TRUNCATION,
         CONV_INFO_UNSPECIFIED, "5a5a"},
        {"an integer into days: 28 whatever the bound length", SQL_INTEGER, -1, SQL_C_INTERVAL_DAY, 2, 6, 0,
         Record<int32_t>(42), 7, 28, -1, 0, "03000000000000002a000000"},
        // Below the minimum: a negative value's overflow is reported as such.
        {"a negative integer beyond the leading precision", SQL_INTEGER, -1, SQL_C_INTERVAL_MINUTE, 2, 6, 0,
         Record<int32_t>(-123), 7, 28, CONV_INTERVAL_FIELD_OVERFLOW, CONV_OVERFLOW_BELOW_MINIMUM,
         "5a5a5a5a5a5a"},
        {"wide text into C NUMERIC(5,1)", SQL_WVARCHAR, -1, SQL_C_NUMERIC, 0, 5, 1, Utf16(u"12.34"), 19, 19,
         CONV_FRACTIONAL_TRUNCATION, CONV_FRACTION_NON_NEGATIVE, "0501017b00"},
    };
    for (const EdgeCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // The two text types get an encoding that matches how their values are spelled in the
        // table; the other types keep the factory's.
        const EncodingType encoding =
            (SQL_WVARCHAR == c.m_sqlType) ? ENC_UTF16_LE : ((SQL_VARCHAR == c.m_sqlType) ? ENC_UTF8 : ENC_UNSET);
        AutoPtr<SqlTypeMetadata> source = SqlType(c.m_sqlType, encoding, c.m_sourcePrecision);
        // The ODBC interval codes run without a gap from YEAR to MINUTE_TO_SECOND, so a range test
        // finds them all. A leading precision of 9 gives sources such as 11574 days enough digits.
        if ((SQL_INTERVAL_YEAR <= c.m_sqlType) && (c.m_sqlType <= SQL_INTERVAL_MINUTE_TO_SECOND))
        {
            source->m_lengthOrIntervalPrecision = 9;
        }
        AutoPtr<SqlCTypeMetadata> target = CType(c.m_cType, c.m_targetLength);
        target->m_length = c.m_cLength;
        target->m_precision = c.m_cPrecision;
        target->m_scale = c.m_cScale;
        // Description and argument get the same target length, so a slot that differs from it,
        // such as 28 for an argument of 7, was set by the converter class.
        const OneRow row = ConvertOne(*source, *target, c.m_value, c.m_targetLength);
        EXPECT_EQ(c.m_slot, row.m_slot);
        const std::string expected(c.m_bytes);
        // Two hex digits stand for one byte, hence the half.
        EXPECT_EQ(expected, Hex(row.m_bytes, expected.size() / 2));
        if (-1 == c.m_code)
        {
            EXPECT_TRUE(row.m_posted.empty());
            // Leaves before back() is called, which must not happen on an empty vector.
            continue;
        }
        ASSERT_FALSE(row.m_posted.empty());
        // The last result is the one compared, so a cell may post others before it.
        const ConversionResult& last = row.m_posted.back();
        EXPECT_EQ(c.m_code, last.ConversionResultCode);
        // The result keeps its detail in two separate fields, and a fractional truncation fills a
        // different one from the other codes; m_info is compared with the field that belongs to
        // the code.
        EXPECT_EQ(c.m_info, (CONV_FRACTIONAL_TRUNCATION == c.m_code) ? last.FractionalTruncationInfo
                                                                      : last.OverflowInfo);
    }
}

} // namespace
