/*
 * Tests lookup of index metadata by name and by position, with and without case sensitivity, and
 * the kind checks of table constraints. The first test fills a list with NamedIndex objects, which
 * carry just a name, and compares the pointers that both lookups give back. The second needs no
 * list and works on two constraints and a clone.
 */
#include "SQLEngine/DSIExt/DSIExtIndexMetadataList.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/TableConstraint.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using Support::orvel_wstring;

namespace {

class NamedIndex : public DSIExtIndexMetadata
{
public:
    explicit NamedIndex(const orvel_wstring& name) : m_name(name) {}
    orvel_wstring GetName() override { return m_name; }

private:
    orvel_wstring m_name;
};

} // namespace

TEST(DSIExtIndexMetadataListTest, FindsIndexesByNameAndPosition)
{
    for (bool caseSensitive : {false, true})
    {
        DSIExtIndexMetadataList list(caseSensitive);
        list.AddIndex(new NamedIndex(orvel_wstring(u"PRIMARY")));
        list.AddIndex(new NamedIndex(orvel_wstring()));
        // Entry 0 is named PRIMARY, so the lower-case name finds it in the list that ignores case
        // and gives null in the other.
        EXPECT_EQ(caseSensitive ? nullptr : list.GetIndex(0), list.FindIndex(orvel_wstring(u"primary")));
        EXPECT_EQ(list.GetIndex(0), list.FindIndex(orvel_wstring(u"PRIMARY")));
        EXPECT_EQ(list.GetIndex(1), list.FindIndex(orvel_wstring()));
        EXPECT_EQ(nullptr, list.FindIndex(orvel_wstring(u"")));
        EXPECT_EQ(2u, list.GetIndexCount());
        // Two entries make 0 and 1 the valid positions; 2 is the first one refused.
        EXPECT_THROW(list.GetIndex(2), SEInvalidArgumentException);
        EXPECT_THROW(list.GetIndex(UINT32_MAX), SEInvalidArgumentException);
    }
}

TEST(DSIExtIndexMetadataListTest, ConstraintsAnswerOnlyForTheirKind)
{
    PrimaryKeyConstraint primaryKey({0, 2});
    EXPECT_EQ(&primaryKey, primaryKey.GetAsPrimaryKeyConstraint());
    EXPECT_THROW(primaryKey.GetAsUniqueConstraint(), SEInvalidOperationException);

    UniqueConstraint unique({1, 3});
    EXPECT_THROW(unique.GetAsPrimaryKeyConstraint(), SEInvalidOperationException);
    Support::AutoPtr<TableConstraint> copy = unique.Clone();
    EXPECT_EQ(TABLE_CONSTRAINT_UNIQUE, copy->GetConstraintKind());
    EXPECT_EQ(unique.GetColumns(), copy->GetColumns());
    // The clone answers with its own address, not with that of the constraint it was cloned from.
    EXPECT_EQ(copy.Get(), copy->GetAsUniqueConstraint());
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
