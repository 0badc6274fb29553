// The fetch road's inner loop: one column value converted into an
// application buffer by the converter the factory makes, called as the ODBC
// layer calls it (wrapper filled, Convert, outputs read, result dropped),
// next to a baseline that does the same work directly with the standard
// library or ICU. Run a Release build; compare each BM_Orvel* with its
// BM_Baseline* partner. The counter allocs_per_value counts heap allocations
// per converted value.
//
// The block road: BM_Block* converts a block of VALUE_COUNT rows per
// iteration through the block converter the connection's factory makes, as
// the cursor's block fetch calls it (fixed-size values strided, byte strings
// through pointer pairs, column-wise bound elements), next to BM_BlockLoop*,
// a hand-written loop doing the same copy or formatting over the same rows.
// Compare ns_per_value: the block road should cost at most what the row
// converter does per value and at most 1.5 times the hand-written loop.

#include <benchmark/benchmark.h>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <sqlext.h>
#include <unicode/ustring.h>

#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/orvel_wstring.h"
#include "CassandraODBC/DataEngine/CassandraValueConverter.h"

namespace {

// Times single-value and block conversions from SQL values to C buffers, each beside hand-written
// code doing comparable work. Test values are generated once, on first use, and kept in
// function-level statics, so repeated calls of a benchmark reuse them and setup stays out of the
// timed loops. The single-value road fills a column, makes its converter and walks the values in a
// circle; the block road gathers all rows, describes them in one data block and converts them in
// one call. This counter is shared by all of them: the replaced operator new raises it, and each
// runner reports the difference across its loop.
std::atomic<uint64_t> s_allocations{0};

} // namespace

// Replaces the global operator for the whole program, so allocations made inside the converters
// are counted too. The standard array form ends up here as well, while direct calls to malloc do
// not.
void* operator new(std::size_t size)
{
    // Relaxed order is enough, because the counter is only a total and no other data is published
    // through it.
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may return null for a size of zero, which would look like a failure here, so one byte
    // is requested instead. operator new must return a non-null pointer even for size zero.
    if (void* block = std::malloc(size == 0 ? 1 : size))
    {
        return block;
    }
    throw std::bad_alloc();
}

// Must match the malloc above. The sized form below is replaced as well, since the compiler may
// call either one.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

using namespace Orvel::Support;

namespace {

// Shared by the value lists, the columns and the blocks. Indexes wrap at this number, so each list
// must hold exactly this many entries.
constexpr size_t VALUE_COUNT = 1024;
// Room for the longest text produced here: a 38-digit decimal with sign and point has 40
// characters, which with a terminator takes 82 bytes in UTF-16.
constexpr int64_t BUFFER_BYTES = 256;

// One column: its type, its values, and an application buffer of one C type.
struct Column
{
    Column(int16_t sqlType, bool isUnsigned, int16_t cType)
        : Metadata(SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, 0)),
          Wrapper(cType),
          Buffer(BUFFER_BYTES)
    {
        // The target's metadata states the same capacity as the BufferLength passed with each
        // cell.
        Wrapper.Metadata->m_octetLength = BUFFER_BYTES;
        for (size_t i = 0; i < VALUE_COUNT; ++i)
        {
            // All values are made from the one metadata object, so they share a single SQL type
            // and one converter can serve the whole column.
            Values.push_back(SqlDataFactory::GetInstance()->MakeNewSqlData(Metadata.Get()));
        }
    }

    // Picks the converter from the first value and the wrapper. Call it after the column is
    // filled, and before RunColumnConverter unless a converter was set by hand.
    void MakeConverter()
    {
        SqlConverterFactory* factory = SqlConverterFactory::GetInstance();
        Converter = factory->CreateSqlToCConverter(*Values[0], Wrapper, nullptr);
    }

    AutoPtr<SqlTypeMetadata> Metadata;
    std::vector<AutoPtr<SqlData>> Values;
    CDataWrapper Wrapper;
    std::vector<unsigned char> Buffer;
    AutoPtr<ISqlToCConverter> Converter;
};

// What the ODBC layer does per fetched cell, with the column's converter.
void RunColumnConverter(benchmark::State& state, Column& column)
{
    size_t next = 0;
    const uint64_t allocationsBefore = s_allocations.load();
    for (auto _ : state)
    {
        SqlData& value = *column.Values[next];
        next = (next + 1) % VALUE_COUNT;
        // The wrapper carries both inputs and outputs of a conversion. The inputs are set afresh
        // for each cell, inside the timed loop, since this is part of the cost per cell.
        column.Wrapper.Data = column.Buffer.data();
        column.Wrapper.BufferLength = BUFFER_BYTES;
        column.Wrapper.DataOffset = 0;
        ConversionResult* result = column.Converter->Convert(value, column.Wrapper);
        // Stands for the caller reading the outputs; without it the compiler could drop the stores
        // behind them.
        benchmark::DoNotOptimize(column.Wrapper.OutputLength);
        benchmark::DoNotOptimize(column.Wrapper.IsNull);
        // Convert may return null when it has nothing to report. Otherwise the caller owns the
        // result, and freeing it counts towards the measured time.
        if (nullptr != result)
        {
            delete result;
        }
        // Makes the compiler assume the buffer is read, so the writes into it are kept.
        benchmark::ClobberMemory();
    }
    // The benchmark library divides this by the iterations, and one iteration is one value: 2048
    // allocations in 1024 iterations are shown as 2.
    state.counters["allocs_per_value"] =
        benchmark::Counter(static_cast<double>(s_allocations.load() - allocationsBefore),
                           benchmark::Counter::kAvgIterations);
}

// The library may call a benchmark function several times with growing iteration counts. Each call
// makes a new converter, before timing and allocation counting begin.
void RunConverter(benchmark::State& state, Column& column)
{
    column.MakeConverter();
    RunColumnConverter(state, column);
}

// Builds a column on the heap and fills its values in index order. Callers bind the result to a
// static reference, so it is built once and stays alive until the process ends.
template <typename Fill> Column& FilledColumn(int16_t sqlType, bool isUnsigned, int16_t cType, Fill fill)
{
    Column* column = new Column(sqlType, isUnsigned, cType);
    for (size_t i = 0; i < VALUE_COUNT; ++i)
    {
        fill(i, *column->Values[i]);
    }
    return *column;
}

// One generator with a fixed seed serves all lists. A run with the same choice of benchmarks sees
// the same draws, but the lists are built on first use, so another choice or order of benchmarks
// can change their contents.
std::mt19937_64& Random()
{
    static std::mt19937_64 random(42);
    return random;
}

const std::vector<int64_t>& Integers()
{
    static const std::vector<int64_t> values = [] {
        std::vector<int64_t> result;
        for (size_t i = 0; i < VALUE_COUNT; ++i)
        {
            // The digit count is drawn first, so that short and long numbers are equally common. A
            // plain 64-bit draw would almost always give 18 digits or more, and text conversion
            // would be timed on long numbers only.
            const int digits = 1 + static_cast<int>(Random()() % 18);
            int64_t limit = 1;
            for (int d = 0; d < digits; ++d)
            {
                // Ends at 10 to the power of the digit count: 3 digits give a limit of 1000 and
                // values from 0 to 999. The largest limit, 10 to the 18th, still fits in int64_t.
                limit *= 10;
            }
            const int64_t value = static_cast<int64_t>(Random()() % static_cast<uint64_t>(limit));
            result.push_back((Random()() & 1) ? -value : value);
        }
        return result;
    }();
    return values;
}

const std::vector<double>& Doubles()
{
    static const std::vector<double> values = [] {
        // The range keeps values below a million in size, so most need a fraction when written as
        // text.
        std::uniform_real_distribution<double> distribution(-1.0e6, 1.0e6);
        std::vector<double> result;
        for (size_t i = 0; i < VALUE_COUNT; ++i)
        {
            result.push_back(distribution(Random()));
        }
        return result;
    }();
    return values;
}

// Twenty characters of text: ASCII, or two-byte UTF-8 (Cyrillic).
const std::string& Text(bool ascii)
{
    static const std::string asciiText = "Cassandra ODBC rows.";
    static const std::string cyrillic = [] {
        std::string text;
        for (int i = 0; i < 20; ++i)
        {
            text += "\xD0\xB0"; // U+0430
        }
        return text;
    }();
    return ascii ? asciiText : cyrillic;
}

// DECIMAL(38,10) values: 28 integer digits and 10 fraction digits, as text.
const std::vector<std::string>& Decimals()
{
    static const std::vector<std::string> values = [] {
        std::vector<std::string> result;
        for (size_t i = 0; i < VALUE_COUNT; ++i)
        {
            std::string text = (Random()() & 1) ? "-" : "";
            // The leading digit is 1 to 9, so the integer part has 28 significant digits in every
            // value and the total is 38. WriteDecimalText relies on having more than ten digits.
            text += std::to_string(1 + Random()() % 9);
            for (int d = 0; d < 27; ++d)
            {
                text += static_cast<char>('0' + Random()() % 10);
            }
            text += '.';
            for (int d = 0; d < 10; ++d)
            {
                text += static_cast<char>('0' + Random()() % 10);
            }
            result.push_back(text);
        }
        return result;
    }();
    return values;
}

// ---- the converters ---------------------------------------------------------

void BM_OrvelIntegerToSLong(benchmark::State& state)
{
    static Column& column = FilledColumn(SQL_INTEGER, false, SQL_C_SLONG, [](size_t i, SqlData& value) {
        // Keeps the low 32 bits of the 64-bit test value. The integer baseline and the integer
        // block narrow the same list, so all three work on equal numbers.
        const int32_t number = static_cast<int32_t>(Integers()[i]);
        std::memcpy(value.GetBuffer(), &number, sizeof(number));
    });
    RunConverter(state, column);
}

// Not baselines: the least any converter object does per value, written by
// hand (the virtual call, the NULL frame, the value's buffer, which SqlData
// gives through a virtual call, a copy of WIDTH bytes and the output length).
// No fixed-size copy through the converter interface can be cheaper: compare
// BM_OrvelIntegerToSLong and BM_OrvelTimestampToTimestamp with the 4-byte
// floor, BM_OrvelDoubleToDouble with the 8-byte one. (With two of them, the
// compiler cannot guess the converter's type and skip the virtual call.)
template <size_t WIDTH> class FloorCopyConverter final : public ISqlToCConverter
{
public:
    ConversionResult* Convert(SqlData& source, CDataWrapper& target) override
    {
        if (source.IsNull())
        {
            // The length is left as it was for a NULL; IsNull alone tells the caller.
            target.IsNull = true;
            return nullptr;
        }
        target.IsNull = false;
        void* address = target.GetTargetAddress();
        // With no target address nothing is copied, but the length below is still reported.
        if (nullptr != address)
        {
            std::memcpy(address, source.GetBuffer(), WIDTH);
        }
        target.OutputLength = WIDTH;
        return nullptr;
    }
};

void BM_FloorCopy4(benchmark::State& state)
{
    static Column& column = FilledColumn(SQL_INTEGER, false, SQL_C_SLONG, [](size_t i, SqlData& value) {
        const int32_t number = static_cast<int32_t>(Integers()[i]);
        std::memcpy(value.GetBuffer(), &number, sizeof(number));
    });
    // Set by hand, so the run must go through RunColumnConverter: RunConverter would replace this
    // converter with the factory's.
    column.Converter = AutoPtr<ISqlToCConverter>(new FloorCopyConverter<4>());
    RunColumnConverter(state, column);
}

void BM_FloorCopy8(benchmark::State& state)
{
    static Column& column = FilledColumn(SQL_DOUBLE, false, SQL_C_DOUBLE, [](size_t i, SqlData& value) {
        std::memcpy(value.GetBuffer(), &Doubles()[i], sizeof(double));
    });
    column.Converter = AutoPtr<ISqlToCConverter>(new FloorCopyConverter<8>());
    RunColumnConverter(state, column);
}

void BM_OrvelBigIntToChar(benchmark::State& state)
{
    // The value's buffer takes the number in native byte order, just as it lies in memory.
    static Column& column = FilledColumn(SQL_BIGINT, false, SQL_C_CHAR, [](size_t i, SqlData& value) {
        std::memcpy(value.GetBuffer(), &Integers()[i], sizeof(int64_t));
    });
    RunConverter(state, column);
}

void BM_OrvelDoubleToDouble(benchmark::State& state)
{
    static Column& column = FilledColumn(SQL_DOUBLE, false, SQL_C_DOUBLE, [](size_t i, SqlData& value) {
        std::memcpy(value.GetBuffer(), &Doubles()[i], sizeof(double));
    });
    RunConverter(state, column);
}

void BM_OrvelDoubleToChar(benchmark::State& state)
{
    // Same values as the double copy above, so the difference between the two shows the cost of
    // formatting.
    static Column& column = FilledColumn(SQL_DOUBLE, false, SQL_C_CHAR, [](size_t i, SqlData& value) {
        std::memcpy(value.GetBuffer(), &Doubles()[i], sizeof(double));
    });
    RunConverter(state, column);
}

// Stores text in a variable-length value. The length is set before the buffer is requested, so
// that the copy goes to the buffer that belongs to that length. No terminator is stored.
void FillText(const std::string& text, SqlData& value)
{
    value.SetLength(static_cast<uint32_t>(text.size()));
    std::memcpy(value.GetBuffer(), text.data(), text.size());
}

void BM_OrvelVarcharAsciiToChar(benchmark::State& state)
{
    static Column& column =
        FilledColumn(SQL_VARCHAR, false, SQL_C_CHAR, [](size_t, SqlData& value) { FillText(Text(true), value); });
    RunConverter(state, column);
}

void BM_OrvelVarcharNonAsciiToChar(benchmark::State& state)
{
    // The target stays narrow, so the input has 40 bytes for 20 characters. Compare with the ASCII
    // run to see what non-ASCII input costs.
    static Column& column =
        FilledColumn(SQL_VARCHAR, false, SQL_C_CHAR, [](size_t, SqlData& value) { FillText(Text(false), value); });
    RunConverter(state, column);
}

void BM_OrvelVarcharAsciiToWChar(benchmark::State& state)
{
    // Each ASCII byte becomes one UTF-16 unit, so 20 bytes of input give 40 bytes of output.
    static Column& column =
        FilledColumn(SQL_VARCHAR, false, SQL_C_WCHAR, [](size_t, SqlData& value) { FillText(Text(true), value); });
    RunConverter(state, column);
}

void BM_OrvelVarcharNonAsciiToWChar(benchmark::State& state)
{
    static Column& column = FilledColumn(SQL_VARCHAR, false, SQL_C_WCHAR,
                                         [](size_t, SqlData& value) { FillText(Text(false), value); });
    RunConverter(state, column);
}

// Parses the text into the library's numeric record and copies that record's bytes into the value.
// Parsing happens while the column is filled, outside the timed loop.
void FillDecimal(const std::string& text, SqlData& value)
{
    TDWExactNumericType number;
    number.Parse(text.data(), text.size(), true);
    std::memcpy(value.GetBuffer(), &number, sizeof(number));
}

void BM_OrvelDecimalToChar(benchmark::State& state)
{
    static Column& column = FilledColumn(SQL_DECIMAL, false, SQL_C_CHAR,
                                         [](size_t i, SqlData& value) { FillDecimal(Decimals()[i], value); });
    RunConverter(state, column);
}

// Derives a valid timestamp from the index alone, without random draws, so repeated calls agree.
// Index 100 gives 2010-05-17 04:40:40 with a fraction of 700,000,000 ns.
TDWTimestamp TimestampOf(size_t i)
{
    TDWTimestamp timestamp;
    timestamp.Year = static_cast<int16_t>(1970 + i % 60);
    timestamp.Month = static_cast<uint16_t>(1 + i % 12);
    // Stopping at 28 keeps the day valid in every month, February included.
    timestamp.Day = static_cast<uint16_t>(1 + i % 28);
    timestamp.Hour = static_cast<uint16_t>(i % 24);
    timestamp.Minute = static_cast<uint16_t>(i % 60);
    timestamp.Second = static_cast<uint16_t>((i * 7) % 60);
    // Milliseconds, as Cassandra keeps them: within the column's precision.
    timestamp.Fraction = static_cast<uint32_t>((i * 7) % 1000) * 1000000u;
    return timestamp;
}

void BM_OrvelTimestampToTimestamp(benchmark::State& state)
{
    static Column& column =
        FilledColumn(SQL_TYPE_TIMESTAMP, false, SQL_C_TYPE_TIMESTAMP, [](size_t i, SqlData& value) {
            const TDWTimestamp timestamp = TimestampOf(i);
            std::memcpy(value.GetBuffer(), &timestamp, sizeof(timestamp));
        });
    RunConverter(state, column);
}

// Ignores the index and draws new random values on each call, so two columns filled through it
// hold different GUIDs. Their text is 36 characters either way, so the work stays comparable. Use
// Guids() where the same values are needed twice.
TDWGuid GuidOf(size_t)
{
    TDWGuid guid;
    guid.Data1 = static_cast<uint32_t>(Random()());
    guid.Data2 = static_cast<uint16_t>(Random()());
    guid.Data3 = static_cast<uint16_t>(Random()());
    for (uint8_t& byte : guid.Data4)
    {
        byte = static_cast<uint8_t>(Random()());
    }
    // Set explicitly, since the random fields do not cover it.
    guid.IsValid = true;
    return guid;
}

void FillGuid(size_t i, SqlData& value)
{
    const TDWGuid guid = GuidOf(i);
    std::memcpy(value.GetBuffer(), &guid, sizeof(guid));
}

void BM_OrvelGuidToChar(benchmark::State& state)
{
    static Column& column = FilledColumn(SQL_GUID, false, SQL_C_CHAR, FillGuid);
    RunConverter(state, column);
}

// ---- pyodbc's text cells (SQLGetData into C WCHAR) ------------------------------

// A short ASCII name, as the scan table's text column holds.
void BM_OrvelVarcharShortAsciiToWChar(benchmark::State& state)
{
    static Column& column = FilledColumn(SQL_VARCHAR, false, SQL_C_WCHAR, [](size_t i, SqlData& value) {
        // Starting at 100000 keeps the number at six digits for all 1024 rows, so each name has 11
        // characters and takes 22 bytes in UTF-16.
        FillText("name-" + std::to_string(100000 + i), value);
    });
    RunConverter(state, column);
}

// DECIMAL(38,10) values of 38 digits into UTF-16LE.
void BM_OrvelDecimalToWChar(benchmark::State& state)
{
    static Column& column = FilledColumn(SQL_DECIMAL, false, SQL_C_WCHAR,
                                         [](size_t i, SqlData& value) { FillDecimal(Decimals()[i], value); });
    RunConverter(state, column);
}

// Small decimals of scale 2 (cents), as the scan table's decimal column holds.
void BM_OrvelSmallDecimalToWChar(benchmark::State& state)
{
    static Column& column = FilledColumn(SQL_DECIMAL, false, SQL_C_WCHAR, [](size_t i, SqlData& value) {
        // Adding 10 keeps the fraction at two digits, from 10 to 99, so no leading zero has to be
        // padded. Index 2 gives 2479.12 and the last index 1265456.43.
        FillDecimal(std::to_string(i * 1237 + 5) + "." + std::to_string(10 + i % 90), value);
    });
    RunConverter(state, column);
}

void BM_OrvelGuidToWChar(benchmark::State& state)
{
    static Column& column = FilledColumn(SQL_GUID, false, SQL_C_WCHAR, FillGuid);
    RunConverter(state, column);
}

// The text of a list<int> of three elements from the cell's bytes.
void BM_IntegerListText(benchmark::State& state)
{
    // Cells are encoded in advance as CQL sends a list: an element count, then each element as a
    // length and its bytes. Three ints take 4 + 3 * 8 = 28 bytes.
    static const std::vector<std::vector<uint8_t>> cells = [] {
        std::vector<std::vector<uint8_t>> result;
        for (size_t i = 0; i < VALUE_COUNT; ++i)
        {
            std::vector<uint8_t> bytes;
            auto put = [&bytes](uint32_t word) {
                // Writes the highest byte first, as CQL integers are big-endian.
                for (int shift = 24; shift >= 0; shift -= 8)
                {
                    bytes.push_back(static_cast<uint8_t>(word >> shift));
                }
            };
            put(3);
            for (uint32_t k = 0; k < 3; ++k)
            {
                put(4);
                // The first term varies the number of digits between cells. Index 12 gives the
                // elements 200012, 200013 and 200014.
                put(static_cast<uint32_t>(100000 * (i % 10) + i + k));
            }
            result.push_back(bytes);
        }
        return result;
    }();
    std::string text;
    size_t next = 0;
    for (auto _ : state)
    {
        const std::vector<uint8_t>& cell = cells[next];
        next = (next + 1) % VALUE_COUNT;
        // Clearing keeps the string's capacity, so after the first passes the loop need not
        // allocate for the result text again.
        text.clear();
        const bool made = Orvel::CassandraODBC::CassandraValueConverter::IntegerCollectionText(
            CASS_VALUE_TYPE_LIST, CASS_VALUE_TYPE_INT, cell.data(), cell.size(), 4000, text);
        benchmark::DoNotOptimize(made);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
}

// ---- the baselines ------------------------------------------------------------

template <typename Body> void RunBaseline(benchmark::State& state, Body body)
{
    std::vector<unsigned char> buffer(BUFFER_BYTES);
    size_t next = 0;
    const uint64_t allocationsBefore = s_allocations.load();
    for (auto _ : state)
    {
        int64_t length = body(next, buffer.data());
        next = (next + 1) % VALUE_COUNT;
        benchmark::DoNotOptimize(length);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_value"] =
        benchmark::Counter(static_cast<double>(s_allocations.load() - allocationsBefore),
                           benchmark::Counter::kAvgIterations);
}

void BM_BaselineIntegerToSLong(benchmark::State& state)
{
    // Narrowed once in advance, since the converter's column also holds ready 32-bit values and
    // should not be compared with a loop that narrows.
    static std::vector<int32_t> values(Integers().begin(), Integers().end());
    RunBaseline(state, [](size_t i, unsigned char* target) {
        std::memcpy(target, &values[i], sizeof(int32_t));
        return int64_t{4};
    });
}

void BM_BaselineBigIntToChar(benchmark::State& state)
{
    RunBaseline(state, [](size_t i, unsigned char* target) {
        char* text = reinterpret_cast<char*>(target);
        // to_chars writes no terminator, so one byte of the buffer is held back for it. The
        // returned length leaves the terminator out.
        char* end = std::to_chars(text, text + BUFFER_BYTES - 1, Integers()[i]).ptr;
        *end = '\0';
        return static_cast<int64_t>(end - text);
    });
}

void BM_BaselineDoubleToDouble(benchmark::State& state)
{
    RunBaseline(state, [](size_t i, unsigned char* target) {
        std::memcpy(target, &Doubles()[i], sizeof(double));
        return int64_t{8};
    });
}

void BM_BaselineDoubleToChar(benchmark::State& state)
{
    RunBaseline(state, [](size_t i, unsigned char* target) {
        char* text = reinterpret_cast<char*>(target);
        // General format with 15 significant digits, the digits a double can carry from decimal
        // text and back without change.
        char* end = std::to_chars(text, text + BUFFER_BYTES - 1, Doubles()[i], std::chars_format::general, 15).ptr;
        *end = '\0';
        return static_cast<int64_t>(end - text);
    });
}

void CopyTextBaseline(benchmark::State& state, bool ascii)
{
    // Index 0 is the non-ASCII set and index 1 the ASCII one. Both are built on the first call,
    // whichever is asked for. Each row has its own string, so the loop does not read one text over
    // and over.
    static std::vector<std::string> values[2] = {std::vector<std::string>(VALUE_COUNT, Text(false)),
                                                 std::vector<std::string>(VALUE_COUNT, Text(true))};
    const std::vector<std::string>& texts = values[ascii ? 1 : 0];
    RunBaseline(state, [&texts](size_t i, unsigned char* target) {
        const std::string& text = texts[i];
        std::memcpy(target, text.data(), text.size());
        target[text.size()] = 0;
        return static_cast<int64_t>(text.size());
    });
}

void BM_BaselineVarcharAsciiToChar(benchmark::State& state) { CopyTextBaseline(state, true); }
void BM_BaselineVarcharNonAsciiToChar(benchmark::State& state) { CopyTextBaseline(state, false); }

void WidenTextBaseline(benchmark::State& state, bool ascii)
{
    static std::vector<std::string> values[2] = {std::vector<std::string>(VALUE_COUNT, Text(false)),
                                                 std::vector<std::string>(VALUE_COUNT, Text(true))};
    const std::vector<std::string>& texts = values[ascii ? 1 : 0];
    RunBaseline(state, [&texts](size_t i, unsigned char* target) {
        const std::string& text = texts[i];
        int32_t units = 0;
        UErrorCode status = U_ZERO_ERROR;
        // ICU takes the capacity in 16-bit units, not bytes, hence the halving: 256 bytes hold 128
        // units.
        u_strFromUTF8(reinterpret_cast<UChar*>(target), BUFFER_BYTES / 2, &units, text.data(),
                      static_cast<int32_t>(text.size()), &status);
        // Units are turned into bytes, as ODBC reports the length of wide data: 20 units give 40.
        return static_cast<int64_t>(units) * 2;
    });
}

void BM_BaselineVarcharAsciiToWChar(benchmark::State& state) { WidenTextBaseline(state, true); }
void BM_BaselineVarcharNonAsciiToWChar(benchmark::State& state) { WidenTextBaseline(state, false); }

// The decimals as 128-bit mantissas with a sign, and their text with a
// decimal point written by hand.
struct Decimal
{
    bool Negative;
    unsigned __int128 Mantissa;
};

// The same numbers as Decimals(), in the same order, with the point dropped and a scale of 10
// implied. Order matters, because the decimal block loop pairs these with the block's rows by
// index.
const std::vector<Decimal>& DecimalMantissas()
{
    static const std::vector<Decimal> values = [] {
        std::vector<Decimal> result;
        for (const std::string& text : Decimals())
        {
            Decimal decimal{text[0] == '-', 0};
            for (char c : text)
            {
                if ('0' <= c && c <= '9')
                {
                    // Sign and point are skipped by the digit test, so "-12.5" would give 125 with
                    // Negative set. 38 digits fit, since 10 to the 38th is below 2 to the 128th.
                    decimal.Mantissa = decimal.Mantissa * 10 + static_cast<unsigned>(c - '0');
                }
            }
            result.push_back(decimal);
        }
        return result;
    }();
    return values;
}

// Writes a mantissa of scale 10 as terminated text and returns its length. It needs at least ten
// digits, or the split at the point would go below zero. The target must hold 41 bytes for a
// negative 38-digit number.
int64_t WriteDecimalText(const Decimal& decimal, unsigned char* target)
{
    constexpr uint64_t TEN_TO_19 = 10000000000000000000ull;
    char digits[48];
    char* end = digits;
    // The standard to_chars covers 64-bit integers, so the mantissa is cut into two parts. 10 to
    // the 19th is the largest power of ten that fits in uint64_t, and 38 digits split into 19 and
    // 19.
    const uint64_t high = static_cast<uint64_t>(decimal.Mantissa / TEN_TO_19);
    const uint64_t low = static_cast<uint64_t>(decimal.Mantissa % TEN_TO_19);
    if (0 != high)
    {
        end = std::to_chars(end, digits + sizeof(digits), high).ptr;
        char lowDigits[20];
        char* lowEnd = std::to_chars(lowDigits, lowDigits + sizeof(lowDigits), low).ptr;
        const size_t lowCount = static_cast<size_t>(lowEnd - lowDigits);
        // The low part loses its leading zeros in to_chars, so they are put back to keep each
        // digit in its place: a low part of 42 gets 17 zeros in front.
        std::memset(end, '0', 19 - lowCount);
        std::memcpy(end + 19 - lowCount, lowDigits, lowCount);
        end += 19;
    }
    else
    {
        end = std::to_chars(end, digits + sizeof(digits), low).ptr;
    }
    char* text = reinterpret_cast<char*>(target);
    size_t length = 0;
    if (decimal.Negative)
    {
        text[length++] = '-';
    }
    const size_t count = static_cast<size_t>(end - digits);
    // The last ten digits are the fraction. Of 38 digits, 28 go before the point.
    std::memcpy(text + length, digits, count - 10);
    length += count - 10;
    text[length++] = '.';
    std::memcpy(text + length, digits + count - 10, 10);
    length += 10;
    text[length] = '\0';
    return static_cast<int64_t>(length);
}

void BM_BaselineDecimalToChar(benchmark::State& state)
{
    RunBaseline(state,
                [](size_t i, unsigned char* target) { return WriteDecimalText(DecimalMantissas()[i], target); });
}

// Copies field by field, since the library's record and the ODBC struct are separate types. The
// ODBC struct takes 16 bytes: six 16-bit fields and a 32-bit fraction.
int64_t WriteTimestampStruct(const TDWTimestamp& record, unsigned char* target)
{
    SQL_TIMESTAMP_STRUCT timestamp;
    timestamp.year = record.Year;
    timestamp.month = record.Month;
    timestamp.day = record.Day;
    timestamp.hour = record.Hour;
    timestamp.minute = record.Minute;
    timestamp.second = record.Second;
    timestamp.fraction = record.Fraction;
    std::memcpy(target, &timestamp, sizeof(timestamp));
    return int64_t{16};
}

void BM_BaselineTimestampToTimestamp(benchmark::State& state)
{
    static std::vector<TDWTimestamp> values = [] {
        std::vector<TDWTimestamp> result;
        for (size_t i = 0; i < VALUE_COUNT; ++i)
        {
            result.push_back(TimestampOf(i));
        }
        return result;
    }();
    RunBaseline(state, [](size_t i, unsigned char* target) { return WriteTimestampStruct(values[i], target); });
}

// Writes value as exactly width uppercase hex digits and returns the position after them, so calls
// can be chained. The value must fit in width digits. With width 4, 0x3F becomes 003F.
char* HexDigits(char* out, uint64_t value, int width)
{
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof(digits), value, 16).ptr;
    const int count = static_cast<int>(end - digits);
    // to_chars gives no leading zeros, so the gap on the left is filled first and the digits are
    // placed against the right edge.
    std::memset(out, '0', static_cast<size_t>(width - count));
    for (int d = 0; d < count; ++d)
    {
        // to_chars writes a to f in lower case, hence the change of case.
        out[width - count + d] = static_cast<char>(std::toupper(static_cast<unsigned char>(digits[d])));
    }
    return out + width;
}

// Drawn once and kept, so the GUID block and its hand-written loop format the same values row by
// row.
const std::vector<TDWGuid>& Guids()
{
    static const std::vector<TDWGuid> values = [] {
        std::vector<TDWGuid> result;
        for (size_t i = 0; i < VALUE_COUNT; ++i)
        {
            result.push_back(GuidOf(i));
        }
        return result;
    }();
    return values;
}

// Writes the 8-4-4-4-12 form: 32 digits and 4 hyphens make 36 characters, and the terminator takes
// a 37th byte.
int64_t WriteGuidText(const TDWGuid& guid, unsigned char* target)
{
    char* out = reinterpret_cast<char*>(target);
    out = HexDigits(out, guid.Data1, 8);
    *out++ = '-';
    out = HexDigits(out, guid.Data2, 4);
    *out++ = '-';
    out = HexDigits(out, guid.Data3, 4);
    *out++ = '-';
    // Data4 is a byte array, so it is written in index order. Its first two bytes form the fourth
    // group and the other six the last one.
    out = HexDigits(out, guid.Data4[0], 2);
    out = HexDigits(out, guid.Data4[1], 2);
    *out++ = '-';
    for (int b = 2; b < 8; ++b)
    {
        out = HexDigits(out, guid.Data4[b], 2);
    }
    *out = '\0';
    return int64_t{36};
}

void BM_BaselineGuidToChar(benchmark::State& state)
{
    RunBaseline(state, [](size_t i, unsigned char* target) { return WriteGuidText(Guids()[i], target); });
}

// ---- the block road -------------------------------------------------------------

// A block of VALUE_COUNT rows of one column and its column-wise bound buffer.
struct BlockColumn
{
    // Indirect chooses how Finish describes the rows: as pointer and length pairs for text, or as
    // equal-sized records for the other types.
    BlockColumn(int16_t sqlType, int16_t cType, int64_t elementLength, bool indirect)
        : Metadata(SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0)),
          Target(SqlCTypeMetadataFactory::GetInstance()->MakeNewSqlCTypeMetadata(cType)),
          ElementLength(elementLength),
          Indirect(indirect),
          Buffer(static_cast<size_t>(elementLength) * VALUE_COUNT),
          Slots(VALUE_COUNT)
    {
        // Tells the converter factory how large one bound element is, so it must be set before
        // Finish makes the converter.
        Target->m_octetLength = elementLength;
    }

    // Keeps its own copy of the bytes, so callers may pass the address of a local. Zero bytes
    // inside a value are kept, because the length is given.
    void Add(const void* value, size_t length)
    {
        Values.emplace_back(static_cast<const char*>(value), length);
    }

    // Makes the converter and fills Block with raw pointers into this object's containers. Call it
    // once, after the last Add: a later Add could move the strings and leave the pointers stale.
    // Metadata must be complete by now, including the encoding.
    void Finish()
    {
        SqlToCBulkConverterFactory factory(nullptr);
        Converter = factory.CreateConverter(*Metadata, *Target);
        Block.m_rowCount = Values.size();
        if (Indirect)
        {
            for (const std::string& value : Values)
            {
                Pairs.push_back({value.data(), static_cast<int64_t>(value.size())});
            }
            Block.m_layout = BULK_LAYOUT_INDIRECT;
            Block.m_values = Pairs.data();
            return;
        }
        // Fixed-size records at their size's stride, as a result set keeps them.
        const size_t size = Values[0].size();
        // All records must be as long as the first, and there must be at least one. The pointers
        // are taken only after this loop, because appending can move the storage.
        for (const std::string& value : Values)
        {
            Records += value;
            Lengths.push_back(static_cast<int64_t>(size));
        }
        Block.m_layout = BULK_LAYOUT_STRIDED;
        Block.m_values = Records.data();
        Block.m_valueStride = static_cast<int64_t>(size);
        Block.m_lengths = Lengths.data();
        // Lengths lie side by side as int64_t, so the step from one to the next is eight bytes.
        Block.m_lengthStride = sizeof(int64_t);
    }

    AutoPtr<SqlTypeMetadata> Metadata;
    AutoPtr<SqlCTypeMetadata> Target;
    int64_t ElementLength;
    bool Indirect;
    std::vector<std::string> Values;
    std::string Records;
    std::vector<int64_t> Lengths;
    std::vector<BulkValuePair> Pairs;
    // Points into Records and Lengths, or into Pairs, and owns nothing. A copy of the column would
    // still point into the original.
    BulkDataBlock Block;
    std::vector<unsigned char> Buffer;
    // One output length per row, written by the converter or by the hand-written loop.
    std::vector<int64_t> Slots;
    AutoPtr<SqlToCBulkConverter> Converter;
};

// The least a block conversion needs from a listener: results are counted and the row counter is
// stored. A posted result comes in by reference and is neither kept nor freed here.
class CountingListener final : public IBulkConversionListener
{
public:
    void PostResult(const ConversionResult&) override { ++m_posted; }
    uint64_t& GetRowCounter() override { return m_counter; }
    void SetRowCounter(const uint64_t& rowCounter) override { m_counter = rowCounter; }

    uint64_t m_counter = 0;
    uint64_t m_posted = 0;
};

// Turns block iterations into numbers per value. Must run after the timed loop, when the iteration
// count and the elapsed time are final.
void SetPerValueCounters(benchmark::State& state, uint64_t allocationsBefore)
{
    const double values = static_cast<double>(state.iterations()) * VALUE_COUNT;
    state.counters["ns_per_value"] =
        benchmark::Counter(values, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_value"] =
        benchmark::Counter(static_cast<double>(s_allocations.load() - allocationsBefore) / values);
}

// One iteration converts the whole block, including one call through the converter's interface, so
// that call's cost is spread over 1024 values.
void RunBlock(benchmark::State& state, BlockColumn& column)
{
    CountingListener listener;
    const uint64_t allocationsBefore = s_allocations.load();
    for (auto _ : state)
    {
        // The listener outlives the iteration, so its row counter goes back to zero for each
        // block.
        listener.m_counter = 0;
        const uint64_t rows =
            column.Converter->Convert(column.Block, column.Buffer.data(), column.ElementLength,
                                      column.ElementLength, column.Slots.data(), sizeof(int64_t), &listener);
        benchmark::DoNotOptimize(rows);
        benchmark::ClobberMemory();
    }
    SetPerValueCounters(state, allocationsBefore);
}

// The hand-written partner: the same rows into the same buffer, with the
// same NULL test and length slots, by Body(row, value, length, element)
// returning the slot's length.
template <typename Body> void RunBlockLoop(benchmark::State& state, BlockColumn& column, Body body)
{
    const uint64_t allocationsBefore = s_allocations.load();
    for (auto _ : state)
    {
        unsigned char* element = column.Buffer.data();
        const char* record = column.Records.data();
        for (size_t row = 0; row < column.Values.size(); ++row)
        {
            // The layout is tested per row, which costs the loop a little but lets one template
            // serve both kinds of block.
            const void* value = column.Indirect ? column.Pairs[row].m_value : record;
            const int64_t length = column.Indirect ? column.Pairs[row].m_length : column.Lengths[row];
            // For a NULL row the marker itself goes into the slot, the body is not called and the
            // element keeps its old bytes.
            column.Slots[row] = (BULK_NULL_LENGTH == length) ? length : body(row, value, length, element);
            element += column.ElementLength;
            record += column.Block.m_valueStride;
        }
        benchmark::ClobberMemory();
    }
    SetPerValueCounters(state, allocationsBefore);
}

// Fills a new block in index order and then finishes it, so fill must only add rows. The object is
// kept for the life of the process through the callers' static references.
template <typename Fill>
BlockColumn& FilledBlock(int16_t sqlType, int16_t cType, int64_t elementLength, bool indirect, Fill fill)
{
    BlockColumn* column = new BlockColumn(sqlType, cType, elementLength, indirect);
    for (size_t i = 0; i < VALUE_COUNT; ++i)
    {
        fill(i, *column);
    }
    column->Finish();
    return *column;
}

// The converter run and the loop run share this object, and so read the same rows and write into
// the same buffer.
BlockColumn& IntegerBlock()
{
    static BlockColumn& column = FilledBlock(SQL_INTEGER, SQL_C_SLONG, 4, false, [](size_t i, BlockColumn& c) {
        const int32_t number = static_cast<int32_t>(Integers()[i]);
        c.Add(&number, sizeof(number));
    });
    return column;
}

// Both variants are built on the first call, whichever is asked for. The text element has 24
// bytes, enough for a sign, 19 digits and a terminator.
BlockColumn& BigIntBlock(int16_t cType)
{
    static BlockColumn& asChar = FilledBlock(SQL_BIGINT, SQL_C_CHAR, 24, false,
                                             [](size_t i, BlockColumn& c) { c.Add(&Integers()[i], 8); });
    static BlockColumn& asBigInt = FilledBlock(SQL_BIGINT, SQL_C_SBIGINT, 8, false,
                                               [](size_t i, BlockColumn& c) { c.Add(&Integers()[i], 8); });
    return (SQL_C_CHAR == cType) ? asChar : asBigInt;
}

BlockColumn& DoubleBlock(int16_t cType)
{
    static BlockColumn& asDouble = FilledBlock(SQL_DOUBLE, SQL_C_DOUBLE, 8, false,
                                               [](size_t i, BlockColumn& c) { c.Add(&Doubles()[i], 8); });
    // With 15 significant digits the longest double takes 22 characters, so 32 bytes leave room
    // for the terminator.
    static BlockColumn& asChar = FilledBlock(SQL_DOUBLE, SQL_C_CHAR, 32, false,
                                             [](size_t i, BlockColumn& c) { c.Add(&Doubles()[i], 8); });
    return (SQL_C_CHAR == cType) ? asChar : asDouble;
}

// Builds each of the four combinations when it is first asked for. FilledBlock cannot be used,
// because the encoding has to be set between construction and Finish.
BlockColumn& TextBlock(bool ascii, int16_t cType)
{
    static BlockColumn* columns[2][2] = {};
    // A reference to the table entry, so the assignment below stores the new block for later
    // calls.
    BlockColumn*& column = columns[ascii ? 1 : 0][(SQL_C_CHAR == cType) ? 0 : 1];
    if (nullptr == column)
    {
        // 64 bytes hold either result with its terminator: 41 bytes for the Cyrillic text in UTF-8
        // and 42 for 20 UTF-16 units.
        column = new BlockColumn(SQL_VARCHAR, cType, 64, true);
        column->Metadata->m_encoding = ENC_UTF8;
        for (size_t i = 0; i < VALUE_COUNT; ++i)
        {
            column->Add(Text(ascii).data(), Text(ascii).size());
        }
        column->Finish();
    }
    return *column;
}

BlockColumn& DecimalBlock()
{
    // A negative 38-digit value needs 40 characters and a terminator, which fit in the 48 bytes of
    // an element.
    static BlockColumn& column = FilledBlock(SQL_DECIMAL, SQL_C_CHAR, 48, false, [](size_t i, BlockColumn& c) {
        TDWExactNumericType number;
        number.Parse(Decimals()[i].data(), Decimals()[i].size(), true);
        c.Add(&number, sizeof(number));
    });
    return column;
}

BlockColumn& TimestampBlock()
{
    // The element size equals that of the ODBC timestamp struct, so the structs lie packed as in
    // an application's array.
    static BlockColumn& column =
        FilledBlock(SQL_TYPE_TIMESTAMP, SQL_C_TYPE_TIMESTAMP, 16, false, [](size_t i, BlockColumn& c) {
            const TDWTimestamp timestamp = TimestampOf(i);
            c.Add(&timestamp, sizeof(timestamp));
        });
    return column;
}

BlockColumn& GuidBlock()
{
    // The 36 characters and the terminator fit in 40 bytes. Values come from Guids() rather than
    // FillGuid, so that the loop can format the same ones.
    static BlockColumn& column = FilledBlock(SQL_GUID, SQL_C_CHAR, 40, false,
                                             [](size_t i, BlockColumn& c) { c.Add(&Guids()[i], sizeof(TDWGuid)); });
    return column;
}

void BM_BlockIntegerToSLong(benchmark::State& state) { RunBlock(state, IntegerBlock()); }
void BM_BlockLoopIntegerToSLong(benchmark::State& state)
{
    RunBlockLoop(state, IntegerBlock(), [](size_t, const void* value, int64_t, unsigned char* element) {
        // A constant size lets the compiler turn the copy into a plain load and store.
        std::memcpy(element, value, 4);
        return int64_t{4};
    });
}

void BM_BlockBigIntToSBigInt(benchmark::State& state) { RunBlock(state, BigIntBlock(SQL_C_SBIGINT)); }
void BM_BlockLoopBigIntToSBigInt(benchmark::State& state)
{
    RunBlockLoop(state, BigIntBlock(SQL_C_SBIGINT), [](size_t, const void* value, int64_t, unsigned char* element) {
        std::memcpy(element, value, 8);
        return int64_t{8};
    });
}

void BM_BlockBigIntToChar(benchmark::State& state) { RunBlock(state, BigIntBlock(SQL_C_CHAR)); }
void BM_BlockLoopBigIntToChar(benchmark::State& state)
{
    RunBlockLoop(state, BigIntBlock(SQL_C_CHAR), [](size_t, const void* value, int64_t, unsigned char* element) {
        int64_t number;
        // Copied out rather than read through a cast pointer, since the record comes as untyped
        // bytes.
        std::memcpy(&number, value, 8);
        char* text = reinterpret_cast<char*>(element);
        // One byte of the 24-byte element is held back for the terminator.
        char* end = std::to_chars(text, text + 23, number).ptr;
        *end = '\0';
        return static_cast<int64_t>(end - text);
    });
}

void BM_BlockDoubleToDouble(benchmark::State& state) { RunBlock(state, DoubleBlock(SQL_C_DOUBLE)); }
void BM_BlockLoopDoubleToDouble(benchmark::State& state)
{
    RunBlockLoop(state, DoubleBlock(SQL_C_DOUBLE), [](size_t, const void* value, int64_t, unsigned char* element) {
        std::memcpy(element, value, 8);
        return int64_t{8};
    });
}

void BM_BlockDoubleToChar(benchmark::State& state) { RunBlock(state, DoubleBlock(SQL_C_CHAR)); }
void BM_BlockLoopDoubleToChar(benchmark::State& state)
{
    RunBlockLoop(state, DoubleBlock(SQL_C_CHAR), [](size_t, const void* value, int64_t, unsigned char* element) {
        double number;
        std::memcpy(&number, value, 8);
        char* text = reinterpret_cast<char*>(element);
        // The same format as in the single-value baseline, within 31 of the element's 32 bytes.
        char* end = std::to_chars(text, text + 31, number, std::chars_format::general, 15).ptr;
        *end = '\0';
        return static_cast<int64_t>(end - text);
    });
}

// Needs room for length + 1 bytes in the element. The terminator is written but not counted in the
// result.
int64_t CopyTextInto(size_t, const void* value, int64_t length, unsigned char* element)
{
    std::memcpy(element, value, static_cast<size_t>(length));
    element[length] = 0;
    return length;
}

// The capacity of 32 units is the 64-byte element of TextBlock, so the two must be changed
// together. The result is in bytes.
int64_t WidenTextInto(size_t, const void* value, int64_t length, unsigned char* element)
{
    int32_t units = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(element), 32, &units, static_cast<const char*>(value),
                  static_cast<int32_t>(length), &status);
    return static_cast<int64_t>(units) * 2;
}

void BM_BlockVarcharAsciiToChar(benchmark::State& state) { RunBlock(state, TextBlock(true, SQL_C_CHAR)); }
void BM_BlockLoopVarcharAsciiToChar(benchmark::State& state)
{
    RunBlockLoop(state, TextBlock(true, SQL_C_CHAR), &CopyTextInto);
}
void BM_BlockVarcharNonAsciiToChar(benchmark::State& state) { RunBlock(state, TextBlock(false, SQL_C_CHAR)); }
void BM_BlockLoopVarcharNonAsciiToChar(benchmark::State& state)
{
    RunBlockLoop(state, TextBlock(false, SQL_C_CHAR), &CopyTextInto);
}
void BM_BlockVarcharAsciiToWChar(benchmark::State& state) { RunBlock(state, TextBlock(true, SQL_C_WCHAR)); }
void BM_BlockLoopVarcharAsciiToWChar(benchmark::State& state)
{
    RunBlockLoop(state, TextBlock(true, SQL_C_WCHAR), &WidenTextInto);
}
void BM_BlockVarcharNonAsciiToWChar(benchmark::State& state) { RunBlock(state, TextBlock(false, SQL_C_WCHAR)); }
void BM_BlockLoopVarcharNonAsciiToWChar(benchmark::State& state)
{
    RunBlockLoop(state, TextBlock(false, SQL_C_WCHAR), &WidenTextInto);
}

void BM_BlockDecimalToChar(benchmark::State& state) { RunBlock(state, DecimalBlock()); }
void BM_BlockLoopDecimalToChar(benchmark::State& state)
{
    // Takes the number by row from the ready mantissas, not from the block's record, whose type is
    // the library's own. Both come from Decimals() in the same order.
    RunBlockLoop(state, DecimalBlock(), [](size_t row, const void*, int64_t, unsigned char* element) {
        return WriteDecimalText(DecimalMantissas()[row], element);
    });
}
void BM_BlockTimestampToTimestamp(benchmark::State& state) { RunBlock(state, TimestampBlock()); }
void BM_BlockLoopTimestampToTimestamp(benchmark::State& state)
{
    // The same work: the fraction is cut to the column's precision (6, the
    // type's default), a cut non-zero part being a warning.
    static uint64_t s_warnings = 0;
    RunBlockLoop(state, TimestampBlock(), [](size_t, const void* value, int64_t, unsigned char* element) {
        TDWTimestamp record;
        std::memcpy(&record, value, sizeof(record));
        // The fraction is in nanoseconds, so six digits of precision leave multiples of 1000:
        // 123456789 would lose 789. The test values are whole milliseconds, so nothing is cut
        // here, but the work is still done.
        const uint32_t cut = record.Fraction % 1000u;
        s_warnings += (0 != cut) ? 1 : 0;
        record.Fraction -= cut;
        return WriteTimestampStruct(record, element);
    });
    // Gives the warning count a visible use, so the compiler cannot remove the test that feeds it.
    benchmark::DoNotOptimize(s_warnings);
}
void BM_BlockGuidToChar(benchmark::State& state) { RunBlock(state, GuidBlock()); }
void BM_BlockLoopGuidToChar(benchmark::State& state)
{
    // Uses Guids() by row, the list from which the block was filled, so both sides format equal
    // values.
    RunBlockLoop(state, GuidBlock(), [](size_t row, const void*, int64_t, unsigned char* element) {
        return WriteGuidText(Guids()[row], element);
    });
}

// The wide targets are UTF-16, as under a Driver Manager that works in UTF-16.
int SetDriverManagerEncoding()
{
    orvel_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    return 0;
}
// Initialised before main, and so before any column or converter exists, since those are built on
// the first call of a benchmark.
const int s_driverManagerEncodingSet = SetDriverManagerEncoding();

} // namespace

// Benchmarks run in the order of registration, so each converter is listed directly before its
// baseline and the two results appear next to each other.
BENCHMARK(BM_OrvelIntegerToSLong);
BENCHMARK(BM_BaselineIntegerToSLong);
BENCHMARK(BM_FloorCopy4);
BENCHMARK(BM_OrvelBigIntToChar);
BENCHMARK(BM_BaselineBigIntToChar);
BENCHMARK(BM_OrvelDoubleToDouble);
BENCHMARK(BM_BaselineDoubleToDouble);
BENCHMARK(BM_FloorCopy8);
BENCHMARK(BM_OrvelDoubleToChar);
BENCHMARK(BM_BaselineDoubleToChar);
BENCHMARK(BM_OrvelVarcharAsciiToChar);
BENCHMARK(BM_BaselineVarcharAsciiToChar);
BENCHMARK(BM_OrvelVarcharNonAsciiToChar);
BENCHMARK(BM_BaselineVarcharNonAsciiToChar);
BENCHMARK(BM_OrvelVarcharAsciiToWChar);
BENCHMARK(BM_BaselineVarcharAsciiToWChar);
BENCHMARK(BM_OrvelVarcharNonAsciiToWChar);
BENCHMARK(BM_BaselineVarcharNonAsciiToWChar);
BENCHMARK(BM_OrvelDecimalToChar);
BENCHMARK(BM_BaselineDecimalToChar);
BENCHMARK(BM_OrvelTimestampToTimestamp);
BENCHMARK(BM_BaselineTimestampToTimestamp);
BENCHMARK(BM_OrvelGuidToChar);
BENCHMARK(BM_BaselineGuidToChar);
BENCHMARK(BM_OrvelVarcharShortAsciiToWChar);
BENCHMARK(BM_OrvelDecimalToWChar);
BENCHMARK(BM_OrvelSmallDecimalToWChar);
BENCHMARK(BM_OrvelGuidToWChar);
BENCHMARK(BM_IntegerListText);

// Block converters and their loops alternate in the same way. Both of a pair use one shared block,
// which is built by whichever runs first.
BENCHMARK(BM_BlockIntegerToSLong);
BENCHMARK(BM_BlockLoopIntegerToSLong);
BENCHMARK(BM_BlockBigIntToSBigInt);
BENCHMARK(BM_BlockLoopBigIntToSBigInt);
BENCHMARK(BM_BlockBigIntToChar);
BENCHMARK(BM_BlockLoopBigIntToChar);
BENCHMARK(BM_BlockDoubleToDouble);
BENCHMARK(BM_BlockLoopDoubleToDouble);
BENCHMARK(BM_BlockDoubleToChar);
BENCHMARK(BM_BlockLoopDoubleToChar);
BENCHMARK(BM_BlockVarcharAsciiToChar);
BENCHMARK(BM_BlockLoopVarcharAsciiToChar);
BENCHMARK(BM_BlockVarcharNonAsciiToChar);
BENCHMARK(BM_BlockLoopVarcharNonAsciiToChar);
BENCHMARK(BM_BlockVarcharAsciiToWChar);
BENCHMARK(BM_BlockLoopVarcharAsciiToWChar);
BENCHMARK(BM_BlockVarcharNonAsciiToWChar);
BENCHMARK(BM_BlockLoopVarcharNonAsciiToWChar);
BENCHMARK(BM_BlockDecimalToChar);
BENCHMARK(BM_BlockLoopDecimalToChar);
BENCHMARK(BM_BlockTimestampToTimestamp);
BENCHMARK(BM_BlockLoopTimestampToTimestamp);
BENCHMARK(BM_BlockGuidToChar);
BENCHMARK(BM_BlockLoopGuidToChar);

BENCHMARK_MAIN();
