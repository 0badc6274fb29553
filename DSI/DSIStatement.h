#pragma once

#include <map>
#include <mutex>

#include "DSI/DSIPropertyTable.h"
#include "DSI/IStatement.h"

namespace Orvel {
namespace DSI {

constexpr int32_t DSI_STMT_MAX_LENGTH = 1;
constexpr int32_t DSI_STMT_MAX_ROWS = 2;
constexpr int32_t DSI_STMT_QUERY_TIMEOUT = 3;
constexpr int32_t DSI_STMT_UNMAPPED = 4;
constexpr int32_t DSI_STMT_RETRIEVE_DATA = 5;
constexpr int32_t DSI_STMT_QUERY_HANDLER = 6;

// The base of a data store's statement: the property table with its
// defaults and the limits of the properties that have them. The limits are
// statement properties too (an upper limit of 0 means none).
class DSIStatement : public IStatement
{
public:
    DSIStatement(IConnection* parentConnection, bool loadDefaults = true);
    ~DSIStatement() override;

    DSIStatement(const DSIStatement&) = delete;
    DSIStatement& operator=(const DSIStatement&) = delete;

    Support::SharedPtr<Support::IMessageSource> GetMessageSource() override;
    Support::IWarningListener* GetWarningListener() override { return m_warningListener; }
    void RegisterWarningListener(Support::IWarningListener* listener) override
    {
        m_warningListener = listener;
    }
    void CloneProperties(std::map<int32_t, Support::AttributeData*>& properties) override;
    Support::AttributeData* GetCustomProperty(int32_t propertyId) override;
    int32_t GetCustomPropertyType(int32_t propertyId) override;
    Support::ILogger* GetLog() override;
    Support::AutoPtr<Support::AttributeData>
    GetNearestValidPropertyValue(int32_t propertyId, const Support::AttributeData& proposed) override;
    IConnection* GetParentConnection() override { return m_parentConnection; }
    Support::AutoPtr<Support::AttributeData> GetProperty(int32_t propertyId) override;
    bool IsCustomProperty(int32_t) override { return false; }
    bool IsValidPropertyValue(int32_t propertyId, const Support::AttributeData& proposed) override;
    void SetCursorName(const Support::orvel_wstring&) override {}
    void SetCustomProperty(int32_t propertyId, Support::AutoPtr<Support::AttributeData> value) override;
    // No limit check: callers check first.
    void SetProperty(int32_t propertyId, Support::AutoPtr<Support::AttributeData> value) override;
    void OnCancel() override {}
    void ClearCancel() override {}

    // The statement property an ODBC statement attribute maps to, or 0.
    static int32_t GetPropertyForAttribute(int32_t attribute);

private:
    struct Limits
    {
        bool m_hasUpper = false;
        uint64_t m_upper = 0;
        Support::AutoPtr<Support::AttributeData> m_upperValue;
        bool m_hasLower = false;
        uint64_t m_lower = 0;
        Support::AutoPtr<Support::AttributeData> m_lowerValue;
    };

    // Throws "DSIStmtPropLimitNotFound" for a property without limits.
    Limits GetLimits(int32_t propertyId);

    // A property set on the connection passes on to its statements from the
    // connection's thread: the table takes its own lock and readers get copies.
    std::mutex m_propertiesLock;
    DSIPropertyTable m_properties;
    Support::IWarningListener* m_warningListener;
    IConnection* m_parentConnection;
};

} // namespace DSI
} // namespace Orvel
