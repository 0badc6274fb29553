/*
 * Takes SQL text through preparation, cloning and optimization, and turns the outcome into strings
 * that tests can compare. Optimize prepares the text and passes on to Execute, which works on a
 * clone, so the prepared statement can be executed again with another parameter set count. Both
 * answer either the error text or the log lines, while Shape and Remaining read the clone that the
 * last execution left behind. Check ties these together for a table of cases, using the scripted
 * factory as the store.
 */
#include "tests/SQLEngine/AEProcessor/AEOptimizer/AEOptimizerTestFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "SQLEngine/AEProcessor/AEOptimizer/AEOrvelOptimizer.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/Support/TestDirectory.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using namespace Orvel::Support;

namespace {

// A banner line "<header> Post-Passdown ====...": from the stage word on.
std::string StageLines(const std::string& log)
{
    const std::string rule = " " + std::string(58, '=');
    std::istringstream lines(log);
    std::string line;
    std::string text;
    while (std::getline(lines, line))
    {
        const size_t at = line.find(rule);
        if (std::string::npos != at)
        {
            // The search starts just before the rule and goes back to the preceding space. In
            // "SELECT 1 Post-Passdown ===..." the rule is found at 22 and the space at 8, so the
            // text from 9 on is kept. Without such a space the whole line stays.
            const size_t word = line.rfind(' ', at - 1);
            line = line.substr((std::string::npos == word) ? 0 : word + 1);
        }
        text += line + "\n";
    }
    return text;
}

} // namespace

const std::set<std::string> AEOptimizerTestFixture::ALL_OPERATIONS = {"aggregate", "top",   "distinct",
                                                                      "sort",      "union", "project"};

void AEOptimizerTestFixture::Check(const std::vector<PassdownCase>& cases)
{
    for (const PassdownCase& c : cases)
    {
        SCOPED_TRACE(c.sql);
        // The reset comes first so that nothing carries over from the previous case; the script
        // runs last and can override the settings made here.
        m_factory.Reset();
        m_factory.m_accepting = c.accepting;
        m_factory.m_filterClauses = c.clauses;
        m_factory.m_joinClauses = c.clauses;
        if (c.script)
        {
            c.script(m_factory);
        }
        // Optimize answers an error or log lines through the same string, so the empty text rules
        // out both.
        EXPECT_EQ("", Optimize(c.sql));
        const std::string record = m_factory.Record();
        // Drops the first line of the record. If there is no line break, npos + 1 wraps to 0 and
        // the record is compared whole.
        EXPECT_EQ(c.record, record.substr(record.find('\n') + 1));
        EXPECT_EQ(c.shape, Shape());
    }
}

void AEOptimizerTestFixture::SetUp()
{
    AEBuilderTestFixture::SetUp();
    // A writable data source, for DELETE and UPDATE.
    SetConnectionText(40, u"N");
}

void AEOptimizerTestFixture::TearDown()
{
    m_optimized.Reset();
    AEBuilderTestFixture::TearDown();
}

void AEOptimizerTestFixture::SetLogMask(uint32_t mask)
{
    m_engine->SetProperty(4, AttributeData::MakeNewUInt32AttributeData(mask));
}

std::string AEOptimizerTestFixture::Execute(uint64_t parameterSetCount)
{
    const std::string path = LogDirectory() + "/AETree.log";
    // The optimizer appends to the log, so the old file must go for the answer to hold this
    // execution's lines alone. A file that doesn't exist yet is no error here.
    std::remove(path.c_str());
    try
    {
        // Releases the old clone before the new one is made; in the next line alone, Clone would
        // run while the old tree still existed.
        m_optimized.Reset();
        m_optimized.Reset(m_prepared->Clone());
        // Fresh tables for this execution, as the data engine opens them.
        AETreeWalker walker(m_optimized.Get());
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (AE_NT_TABLE == node->GetNodeType())
            {
                AETable* table = node->GetAsRelationalExpr()->GetAsTable();
                orvel_wstring catalog;
                orvel_wstring schema;
                orvel_wstring name;
                table->GetTable()->GetCatalogName(catalog);
                table->GetTable()->GetSchemaName(schema);
                table->GetTable()->GetTableName(name);
                // The names come from the table being replaced, so they are read before the swap.
                // The DML flag is passed on so that the target of a DELETE or UPDATE is opened for
                // that use again.
                table->ReplaceTable(m_engine->OpenTable(catalog, schema, name, table->GetDmlUsage() ? 1 : 0));
            }
        }
        AEOrvelOptimizer optimizer(m_withFactory ? &m_factory : nullptr, &m_passdownInformation,
                                   m_engine->GetContext(), parameterSetCount);
        optimizer.Optimize(m_optimized->GetAsStatement());
    }
    catch (const ErrorException& error)
    {
        // Errors from cloning, opening tables and optimizing all end here, and the log is not read
        // in that case.
        return ErrorText(error);
    }
    return StageLines(Support::Test::TestDirectory::ReadFile(path));
}

std::string AEOptimizerTestFixture::Optimize(const std::string& sql, uint64_t parameterSetCount)
{
    // The clone of the previous statement is released before another statement is prepared, the
    // same order that TearDown keeps.
    m_optimized.Reset();
    try
    {
        // The statements of the tests are ASCII.
        const std::u16string text(sql.begin(), sql.end());
        m_prepared = PrepareStatement(text.c_str());
    }
    catch (const ErrorException& error)
    {
        return ErrorText(error);
    }
    return Execute(parameterSetCount);
}

std::string AEOptimizerTestFixture::Shape()
{
    return ShapeOf(m_optimized.Get());
}

std::string AEOptimizerTestFixture::ShapeOf(AENode* node)
{
    if (AE_NT_TABLE == node->GetNodeType())
    {
        return "{" + DescribeTable(node->GetAsRelationalExpr()->GetAsTable()->GetTable().Get()) + "}";
    }
    std::string name = node->GetLogString().ToUtf8String();
    // Cuts the leading "AE" and everything from the colon on: in "AEProject: ..." the colon is at
    // 9, so 7 characters from 2 give "Project". Without a colon the count is huge and substr stops
    // at the end of the string.
    name = name.substr(2, name.find(':') - 2);
    std::string conditions;
    std::string operands;
    for (uint64_t i = 0; i < node->GetNumChildren(); ++i)
    {
        AENode* child = node->GetChild(i);
        if (nullptr == child)
        {
            continue;
        }
        // Conditions are gathered apart from operands, so they print before the parentheses
        // wherever they stand among the children, as in "Join[t.a EQ u.a]({t}, {u})". Other
        // children, such as value lists, are left out except directly under a query node, so a
        // sub-query in a select list doesn't show.
        if (child->IsBooleanExpr())
        {
            conditions += "[" + ConditionText(child) + "]";
        }
        else if (child->IsRelationalExpr() || child->IsStatement() || (AE_NT_QUERY == node->GetNodeType()))
        {
            operands += (operands.empty() ? "" : ", ") + ShapeOf(child);
        }
    }
    return name + conditions + "(" + operands + ")";
}

std::string AEOptimizerTestFixture::Remaining()
{
    return LogText(m_optimized.Get());
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
