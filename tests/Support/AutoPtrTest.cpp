/*
 * Checks when an owning pointer deletes its object and when it only passes it on. The tests put
 * counted objects into the pointer and read the counters after each reset, detach, move or scope
 * end. A count that is too high means a leak, and one that is too low means an early deletion.
 */
#include "Support/AutoPtr.h"

#include <gtest/gtest.h>

#include <string>

using Orvel::Support::AutoPtr;

namespace {

// Counts live instances so that a test sees every deletion.
struct Tracked
{
    explicit Tracked(int* live) : m_live(live) { ++*m_live; }
    virtual ~Tracked() { --*m_live; }
    int* m_live;
};

// Has a counter of its own, so a deletion that ran only the base destructor would leave it at 1
// while the base count fell to 0.
struct DerivedTracked : Tracked
{
    explicit DerivedTracked(int* live, int* derivedLive) : Tracked(live), m_derivedLive(derivedLive) { ++*m_derivedLive; }
    ~DerivedTracked() override { --*m_derivedLive; }
    int* m_derivedLive;
};

} // namespace

TEST(AutoPtrTest, DestructorDeletesThroughVirtualDestructor)
{
    int live = 0;
    int derivedLive = 0;
    {
        AutoPtr<Tracked> ptr(new DerivedTracked(&live, &derivedLive));
        EXPECT_EQ(1, live);
        EXPECT_EQ(1, derivedLive);
    }
    EXPECT_EQ(0, live);
    EXPECT_EQ(0, derivedLive);
}

TEST(AutoPtrTest, DetachGivesUpOwnership)
{
    int live = 0;
    Tracked* raw = nullptr;
    {
        AutoPtr<Tracked> ptr(new Tracked(&live));
        raw = ptr.Detach();
        EXPECT_TRUE(ptr.IsNull());
    }
    EXPECT_EQ(1, live);
    // After Detach the caller owns the object, so the test deletes it itself.
    delete raw;
    EXPECT_EQ(0, live);
}

TEST(AutoPtrTest, ResetToHeldPointerKeepsObject)
{
    int live = 0;
    AutoPtr<Tracked> ptr(new Tracked(&live));
    Tracked* raw = ptr.Get();
    // Deleting the held object before storing the same address would leave the pointer dangling,
    // and the count would drop to 0.
    ptr.Reset(raw);
    EXPECT_EQ(1, live);
    EXPECT_EQ(raw, ptr.Get());
    // The new object is built before Reset runs, so the count goes from 1 to 2 and back to 1. Both
    // objects exist at once, so their addresses must differ.
    ptr.Reset(new Tracked(&live));
    EXPECT_EQ(1, live);
    EXPECT_NE(raw, ptr.Get());
    ptr.Reset();
    EXPECT_EQ(0, live);
}

TEST(AutoPtrTest, TransferMovesOwnership)
{
    int live = 0;
    AutoPtr<Tracked> source(new Tracked(&live));
    AutoPtr<Tracked> target(new Tracked(&live));
    Tracked* moved = source.Get();
    target = std::move(source);
    EXPECT_EQ(1, live);
    EXPECT_EQ(moved, target.Get());
    EXPECT_TRUE(source.IsNull());
}

TEST(AutoPtrTest, TransferFromEmptyDeletesHeldAndLeavesBothEmpty)
{
    int live = 0;
    AutoPtr<Tracked> empty;
    AutoPtr<Tracked> target(new Tracked(&live));
    // Moving from an empty owner acts like a reset: the target's old object is deleted.
    target = std::move(empty);
    EXPECT_EQ(0, live);
    EXPECT_TRUE(target.IsNull());
    EXPECT_TRUE(empty.IsNull());
}

TEST(AutoPtrTest, SelfTransferKeepsObject)
{
    int live = 0;
    AutoPtr<Tracked> ptr(new Tracked(&live));
    AutoPtr<Tracked>& alias = ptr;
    ptr = std::move(alias);
    EXPECT_EQ(1, live);
    EXPECT_FALSE(ptr.IsNull());
}

TEST(AutoPtrTest, TransferFromDerivedOwnerAndValueType)
{
    int live = 0;
    int derivedLive = 0;
    AutoPtr<DerivedTracked> derived(new DerivedTracked(&live, &derivedLive));
    AutoPtr<Tracked> base(std::move(derived));
    EXPECT_TRUE(derived.IsNull());
    base.Reset();
    EXPECT_EQ(0, live);
    EXPECT_EQ(0, derivedLive);

    AutoPtr<std::string> text(new std::string("abc"));
    EXPECT_EQ("abc", *text);
    EXPECT_EQ(3u, text->size());
}
