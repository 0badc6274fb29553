/*
 * Checks the two functions that return the connection's catalog and user name. The nodes take both
 * texts from the connection when they are built, so the properties have to be set before the
 * context and the nodes are made. After that a node delivers its stored text in either character
 * type, whole or in pieces.
 */
#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/Value/ETDatabaseFn.h"
#include "Support/InvalidOperationException.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"
#include "tests/SQLEngine/Executor/ETree/Value/ScalarFnTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

class ETDatabaseFnTest : public AETreeTest::AEContextFixture
{
protected:
    // Property 22 supplies the catalog and property 139 the user. Nodes that already exist are not
    // affected by a later call.
    void SetCatalogAndUser(const Support::orvel_wstring& catalog, const Support::orvel_wstring& user)
    {
        m_connection->SetProperty(22, Support::AttributeData::MakeNewWStringAttributeData(catalog));
        m_connection->SetProperty(139, Support::AttributeData::MakeNewWStringAttributeData(user));
    }

    // The value fetched in pieces of at most maxSize bytes, "|" between the
    // pieces.
    static std::string Pieces(ETValueExpr& node, int64_t maxSize)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> type = ETreeTest::MakeType("VARCHAR");
        ETDataRequest request(type.Get(), false);
        request.SetMaxSize(maxSize);
        std::string out;
        // The offset moves on by the full piece size each time, so maxSize has to be positive.
        // Sales in pieces of 3 is read at offsets 0 and 3 and gives Sal|es.
        for (int64_t offset = 0;; offset += maxSize)
        {
            request.SetOffset(offset);
            // One holder serves all pieces, so its null state is cleared before each of them.
            request.GetData()->SetNull(false);
            const bool more = node.RetrieveData(request);
            out += ValueText(*request.GetData());
            if (!more)
            {
                return out;
            }
            out += "|";
        }
    }
};

TEST_F(ETDatabaseFnTest, PropertiesAreReadOnceAndDeliveredAsText)
{
    SetCatalogAndUser(Support::orvel_wstring(u"Sales"), Support::orvel_wstring(u"User"));
    DSIExtDataEngineContext* context = MakeContext();
    ETDatabaseFn database(context);
    ETUserFn user(context);
    EXPECT_EQ("Sales", EvaluateOnce(database, "VARCHAR"));
    EXPECT_EQ("User", EvaluateOnce(user, "WVARCHAR"));
    EXPECT_EQ(u"ETDatabaseFn", database.GetLogString());
    EXPECT_EQ(u"ETUserFn", user.GetLogString());
    EXPECT_EQ(0u, database.GetChildCount());
    EXPECT_EQ(ET_NT_SCALAR_FN, user.GetNodeType());

    // Later changes of the connection are not seen.
    SetCatalogAndUser(Support::orvel_wstring(u"Other"), Support::orvel_wstring(u"Someone"));
    EXPECT_EQ("Sales", EvaluateOnce(database, "VARCHAR"));
    // The text is exactly five bytes long: the first piece must already report the end, or an
    // empty piece would follow the separator.
    EXPECT_EQ("Sales", Pieces(database, 5));
    EXPECT_EQ("Sal|es", Pieces(database, 3));
}

TEST_F(ETDatabaseFnTest, EmptyTextIsNotNullButANullTextIs)
{
    // The default constructed string is a null text, unlike the empty one, and the two must stay
    // apart up to the result.
    SetCatalogAndUser(Support::orvel_wstring(u""), Support::orvel_wstring());
    DSIExtDataEngineContext* context = MakeContext();
    ETDatabaseFn database(context);
    ETUserFn user(context);
    EXPECT_EQ("", EvaluateOnce(database, "VARCHAR"));
    EXPECT_EQ("NULL", EvaluateOnce(user, "VARCHAR"));
}

TEST_F(ETDatabaseFnTest, APropertyThatIsNoTextIsRefused)
{
    m_connection->SetProperty(139, Support::AttributeData::MakeNewInt32AttributeData(5));
    // An integer property is turned down while the node is being built, before any value is asked
    // for.
    EXPECT_THROW(ETUserFn{MakeContext()}, Support::InvalidOperationException);
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
