// The fetch road's inner loop: one column value converted into an
// application buffer by the converter the factory makes, called as the ODBC
// layer calls it (wrapper filled, Convert, outputs read, result dropped),
// next to a baseline that does the same work directly with the standard
// library or ICU. Run a Release build; compare each BM_Orvel* with its
// BM_Baseline* partner. The counter allocs_per_value counts heap allocations
// per converted value.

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
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/orvel_wstring.h"

namespace {

std::atomic<uint64_t> s_allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size))
    {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

using namespace Orvel::Support;

namespace {

constexpr size_t VALUE_COUNT = 1024;
constexpr int64_t BUFFER_BYTES = 256;

// One column: its type, its values, and an application buffer of one C type.
struct Column
{
    Column(int16_t sqlType, bool isUnsigned, int16_t cType)
        : Metadata(SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, 0)),
          Wrapper(cType),
          Buffer(BUFFER_BYTES)
    {
        Wrapper.Metadata->m_octetLength = BUFFER_BYTES;
        for (size_t i = 0; i < VALUE_COUNT; ++i)
        {
            Values.push_back(SqlDataFactory::GetInstance()->MakeNewSqlData(Metadata.Get()));
        }
    }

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
        column.Wrapper.Data = column.Buffer.data();
        column.Wrapper.BufferLength = BUFFER_BYTES;
        column.Wrapper.DataOffset = 0;
        ConversionResult* result = column.Converter->Convert(value, column.Wrapper);
        benchmark::DoNotOptimize(column.Wrapper.OutputLength);
        benchmark::DoNotOptimize(column.Wrapper.IsNull);
        if (nullptr != result)
        {
            delete result;
        }
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_value"] =
        benchmark::Counter(static_cast<double>(s_allocations.load() - allocationsBefore),
                           benchmark::Counter::kAvgIterations);
}

void RunConverter(benchmark::State& state, Column& column)
{
    column.MakeConverter();
    RunColumnConverter(state, column);
}

template <typename Fill> Column& FilledColumn(int16_t sqlType, bool isUnsigned, int16_t cType, Fill fill)
{
    Column* column = new Column(sqlType, isUnsigned, cType);
    for (size_t i = 0; i < VALUE_COUNT; ++i)
    {
        fill(i, *column->Values[i]);
    }
    return *column;
}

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
            const int digits = 1 + static_cast<int>(Random()() % 18);
            int64_t limit = 1;
            for (int d = 0; d < digits; ++d)
            {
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
            target.IsNull = true;
            return nullptr;
        }
        target.IsNull = false;
        void* address = target.GetTargetAddress();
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
    static Column& column = FilledColumn(SQL_DOUBLE, false, SQL_C_CHAR, [](size_t i, SqlData& value) {
        std::memcpy(value.GetBuffer(), &Doubles()[i], sizeof(double));
    });
    RunConverter(state, column);
}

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
    static Column& column =
        FilledColumn(SQL_VARCHAR, false, SQL_C_CHAR, [](size_t, SqlData& value) { FillText(Text(false), value); });
    RunConverter(state, column);
}

void BM_OrvelVarcharAsciiToWChar(benchmark::State& state)
{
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

void BM_OrvelDecimalToChar(benchmark::State& state)
{
    static Column& column = FilledColumn(SQL_DECIMAL, false, SQL_C_CHAR, [](size_t i, SqlData& value) {
        TDWExactNumericType number;
        number.Parse(Decimals()[i].data(), Decimals()[i].size(), true);
        std::memcpy(value.GetBuffer(), &number, sizeof(number));
    });
    RunConverter(state, column);
}

TDWTimestamp TimestampOf(size_t i)
{
    TDWTimestamp timestamp;
    timestamp.Year = static_cast<int16_t>(1970 + i % 60);
    timestamp.Month = static_cast<uint16_t>(1 + i % 12);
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
    guid.IsValid = true;
    return guid;
}

void BM_OrvelGuidToChar(benchmark::State& state)
{
    static Column& column = FilledColumn(SQL_GUID, false, SQL_C_CHAR, [](size_t i, SqlData& value) {
        const TDWGuid guid = GuidOf(i);
        std::memcpy(value.GetBuffer(), &guid, sizeof(guid));
    });
    RunConverter(state, column);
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
        char* end = std::to_chars(text, text + BUFFER_BYTES - 1, Doubles()[i], std::chars_format::general, 15).ptr;
        *end = '\0';
        return static_cast<int64_t>(end - text);
    });
}

void CopyTextBaseline(benchmark::State& state, bool ascii)
{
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
        u_strFromUTF8(reinterpret_cast<UChar*>(target), BUFFER_BYTES / 2, &units, text.data(),
                      static_cast<int32_t>(text.size()), &status);
        return static_cast<int64_t>(units) * 2;
    });
}

void BM_BaselineVarcharAsciiToWChar(benchmark::State& state) { WidenTextBaseline(state, true); }
void BM_BaselineVarcharNonAsciiToWChar(benchmark::State& state) { WidenTextBaseline(state, false); }

// The same 128-bit mantissas written as text with a decimal point.
void BM_BaselineDecimalToChar(benchmark::State& state)
{
    struct Decimal
    {
        bool Negative;
        unsigned __int128 Mantissa;
    };
    static const std::vector<Decimal> values = [] {
        std::vector<Decimal> result;
        for (const std::string& text : Decimals())
        {
            Decimal decimal{text[0] == '-', 0};
            for (char c : text)
            {
                if ('0' <= c && c <= '9')
                {
                    decimal.Mantissa = decimal.Mantissa * 10 + static_cast<unsigned>(c - '0');
                }
            }
            result.push_back(decimal);
        }
        return result;
    }();
    RunBaseline(state, [](size_t i, unsigned char* target) {
        constexpr uint64_t TEN_TO_19 = 10000000000000000000ull;
        const Decimal& decimal = values[i];
        char digits[48];
        char* end = digits;
        const uint64_t high = static_cast<uint64_t>(decimal.Mantissa / TEN_TO_19);
        const uint64_t low = static_cast<uint64_t>(decimal.Mantissa % TEN_TO_19);
        if (0 != high)
        {
            end = std::to_chars(end, digits + sizeof(digits), high).ptr;
            char lowDigits[20];
            char* lowEnd = std::to_chars(lowDigits, lowDigits + sizeof(lowDigits), low).ptr;
            const size_t lowCount = static_cast<size_t>(lowEnd - lowDigits);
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
        std::memcpy(text + length, digits, count - 10);
        length += count - 10;
        text[length++] = '.';
        std::memcpy(text + length, digits + count - 10, 10);
        length += 10;
        text[length] = '\0';
        return static_cast<int64_t>(length);
    });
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
    RunBaseline(state, [](size_t i, unsigned char* target) {
        SQL_TIMESTAMP_STRUCT timestamp;
        timestamp.year = values[i].Year;
        timestamp.month = values[i].Month;
        timestamp.day = values[i].Day;
        timestamp.hour = values[i].Hour;
        timestamp.minute = values[i].Minute;
        timestamp.second = values[i].Second;
        timestamp.fraction = values[i].Fraction;
        std::memcpy(target, &timestamp, sizeof(timestamp));
        return int64_t{16};
    });
}

char* HexDigits(char* out, uint64_t value, int width)
{
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof(digits), value, 16).ptr;
    const int count = static_cast<int>(end - digits);
    std::memset(out, '0', static_cast<size_t>(width - count));
    for (int d = 0; d < count; ++d)
    {
        out[width - count + d] = static_cast<char>(std::toupper(static_cast<unsigned char>(digits[d])));
    }
    return out + width;
}

void BM_BaselineGuidToChar(benchmark::State& state)
{
    static std::vector<TDWGuid> values = [] {
        std::vector<TDWGuid> result;
        for (size_t i = 0; i < VALUE_COUNT; ++i)
        {
            result.push_back(GuidOf(i));
        }
        return result;
    }();
    RunBaseline(state, [](size_t i, unsigned char* target) {
        const TDWGuid& guid = values[i];
        char* out = reinterpret_cast<char*>(target);
        out = HexDigits(out, guid.Data1, 8);
        *out++ = '-';
        out = HexDigits(out, guid.Data2, 4);
        *out++ = '-';
        out = HexDigits(out, guid.Data3, 4);
        *out++ = '-';
        out = HexDigits(out, guid.Data4[0], 2);
        out = HexDigits(out, guid.Data4[1], 2);
        *out++ = '-';
        for (int b = 2; b < 8; ++b)
        {
            out = HexDigits(out, guid.Data4[b], 2);
        }
        *out = '\0';
        return int64_t{36};
    });
}

// The wide targets are UTF-16, as under a Driver Manager that works in UTF-16.
int SetDriverManagerEncoding()
{
    orvel_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    return 0;
}
const int s_driverManagerEncodingSet = SetDriverManagerEncoding();

} // namespace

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

BENCHMARK_MAIN();
