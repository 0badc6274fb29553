/*
 * Checks a pool that hands out CDataWrapper objects for a C type and takes them back for reuse.
 * Acquire prefers a released wrapper over a new one, and Release empties the caller's AutoPtr.
 * Between uses a wrapper returns to its fresh state apart from BufferLength, and its metadata is
 * kept for the same C type and replaced for another. Further tests cover a failing Acquire, use
 * from several threads, and the process-wide instance, which EnsureInstance makes and its
 * destruction clears.
 */
#include "Support/TypedDataWrapper/Conversions/CDataPool.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/ErrorException.h"

namespace Orvel {
namespace Support {
namespace {

// The fields a new or reset wrapper has, besides the metadata and BufferLength.
void ExpectFresh(const CDataWrapper& wrapper)
{
    EXPECT_EQ(nullptr, wrapper.Data);
    EXPECT_EQ(0, wrapper.DataOffset);
    EXPECT_EQ(0, wrapper.OutputLength);
    EXPECT_FALSE(wrapper.IsNull);
    EXPECT_TRUE(wrapper.HasBuffer);
}

// Leaves traces of one use in every field.
void Use(CDataWrapper& wrapper, void* buffer)
{
    wrapper.Data = buffer;
    wrapper.BufferLength = 50;
    wrapper.DataOffset = 8;
    wrapper.OutputLength = 17;
    wrapper.IsNull = true;
    wrapper.HasBuffer = false;
}

TEST(CDataPoolTest, AnEmptyPoolConstructsANewWrapper)
{
    CDataPool pool;
    AutoPtr<CDataWrapper> wrapper = pool.Acquire(SQL_C_CHAR);
    ASSERT_FALSE(wrapper.IsNull());
    ExpectFresh(*wrapper);
    EXPECT_EQ(0, wrapper->BufferLength);
    ASSERT_FALSE(wrapper->Metadata.IsNull());
    EXPECT_EQ(SQL_C_CHAR, wrapper->Metadata->m_cType);
    EXPECT_EQ(TDW_C_CHAR, wrapper->Metadata->GetTDWType());
}

TEST(CDataPoolTest, AReleasedWrapperComesBackResetLastInFirstOut)
{
    CDataPool pool;
    char buffer[64];
    AutoPtr<CDataWrapper> first = pool.Acquire(SQL_C_CHAR);
    AutoPtr<CDataWrapper> second = pool.Acquire(SQL_C_CHAR);
    // The raw addresses are saved now because Release clears the AutoPtrs; later they serve to
    // recognise the objects.
    CDataWrapper* const firstObject = first.Get();
    CDataWrapper* const secondObject = second.Get();
    Use(*first, buffer);
    Use(*second, buffer);

    pool.Release(first);
    pool.Release(second);
    EXPECT_TRUE(first.IsNull());
    EXPECT_TRUE(second.IsNull());

    // The second wrapper was released last, so it comes back first.
    AutoPtr<CDataWrapper> again = pool.Acquire(SQL_C_CHAR);
    EXPECT_EQ(secondObject, again.Get());
    ExpectFresh(*again);
    // The ODBC layer sets the buffer length before every use; a reset leaves it.
    EXPECT_EQ(50, again->BufferLength);
    // The temporary AutoPtr destroys this wrapper at the end of the statement instead of releasing
    // it. With the other one still held, the pool is now empty.
    EXPECT_EQ(firstObject, pool.Acquire(SQL_C_CHAR).Get());
    // Empty again: a new wrapper.
    AutoPtr<CDataWrapper> fresh = pool.Acquire(SQL_C_CHAR);
    // A reused wrapper would still show 50 here.
    EXPECT_EQ(0, fresh->BufferLength);

    // Releasing an empty AutoPtr must not put a null entry in the pool, or the next Acquire would
    // hand it out.
    AutoPtr<CDataWrapper> none;
    pool.Release(none);
    EXPECT_NE(nullptr, pool.Acquire(SQL_C_SLONG).Get());
}

TEST(CDataPoolTest, TheSameCTypeKeepsTheMetadataWithItsDefaultsRestored)
{
    CDataPool pool;
    AutoPtr<CDataWrapper> wrapper = pool.Acquire(SQL_C_INTERVAL_DAY_TO_SECOND);
    SqlCTypeMetadata* const metadata = wrapper->Metadata.Get();
    // These values differ from the type's defaults, so the checks below can tell a restored field
    // from an untouched one.
    metadata->m_length = 9;
    metadata->m_precision = 3;
    metadata->m_octetLength = 100;
    pool.Release(wrapper);

    wrapper = pool.Acquire(SQL_C_INTERVAL_DAY_TO_SECOND);
    EXPECT_EQ(metadata, wrapper->Metadata.Get());
    EXPECT_EQ(2, metadata->m_length);
    EXPECT_EQ(6, metadata->m_precision);
    // The application buffer's length is not a default of the type.
    EXPECT_EQ(100, metadata->m_octetLength);
}

TEST(CDataPoolTest, AnotherCTypeGetsNewMetadata)
{
    CDataPool pool;
    AutoPtr<CDataWrapper> wrapper = pool.Acquire(SQL_C_DEFAULT);
    EXPECT_EQ(TDW_C_DEFAULT, wrapper->Metadata->GetTDWType());
    CDataWrapper* const object = wrapper.Get();
    pool.Release(wrapper);

    wrapper = pool.Acquire(SQL_C_LONG);
    // The wrapper object is reused although its metadata has to be built anew for the other C
    // type.
    EXPECT_EQ(object, wrapper.Get());
    EXPECT_EQ(SQL_C_LONG, wrapper->Metadata->m_cType);
    EXPECT_EQ(TDW_C_SLONG, wrapper->Metadata->GetTDWType());
    EXPECT_EQ(4, wrapper->Metadata->GetEffectiveOctetLength());
}

TEST(CDataPoolTest, ACodeWithoutMetadataRaisesAndLeavesThePoolUsable)
{
    CDataPool pool;
    AutoPtr<CDataWrapper> wrapper = pool.Acquire(SQL_C_CHAR);
    pool.Release(wrapper);
    // 12 is no C type code; the pooled wrapper goes with the failure.
    EXPECT_THROW(pool.Acquire(12), ErrorException);
    // The first call fails with a pooled wrapper at hand, the second with the pool empty, so both
    // ways through Acquire are covered.
    EXPECT_THROW(pool.Acquire(12), ErrorException);
    EXPECT_NE(nullptr, pool.Acquire(SQL_C_BINARY).Get());
}

TEST(CDataPoolTest, ConcurrentAcquireAndRelease)
{
    CDataPool pool;
    std::atomic<int32_t> wrongTypes{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 4; ++t)
    {
        threads.emplace_back([&pool, &wrongTypes, t] {
            // Even and odd threads ask for different types, so a wrapper passed between them needs
            // its metadata replaced.
            const int16_t cType = (0 == t % 2) ? SQL_C_CHAR : SQL_C_SBIGINT;
            for (int32_t i = 0; i < 200; ++i)
            {
                AutoPtr<CDataWrapper> wrapper = pool.Acquire(cType);
                if (wrapper->Metadata->m_cType != cType)
                {
                    ++wrongTypes;
                }
                pool.Release(wrapper);
            }
        });
    }
    // The threads hold references to the pool and the counter, so they must be joined before
    // either goes out of scope.
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(0, wrongTypes.load());
}

TEST(CDataPoolTest, TheProcessWidePoolIsMadeOnceAndLeavesItsHolderWhenDestroyed)
{
    // This needs a process in which no instance exists yet; deleting the pool at the end restores
    // that state for a repeated run.
    ASSERT_EQ(nullptr, CDataPool::GetInstance());
    CDataPool* const pool = CDataPool::EnsureInstance();
    ASSERT_NE(nullptr, pool);
    EXPECT_EQ(pool, CDataPool::GetInstance());
    EXPECT_EQ(pool, CDataPool::EnsureInstance());

    // A pool that is not the held one leaves the holder alone.
    delete new CDataPool();
    EXPECT_EQ(pool, CDataPool::GetInstance());

    delete pool;
    EXPECT_EQ(nullptr, CDataPool::GetInstance());
}

} // namespace
} // namespace Support
} // namespace Orvel
