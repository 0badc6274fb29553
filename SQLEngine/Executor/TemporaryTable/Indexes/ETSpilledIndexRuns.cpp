/*
 * Sorts an index's records and serves them back by entry number. WriteRun puts what memory holds
 * in order and appends it to the swap file. SortRecords then leaves the records in memory if there
 * are no runs, or has MergeRuns write one merged sequence behind them. During the merge,
 * AppendMergedRecord also builds the directory that seeks start from: hash range starts or the
 * first record of each page. ChoosePageRecords has to run before the first appended record and
 * EndHashFirsts after the last. From then on GetRecord reads through m_block, unless the entry is
 * among the kept records.
 */
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndex.h"

// ETSpilledIndex: records past memory, as sorted runs in the swap file,
// merged once into blocks of pages that probes read back.

#include <algorithm>

#include "DSI/DSIErrors.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndexLayout.h"
#include "SQLEngine/Executor/TemporaryTable/SortRunMerger.h"
#include "SQLEngine/Executor/TemporaryTable/SwapFile.h"

namespace Orvel {
namespace SQLEngine {

using namespace ETSpilledIndexLayout;

void ETSpilledIndex::SortRecords()
{
    if (0 != m_droppedRowCount)
    {
        // MergeFromSource returns false before it changes any member, so the dropped rows can
        // still be appended again from the source below.
        if (MergeFromSource())
        {
            return;
        }
        RestoreDropped();
    }
    // The source serves until the first sort.
    StopSource();
    if (m_runs.empty())
    {
        // An order that already covers the records held is reused instead of being sorted again.
        if (m_orderedCount != m_records.size() / m_recordSize)
        {
            OrderRecords();
        }
        return;
    }
    // The records in memory join the merge as they are.
    OrderRecords();
    MergeRuns();
    ReleaseRecords();
    // Room for exactly one page: ReadRecords copies into m_block without resizing it, so a read
    // must not exceed m_pageRecords. The swap also frees the earlier buffer.
    std::vector<unsigned char>(m_pageRecords * m_recordSize).swap(m_block);
}

void ETSpilledIndex::WriteFile(const unsigned char* bytes, uint64_t size)
{
    if (nullptr == m_file)
    {
        m_file.reset(SwapFile::MakeInSwapDirectory());
    }
    // The seek comes before each write because reads share the file. A size past 32 bits is
    // refused, since the cast for Write would cut it short.
    if ((size > UINT32_MAX) || (static_cast<int64_t>(m_fileEnd) !=
                                m_file->Seek(static_cast<int64_t>(m_fileEnd), Support::SEEK_ORIGIN_START)))
    {
        DSI::RaiseSwapSeekError();
    }
    if (size != m_file->Write(bytes, static_cast<uint32_t>(size)))
    {
        DSI::RaiseSwapWriteError();
    }
    // Advances after a complete write, so the next write starts over the bytes of a failed one.
    m_fileEnd += size;
    m_recordBytesWritten += size;
}

// Fills bytes completely or raises: a short read counts as a failure, so callers need not check
// for partial records.
void ETSpilledIndex::ReadFile(uint64_t position, unsigned char* bytes, uint64_t size)
{
    if ((position > INT64_MAX) || (size > UINT32_MAX) ||
        (size != m_file->ReadAt(static_cast<int64_t>(position), bytes, static_cast<uint32_t>(size))))
    {
        DSI::RaiseSwapReadError();
    }
    ++m_fileReads;
}

void ETSpilledIndex::WriteRun()
{
    OrderRecords();
    // The position is taken before the writes below move m_fileEnd.
    const RecordRun run{m_fileEnd, m_orderedCount};
    std::vector<unsigned char> buffer;
    buffer.reserve(RUN_READ_SIZE / m_recordSize * m_recordSize);
    for (uint64_t i = 0; i < m_orderedCount; ++i)
    {
        const unsigned char* record = GetOrderedRecord(i);
        buffer.insert(buffer.end(), record, record + m_recordSize);
        // Flushes when another whole record would not fit, so the buffer need not grow and no
        // record is split between two writes.
        if (buffer.size() + m_recordSize > buffer.capacity())
        {
            WriteFile(buffer.data(), buffer.size());
            buffer.clear();
        }
    }
    if (!buffer.empty())
    {
        WriteFile(buffer.data(), buffer.size());
    }
    // The run is listed and the records cleared once all writes have succeeded; a failure before
    // this leaves the records in memory.
    m_runs.push_back(run);
    m_runRecordCount += run.m_count;
    m_records.clear();
    m_order.clear();
    m_orderedCount = 0;
}

void ETSpilledIndex::ChoosePageRecords(uint64_t recordCount)
{
    const uint64_t limit = std::max<uint64_t>(m_manager.GetLimit(), 1);
    // Page size that keeps the pages' first records within limit / DIRECTORY_SHARE. If the share
    // were 8, a million 100-byte records under a limit of 80,000,000 would give 800,000,000 /
    // 80,000,000 + 1 = 11 records a page, so about 9.1 MB of firsts against 10 MB allowed. The
    // product is taken in 128 bits because it can overflow 64.
    const unsigned __int128 bytes =
        static_cast<unsigned __int128>(recordCount) * m_recordSize * DIRECTORY_SHARE;
    const uint64_t forDirectory =
        static_cast<uint64_t>(std::min<unsigned __int128>(bytes / limit + 1, UINT64_MAX));
    // The maximum page size wins over the directory's share, and a record larger than a page still
    // gets a page of its own.
    m_pageRecords = std::max<uint64_t>(std::min(std::max(MIN_RECORD_PAGE_SIZE / m_recordSize, forDirectory),
                                                MAX_RECORD_PAGE_SIZE / m_recordSize),
                                       1);
    m_mergedAppended = 0;
    m_mergedRanges = 0;
    // Range starts are stored as 32-bit entry numbers, so larger counts use page firsts instead.
    if (HasHashedRecords() && (recordCount < UINT32_MAX))
    {
        FitHashRanges();
        // As many ranges as their first entries take the bytes of the pages' first records.
        const uint64_t pages = (recordCount + m_pageRecords - 1) / m_pageRecords;
        // For example, 1,000 pages of 40-byte records give 40,000 / 4 = 10,000 ranges, before the
        // cap.
        m_mergedRanges =
            std::min(std::max<uint64_t>(pages * m_recordSize / sizeof(uint32_t), 1), HASH_RANGE_LIMIT);
        m_hashFirsts.reserve(m_mergedRanges + 1);
    }
}

void ETSpilledIndex::MergeRuns()
{
    // One input per run, read through a buffer, and one for the records in
    // memory (sorted, their position an entry of their order), merged through
    // the sort's heap by their current records (row numbers differ: no ties).
    struct Input
    {
        // A byte position in the file for a run, but an entry of the order for the records in
        // memory; fill advances each in its own unit.
        uint64_t m_position;
        uint64_t m_left;
        std::vector<unsigned char> m_bytes;
        size_t m_offset;
        bool m_isInMemory;
    };
    const uint64_t memoryCount = m_orderedCount;
    // The runs' buffers share the room the records left, within bounds.
    const uint64_t used = m_manager.GetUsed();
    const uint64_t room = (used < m_manager.GetLimit()) ? m_manager.GetLimit() - used : 0;
    const uint64_t readBytes =
        std::min(std::max(room / (m_runs.size() + 1), MIN_RUN_READ_SIZE), RUN_READ_SIZE);
    const uint64_t readRecords = std::max<uint64_t>(readBytes / m_recordSize, 1);
    std::vector<Input> inputs;
    inputs.reserve(m_runs.size() + 1);
    ChoosePageRecords(m_runRecordCount + memoryCount);
    const uint64_t charged =
        (m_runs.size() + 1) * readRecords * m_recordSize + m_pageRecords * PAGES_PER_BLOCK * m_recordSize;
    // Charged before the try block, so both ways out release the same amount once.
    m_manager.ChargeHeld(charged);
    try
    {
        const auto fill = [&](Input& input) {
            const uint64_t count = std::min(readRecords, input.m_left);
            input.m_bytes.resize(count * m_recordSize);
            if (input.m_isInMemory)
            {
                for (uint64_t i = 0; i < count; ++i)
                {
                    std::memcpy(input.m_bytes.data() + i * m_recordSize,
                                GetOrderedRecord(input.m_position + i), m_recordSize);
                }
                input.m_position += count;
            }
            else
            {
                ReadFile(input.m_position, input.m_bytes.data(), input.m_bytes.size());
                input.m_position += input.m_bytes.size();
            }
            input.m_left -= count;
            input.m_offset = 0;
        };
        // Records of hashed keys order by their hash first.
        const auto prefixOf = [this](const Input& input) {
            // Without hashed keys the prefixes are all equal, which leaves the order to
            // sortsBefore.
            return RunMergeHeap::Prefix{
                m_isHashKeyed ? ReadRecordHash(input.m_bytes.data() + input.m_offset) : 0, 1};
        };
        struct Merge
        {
            const ETSpilledIndex* m_index;
            const std::vector<Input>* m_inputs;
        };
        const Merge merge{this, &inputs};
        const auto sortsBefore = [](const void* owner, uint32_t left, uint32_t right) {
            const Merge& of = *static_cast<const Merge*>(owner);
            const Input& leftInput = (*of.m_inputs)[left];
            const Input& rightInput = (*of.m_inputs)[right];
            return of.m_index->CompareRecords(leftInput.m_bytes.data() + leftInput.m_offset,
                                              rightInput.m_bytes.data() + rightInput.m_offset) < 0;
        };
        RunMergeHeap heap;
        for (const RecordRun& run : m_runs)
        {
            inputs.push_back(Input{run.m_position, run.m_count, {}, 0, false});
        }
        inputs.push_back(Input{0, memoryCount, {}, 0, true});
        for (uint32_t i = 0; i < inputs.size(); ++i)
        {
            // An input without records, such as an empty memory part, must stay out of the heap:
            // it has no current record to compare.
            if (0 != inputs[i].m_left)
            {
                fill(inputs[i]);
                heap.Add(i, prefixOf(inputs[i]));
            }
        }
        heap.Start(sortsBefore, &merge);
        const uint64_t blockRecords = m_pageRecords * PAGES_PER_BLOCK;
        const RecordRun merged{m_fileEnd, m_runRecordCount + memoryCount};
        std::vector<unsigned char> block;
        block.reserve(blockRecords * m_recordSize);
        while (!heap.IsEmpty())
        {
            Input& input = inputs[heap.GetFront()];
            // The record is copied out before fill can overwrite the buffer it lies in. The refill
            // in turn precedes ReplaceFront, which needs the input's next record in place.
            AppendMergedRecord(input.m_bytes.data() + input.m_offset, block);
            input.m_offset += m_recordSize;
            if ((input.m_offset == input.m_bytes.size()) && (0 != input.m_left))
            {
                fill(input);
            }
            if (input.m_offset < input.m_bytes.size())
            {
                heap.ReplaceFront(prefixOf(input));
            }
            else
            {
                heap.DropFront();
            }
        }
        if (!block.empty())
        {
            WriteFile(block.data(), block.size());
        }
        m_merged = merged;
    }
    catch (...)
    {
        // The runs and the records in memory are untouched, so a new merge can start from them;
        // the partial directory must go, or that merge would append to it.
        m_manager.ReleaseHeld(charged);
        m_directory.clear();
        m_pageFirsts.clear();
        m_hashFirsts.clear();
        throw;
    }
    m_manager.ReleaseHeld(charged);
    m_runs.clear();
    m_runRecordCount = 0;
    m_isMerged = true;
    m_blockCount = 0;
    EndHashFirsts();
    ChargeDirectory();
}

// Completes the m_mergedRanges + 1 starts, so that the last range has an end too. With 4 ranges
// and 10 records, the last of them in range 2, it adds 10 twice: range 2 ends at 10 and range 3 is
// empty.
void ETSpilledIndex::EndHashFirsts()
{
    // The ranges past the last record's start at the end.
    while ((0 != m_mergedRanges) && (m_hashFirsts.size() <= m_mergedRanges))
    {
        m_hashFirsts.push_back(static_cast<uint32_t>(m_mergedAppended));
    }
}

void ETSpilledIndex::AppendMergedRecord(const unsigned char* record, std::vector<unsigned char>& block)
{
    if (0 != m_mergedRanges)
    {
        // Each range up to the record's starts at or before it.
        const uint64_t range = GetHashRange(ReadRecordHash(record), m_mergedRanges);
        // Relies on records arriving in hash order. If the first three fall in ranges 0, 0 and 3,
        // the starts become 0, 2, 2, 2, which leaves ranges 1 and 2 empty.
        while (m_hashFirsts.size() <= range)
        {
            m_hashFirsts.push_back(static_cast<uint32_t>(m_mergedAppended));
        }
    }
    else if (0 == block.size() / m_recordSize % m_pageRecords)
    {
        // Blocks are whole pages: a page starts where the block's records do.
        m_pageFirsts.insert(m_pageFirsts.end(), record, record + m_recordSize);
    }
    ++m_mergedAppended;
    block.insert(block.end(), record, record + m_recordSize);
    if (block.size() == m_pageRecords * PAGES_PER_BLOCK * m_recordSize)
    {
        WriteFile(block.data(), block.size());
        block.clear();
    }
}

// The pointer may refer to m_block, so it holds only until the next read replaces that page.
const unsigned char* ETSpilledIndex::GetRecord(uint64_t entry)
{
    if (!m_isMerged)
    {
        return GetOrderedRecord(entry);
    }
    // m_keptFirst is UINT64_MAX while nothing is kept, which sends entries on to the block.
    if (entry >= m_keptFirst)
    {
        return m_kept.data() + (entry - m_keptFirst) * m_recordSize;
    }
    if ((entry < m_blockFirst) || (entry - m_blockFirst >= m_blockCount))
    {
        // With 100 records a page and 1,050 in all, entry 1,042 reads from 1,000, and the last
        // page is cut to 50.
        const uint64_t first = entry / m_pageRecords * m_pageRecords;
        ReadRecords(first, std::min(m_pageRecords, m_merged.m_count - first));
    }
    return m_block.data() + (entry - m_blockFirst) * m_recordSize;
}

void ETSpilledIndex::ReadRecords(uint64_t first, uint64_t count)
{
    // Emptied first, so a read that raises does not leave half-overwritten bytes passing for the
    // old block.
    m_blockCount = 0;
    ReadFile(m_merged.m_position + first * m_recordSize, m_block.data(), count * m_recordSize);
    m_blockFirst = first;
    m_blockCount = count;
}

} // namespace SQLEngine
} // namespace Orvel
