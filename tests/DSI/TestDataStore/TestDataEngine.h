#pragma once

#include <map>
#include <vector>

#include "DSI/DSIDataEngine.h"
#include "tests/DSI/TestDataStore/TestMetadataSource.h"

namespace Orvel {
namespace DSI {
namespace Test {

// A data engine whose catalog tables are vectors of rows set by the test. A
// table without rows has no source (null), as a data store without that
// catalog answers.
class TestDataEngine : public DSIDataEngine
{
public:
    explicit TestDataEngine(IStatement* statement);

    void SetRows(int32_t tableId, std::vector<TestMetadataRow> rows) { m_tables[tableId] = std::move(rows); }
    // MakeNewMetadataTable then fails with this key.
    void FailMetadataTables(const char16_t* key) { m_failureKey = Support::orvel_wstring(key); }

    // A CannedQueryExecutor for its texts, else a TestQueryExecutor for the
    // known texts; DSIException "FuncNotSupported" for any other.
    Support::AutoPtr<IQueryExecutor> Prepare(Support::orvel_wstring sqlText) override;
    Support::AutoPtr<DSIMetadataSource> MakeNewMetadataTable(int32_t tableId,
                                                             const DSIMetadataRestrictions& restrictions,
                                                             const Support::orvel_wstring& patternEscape,
                                                             const Support::orvel_wstring& identifierQuote,
                                                             bool metadataId) override;

    // Every engine made afterwards answers SQLTables and SQLColumns with two
    // tables ("canned", "bench") of a catalog "test", and their columns.
    static void SetCannedCatalog(bool isCanned);

    // Records the table and the arguments, then makes the result.
    Support::AutoPtr<IResult> MakeNewMetadataResult(int32_t tableId,
                                                    const std::vector<Support::Variant>& arguments,
                                                    const Support::orvel_wstring& patternEscape,
                                                    const Support::orvel_wstring& identifierQuote,
                                                    bool metadataId) override
    {
        m_lastTableId = tableId;
        m_lastArguments = arguments;
        return DSIDataEngine::MakeNewMetadataResult(tableId, arguments, patternEscape, identifierQuote,
                                                    metadataId);
    }
    int32_t GetLastTableId() const noexcept { return m_lastTableId; }
    const std::vector<Support::Variant>& GetLastArguments() const noexcept { return m_lastArguments; }

    // The restrictions of the last MakeNewMetadataTable.
    const DSIMetadataRestrictions& GetLastRestrictions() const noexcept { return m_lastRestrictions; }

private:
    std::map<int32_t, std::vector<TestMetadataRow>> m_tables;
    DSIMetadataRestrictions m_lastRestrictions;
    Support::orvel_wstring m_failureKey;
    int32_t m_lastTableId = -1;
    std::vector<Support::Variant> m_lastArguments;
};

} // namespace Test
} // namespace DSI
} // namespace Orvel
