#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DSI/MemoryManager.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateValueStore.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

std::string ValueOf(const ETAggregateValueStore& store, uint64_t reference)
{
    const unsigned char* bytes = nullptr;
    uint32_t length = 0;
    store.Get(reference, bytes, length);
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// Each group's value is replaced in its slot while it fits, moved when it
// outgrows it, and the others stay as they were; the chunks are held memory
// of the manager until the store is cleared.
TEST(ETAggregateValueStoreTest, KeepsEachValueAndChargesItsChunks)
{
    DSI::MemoryManager manager(1 << 20, 100);
    ETAggregateValueStore store(&manager);
    std::vector<uint64_t> references;
    for (int group = 0; group < 3000; ++group)
    {
        references.push_back(store.Put(ETAggregateValueStore::NO_VALUE, "v", 1));
    }
    EXPECT_EQ(manager.GetUsed(), store.GetHeldBytes());
    EXPECT_LT(0u, store.GetHeldBytes());

    const uint64_t shorter = store.Put(references[7], "", 0);
    EXPECT_EQ(references[7], shorter);
    EXPECT_EQ("", ValueOf(store, shorter));
    const std::string longValue(70000, 'x'); // longer than a chunk
    const uint64_t moved =
        store.Put(references[8], longValue.data(), static_cast<uint32_t>(longValue.size()));
    EXPECT_NE(references[8], moved);
    EXPECT_EQ(longValue, ValueOf(store, moved));
    EXPECT_EQ("v", ValueOf(store, references[9]));
    EXPECT_EQ("v", ValueOf(store, references.back()));
    EXPECT_EQ(manager.GetUsed(), store.GetHeldBytes());

    store.Clear();
    EXPECT_EQ(0u, store.GetHeldBytes());
    EXPECT_EQ(0u, manager.GetUsed());
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
