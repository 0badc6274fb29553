/*
 * Checks that an insertion table accepts only rows as wide as its column list. The constructor
 * receives the columns and a vector of value lists and moves the rows out of that vector one at a
 * time, so a failure part way leaves the vector partly emptied. The valid case then covers child
 * access, parent links and cloning.
 */
#include <gtest/gtest.h>

#include "DSI/Client/DSIResultColumn.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

class AEInsertionTableTest : public AEContextFixture
{
protected:
    // Builds the given number of integer columns; only the count matters to these tests.
    static AutoPtr<DSI::IColumns> Columns(uint16_t count)
    {
        AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns());
        for (uint16_t i = 0; i < count; ++i)
        {
            columns->AddColumn(
                new DSI::DSIResultColumn(AutoPtr<Support::SqlTypeMetadata>(MakeType(SQL_INTEGER, 0)),
                                         AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata())));
        }
        // Ownership passes from the concrete type to the interface pointer, so Detach must release
        // it first.
        return AutoPtr<DSI::IColumns>(columns.Detach());
    }
};

TEST_F(AEInsertionTableTest, RowsMustMatchTheColumns)
{
    std::vector<AutoPtr<AEValueList>> rows;
    rows.push_back(List({Number(u"1"), Number(u"2"), Number(u"3")}));
    rows.push_back(List({Number(u"4"), Number(u"5"), Number(u"6")}));
    // Two values against three columns: the first two rows pass and this one raises the error,
    // with 3 expected and 2 found as its parameters.
    rows.push_back(List({Number(u"7"), Number(u"8")}));
    try
    {
        AEInsertionTable(Columns(3), rows);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"InvalidNumberInsertValues"), error.GetMessageKey());
        EXPECT_EQ(orvel_wstring(u"3"), error.GetMessageParameters()[0]);
        EXPECT_EQ(orvel_wstring(u"2"), error.GetMessageParameters()[1]);
    }
    // The rows taken over went with the failed node; the rest stay.
    EXPECT_TRUE(rows[0].IsNull());
    EXPECT_FALSE(rows[2].IsNull());

    // The vector still holds null entries from the failed attempt, so it is emptied before reuse.
    rows.clear();
    rows.push_back(List({Number(u"1"), Number(u"2"), Number(u"3")}));
    rows.push_back(List({Number(u"7"), Number(u"8"), Number(u"9")}));
    AEInsertionTable table(Columns(3), rows);
    // The children are the rows, not the columns: two rows of three columns give 2.
    EXPECT_EQ(2u, table.GetNumChildren());
    EXPECT_EQ(3, table.GetColumnCount());
    EXPECT_EQ(&table, table.GetChild(1)->GetParent());
    EXPECT_THROW(table.GetChild(2), SEInvalidArgumentException);
    AutoPtr<AENode> clone(table.Clone());
    EXPECT_EQ(2u, clone->GetNumChildren());
    // The clone returns the same column object as its source, so columns are shared while rows are
    // copied.
    EXPECT_EQ(table.GetColumn(0), clone->GetAsRelationalExpr()->GetColumn(0));
    EXPECT_TRUE(clone->IsEqual(&table));
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
