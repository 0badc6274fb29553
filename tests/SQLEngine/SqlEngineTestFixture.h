#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/DSIEnvironment.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/Variant.h"
#include "tests/DSI/DSITestStatement.h"
#include "tests/DSI/DSITestSupport.h"
#include "tests/DSI/TestDataStore/TestResultRows.h"
#include "tests/SQLEngine/TestSqlEngineStore.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

// The rows of a metadata source read on its own: the text cells of the tags
// given, joined by "|", NULL as "NULL".
inline std::vector<std::string> ReadMetadataSource(DSI::DSIMetadataSource& source,
                                                   const std::vector<DSI::DSIMetadataColumnTag>& tags)
{
    std::vector<std::string> rows;
    while (source.Move(DSI::DIRECTION_NEXT, 0))
    {
        std::string row;
        for (size_t i = 0; i < tags.size(); ++i)
        {
            DSI::Test::Holder holder(-9);
            holder.m_data->SetNull(false);
            source.GetMetadata(tags[i], holder.m_data.Get(), 0, -1);
            row += (0 == i ? "" : "|") + (holder.m_data->IsNull()
                                              ? std::string("NULL")
                                              : Support::orvel_wstring::FromCharData(*holder.m_data).ToUtf8String());
        }
        rows.push_back(row);
    }
    return rows;
}

// The data-store layer started on the test data store, with a statement
// whose data engine is a TestSqlDataEngine (ODBC 3 application).
//
// Logs (the engine's tree logs among them) go to the test's own directory.
class SqlEngineTestFixture : public DSI::Test::DSITestStatement
{
protected:
    std::string InitialSettings() override
    {
        mkdir(LogDirectory().c_str(), 0777);
        return "LogPath=" + LogDirectory() + "\n";
    }
    std::string LogDirectory() const { return m_dir / "logs"; }

    void SetUp() override
    {
        DSITestStatement::SetUp();
        SetOdbcVersion(3);
    }
    void TearDown() override
    {
        m_engine.Reset();
        DSITestStatement::TearDown();
    }

    void SetOdbcVersion(int32_t version)
    {
        m_environment->SetProperty(DSI::DSI_ENV_CLIENT_KIND,
                                   Support::AttributeData::MakeNewInt32AttributeData(0));
        m_environment->SetProperty(DSI::DSI_ENV_ODBC_VERSION,
                                   Support::AttributeData::MakeNewInt32AttributeData(version));
        m_engine.Reset(new TestSqlDataEngine(m_statement.Get()));
    }

    // A catalog call's arguments; null stands for a NULL argument.
    static std::vector<Support::Variant> Arguments(const std::vector<const char16_t*>& texts)
    {
        std::vector<Support::Variant> arguments;
        for (const char16_t* text : texts)
        {
            arguments.emplace_back(text);
        }
        return arguments;
    }

    // The rows of a catalog call (escape "\", quote "\""), cells joined by "|".
    std::vector<std::string> Catalog(int32_t tableId, const std::vector<const char16_t*>& arguments,
                                     const std::vector<uint16_t>& columns, bool metadataId = false)
    {
        Support::AutoPtr<DSI::IResult> result =
            m_engine->MakeNewMetadataResult(tableId, Arguments(arguments), Support::orvel_wstring(u"\\"),
                                            Support::orvel_wstring(u"\""), metadataId);
        return DSI::Test::FetchRows(*result, columns);
    }

    Support::AutoPtr<TestSqlDataEngine> m_engine;
};

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
