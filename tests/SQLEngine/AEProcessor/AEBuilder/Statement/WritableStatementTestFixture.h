#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEStatementBuilder.h"
#include "SQLEngine/Parser/PSParseResult.h"
#include "SQLEngine/Parser/PSParser.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

// One statement and what it must give.
struct StatementRow
{
    const char* m_sql;
    const char* m_expected;
};

// The builder rig over a writable data source (the rig's own is read-only),
// for the statements that change data or tables.
class WritableStatementTestFixture : public AEBuilderTestFixture
{
protected:
    void SetUp() override
    {
        AEBuilderTestFixture::SetUp();
        SetConnectionText(40, u"N");
        SetUInt32(16, 0);
    }

    // A 32-bit connection property (16, the access mode: 1 is read-only).
    void SetUInt32(int32_t id, uint32_t value)
    {
        m_connection->SetProperty(id, Support::AttributeData::MakeNewUInt32AttributeData(value));
    }

    // The statement itself, for what the log does not show.
    Support::AutoPtr<AEStatement> BuildStatement(const std::string& sql)
    {
        Support::AutoPtr<PSParseResult> parsed =
            PSParser::ParseStatement(m_connection.Get(), Support::orvel_wstring::FromUtf8(sql), false);
        m_engine->CreateContext();
        return BuildAEStatement(parsed->GetRoot(), m_engine.Get());
    }

    // Each row's statement through the rendering given (the tree log when
    // none is).
    void Check(const std::vector<StatementRow>& rows,
               const std::function<std::string(const std::string&)>& render = nullptr)
    {
        for (const StatementRow& row : rows)
        {
            EXPECT_EQ(row.m_expected, render ? render(row.m_sql) : Build(row.m_sql)) << row.m_sql;
        }
    }
};

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
