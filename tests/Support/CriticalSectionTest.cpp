#include "Support/CriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Support/CriticalSectionLock.h"

using namespace Orvel::Support;

// The first thread to take a lock is favoured until another thread takes it.

TEST(CriticalSectionBiasConcurrentTest, AnotherThreadWaitsForTheFavouredHolder)
{
    CriticalSection section;
    section.Enter();
    section.Leave();
    // The favoured thread inside, twice.
    section.Enter();
    section.Enter();
    std::atomic<bool> tried{false};
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::thread other([&]() {
        EXPECT_FALSE(section.TryEnter());
        tried = true;
        section.Enter();
        entered = true;
        while (!release)
        {
            std::this_thread::yield();
        }
        section.Leave();
    });
    while (!tried)
    {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
    section.Leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered);
    section.Leave();
    while (!entered)
    {
        std::this_thread::yield();
    }
    // The favour is gone: the first thread now waits like any other.
    EXPECT_FALSE(section.TryEnter());
    release = true;
    other.join();
    EXPECT_TRUE(section.TryEnter());
    section.Leave();
}

// The favoured thread keeps entering (through enterAndLeave, around one
// increment) while another thread takes the lock for the first time: every
// increment must stay whole.
template <typename EnterAndLeave> void RaceTheRevocation(EnterAndLeave enterAndLeave)
{
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        CriticalSection section;
        {
            CriticalSectionLock lock(section);
        }
        int64_t counter = 0;
        std::atomic<bool> go{false};
        std::thread other([&]() {
            while (!go)
            {
            }
            for (int i = 0; i < 200; ++i)
            {
                CriticalSectionLock lock(section);
                ++counter;
            }
        });
        go = true;
        for (int i = 0; i < 200; ++i)
        {
            enterAndLeave(section, counter);
        }
        other.join();
        ASSERT_EQ(400, counter);
    }
}

TEST(CriticalSectionBiasConcurrentTest, ExcludesWhileTheFavourIsRevoked)
{
    RaceTheRevocation([](CriticalSection& section, int64_t& counter) {
        CriticalSectionLock lock(section);
        ++counter;
    });
}

// The favoured thread's entry in steps: a frame that enters so when
// IsBiasedToCaller allows, backs out when EnterBiased fails and otherwise
// takes the lock as any thread does.
void EnterInSteps(CriticalSection& section, bool& isBiased)
{
    isBiased = false;
    if (section.IsBiasedToCaller())
    {
        isBiased = section.EnterBiased();
        if (!isBiased)
        {
            section.BackOut();
        }
    }
    if (!isBiased)
    {
        section.Enter();
    }
}

TEST(CriticalSectionBiasConcurrentTest, StepwiseEntryIsOpenOnlyToTheFavouredThreadOutside)
{
    CriticalSection section;
    // No thread is favoured before the first entry.
    EXPECT_FALSE(section.IsBiasedToCaller());
    section.Enter();
    // Inside, the entry is a nested one.
    EXPECT_FALSE(section.IsBiasedToCaller());
    section.Leave();
    ASSERT_TRUE(section.IsBiasedToCaller());
    ASSERT_TRUE(section.EnterBiased());
    section.Enter();
    section.Leave();
    bool otherSaw = true;
    std::thread outside([&]() { otherSaw = section.IsBiasedToCaller(); });
    outside.join();
    EXPECT_FALSE(otherSaw);
    section.LeaveBiased();
    // Another thread takes it: the favour is gone for good.
    std::thread other([&]() {
        CriticalSectionLock lock(section);
    });
    other.join();
    EXPECT_FALSE(section.IsBiasedToCaller());
    EXPECT_TRUE(section.TryEnter());
    section.Leave();
}

TEST(CriticalSectionBiasConcurrentTest, StepwiseEntryExcludesWhileTheFavourIsRevoked)
{
    RaceTheRevocation([](CriticalSection& section, int64_t& counter) {
        bool isBiased = false;
        EnterInSteps(section, isBiased);
        ++counter;
        if (isBiased)
        {
            section.LeaveBiased();
        }
        else
        {
            section.Leave();
        }
    });
}
