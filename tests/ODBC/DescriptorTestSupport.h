#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "DSI/DSIDefaultCollation.h"
#include "DSI/IColumns.h"
#include "DSI/IQueryExecutor.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ImplicitAppDescriptor.h"
#include "Support/CriticalSection.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/ODBC/TestHandles.h"

namespace Orvel {
namespace ODBC {
namespace Test {

// A result column whose every attribute a test sets.
class FakeColumn : public DSI::IColumn
{
public:
    // Only the SQL type and signedness go into the metadata. The column size is kept beside it, so
    // changing m_columnSize later leaves m_metadata as it was.
    explicit FakeColumn(int16_t sqlType, uint64_t columnSize = 10, bool isUnsigned = false)
        : m_metadata(
              Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, 0)),
          m_columnSize(columnSize)
    {}

    uint64_t GetColumnSize() override { return m_columnSize; }
    int32_t GetSearchable() override { return m_searchable; }
    void GetLabel(Support::orvel_wstring& label) override { label = m_label; }
    void GetName(Support::orvel_wstring& name) override { name = m_name; }
    void GetTableName(Support::orvel_wstring& tableName) override { tableName = m_tableName; }
    void GetCatalogName(Support::orvel_wstring& catalogName) override
    {
        catalogName = Support::orvel_wstring(u"cat");
    }
    void GetSchemaName(Support::orvel_wstring& schemaName) override
    {
        schemaName = Support::orvel_wstring(u"ks");
    }
    // The column keeps ownership: the pointer is good only while this column holds its metadata.
    Support::SqlTypeMetadata* GetMetadata() override { return m_metadata.Get(); }
    DSI::DSIColumnMetadata* GetColumnMetadata() override { return nullptr; }
    int32_t GetUpdatable() override { return m_updatable; }
    void LogColumn(Support::ILogger*) override {}
    bool IsAutoUnique() override { return false; }
    bool IsCaseSensitive() override { return true; }
    int32_t IsNullable() override { return m_nullable; }
    bool IsUnnamed() override { return m_isUnnamed; }
    bool IsReservedFlagSet() override { return false; }
    int32_t GetCollatingCoercibility() override { return 0; }
    Support::SharedPtr<DSI::ICollation> GetCollation() override { return DSI::GetDefaultCollation(); }

    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    uint64_t m_columnSize;
    int32_t m_searchable = SQL_SEARCHABLE;
    int32_t m_updatable = SQL_ATTR_READONLY;
    int32_t m_nullable = SQL_NULLABLE;
    bool m_isUnnamed = false;
    Support::orvel_wstring m_label = Support::orvel_wstring(u"label");
    Support::orvel_wstring m_name = Support::orvel_wstring(u"name");
    Support::orvel_wstring m_tableName = Support::orvel_wstring(u"tbl");
};

class FakeColumns : public DSI::IColumns
{
public:
    // The number is used directly as a zero-based index, so with two columns 0 and 1 are valid and
    // 2 makes at() throw std::out_of_range.
    DSI::IColumn* GetColumn(uint16_t columnNumber) override { return &m_columns.at(columnNumber); }
    uint16_t GetColumnCount() override { return static_cast<uint16_t>(m_columns.size()); }
    void LogColumns(Support::ILogger*) override {}

    // Fill this before handing out column pointers: GetColumn returns addresses of elements, and
    // growth of the vector may move them.
    std::vector<FakeColumn> m_columns;
};

// A query executor whose parameter description a test scripts.
class FakeQueryExecutor : public DSI::IQueryExecutor
{
public:
    void PopulateParameters(DSI::IParameterRegistrar* registrar) override
    {
        // Calling an empty std::function throws, so a test that sets no script gets an executor
        // that registers nothing.
        if (m_populate)
        {
            m_populate(*registrar);
        }
    }

    // Nothing here executes: the rest of the executor's interface is inert.
    bool CancelExecute() override { return false; }
    void ClearCancel() override {}
    void PushParamData(int64_t, DSI::IParameterSource*) override {}
    void FinalizePushedParamData() override {}
    void Execute(Support::IWarningListener*, DSI::IParamSetIterator*, DSI::IParamSetIterator*,
                 DSI::IParamSetStatusList*) override
    {}
    DSI::IResults* GetResults() override { return nullptr; }
    // Stays 0 whatever m_populate registers; the two are not linked.
    uint16_t GetNumParams() override { return 0; }

    std::function<void(DSI::IParameterRegistrar&)> m_populate;
};

// The four descriptors of one statement over the test data store, with the
// lock and bookmark switch a statement would give its row descriptor.
class DescriptorHarness : public ::testing::Test
{
protected:
    // The initializers already call Conn() and NextHandle(), which works because m_handles is
    // declared, and so built, before the descriptors. The lambda reads m_bookmarksOn at each call,
    // so a test can switch bookmarks after construction.
    DescriptorHarness()
        : m_ipd(NextHandle(), Conn(), Conn().GetDiagnostics()),
          m_ird(NextHandle(), Conn(), Conn().GetDiagnostics(), m_statementLock,
                [this] { return m_bookmarksOn; }),
          m_apd(NextHandle(), Conn(), Conn().GetDiagnostics(), false),
          m_ard(NextHandle(), Conn(), Conn().GetDiagnostics(), true)
    {}

    Connection& Conn() { return *m_handles.m_connection; }
    uintptr_t NextHandle() { return m_handles.m_driver.GetNextHandle(); }

    // The SQLSTATE of the descriptor's first record; empty when there is none.
    static std::u16string State(Descriptor& descriptor)
    {
        // Five characters and a terminator; the zero fill makes the result an empty string if the
        // call writes nothing.
        char16_t state[6] = {};
        descriptor.GetDiagnostics().SQLGetDiagRec(1, state, nullptr, nullptr, 0, nullptr);
        return state;
    }
    static std::u16string Message(Descriptor& descriptor)
    {
        // Room for 511 characters and the terminator, zeroed for the same reason as in State.
        char16_t message[512] = {};
        descriptor.GetDiagnostics().SQLGetDiagRec(1, nullptr, nullptr, message, 512, nullptr);
        return message;
    }

    // SQLSetDescField with an integer value.
    static SQLRETURN Set(Descriptor& descriptor, int16_t record, int16_t field, intptr_t value)
    {
        // ODBC passes integer fields in the pointer argument itself, so the value is cast, not
        // pointed to. Fields that take a string or a real address need a direct call.
        return descriptor.SQLSetDescFieldW(record, field, reinterpret_cast<SQLPOINTER>(value), 0);
    }
    // SQLGetDescField of a number of the type's width (0 after an error).
    template <typename T> static T Get(Descriptor& descriptor, int16_t record, int16_t field)
    {
        // T must be as wide as the field, since ODBC ignores the buffer length for integer fields:
        // reading a 32-bit field into an int16_t would write past the variable. The return code is
        // dropped, so a test that must tell a stored 0 from an error checks State too.
        T value = 0;
        descriptor.SQLGetDescFieldW(record, field, &value, sizeof(value), nullptr);
        return value;
    }

    // Must stay first: the descriptors below take their connection and handle values from it, and
    // reverse destruction ends them before it.
    TestHandles m_handles;
    // Declared ahead of m_ird, which receives it in its constructor, so that it outlives that
    // descriptor.
    Support::CriticalSection m_statementLock;
    bool m_bookmarksOn = false;
    ImplParamDescriptor m_ipd;
    ImplRowDescriptor m_ird;
    ImplicitAppDescriptor m_apd;
    ImplicitAppDescriptor m_ard;
};

} // namespace Test
} // namespace ODBC
} // namespace Orvel
