#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateFn.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "tests/SQLEngine/Executor/ETree/Value/ETValueTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {

// The operand column of a group: one typed value per row (text as
// TypedTestValue takes it, nullptr for NULL), read at the current row.
class GroupColumn : public TestLeaf<ETValueExpr>
{
public:
    GroupColumn(const Support::SqlTypeMetadata& type, const std::vector<const char*>& texts)
    {
        for (const char* text : texts)
        {
            m_values.emplace_back(new TypedTestValue(type, text));
        }
    }

    ETNodeType GetNodeType() const override { return ET_NT_COLUMN_REF; }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"GroupColumn"); }
    bool RetrieveData(ETDataRequest& request) override
    {
        ++m_retrievals;
        return m_values.at(m_row)->RetrieveData(request);
    }

    size_t GetRowCount() const { return m_values.size(); }

    std::vector<std::unique_ptr<TypedTestValue>> m_values;
    size_t m_row = 0;
    int m_retrievals = 0;
};

// An aggregate over a group column of the operand type, made by a maker of
// the aggregate (operand, operand metadata).
struct AggregateRig
{
    Support::AutoPtr<Support::SqlTypeMetadata> m_operandType;
    GroupColumn* m_column = nullptr; // owned by m_node's operand reference
    Support::SharedPtr<ETAggregateFn> m_node;
};

// Resets the node, feeds every row of the column and reads the result in
// the result type: its value text, or "!" and the key of the error raised.
inline std::string RunGroup(ETAggregateFn& node, GroupColumn& column,
                            const Support::SqlTypeMetadata& resultType)
{
    return Outcome([&]() {
        node.Reset();
        for (column.m_row = 0; column.m_row < column.GetRowCount(); ++column.m_row)
        {
            node.Update();
        }
        ETDataRequest request(const_cast<Support::SqlTypeMetadata*>(&resultType), true);
        request.SetMaxSize(-1);
        request.GetData()->SetNull(false);
        node.RetrieveData(request);
        return ValueText(*request.GetData());
    });
}

} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {

// The aggregate node the factory builds for the function ("COUNT",
// "SUM", "AVG", "MIN", "MAX", "VAR", "VAR_POP", "STDDEV", "STDDEV_POP", each
// also as "... DISTINCT") over an operand of the type. resultScale is the
// scale the DISTINCT forms take at construction.
Support::SharedPtr<ETAggregateFn> MakeAggregate(const std::string& function,
                                                Support::SharedPtr<ETValueExpr> operand,
                                                Support::SqlTypeMetadata* operandType,
                                                int16_t resultScale = 0,
                                                const std::atomic<bool>* cancelFlag = nullptr);

// Runs the rows (texts of the operand type, nullptr for NULL) through the
// function and reads the result in the result type.
std::string Aggregate(const std::string& function, const std::string& operandType,
                      const std::string& resultType, const std::vector<const char*>& rows);

// One group through one function: the expected result text.
struct GroupCase
{
    const char* m_function;
    const char* m_operandType;
    const char* m_resultType;
    std::vector<const char*> m_rows;
    const char* m_expected;
};

inline void RunCases(const std::vector<GroupCase>& cases)
{
    for (const GroupCase& c : cases)
    {
        EXPECT_EQ(c.m_expected, Aggregate(c.m_function, c.m_operandType, c.m_resultType, c.m_rows))
            << c.m_function << " over " << c.m_operandType << " (" << c.m_rows.size() << " rows)";
    }
}

// What a node made for a function over a type says of itself.
struct FormCase
{
    const char* m_function;
    const char* m_type;
    const char* m_log;
    int32_t m_kind;
};

inline void CheckForms(const std::vector<FormCase>& cases)
{
    for (const FormCase& c : cases)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> type = MakeType(c.m_type);
        Support::SharedPtr<ETAggregateFn> node =
            MakeAggregate(c.m_function, Support::SharedPtr<ETValueExpr>(new TestValue()), type.Get());
        const bool isDistinct = std::string::npos != std::string(c.m_function).find(" DISTINCT");
        EXPECT_EQ(c.m_log, node->GetLogString().ToUtf8String());
        EXPECT_EQ(c.m_kind, node->GetAggrFunctionType()) << c.m_log;
        EXPECT_EQ(isDistinct ? 1 : 0, node->GetSetQuantifier()) << c.m_log;
        EXPECT_EQ(isDistinct ? ET_NT_DISTINCT_AGGREGATE_FN : ET_NT_AGGREGATE_FN, node->GetNodeType())
            << c.m_log;
    }
}

} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
