/*
 * Runs SQL text through the engine as far as an executor tree and collects the results as text, so
 * that tests can compare them with SQLite's answers over the same rows. SetUp fills both sides;
 * Prepare then leaves the statement tree, executor context and materializer in members that the
 * other methods read, so it has to come first. From there either a single value or condition is
 * evaluated against each row of t, or a whole query is materialized and read to its end. Only the
 * latest prepared statement is usable, because the next Prepare releases the members of the one
 * before.
 */
#include "tests/SQLEngine/Executor/Materializer/MaterializerTestFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "SQLEngine/AEProcessor/AEOptimizer/AEOrvelOptimizer.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Statement/ETQuery.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "tests/SQLEngine/Executor/ETree/Value/ETValueTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using Support::AutoPtr;
using Support::SharedPtr;

namespace {

// The rows of t in both engines: a, b, c.
const std::vector<std::vector<const char*>> s_rows = {
    {"1", "abc", "2.5"}, {"-7", nullptr, "0.5"}, {nullptr, "xyz", nullptr},
    {"12", "", "-3"},    {"3", "ab%c", "10"},
};
// The rows of u (a, d) and w (x, y).
const std::vector<std::vector<const char*>> s_uRows = {
    {"1", "one"}, {"3", "three"}, {"3", "drei"}, {"5", nullptr}, {nullptr, "none"},
};
// The row (2, 20) stands twice, so an access that merges duplicates gives other counts than
// SQLite.
const std::vector<std::vector<const char*>> s_wRows = {
    {"1", "10"}, {"2", "20"}, {"2", "20"}, {"3", nullptr}, {"12", "5"}, {"2", "7"},
};

// A null pointer becomes NULL, while an empty text cell becomes '' and stays distinct from it.
// Quotes are put around the cell as it is, so the row tables must hold no single quote in a text.
std::string SqliteLiteral(const char* cell, bool isText)
{
    if (nullptr == cell)
    {
        return "NULL";
    }
    return isText ? "'" + std::string(cell) + "'" : std::string(cell);
}

} // namespace

// The base fixture's SetUp goes first because it provides the engine tables filled here by
// position: 0 is t, 1 is u and 2 is w. A change to a row table reaches both engines, but a change
// of columns must also be made in the CREATE TABLE texts.
void MaterializerTestFixture::SetUp()
{
    AEBuilderTestFixture::SetUp();
    m_engine->m_tables[0].m_rows = s_rows;
    m_oracle.Execute("CREATE TABLE t (a INTEGER, b VARCHAR(20), c DOUBLE)");
    for (const std::vector<const char*>& row : s_rows)
    {
        m_oracle.Execute("INSERT INTO t VALUES (" + SqliteLiteral(row[0], false) + ", " +
                         SqliteLiteral(row[1], true) + ", " + SqliteLiteral(row[2], false) + ")");
    }
    m_engine->m_tables[1].m_rows = s_uRows;
    m_engine->m_tables[2].m_rows = s_wRows;
    m_oracle.Execute("CREATE TABLE u (a INTEGER, d VARCHAR(10)); CREATE TABLE w (x INTEGER, y INTEGER)");
    for (const std::vector<const char*>& row : s_uRows)
    {
        m_oracle.Execute("INSERT INTO u VALUES (" + SqliteLiteral(row[0], false) + ", " +
                         SqliteLiteral(row[1], true) + ")");
    }
    for (const std::vector<const char*>& row : s_wRows)
    {
        m_oracle.Execute("INSERT INTO w VALUES (" + SqliteLiteral(row[0], false) + ", " +
                         SqliteLiteral(row[1], false) + ")");
    }
}

// The context lets go of the statement, and the table and materializer are released, before the
// base fixture takes down what they were built from.
void MaterializerTestFixture::TearDown()
{
    if (nullptr != m_context)
    {
        m_context->SetCurrentStatement(nullptr);
    }
    m_table.Reset();
    m_materializer.Reset();
    AEBuilderTestFixture::TearDown();
}

AENode* MaterializerTestFixture::Prepare(const std::string& sql)
{
    if (nullptr != m_context)
    {
        m_context->SetCurrentStatement(nullptr);
    }
    m_table.Reset();
    m_materializer.Reset();
    // The previous executor goes first; a statement that fails to build
    // leaves nothing of it behind.
    m_context = nullptr;
    m_statement = nullptr;
    const std::u16string text = Support::orvel_wstring::FromUtf8(sql).ToStdWString();
    m_statement = PrepareStatement(text.c_str())->GetAsStatement();
    m_context = dynamic_cast<DSIExtQueryExecutor*>(GetPreparedExecutor())->GetExecutorContext();
    if (nullptr != m_warningListener)
    {
        m_context->SetWarningListener(m_warningListener);
    }
    m_materializer = m_context->GetExecutor()->CreateMaterializer();
    // Value and condition tests materialize parts of the tree without running the statement, so
    // the current statement is set here; MaterializeQuery clears it again.
    m_context->SetCurrentStatement(m_statement);
    return m_statement;
}

// Takes the first table node of the prepared statement. Expressions materialized afterwards by the
// same materializer read the row this table stands on, which is why the evaluating methods call
// this before they build their node.
void MaterializerTestFixture::MaterializeTable()
{
    AENode* table = FindNodes(m_statement, AE_NT_TABLE).at(0);
    m_table = m_materializer->MaterializeRelationalExpr(table->GetAsRelationalExpr(), nullptr);
}

AEValueExpr* MaterializerTestFixture::SelectItem()
{
    AENode* project = FindNodes(m_statement, AE_NT_PROJECT).at(0);
    return project->GetAsRelationalExpr()->GetAsProject()->GetProjectionList()->GetChild(0)->GetAsValueExpr();
}

// Needs a statement with a WHERE clause: without a selection node, at(0) throws.
AEBooleanExpr* MaterializerTestFixture::WhereCondition()
{
    AENode* select = FindNodes(m_statement, AE_NT_SELECT).at(0);
    return select->GetAsRelationalExpr()->GetAsSelect()->GetSelectCond();
}

// Gives one text for each row of t, in the table's order, so results can be compared with
// SqliteValue position by position.
std::vector<std::string> MaterializerTestFixture::EvaluateValue(const std::string& item)
{
    Prepare("SELECT " + item + " FROM t");
    MaterializeTable();
    AEValueExpr* value = SelectItem();
    SharedPtr<ETValueExpr> node = m_materializer->MaterializeValueExpr(value);
    ETDataRequest request(value->GetMetadata(), false);
    request.SetMaxSize(-1);
    m_table->Open(0);
    node->Open();
    std::vector<std::string> values;
    while (m_table->Move(ETMoveRequest()))
    {
        // One request serves all rows, so the flag is cleared each time: for item b the second row
        // is NULL, and the third, 'xyz', must not inherit that.
        request.GetData()->SetNull(false);
        node->RetrieveData(request);
        values.push_back(ETreeTest::ValueText(*request.GetData()));
    }
    node->Close();
    m_table->Close();
    return values;
}

std::vector<std::string> MaterializerTestFixture::EvaluateCondition(const std::string& condition)
{
    Prepare("SELECT a FROM t WHERE " + condition);
    MaterializeTable();
    AutoPtr<ETBooleanExpr> node = m_materializer->MaterializeBooleanExpr(WhereCondition());
    m_table->Open(0);
    node->Open();
    std::vector<std::string> outcomes;
    while (m_table->Move(ETMoveRequest()))
    {
        const ETBoolean outcome = node->Evaluate();
        outcomes.push_back((ET_TRUE == outcome) ? "TRUE" : ((ET_FALSE == outcome) ? "FALSE" : "NULL"));
    }
    node->Close();
    m_table->Close();
    return outcomes;
}

std::vector<std::string> MaterializerTestFixture::SqliteValue(const std::string& item)
{
    std::vector<std::string> values;
    // Ordering by rowid returns the rows as SetUp inserted them, which is the order of the
    // engine's rows.
    for (const std::vector<std::string>& row : m_oracle.Query("SELECT " + item + " FROM t ORDER BY rowid"))
    {
        values.push_back(row.at(0));
    }
    return values;
}

std::vector<std::string> MaterializerTestFixture::SqliteCondition(const std::string& condition)
{
    // An unknown condition fails both WHEN tests, since its negation is unknown too, and reaches
    // ELSE. For a > 0 the rows of t give TRUE, FALSE, NULL, TRUE, TRUE. The parentheses make NOT
    // cover a condition containing OR.
    return SqliteValue("CASE WHEN " + condition + " THEN 'TRUE' WHEN NOT (" + condition +
                       ") THEN 'FALSE' ELSE 'NULL' END");
}

bool MaterializerTestFixture::SameCell(const std::string& left, const std::string& right)
{
    if (left == right)
    {
        return true;
    }
    char* leftEnd = nullptr;
    char* rightEnd = nullptr;
    const double leftNumber = std::strtod(left.c_str(), &leftEnd);
    const double rightNumber = std::strtod(right.c_str(), &rightEnd);
    // Both texts must be numbers to their last character; empty ones are excluded because strtod
    // would stop at their terminator and pass them as 0. The tolerance is relative, but at least
    // 1e-9: around 1000000 a difference of 0.001 still passes.
    return !left.empty() && !right.empty() && ('\0' == *leftEnd) && ('\0' == *rightEnd) &&
           (std::fabs(leftNumber - rightNumber) <= 1e-9 * std::fmax(1.0, std::fabs(leftNumber)));
}

AutoPtr<ETStatement> MaterializerTestFixture::MaterializeQuery(const std::string& sql,
                                                               const std::vector<int32_t>& parameters)
{
    Prepare(sql);
    std::vector<AENode*> markers = FindNodes(m_statement, AE_NT_PARAMETER);
    EXPECT_EQ(parameters.size(), markers.size()) << sql;
    // Both bounds are tested because a wrong parameter count only records a failure above and the
    // loop still runs.
    for (size_t i = 0; (i < markers.size()) && (i < parameters.size()); ++i)
    {
        AEParameter* marker = markers[i]->GetAsValueExpr()->GetAsParameter();
        // The marker gets the address of the caller's element; the callers here keep the vector
        // until the rows are read.
        marker->SetInputData(&parameters[i], sizeof(int32_t));
        marker->TakeBinding(
            Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_INTEGER, false, 0));
    }
    if (m_isOptimized)
    {
        // The optimizer works on m_statement itself, so ReadRows later takes its columns from the
        // optimized tree.
        AEOrvelOptimizer(m_context->GetOperationHandlerFactory(), m_context->GetPassdownInformation(),
                         m_context->GetDataEngineContext(), 1)
            .Optimize(m_statement);
        m_statement->ValidateSemantics();
        m_statement->GetReferencedTables();
    }
    // The statement run sets the current statement itself.
    m_context->SetCurrentStatement(nullptr);
    return m_materializer->MaterializeStatement(m_statement);
}

MaterializerTestFixture::Rows MaterializerTestFixture::RunQuery(const std::string& sql,
                                                                const std::vector<int32_t>& parameters)
{
    AutoPtr<ETStatement> statement = MaterializeQuery(sql, parameters);
    return ReadRows(statement.Get());
}

// Column count and types come from m_statement, the data from the executor tree, so the statement
// passed must be the one materialized last. The callback, if given, runs after the last row while
// the tree is still open.
MaterializerTestFixture::Rows MaterializerTestFixture::ReadRows(ETStatement* statement,
                                                                const std::function<void()>& beforeClose)
{
    AERelationalExpr* top = m_statement->GetAsQuery()->GetOperand()->GetAsRelationalExpr();
    ETRelationalExpr* rows = statement->GetAsQuery()->GetTop();
    rows->Open(0);
    Rows result;
    while (rows->Move(ETMoveRequest()))
    {
        std::vector<std::string> row;
        for (uint16_t i = 0; i < top->GetColumnCount(); ++i)
        {
            ETDataRequest request(top->GetColumn(i)->GetMetadata(), false);
            request.SetMaxSize(-1);
            request.GetData()->SetNull(false);
            rows->RetrieveData(i, request);
            row.push_back(ETreeTest::ValueText(*request.GetData()));
        }
        result.push_back(row);
    }
    if (beforeClose)
    {
        beforeClose();
    }
    rows->Close();
    return result;
}

void MaterializerTestFixture::ExpectSameRows(const std::string& sql, bool isOrdered,
                                             const std::string& sqliteSql,
                                             const std::vector<int32_t>& parameters)
{
    Rows engine;
    try
    {
        engine = RunQuery(sql, parameters);
    }
    catch (const Support::ErrorException& error)
    {
        // An engine error becomes a failure naming the SQL, so a test looping over statements goes
        // on to the next.
        ADD_FAILURE() << sql << ": " << ErrorText(error);
        return;
    }
    Rows sqlite = m_oracle.Query(sqliteSql.empty() ? sql : sqliteSql);
    for (Rows* rows : {&engine, &sqlite})
    {
        for (std::vector<std::string>& row : *rows)
        {
            for (std::string& cell : row)
            {
                // Cells are normalized before sorting; otherwise two spellings of one number could
                // put the same rows in different places.
                cell = NormalizedCell(cell);
            }
        }
        if (!isOrdered)
        {
            std::sort(rows->begin(), rows->end());
        }
    }
    EXPECT_EQ(sqlite, engine) << sql;
}

// Rewrites numeric text with 12 significant digits, so "2.50" and "2.5" match and
// 0.30000000000000004 becomes 0.3. Other text is returned unchanged. Integers longer than 12
// digits lose their tail: 1234567890123 and 1234567890124 both become 1.23456789012e+12.
std::string MaterializerTestFixture::NormalizedCell(const std::string& cell)
{
    char* end = nullptr;
    const double number = std::strtod(cell.c_str(), &end);
    if (cell.empty() || ('\0' != *end))
    {
        return cell;
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%.12g", number);
    return text;
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
