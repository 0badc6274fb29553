#pragma once

#include <sqlext.h>

#include <functional>
#include <string>
#include <vector>

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "DSI/IQueryExecutor.h"
#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"
#include "tests/SQLEngine/SqlEngineTestFixture.h"

namespace Orvel {
namespace SQLEngine {

class AENode;
class AEValueExpr;

namespace Test {

// The rig of the builder and optimizer tests: a statement whose data engine
// holds in-memory tables, the connection and engine properties the builder
// reads, the standard type information (for type names) and the default
// coercion handler. SQL text goes through the real parser; the oracle is the
// tree log ("AETree.log" in the test's own log directory).
//
// Connection: catalogs supported, no schemas (a lone qualifier names a
// catalog), current catalog "ks", separator ".", identifier case 4 (case
// folded), a Unicode application (character literals are wide).
// Tables of catalog "ks":
//   t (a INTEGER, b VARCHAR(20), c DOUBLE)
//   u (a INTEGER, d VARCHAR(10))
//   w (x INTEGER, y INTEGER)
//   dup (k INTEGER, K INTEGER): equal names unless case-sensitive
//   noname (a INTEGER, an unnamed INTEGER column)
// and of catalog "other": t (e SMALLINT).
class AEBuilderTestFixture : public SqlEngineTestFixture
{
protected:
    void SetUp() override;
    // Releases the prepared statement before the data engine goes.
    void TearDown() override;

    // Sets a text connection property.
    void SetConnectionText(int32_t id, const char16_t* value);
    // Identifier case (connection property 57): 3 compares names exactly.
    void SetIdentifierCase(uint16_t identifierCase);
    // Sets a text engine property ("Y" or "N").
    void SetEngineText(int32_t id, const char16_t* value);

    // The tree log text of the statement built from the SQL text, or "error:
    // KEY" and, for user errors, the parameters as " [p1|p2]"; internal
    // errors show the operation only ("error: InvalidOperation [TakeSortSpec]").
    std::string Build(const std::string& sql);
    // The tree log text of a value: the first select item of "SELECT <value>
    // FROM <from>", built in the clause given after the FROM clause.
    // The inspector, when given, sees the value while its tables live.
    std::string BuildValue(const std::string& value, const std::string& from = "t",
                           AEClause clause = AE_CLAUSE_SELECT_LIST,
                           const std::function<void(AEValueExpr*)>& inspect = nullptr);
    // The tree log text of any tree, pre-order, four blanks a level.
    std::string LogText(AENode* root);
    // An exception's text as Build shows it.
    static std::string ErrorText(const Support::ErrorException& error);
    // The statement tree that Prepare builds from the SQL text; it lives until
    // the next call or the end of the test.
    AENode* PrepareStatement(const char16_t* sql);
    // The query executor of the last PrepareStatement (null before one).
    DSI::IQueryExecutor* GetPreparedExecutor() const noexcept { return m_preparedExecutor.Get(); }
    // The nodes of one type in the tree, in pre-order.
    static std::vector<AENode*> FindNodes(AENode* root, int32_t type);

private:
    Support::AutoPtr<DSI::IQueryExecutor> m_preparedExecutor;
};

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
