#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"
#include "Support/SharedPtr.h"
#include "tests/SQLEngine/Executor/ETree/Value/ETValueTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {

// One argument of a call: its type's text (MakeType) and its value's text,
// nullptr for NULL.
struct FnArgument
{
    const char* m_type;
    const char* m_text;
};

// The arguments of a function node under test: their expected types and a
// list of typed values, as the factory hands them to a node.
class FnArguments
{
public:
    explicit FnArguments(const std::vector<FnArgument>& arguments) : m_list(new ETValueList())
    {
        for (const FnArgument& argument : arguments)
        {
            m_types.push_back(MakeType(argument.m_type).Detach());
            m_metadata.push_back(m_types.back());
            TypedTestValue* value = new TypedTestValue(*m_types.back(), argument.m_text);
            m_values.push_back(value);
            m_list->AddElement(Support::SharedPtr<ETValueExpr>(value));
        }
    }

    Support::AutoVector<Support::SqlTypeMetadata> m_types;
    std::vector<Support::SqlTypeMetadata*> m_metadata;
    Support::AutoPtr<ETValueList> m_list;
    // Owned by the list (and then by the node).
    std::vector<TypedTestValue*> m_values;
};

// Opens the node and evaluates it once into a holder of the result type
// asking for the whole value: the value's text (ValueText) or "!" and the
// key of the error raised.
inline std::string EvaluateOnce(ETValueExpr& node, const std::string& resultType)
{
    return Outcome([&]() {
        Support::AutoPtr<Support::SqlTypeMetadata> type = MakeType(resultType);
        ETDataRequest request(type.Get(), false);
        request.SetMaxSize(-1);
        node.Open();
        request.GetData()->SetNull(false);
        node.RetrieveData(request);
        node.Close();
        return ValueText(*request.GetData());
    });
}

// A function class Fn built by its (metadata, list, extra...) constructor
// over the arguments and evaluated once: the outcome as EvaluateOnce gives
// it, construction errors included.
template <typename Fn, typename... Extra>
std::string CallFn(const std::string& resultType, const std::vector<FnArgument>& arguments, Extra... extra)
{
    return Outcome([&]() {
        FnArguments call(arguments);
        Support::SharedPtr<ETValueExpr> node(new Fn(call.m_metadata, std::move(call.m_list), extra...));
        return EvaluateOnce(*node, resultType);
    });
}

// A value whose retrieval fails (std::runtime_error).
class FailingValue : public TestLeaf<ETValueExpr>
{
public:
    ETNodeType GetNodeType() const override { return ET_NT_COLUMN_REF; }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"FailingValue"); }
    bool RetrieveData(ETDataRequest&) override { throw std::runtime_error("fetched"); }
};

// The log text of a function class Fn built over arguments of the given
// types (all NULL).
template <typename Fn> std::string LogTextOf(const std::vector<const char*>& argumentTypes)
{
    std::vector<FnArgument> arguments;
    for (const char* type : argumentTypes)
    {
        arguments.push_back({type, nullptr});
    }
    FnArguments call(arguments);
    Fn node(call.m_metadata, std::move(call.m_list));
    EXPECT_EQ(ET_NT_SCALAR_FN, node.GetNodeType());
    EXPECT_EQ(argumentTypes.size(), node.GetChildCount());
    return node.GetLogString().ToUtf8String();
}

// A row of a function table: the node's class (as its CallFn), the result
// type, the arguments and the expected outcome (EvaluateOnce's text).
using FnCall = std::string (*)(const std::string&, const std::vector<FnArgument>&);
struct FnRow
{
    FnCall m_call;
    const char* m_resultType;
    std::vector<FnArgument> m_arguments;
    const char* m_expected;
};

// Every row's outcome, each failure naming its row.
inline void CheckFnRows(const std::vector<FnRow>& rows)
{
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const FnRow& row = rows[i];
        EXPECT_EQ(row.m_expected, row.m_call(row.m_resultType, row.m_arguments)) << "row " << i;
    }
}

} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
