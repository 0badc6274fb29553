/*
 * Checks the pass that runs over a cloned tree so that its columns name the copied tables and not
 * the source's. One test clones a query with a derived table and compares the column links at both
 * levels, then the column references that each table records. The other shows that EXCEPT is
 * refused by this pass. The order is fixed: build the source, clone it, let the validator visit
 * the clone, and only then read the links.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/Relational/AEExcept.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AECloneValidator.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

class AECloneValidatorTest : public AEContextFixture
{
protected:
    static AutoPtr<AETable> Table()
    {
        SQLEngine::Test::TestTableDefinition definition;
        definition.m_name = u"t";
        definition.m_columns = {{u"a", SQL_INTEGER, 0, 1}};
        return AutoPtr<AETable>(
            new AETable(SharedPtr<DSIExtResultSet>(new SQLEngine::Test::TestTable(definition))));
    }
};

// SELECT s.a FROM (SELECT a FROM t) s
TEST_F(AECloneValidatorTest, CopiedColumnsNameTheCopiedDerivedTableAndTable)
{
    AutoPtr<AETable> table = Table();
    AETable* sourceTable = table.Get();
    // The column takes a raw pointer to its table, so it is built before Detach empties the
    // AutoPtr. The node itself lives on inside the projection.
    SharedPtr<AEValueExpr> inner(new AEColumn(table.Get(), 0));
    AutoPtr<AERelationalExpr> innerProject(
        new AEProject(AutoPtr<AERelationalExpr>(table.Detach()), List({inner})));
    AutoPtr<AESubQuery> derived(new AESubQuery(std::move(innerProject), orvel_wstring(u"s"), false, true));
    AESubQuery* sourceDerived = derived.Get();
    SharedPtr<AEValueExpr> outer(new AEColumn(derived.Get(), 0));
    AEProject query(AutoPtr<AERelationalExpr>(derived.Detach()), List({outer}));

    AutoPtr<AENode> clone(query.Clone());
    AECloneValidator validator;
    clone->Accept(&validator);

    AEProject* copy = clone->GetAsRelationalExpr()->GetAsProject();
    // Walk down the copy in the same order as the source was built: outer projection, derived
    // table, inner projection, table.
    AESubQuery* copiedDerived = copy->GetOperand()->GetAsSubQuery();
    AEProject* copiedInner = copiedDerived->GetOperand()->GetAsProject();
    AETable* copiedTable = copiedInner->GetOperand()->GetAsTable();
    EXPECT_EQ(
        copiedDerived,
        copy->GetProjectionList()->GetChild(0)->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr());
    EXPECT_EQ(copiedTable, copiedInner->GetProjectionList()
                               ->GetChild(0)
                               ->GetAsValueExpr()
                               ->GetAsColumn()
                               ->GetNamedRelationalExpr());
    // The source tree's registries hold only its own columns.
    ASSERT_EQ(1u, sourceTable->GetColumnReferences().size());
    EXPECT_EQ(inner.Get(), sourceTable->GetColumnReferences()[0]);
    ASSERT_EQ(1u, sourceDerived->GetColumnReferences().size());
    // The copied column must be registered with the copied table. Had it stayed with the source,
    // the source would count 2 references and the copy 0.
    EXPECT_EQ(1u, copiedTable->GetColumnReferences().size());
}

TEST_F(AECloneValidatorTest, ExceptCannotBeCloned)
{
    AEExcept except(AutoPtr<AERelationalExpr>(Table().Detach()), AutoPtr<AERelationalExpr>(Table().Detach()),
                    false);
    // Cloning the EXCEPT node itself succeeds; the error comes only when the validator visits the
    // result. A caller that skips the visit would not see the refusal.
    AutoPtr<AENode> clone(except.Clone());
    AECloneValidator validator;
    try
    {
        clone->Accept(&validator);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"FeatureNotSupported"), error.GetMessageKey());
        EXPECT_EQ(orvel_wstring(u"EXCEPT"), error.GetMessageParameters()[0]);
    }
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
