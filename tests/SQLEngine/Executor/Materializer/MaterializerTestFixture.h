#pragma once

#include <functional>

#include <sqlext.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DSI/MemoryManager.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExt/DSIExtQueryExecutor.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"
#include "SQLEngine/Executor/Materializer/ETOrvelMaterializer.h"
#include "Support/IWarningListener.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"
#include "tests/SQLEngine/SqliteOracle.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

// Memory the process's other tables hold (as a join's index does) while it
// lives: the statement's tables share what is left below the threshold.
class HeldByOthers
{
public:
    explicit HeldByOthers(uint64_t room)
        : m_manager(*DSI::MemoryManager::GetInstance()), m_held(m_manager.GetThreshold() - room)
    {
        m_manager.ChargeHeld(m_held);
    }
    ~HeldByOthers() { m_manager.ReleaseHeld(m_held); }

    HeldByOthers(const HeldByOthers&) = delete;
    HeldByOthers& operator=(const HeldByOthers&) = delete;

private:
    DSI::MemoryManager& m_manager;
    uint64_t m_held;
};

// SQL text through the parser and builder, then the materializer, then the
// execution nodes evaluated over the rows of the in-memory tables t (a
// INTEGER, b VARCHAR(20), c DOUBLE), u (a INTEGER, d VARCHAR(10)) and w (x
// INTEGER, y INTEGER); SQLite holds the same rows in tables of the same
// names, so both can answer the same expressions and statements.
class MaterializerTestFixture : public AEBuilderTestFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Prepares "SELECT <item> FROM t [WHERE <condition>]" and a materializer
    // over its executor, with the statement current (for parameters).
    AENode* Prepare(const std::string& sql);
    // The table node of the prepared statement, materialized and linked.
    void MaterializeTable();
    // The first select item and the WHERE condition of the prepared
    // statement.
    AEValueExpr* SelectItem();
    AEBooleanExpr* WhereCondition();

    // Per row of t, the select item's text ("NULL" for NULL).
    std::vector<std::string> EvaluateValue(const std::string& item);
    // Per row of t, the condition's outcome: "TRUE", "FALSE" or "NULL".
    std::vector<std::string> EvaluateCondition(const std::string& condition);

    // Per row of SQLite's t, in insertion order.
    std::vector<std::string> SqliteValue(const std::string& item);
    std::vector<std::string> SqliteCondition(const std::string& condition);

    // Text cells are equal as text, or as numbers when both are numbers.
    static bool SameCell(const std::string& left, const std::string& right);

    using Rows = std::vector<std::vector<std::string>>;
    // The statement materialized whole; the integer parameters, in marker
    // order, are bound first.
    Support::AutoPtr<ETStatement> MaterializeQuery(const std::string& sql,
                                                   const std::vector<int32_t>& parameters = {});
    // The rows of a query, each cell as text ("NULL" for NULL); the hook
    // (may be empty) runs after the last row, before the rows close.
    Rows ReadRows(ETStatement* statement, const std::function<void()>& beforeClose = {});
    Rows RunQuery(const std::string& sql, const std::vector<int32_t>& parameters = {});
    // The rows of both engines for one query, in order or sorted; SQLite's
    // text is the query's own unless given (where the syntax differs).
    void ExpectSameRows(const std::string& sql, bool isOrdered, const std::string& sqliteSql = "",
                        const std::vector<int32_t>& parameters = {});
    // A number in one spelling for both engines ("2.50", "2.5E+0" and "2.5"
    // are one value); other text as it is.
    static std::string NormalizedCell(const std::string& cell);

    // When set, MaterializeQuery first optimizes the statement as an
    // execution does (reordering, filters, pass-down).
    bool m_isOptimized = false;
    // When set, each prepared statement's executor posts its warnings here,
    // as during an execution.
    Support::IWarningListener* m_warningListener = nullptr;
    AEStatement* m_statement = nullptr;
    DSIExtExecutorContext* m_context = nullptr;
    Support::AutoPtr<ETOrvelMaterializer> m_materializer;
    Support::AutoPtr<ETRelationalExpr> m_table;
    SqliteOracle m_oracle;
};

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
