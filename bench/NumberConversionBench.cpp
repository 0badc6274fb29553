// Number text conversions against the standard library on the same inputs.
// Run a Release build; compare each BM_Orvel* with its BM_Std* partner.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Support/NumberConverter.h"

using Orvel::Support::NumberConverter;

namespace {

// Times conversions between numbers and text, each library routine beside a standard one. The
// inputs sit in function-local static tables built on first use from fixed seeds, so both partners
// walk the same values; DoubleTexts is derived from DoubleInputs. Each benchmark fetches its table
// before the timed loop, which keeps generation out of the measurement, and then cycles through it
// with a running index. DoNotOptimize and ClobberMemory stop the compiler from discarding the
// unused results.
constexpr size_t INPUT_COUNT = 4096;

// Integers of every magnitude: the digit count is uniform from 1 to 19.
const std::vector<int64_t>& IntegerInputs()
{
    static const std::vector<int64_t> inputs = []() {
        // The seed and the order of draws (digit count, magnitude, sign) fix the table. An extra
        // draw would change the later inputs and make new timings incomparable with old ones.
        std::mt19937_64 random(42);
        std::vector<int64_t> values;
        for (size_t i = 0; i < INPUT_COUNT; ++i)
        {
            const int digits = 1 + static_cast<int>(random() % 19);
            // Becomes the smallest number with the drawn digit count: for 3 the loop runs twice
            // and ends at 100. For 1 it does not run, so the draw covers 1 to 9 and leaves out 0.
            int64_t limit = 1;
            for (int d = 1; d < digits; ++d)
            {
                limit *= 10;
            }
            int64_t value = limit + static_cast<int64_t>(random() % static_cast<uint64_t>(limit * 9));
            values.push_back((random() & 1) ? -value : value);
        }
        return values;
    }();
    return inputs;
}

// Doubles in the common range of the fast formatter, plus some large and tiny ones.
const std::vector<double>& DoubleInputs()
{
    static const std::vector<double> inputs = []() {
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> common(-100000.0, 100000.0);
        std::uniform_int_distribution<int> exponent(-300, 300);
        std::vector<double> values;
        for (size_t i = 0; i < INPUT_COUNT; ++i)
        {
            // Holds for i = 0, 8, 16 and so on, 512 of the 4096 entries. Their magnitude stays at
            // or below about 1e305, so none overflows to infinity.
            if (0 == i % 8)
            {
                values.push_back(common(random) * std::pow(10.0, exponent(random)));
            }
            else
            {
                values.push_back(common(random));
            }
        }
        return values;
    }();
    return inputs;
}

// Shortest round-trip texts of random doubles (17 significant digits at most),
// and shorter decimal texts as settings and data hold them.
const std::vector<std::string>& DoubleTexts()
{
    static const std::vector<std::string> texts = []() {
        std::vector<std::string> result;
        std::mt19937_64 random(11);
        char buffer[64];
        // Every double contributes two texts, 8192 in all, long and short alternating. The parse
        // benchmarks therefore wrap at texts.size() and not at INPUT_COUNT.
        for (double value : DoubleInputs())
        {
            // Without a precision argument, to_chars writes the shortest text that reads back as
            // the same double. It adds no terminator, so the string is built from the end pointer.
            std::to_chars_result written = std::to_chars(buffer, buffer + sizeof(buffer), value);
            result.emplace_back(buffer, written.ptr);
            // At most six digits come before the point and one or two after it: 12345678 becomes
            // "123456.78".
            const uint64_t cents = random() % 100000000;
            result.push_back(std::to_string(cents / 100) + "." + std::to_string(cents % 100));
        }
        return result;
    }();
    return texts;
}

void BM_OrvelInt64ToString(benchmark::State& state)
{
    const auto& inputs = IntegerInputs();
    size_t i = 0;
    for (auto _ : state)
    {
        std::string text = NumberConverter::ConvertInt64ToString(inputs[i++ % INPUT_COUNT]);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_OrvelInt64ToString);

void BM_StdInt64ToString(benchmark::State& state)
{
    const auto& inputs = IntegerInputs();
    size_t i = 0;
    for (auto _ : state)
    {
        // The longest int64_t text, a sign and 19 digits, takes 20 characters, so the conversion
        // cannot run out of room.
        char buffer[21];
        std::to_chars_result written =
            std::to_chars(buffer, buffer + sizeof(buffer), inputs[i++ % INPUT_COUNT]);
        // Building the string is part of the measured work, because the partner benchmark also
        // returns a std::string.
        std::string text(buffer, written.ptr);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_StdInt64ToString);

// The field size is the argument: below 21 bytes the digits are counted
// before they are written.
void BM_OrvelFormatUnsignedChecked(benchmark::State& state)
{
    const auto& inputs = IntegerInputs();
    const uint16_t size = static_cast<uint16_t>(state.range(0));
    size_t i = 0;
    for (auto _ : state)
    {
        char buffer[21];
        // The sign is dropped below, so this benchmark and BM_StdUnsignedToChars convert the same
        // magnitudes.
        const int64_t value = inputs[i++ % INPUT_COUNT];
        char* first = NumberConverter::FormatUnsignedChecked(
            static_cast<uint64_t>(value < 0 ? -value : value), size, buffer);
        benchmark::DoNotOptimize(first);
        benchmark::ClobberMemory();
    }
}
// Registers two runs, one on each side of the 21-byte limit; BM_StdUnsignedToChars is the
// reference for both.
BENCHMARK(BM_OrvelFormatUnsignedChecked)->Arg(21)->Arg(20);

void BM_StdUnsignedToChars(benchmark::State& state)
{
    const auto& inputs = IntegerInputs();
    size_t i = 0;
    for (auto _ : state)
    {
        char buffer[21];
        const int64_t value = inputs[i++ % INPUT_COUNT];
        std::to_chars_result written =
            std::to_chars(buffer, buffer + sizeof(buffer), static_cast<uint64_t>(value < 0 ? -value : value));
        benchmark::DoNotOptimize(written.ptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StdUnsignedToChars);

void BM_OrvelFormatDoubleFast(benchmark::State& state)
{
    const auto& inputs = DoubleInputs();
    size_t i = 0;
    for (auto _ : state)
    {
        char buffer[NumberConverter::FORMAT_DOUBLE_BUFFER_SIZE];
        // The 15 must match the precision in BM_StdToCharsGeneral15, or the two would format
        // different numbers of digits.
        size_t length = NumberConverter::FormatDoubleFast(inputs[i++ % INPUT_COUNT], buffer, 15);
        benchmark::DoNotOptimize(length);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OrvelFormatDoubleFast);

// The standard library's "%.15g" equivalent: the same precision, the same inputs.
void BM_StdToCharsGeneral15(benchmark::State& state)
{
    const auto& inputs = DoubleInputs();
    size_t i = 0;
    for (auto _ : state)
    {
        char buffer[NumberConverter::FORMAT_DOUBLE_BUFFER_SIZE];
        std::to_chars_result written = std::to_chars(
            buffer, buffer + sizeof(buffer), inputs[i++ % INPUT_COUNT], std::chars_format::general, 15);
        benchmark::DoNotOptimize(written.ptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StdToCharsGeneral15);

void BM_OrvelParseDouble(benchmark::State& state)
{
    const auto& texts = DoubleTexts();
    size_t i = 0;
    for (auto _ : state)
    {
        const std::string& text = texts[i++ % texts.size()];
        const char* end = nullptr;
        // No length is passed, so the end of the text is marked only by the terminator that c_str
        // supplies; the from_chars partner receives an explicit end.
        double value = NumberConverter::ParseDouble(text.c_str(), &end);
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(end);
    }
}
BENCHMARK(BM_OrvelParseDouble);

void BM_StdFromChars(benchmark::State& state)
{
    const auto& texts = DoubleTexts();
    size_t i = 0;
    for (auto _ : state)
    {
        const std::string& text = texts[i++ % texts.size()];
        // Reset on each pass because from_chars leaves the value untouched when it fails, and an
        // earlier result would otherwise remain.
        double value = 0.0;
        std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(result.ptr);
    }
}
BENCHMARK(BM_StdFromChars);

} // namespace

BENCHMARK_MAIN();
