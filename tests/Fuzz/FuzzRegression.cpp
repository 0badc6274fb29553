// The regression run of the fuzz targets without libFuzzer, for the
// sanitizer build of the tests:
//
//   FuzzRegression TARGET CORPUS_FOLDER SECONDS
//
// Replays every file of the corpus, then feeds the target deterministic
// mutations of them (bit flips, boundary integers at any offset, cuts,
// insertions, repeats, splices) until SECONDS have passed. The sequence of
// inputs depends only on the corpus; how far it gets depends on the
// machine's speed. When the target dies (a sanitizer report, a broken
// property, a signal) the input is written to fuzz-TARGET-crash in the
// working folder and its size and first bytes go to stderr.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
int FuzzParser(const uint8_t* data, size_t size);
int FuzzCql(const uint8_t* data, size_t size);
int FuzzConnectionString(const uint8_t* data, size_t size);
int FuzzSettings(const uint8_t* data, size_t size);
int FuzzMessages(const uint8_t* data, size_t size);
int FuzzValueText(const uint8_t* data, size_t size);
int FuzzStatementText(const uint8_t* data, size_t size);
// From the sanitizer runtime: called when a sanitizer ends the process.
void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));
}

namespace {

typedef int (*Target)(const uint8_t*, size_t);

const struct
{
    const char* m_name;
    Target m_target;
} TARGETS[] = {
    {"parser", FuzzParser},
    {"cql", FuzzCql},
    {"connection-string", FuzzConnectionString},
    {"settings", FuzzSettings},
    {"messages", FuzzMessages},
    {"value-text", FuzzValueText},
    {"statement-text", FuzzStatementText},
};

// Inputs grow no larger than this.
constexpr size_t LARGEST_INPUT = 64 * 1024;

// The input being run, for the death report.
const uint8_t* g_current = nullptr;
size_t g_currentSize = 0;
char g_crashPath[256] = "fuzz-crash";

void WriteAll(int descriptor, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t count = write(descriptor, bytes, size);
        if (count <= 0)
        {
            return;
        }
        bytes += count;
        size -= static_cast<size_t>(count);
    }
}

// Async-signal-safe: open, write and a hand-made hex dump.
void ReportCurrentInput()
{
    static volatile sig_atomic_t s_reported = 0;
    if ((nullptr == g_current) || s_reported)
    {
        return;
    }
    s_reported = 1;
    const int descriptor = open(g_crashPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor >= 0)
    {
        WriteAll(descriptor, g_current, g_currentSize);
        close(descriptor);
    }
    char line[64 + 2 * 256 + 8];
    size_t length = 0;
    const char* lead = "fuzz regression: failing input written to ";
    const size_t leadLength = strlen(lead);
    memcpy(line, lead, leadLength);
    length = leadLength;
    const size_t pathLength = std::min(strlen(g_crashPath), sizeof(line) - length - 1);
    memcpy(line + length, g_crashPath, pathLength);
    length += pathLength;
    line[length++] = '\n';
    WriteAll(2, line, length);
    const char* hex = "0123456789abcdef";
    length = 0;
    for (size_t i = 0; (i < g_currentSize) && (i < 256); ++i)
    {
        line[length++] = hex[g_current[i] >> 4];
        line[length++] = hex[g_current[i] & 15];
    }
    line[length++] = '\n';
    WriteAll(2, line, length);
}

void OnSignal(int number)
{
    ReportCurrentInput();
    signal(number, SIG_DFL);
    raise(number);
}

int Run(Target target, const std::vector<uint8_t>& input)
{
    // A copy of exactly the input's size, so that a read past it is seen.
    uint8_t* copy = static_cast<uint8_t*>(malloc(std::max<size_t>(input.size(), 1)));
    if (!input.empty())
    {
        memcpy(copy, input.data(), input.size());
    }
    g_current = copy;
    g_currentSize = input.size();
    const int result = target(copy, input.size());
    g_current = nullptr;
    free(copy);
    return result;
}

// splitmix64: a fixed sequence from a fixed seed.
class Random
{
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t Below(size_t bound) { return (0 == bound) ? 0 : static_cast<size_t>(Next() % bound); }

private:
    uint64_t m_state;
};

// Integers at the edges of signed and unsigned widths: lengths and counts.
const uint32_t BOUNDARIES[] = {0,          1,          2,          4,          0x7F,       0x80,
                               0xFF,       0x100,      0x7FFF,     0x8000,     0xFFFF,     0x10000,
                               0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 0x40000000, 0x00100000};

void Mutate(Random& random, std::vector<uint8_t>& input, const std::vector<std::vector<uint8_t>>& corpus)
{
    const size_t steps = 1 + random.Below(4);
    for (size_t step = 0; step < steps; ++step)
    {
        const size_t size = input.size();
        switch (random.Below(9))
        {
        case 0: // flip a bit
            if (0 != size)
            {
                input[random.Below(size)] ^= static_cast<uint8_t>(1u << random.Below(8));
            }
            break;
        case 1: // a random byte
            if (0 != size)
            {
                input[random.Below(size)] = static_cast<uint8_t>(random.Next());
            }
            break;
        case 2: // a boundary integer, big-endian, of 1, 2 or 4 bytes
        {
            const size_t width = size_t{1} << random.Below(3);
            if (size >= width)
            {
                const uint32_t value = BOUNDARIES[random.Below(std::size(BOUNDARIES))];
                const size_t at = random.Below(size - width + 1);
                for (size_t i = 0; i < width; ++i)
                {
                    input[at + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
                }
            }
            break;
        }
        case 3: // cut the end
            input.resize(random.Below(size + 1));
            break;
        case 4: // remove a run
            if (0 != size)
            {
                const size_t at = random.Below(size);
                const size_t count = 1 + random.Below(std::min<size_t>(size - at, 16));
                input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                            input.begin() + static_cast<std::ptrdiff_t>(at + count));
            }
            break;
        case 5: // insert random bytes
        {
            const size_t at = random.Below(size + 1);
            const size_t count = 1 + random.Below(8);
            std::vector<uint8_t> bytes(count);
            for (uint8_t& byte : bytes)
            {
                byte = static_cast<uint8_t>(random.Next());
            }
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
            break;
        }
        case 6: // repeat a run
            if (0 != size)
            {
                const size_t at = random.Below(size);
                const size_t count = 1 + random.Below(std::min<size_t>(size - at, 64));
                const std::vector<uint8_t> run(input.begin() + static_cast<std::ptrdiff_t>(at),
                                               input.begin() + static_cast<std::ptrdiff_t>(at + count));
                const size_t times = 1 + random.Below(8);
                for (size_t i = 0; i < times; ++i)
                {
                    input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
                }
            }
            break;
        case 7: // splice a run of another corpus file in
        {
            const std::vector<uint8_t>& other = corpus[random.Below(corpus.size())];
            if (!other.empty())
            {
                const size_t from = random.Below(other.size());
                const size_t count = 1 + random.Below(other.size() - from);
                const size_t at = random.Below(size + 1);
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                             other.begin() + static_cast<std::ptrdiff_t>(from),
                             other.begin() + static_cast<std::ptrdiff_t>(from + count));
            }
            break;
        }
        default: // swap two bytes
            if (size >= 2)
            {
                std::swap(input[random.Below(size)], input[random.Below(size)]);
            }
            break;
        }
    }
    if (input.size() > LARGEST_INPUT)
    {
        input.resize(LARGEST_INPUT);
    }
}

std::vector<std::vector<uint8_t>> ReadCorpus(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* directory = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(directory))
        {
            if ('.' != entry->d_name[0])
            {
                names.push_back(entry->d_name);
            }
        }
        closedir(directory);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::vector<uint8_t>> corpus;
    for (const std::string& name : names)
    {
        std::ifstream file(folder + "/" + name, std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return corpus;
}

} // namespace

// UndefinedBehaviorSanitizer ends the process through abort, so that the
// signal handler reports the input (its runtime may not share the death
// callback with AddressSanitizer's).
extern "C" const char* __ubsan_default_options()
{
    return "abort_on_error=1:print_stacktrace=1";
}

int main(int argc, char** argv)
{
    if (4 != argc)
    {
        fprintf(stderr, "usage: FuzzRegression TARGET CORPUS_FOLDER SECONDS\n");
        return 2;
    }
    Target target = nullptr;
    for (const auto& entry : TARGETS)
    {
        if (0 == strcmp(entry.m_name, argv[1]))
        {
            target = entry.m_target;
        }
    }
    if (nullptr == target)
    {
        fprintf(stderr, "FuzzRegression: unknown target %s\n", argv[1]);
        return 2;
    }
    snprintf(g_crashPath, sizeof(g_crashPath), "fuzz-%s-crash", argv[1]);
    if (nullptr != __sanitizer_set_death_callback)
    {
        __sanitizer_set_death_callback(ReportCurrentInput);
    }
    for (int number : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    {
        signal(number, OnSignal);
    }

    const std::vector<std::vector<uint8_t>> corpus = ReadCorpus(argv[2]);
    if (corpus.empty())
    {
        fprintf(stderr, "FuzzRegression: no corpus files in %s\n", argv[2]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(atoi(argv[3]));
    uint64_t runs = 0;
    for (const std::vector<uint8_t>& input : corpus)
    {
        Run(target, input);
        ++runs;
    }
    Random random(0x0F0A2E5EEDull);
    std::vector<uint8_t> input;
    while (std::chrono::steady_clock::now() < end)
    {
        // A batch between clock reads.
        for (int i = 0; i < 64; ++i)
        {
            input = corpus[random.Below(corpus.size())];
            Mutate(random, input, corpus);
            Run(target, input);
            ++runs;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("%s: %zu corpus files, %llu runs in %.1f s (%.0f/s), no failure\n", argv[1], corpus.size(),
           static_cast<unsigned long long>(runs), seconds, static_cast<double>(runs) / seconds);
    return 0;
}
