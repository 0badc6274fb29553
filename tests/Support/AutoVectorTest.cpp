/*
 * Checks which vector operations delete the elements they remove and which only let go of them.
 * Elements write their id to a shared log when destroyed, so a test can compare both the set and
 * the order of deletions. Null entries are allowed and leave no trace in the log.
 */
#include "Support/AutoVector.h"

#include <gtest/gtest.h>

#include <vector>

using Orvel::Support::AutoVector;

namespace {

// Records the order of deletions.
struct Element
{
    Element(int id, std::vector<int>* deleted) : m_id(id), m_deleted(deleted) {}
    // Writes through the log pointer, so the log has to outlive the elements; the tests declare it
    // before the vector.
    ~Element() { m_deleted->push_back(m_id); }
    int m_id;
    std::vector<int>* m_deleted;
};

} // namespace

TEST(AutoVectorTest, DestructorDeletesNonNullElementsInOrder)
{
    std::vector<int> deleted;
    {
        AutoVector<Element> elements;
        elements.push_back(new Element(1, &deleted));
        elements.push_back(nullptr);
        elements.push_back(new Element(2, &deleted));
        elements.push_back(new Element(3, &deleted));
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3}), deleted);
}

TEST(AutoVectorTest, DeleteClearKeepsCapacity)
{
    std::vector<int> deleted;
    AutoVector<Element> elements;
    elements.push_back(new Element(1, &deleted));
    elements.push_back(nullptr);
    elements.push_back(new Element(2, &deleted));
    const size_t capacity = elements.capacity();
    elements.DeleteClear();
    EXPECT_TRUE(elements.empty());
    EXPECT_EQ(capacity, elements.capacity());
    EXPECT_EQ((std::vector<int>{1, 2}), deleted);
}

TEST(AutoVectorTest, ResizeShrinksDeletingTailAndGrowsWithNulls)
{
    std::vector<int> deleted;
    AutoVector<Element> elements;
    for (int id = 1; id <= 4; ++id)
    {
        elements.push_back(2 == id ? nullptr : new Element(id, &deleted));
    }
    // The vector holds 1, null, 3, 4. Shrinking to one element drops the last three and logs only
    // 3 and 4, front to back.
    elements.Resize(1);
    EXPECT_EQ(1u, elements.size());
    EXPECT_EQ((std::vector<int>{3, 4}), deleted);

    elements.Resize(3);
    ASSERT_EQ(3u, elements.size());
    EXPECT_EQ(1, elements[0]->m_id);
    EXPECT_EQ(nullptr, elements[1]);
    EXPECT_EQ(nullptr, elements[2]);

    elements.Resize(0);
    EXPECT_TRUE(elements.empty());
    EXPECT_EQ((std::vector<int>{3, 4, 1}), deleted);

    elements.Resize(0);
    EXPECT_TRUE(elements.empty());
}

TEST(AutoVectorTest, EraseGivesUpElementWithoutDeleting)
{
    std::vector<int> deleted;
    Element* kept = new Element(1, &deleted);
    {
        AutoVector<Element> elements;
        elements.push_back(kept);
        elements.push_back(new Element(2, &deleted));
        // Erasing drops the pointer without deleting, so the element belongs to the test again
        // through kept.
        elements.erase(elements.begin());
        EXPECT_EQ(1u, elements.size());
    }
    // Checked before kept is deleted, since that deletion would add 1 to the log.
    EXPECT_EQ((std::vector<int>{2}), deleted);
    delete kept;
}
