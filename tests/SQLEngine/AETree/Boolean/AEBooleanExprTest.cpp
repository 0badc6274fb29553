/*
 * Exercises what AEBooleanExpr gives its subclasses, using the simple nodes from the test helpers.
 * One test looks at a new condition, which has no metadata and refuses casts to kinds it is not.
 * The other follows the metadata records through setting, cloning, replacing and clearing, because
 * the expression owns them through raw pointers.
 */
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/DSI/DSITestSupport.h"
#include "tests/SQLEngine/AETree/AETestNodes.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {

TEST(AEBooleanExprTest, AFreshConditionHasNoMetadataAndIsNotPushedDown)
{
    AutoPtr<TestAnd> node = Make<TestAnd>(True(), True());
    EXPECT_TRUE(node->IsBooleanExpr());
    EXPECT_FALSE(node->IsPredicate());
    EXPECT_EQ(nullptr, node->GetMetadata());
    EXPECT_EQ(nullptr, node->GetColumnMetadata());
    EXPECT_FALSE(node->IsPushedDown());
    try
    {
        node->GetAsComparison();
        FAIL();
    }
    catch (const SEInvalidOperationException& error)
    {
        EXPECT_EQ("GetAsComparison", FirstParameter(error));
    }
    // TestAnd has two operands, yet it does not present itself as an AEBinaryBooleanExpr.
    EXPECT_THROW(node->GetAsBinaryBooleanExpr(), SEInvalidOperationException);
    // The cast to const selects the const overload, which has to refuse as well.
    EXPECT_THROW(static_cast<const AEBooleanExpr*>(node.Get())->GetAsQuantifiedComparison(),
                 SEInvalidOperationException);
}

TEST(AEBooleanExprTest, MetadataIsOwnedReplacedAndCopied)
{
    AutoPtr<TestComparison> comparison = Make<TestComparison>(List({u"a"}), List({u"1"}));
    // Detach releases the record so that SetMetadata can take ownership. The raw pointer is kept
    // for comparing addresses.
    Support::SqlTypeMetadata* type = Support::SqlTypeMetadataFactory::GetInstance()
                                         ->MakeNewSqlTypeMetadata(DSI::Test::SQL_TYPE_INTEGER, false, 0)
                                         .Detach();
    comparison->SetMetadata(type);
    comparison->SetMetadata(type); // the record held is kept, not deleted
    EXPECT_EQ(type, comparison->GetMetadata());
    comparison->SetColumnMetadata(new DSI::DSIColumnMetadata());
    comparison->SetIsPushedDown(true);

    AutoPtr<AENode> copy(comparison->Clone());
    AEBooleanExpr* clone = copy->GetAsBooleanExpr();
    ASSERT_NE(nullptr, clone->GetMetadata());
    // Both records are copied, since two owners of one record would delete it twice.
    EXPECT_NE(type, clone->GetMetadata());
    EXPECT_NE(comparison->GetColumnMetadata(), clone->GetColumnMetadata());
    EXPECT_TRUE(clone->IsPushedDown());
    EXPECT_EQ(nullptr, clone->GetExecutionNode());
    // A change made through the clone must not show in the source.
    clone->GetMetadata()->SetTypeName(orvel_wstring(u"changed"));
    EXPECT_NE(orvel_wstring(u"changed"), comparison->GetMetadata()->GetTypeName());

    // Another record replaces (and deletes) the previous one; null clears.
    comparison->SetMetadata(Support::SqlTypeMetadataFactory::GetInstance()
                                ->MakeNewSqlTypeMetadata(DSI::Test::SQL_TYPE_SMALLINT, false, 0)
                                .Detach());
    // Now type points to a deleted record and may only be compared. The new record was allocated
    // while the old one was still held, so the addresses differ.
    EXPECT_NE(type, comparison->GetMetadata());
    comparison->SetMetadata(nullptr);
    EXPECT_EQ(nullptr, comparison->GetMetadata());
}

} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
