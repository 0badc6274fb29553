/*
 * Checks the reference counting that SharedPtr performs on two kinds of object, SharedObject and
 * UnsafeSharedObject. The helper types add one to an outside counter in their destructors, so a
 * test can see a deletion after the object itself is gone. The tests cover copying, assignment,
 * null pointers, a release without a retain, and a last release raced by several threads.
 */
#include "Support/SharedObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Support/SharedPtr.h"
#include "Support/UnsafeSharedObject.h"

using namespace Orvel::Support;

namespace {

// The counter is atomic because the concurrent test destroys the object on whichever thread
// releases last.
struct CountedObject : SharedObject
{
    explicit CountedObject(std::atomic<int>* deletions) : m_deletions(deletions) {}
    ~CountedObject() override { ++*m_deletions; }
    std::atomic<int>* m_deletions;
};

struct UnsafeCounted : UnsafeSharedObject
{
    explicit UnsafeCounted(int* deletions) : m_deletions(deletions) {}
    ~UnsafeCounted() override { ++*m_deletions; }
    int* m_deletions;
};

struct PlainNode
{
    explicit PlainNode(int value) : m_value(value) {}
    virtual ~PlainNode() = default;
    int m_value;
};

// Shows that the counting layer can be put on top of an existing class:
// UnsafeSharedObjectT<PlainNode> passes value to PlainNode's constructor and adds the count.
struct DerivedNode : UnsafeSharedObjectT<PlainNode>
{
    DerivedNode(int value, int* deletions) : UnsafeSharedObjectT<PlainNode>(value), m_deletions(deletions) {}
    ~DerivedNode() override { ++*m_deletions; }
    int* m_deletions;
};

} // namespace

TEST(SharedPtrTest, CopiesShareAndLastReleaseDeletes)
{
    std::atomic<int> deletions{0};
    CountedObject* object = new CountedObject(&deletions);
    // A new object starts at 0, not 1, so the first SharedPtr becomes its first holder and there
    // is no creator's reference to give back.
    EXPECT_EQ(0, object->GetRefCount());
    {
        SharedPtr<CountedObject> first(object);
        {
            SharedPtr<CountedObject> second(first);
            SharedPtr<CountedObject> third;
            third = second;
            // The holders are first, second and third. The inner scope then drops two of them,
            // which leaves 1.
            EXPECT_EQ(3, object->GetRefCount());
        }
        EXPECT_EQ(1, object->GetRefCount());
        EXPECT_EQ(0, deletions);
    }
    EXPECT_EQ(1, deletions);
}

TEST(SharedPtrTest, AssignmentRetainsNewBeforeReleasingOld)
{
    std::atomic<int> deletions{0};
    SharedPtr<CountedObject> ptr(new CountedObject(&deletions));
    SharedPtr<CountedObject>& alias = ptr;
    // Self-assignment through a reference. With a count of 1, releasing before retaining would
    // delete the object that is about to be kept.
    ptr = alias;
    EXPECT_EQ(0, deletions);
    EXPECT_EQ(1, ptr->GetRefCount());

    ptr = new CountedObject(&deletions);
    EXPECT_EQ(1, deletions);
    ptr = nullptr;
    EXPECT_EQ(2, deletions);
    EXPECT_TRUE(ptr.IsNull());
}

TEST(SharedPtrTest, UnsafeObjectsAndNullPointers)
{
    int deletions = 0;
    {
        SharedPtr<UnsafeCounted> first(new UnsafeCounted(&deletions));
        SharedPtr<UnsafeCounted> second = first;
        EXPECT_EQ(2, first->GetRefCount());
        SharedPtr<UnsafeCounted> empty;
        SharedPtr<UnsafeCounted> emptyCopy(empty);
        EXPECT_TRUE(emptyCopy.IsNull());
    }
    EXPECT_EQ(1, deletions);

    {
        // The pointer is typed on the base, so the last release must reach DerivedNode's
        // destructor through the virtual one. The counter going from 1 to 2 below proves that it
        // did.
        SharedPtr<UnsafeSharedObjectT<PlainNode>> node(new DerivedNode(7, &deletions));
        EXPECT_EQ(7, node->m_value);
        SharedPtr<UnsafeSharedObjectT<PlainNode>> copy(node);
        EXPECT_EQ(2, copy->GetRefCount());
    }
    EXPECT_EQ(2, deletions);
}

TEST(SharedObjectTest, ReleaseWithoutRetainNeverGoesNegative)
{
    std::atomic<int> deletions{0};
    // The object lives on the stack, so a Release that deleted at zero would destroy memory that
    // never came from new. Its destructor still runs at the end of the test, when deletions is
    // alive because it was declared first.
    CountedObject object(&deletions);
    object.Release();
    EXPECT_EQ(0, object.GetRefCount());
    EXPECT_EQ(0, deletions);

    int unsafeDeletions = 0;
    UnsafeCounted unsafe(&unsafeDeletions);
    unsafe.Release();
    EXPECT_EQ(0, unsafe.GetRefCount());
    EXPECT_EQ(0, unsafeDeletions);
}

TEST(SharedObjectConcurrentTest, ObjectHeldByThreeThreadsIsDeletedOnce)
{
    for (int round = 0; round < 200; ++round)
    {
        std::atomic<int> deletions{0};
        CountedObject* object = new CountedObject(&deletions);
        // The temporary and its three copies bring the count to 4. The temporary then goes,
        // leaving 3, one for each thread.
        std::vector<SharedPtr<CountedObject>> holders(3, SharedPtr<CountedObject>(object));
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (auto& holder : holders)
        {
            threads.emplace_back([&go, &holder]() {
                // The threads spin on the flag so that their releases fall as close together as
                // possible; otherwise the first could finish before the last had started.
                while (!go.load())
                {
                }
                // Each thread clears its own element, so the one thing they contend for is the
                // object's count. The vector must not be resized while they hold references into
                // it.
                holder = nullptr;
            });
        }
        go = true;
        for (auto& thread : threads)
        {
            thread.join();
        }
        // Read after the joins, so the releases are complete. A lost decrement would give 0, and a
        // double deletion could give 2.
        ASSERT_EQ(1, deletions);
    }
}
