#pragma once

#include <atomic>
#include <map>
#include <new>

#include "DSI/DSIStatement.h"
#include "tests/DSI/TestDataStore/TestDataEngine.h"

namespace Orvel {
namespace DSI {
namespace Test {

// A statement whose data engine is a TestDataEngine without catalog rows.
class TestStatement : public DSIStatement
{
public:
    explicit TestStatement(IConnection* connection, bool loadDefaults = true)
        : DSIStatement(connection, loadDefaults)
    {}

    Support::AutoPtr<IDataEngine> CreateDataEngine() override
    {
        return Support::AutoPtr<IDataEngine>(new TestDataEngine(this));
    }

    // Counted, so that the tests see the ODBC layer's cancel handshake.
    void OnCancel() override { ++m_cancelCount; }
    void ClearCancel() override { ++m_clearCancelCount; }
    void SetCursorName(const Support::orvel_wstring& name) override
    {
        if (m_isOutOfMemory)
        {
            throw std::bad_alloc();
        }
        m_cursorName = name;
    }
    void SetProperty(int32_t propertyId, Support::AutoPtr<Support::AttributeData> value) override
    {
        ++m_propertySets[propertyId];
        DSIStatement::SetProperty(propertyId, std::move(value));
    }

    // How often each property was set.
    std::map<int32_t, int32_t> m_propertySets;

    std::atomic<int32_t> m_cancelCount{0};
    std::atomic<int32_t> m_clearCancelCount{0};
    Support::orvel_wstring m_cursorName;
    bool m_isOutOfMemory = false;
};

} // namespace Test
} // namespace DSI
} // namespace Orvel
