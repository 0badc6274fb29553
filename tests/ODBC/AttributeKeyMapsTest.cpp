/*
 * Checks the static lookups that classify ODBC information types and attributes: the data type of
 * a value, the data-store key that holds it and the class of a statement attribute. The tests walk
 * tables of rows through the lookups, with one shared sentinel marking what must be refused or not
 * found. A sweep over the whole 16-bit range ties the key maps to the kind lookup, so a mapped
 * type without a kind fails here. No connection or other set-up is needed.
 */
#include "ODBC/AttributeKeyMaps.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace ODBC {
namespace {

using Support::AttributeData;

// Must differ from every type constant and every key in the tables below, since it stands for a
// missing one in both roles.
constexpr int32_t NONE = -100; // no kind: refused

TEST(AttributeKeyMapsTest, InfoValueKinds)
{
    struct KindCase
    {
        uint16_t m_infoType;
        int32_t m_kind;
    };
    const KindCase cases[] = {
        {SQL_MAX_DRIVER_CONNECTIONS, AttributeData::TYPE_UINT16},
        {SQL_DRIVER_NAME, AttributeData::TYPE_WSTRING},
        {SQL_DRIVER_HDBC, AttributeData::TYPE_UINT_NATIVE},
        {SQL_ACTIVE_ENVIRONMENTS, AttributeData::TYPE_UINT16},
        {SQL_BOOKMARK_PERSISTENCE, AttributeData::TYPE_UINT32},
        {SQL_FETCH_DIRECTION, AttributeData::TYPE_INT32},
        {SQL_SERVER_NAME, AttributeData::TYPE_WSTRING},
        {SQL_CURSOR_COMMIT_BEHAVIOR, AttributeData::TYPE_UINT16},
        {SQL_ODBC_API_CONFORMANCE, AttributeData::TYPE_INT16},
        {SQL_CONVERT_GUID, AttributeData::TYPE_UINT32},
        {SQL_DTC_TRANSITION_COST, NONE},
        {SQL_COLLATION_SEQ, AttributeData::TYPE_WSTRING},
        {SQL_CURSOR_SENSITIVITY, AttributeData::TYPE_UINT32},
        {SQL_ODBC_INTERFACE_CONFORMANCE, AttributeData::TYPE_UINT32},
        {SQL_XOPEN_CLI_YEAR, AttributeData::TYPE_WSTRING},
        {SQL_IDENTIFIER_CASE, AttributeData::TYPE_UINT16},
        {10005, AttributeData::TYPE_UINT16},
        {SQL_ASYNC_MODE, AttributeData::TYPE_UINT32},
        {SQL_ASYNC_DBC_FUNCTIONS, AttributeData::TYPE_UINT32},
        {174, NONE},
        {9999, NONE},
        {10006, NONE},
        {10020, NONE},
        {10024, NONE},
        {65535, NONE},
    };
    for (const KindCase& c : cases)
    {
        // A refused type has to throw. If the call returned a kind for a NONE row, the comparison
        // with -100 would fail; if it threw for a row with a kind, the first check in the handler
        // would. Type 10005 must return TYPE_UINT16, while its neighbour 10006 must end in the
        // handler.
        try
        {
            EXPECT_EQ(c.m_kind, AttributeKeyMaps::GetInfoValueKind(c.m_infoType)) << c.m_infoType;
        }
        catch (const Support::ErrorException& e)
        {
            EXPECT_EQ(NONE, c.m_kind) << c.m_infoType;
            EXPECT_EQ(Support::DIAG_HY000, e.GetDiagState());
            EXPECT_EQ(Support::orvel_wstring(u"InvalidGetInfoField"), e.GetMessageKey());
        }
    }
}

// Every information type the data store keeps has a kind to read it as.
TEST(AttributeKeyMapsTest, EveryMappedInfoTypeHasAKind)
{
    // The counter is wider than the 16-bit type it stands for: a uint16_t would wrap from 65535 to
    // 0 and the loop would never end.
    for (uint32_t infoType = 0; infoType <= 0xFFFF; ++infoType)
    {
        int32_t key = 0;
        const uint16_t type = static_cast<uint16_t>(infoType);
        // Being found in one map is enough, so the later lookups are skipped then; the key itself
        // does not matter here.
        if (AttributeKeyMaps::FindDriverInfoKey(type, key) ||
            AttributeKeyMaps::FindEnvironmentInfoKey(type, key) ||
            AttributeKeyMaps::FindConnectionInfoKey(type, key))
        {
            EXPECT_NO_THROW(AttributeKeyMaps::GetInfoValueKind(type)) << infoType;
        }
    }
}

TEST(AttributeKeyMapsTest, PropertyKeys)
{
    struct KeyCase
    {
        // The three lookups share one signature, so a row can name the map it asks.
        bool (*m_find)(uint16_t, int32_t&);
        uint16_t m_infoType;
        int32_t m_key; // NONE: absent
    };
    const KeyCase cases[] = {
        {AttributeKeyMaps::FindDriverInfoKey, SQL_DRIVER_NAME, 3},
        {AttributeKeyMaps::FindDriverInfoKey, SQL_ASYNC_DBC_FUNCTIONS, 28},
        {AttributeKeyMaps::FindDriverInfoKey, SQL_DATABASE_NAME, NONE},
        {AttributeKeyMaps::FindEnvironmentInfoKey, SQL_MAX_DRIVER_CONNECTIONS, 2},
        {AttributeKeyMaps::FindConnectionInfoKey, SQL_DATABASE_NAME, 22},
        {AttributeKeyMaps::FindConnectionInfoKey, SQL_DRIVER_NAME, NONE},
        {AttributeKeyMaps::FindConnectionInfoKey, 10022, 64},
        {AttributeKeyMaps::FindConnectionInfoKey, SQL_DRIVER_HDBC, NONE},
    };
    for (const KeyCase& c : cases)
    {
        // Starts as the sentinel so that the key check also proves a miss leaves the output alone.
        // SQL_DATABASE_NAME in the driver map must return false with the key still -100; in the
        // connection map it must return true with 22.
        int32_t key = NONE;
        EXPECT_EQ(NONE != c.m_key, c.m_find(c.m_infoType, key)) << c.m_infoType;
        EXPECT_EQ(c.m_key, key) << c.m_infoType;
    }
    // The current catalog is one data-store value for the attribute and the
    // information type.
    int32_t attributeKey = 0;
    // Stops the test on a miss, as the key would then mean nothing. The 22 must match the key of
    // SQL_DATABASE_NAME in the table above.
    ASSERT_TRUE(AttributeKeyMaps::FindConnectionAttributeKey(SQL_ATTR_CURRENT_CATALOG, attributeKey));
    EXPECT_EQ(22, attributeKey);
    int32_t environmentKey = 0;
    EXPECT_TRUE(AttributeKeyMaps::FindEnvironmentAttributeKey(SQL_ATTR_ODBC_VERSION, environmentKey));
    EXPECT_EQ(3, environmentKey);
    EXPECT_FALSE(AttributeKeyMaps::FindEnvironmentAttributeKey(SQL_ATTR_CONNECTION_POOLING, environmentKey));
}

TEST(AttributeKeyMapsTest, StatementAttributeClasses)
{
    // In the rows with a type, exactly one of own-stored, inherited, descriptor field and
    // descriptor handle is set. Read-only comes on top of one of them, as for SQL_ATTR_ROW_NUMBER
    // (own-stored) and SQL_ATTR_IMP_PARAM_DESC (a handle).
    struct ClassCase
    {
        int32_t m_attribute;
        int32_t m_type; // NONE: not a statement attribute
        bool m_ownStored;
        bool m_inherited;
        bool m_readOnly;
        bool m_descriptorField;
        bool m_descriptorHandle;
    };
    const ClassCase cases[] = {
        {SQL_ATTR_QUERY_TIMEOUT, AttributeData::TYPE_UINT_NATIVE, false, true, false, false, false},
        {SQL_ATTR_CURSOR_TYPE, AttributeData::TYPE_UINT_NATIVE, true, false, false, false, false},
        {SQL_ATTR_ROW_NUMBER, AttributeData::TYPE_UINT_NATIVE, true, false, true, false, false},
        {SQL_ATTR_ROW_ARRAY_SIZE, AttributeData::TYPE_UINT_NATIVE, false, false, false, true, false},
        {SQL_ATTR_ROW_STATUS_PTR, AttributeData::TYPE_POINTER, false, false, false, true, false},
        {SQL_ATTR_APP_ROW_DESC, AttributeData::TYPE_POINTER, false, false, false, false, true},
        {SQL_ATTR_IMP_PARAM_DESC, AttributeData::TYPE_POINTER, false, false, true, false, true},
        {SQL_ATTR_CURSOR_SENSITIVITY, AttributeData::TYPE_UINT_NATIVE, true, false, false, false, false},
        {SQL_ATTR_METADATA_ID, AttributeData::TYPE_UINT_NATIVE, true, false, false, false, false},
        {8, NONE, false, false, false, false, false},
        {16, NONE, false, false, false, false, false},
    };
    for (const ClassCase& c : cases)
    {
        // Names the attribute in each failure of this row, since the checks below carry no
        // message.
        SCOPED_TRACE(c.m_attribute);
        int32_t type = NONE;
        EXPECT_EQ(NONE != c.m_type, AttributeKeyMaps::FindStatementAttributeType(c.m_attribute, type));
        EXPECT_EQ(c.m_type, type);
        EXPECT_EQ(c.m_ownStored, AttributeKeyMaps::IsOwnStoredStatementAttribute(c.m_attribute));
        EXPECT_EQ(c.m_inherited, AttributeKeyMaps::IsInheritedStatementAttribute(c.m_attribute));
        EXPECT_EQ(c.m_readOnly, AttributeKeyMaps::IsReadOnlyStatementAttribute(c.m_attribute));
        EXPECT_EQ(c.m_descriptorField, AttributeKeyMaps::IsDescriptorFieldAttribute(c.m_attribute));
        EXPECT_EQ(c.m_descriptorHandle, AttributeKeyMaps::IsDescriptorHandleAttribute(c.m_attribute));
        if (NONE == c.m_type)
        {
            // An unknown attribute is reported in two ways: the Find lookup returns false, this
            // one throws.
            EXPECT_THROW(AttributeKeyMaps::GetAttributeValueType(c.m_attribute), Support::ErrorException);
        }
    }
}

} // namespace
} // namespace ODBC
} // namespace Orvel
