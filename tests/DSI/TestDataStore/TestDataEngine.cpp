#include "tests/DSI/TestDataStore/TestDataEngine.h"

#include "DSI/DSIException.h"
#include "tests/DSI/TestDataStore/TestQueryExecutor.h"

namespace Orvel {
namespace DSI {
namespace Test {

Support::AutoPtr<IQueryExecutor> TestDataEngine::Prepare(const Support::orvel_wstring& sqlText)
{
    return Support::AutoPtr<IQueryExecutor>(new TestQueryExecutor(sqlText));
}

Support::AutoPtr<DSIMetadataSource>
TestDataEngine::MakeNewMetadataTable(int32_t tableId, const DSIMetadataRestrictions& restrictions,
                                     const Support::orvel_wstring&, const Support::orvel_wstring&, bool)
{
    m_lastRestrictions = restrictions;
    if (!m_failureKey.IsNull())
    {
        throw DSIException(m_failureKey);
    }
    const auto found = m_tables.find(tableId);
    if (m_tables.end() == found)
    {
        return Support::AutoPtr<DSIMetadataSource>();
    }
    return Support::AutoPtr<DSIMetadataSource>(new TestMetadataSource(restrictions, found->second));
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
