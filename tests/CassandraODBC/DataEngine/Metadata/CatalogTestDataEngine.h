#pragma once

#include <string>

#include "CassandraODBC/CassandraError.h"
#include "CassandraODBC/ConnectionSettings.h"
#include "CassandraODBC/DataEngine/CassandraTableRecord.h"
#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"
#include "CassandraODBC/DataEngine/Metadata/COForeignKeysMetadataSource.h"
#include "CassandraODBC/DataEngine/Metadata/COMetadataHelper.h"
#include "CassandraODBC/DataEngine/Metadata/COMetadataTable.h"
#include "CassandraODBC/DataEngine/Metadata/CONameListMetadataSource.h"
#include "CassandraODBC/DataEngine/Metadata/COPrimaryKeysMetadataSource.h"
#include "CassandraODBC/DataEngine/Metadata/COStatisticsMetadataSource.h"
#include "CassandraODBC/DataEngine/Metadata/COTypeInfoMetadataSource.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/DSIStatement.h"
#include "SQLEngine/DSIExt/DSIExtSimpleResultSet.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

// A statement of the catalog tests; its data engine is made by the test.
class CatalogTestStatement : public DSI::DSIStatement
{
public:
    explicit CatalogTestStatement(DSI::IConnection* connection) : DSIStatement(connection) {}
    Support::AutoPtr<DSI::IDataEngine> CreateDataEngine() override
    {
        return Support::AutoPtr<DSI::IDataEngine>();
    }
};

// A table of the schema cache with the columns the driver builds for it;
// it reads no rows: the catalog sources only ask for its names and columns.
class CatalogTestTable : public SQLEngine::DSIExtSimpleResultSet
{
public:
    CatalogTestTable(const CassandraTableRecord& record, const ConnectionSettings& settings)
        : m_record(record), m_columns(true)
    {
        CassandraTypeMapping::BuildTableColumns(record, settings, m_columns);
    }

    bool RetrieveData(uint16_t, Support::SqlData*, int64_t, int64_t) override { return false; }
    bool HasRowCount() override { return false; }
    int64_t GetRowCount() override { return -1; }
    DSI::IColumns* GetSelectColumns() override { return &m_columns; }
    void GetCatalogName(Support::orvel_wstring& name) override
    {
        name = Support::orvel_wstring(CASSANDRA_CATALOG_NAME);
    }
    void GetSchemaName(Support::orvel_wstring& name) override
    {
        name = Support::orvel_wstring::FromUtf8(m_record.GetKeyspace());
    }
    void GetTableName(Support::orvel_wstring& name) override
    {
        name = Support::orvel_wstring::FromUtf8(m_record.GetDisplayName());
    }

protected:
    void DoCloseCursor() override {}
    void DoReset() override {}
    bool MoveToNextRow() override { return false; }

private:
    CassandraTableRecord m_record;
    DSI::DSIResultSetColumns m_columns;
};

// A data engine over a schema cache the test fills, answering the catalog
// functions with the driver's sources as the driver's data engine does
// (SQLTables and SQLColumns through the engine's own sources over the
// metadata helper). A table opens when its
// catalog is "Cassandra" or NULL and its keyspace and name match a record,
// exactly or, when no record matches exactly, without regard to case (as
// names written without quotes find tables). A table named in m_failingTable
// fails to open.
class CatalogTestDataEngine : public SQLEngine::DSIExtSqlDataEngine
{
public:
    CatalogTestDataEngine(DSI::IStatement* statement, const ConnectionSettings& settings)
        : DSIExtSqlDataEngine(statement, true), m_settings(settings)
    {}

    Support::AutoPtr<DSI::DSIMetadataSource>
    MakeNewMetadataTable(int32_t tableId, const DSI::DSIMetadataRestrictions& restrictions,
                         const Support::orvel_wstring&, const Support::orvel_wstring&, bool) override
    {
        typedef Support::AutoPtr<DSI::DSIMetadataSource> Source;
        switch (tableId)
        {
        case DSI::METADATA_CATALOGS_ONLY:
            return Source(
                new COCatalogsMetadataSource(restrictions, {Support::orvel_wstring(CASSANDRA_CATALOG_NAME)}));
        case DSI::METADATA_SCHEMAS_ONLY:
            return Source(new COSchemasMetadataSource(restrictions, m_keyspaces));
        case DSI::METADATA_FOREIGN_KEYS:
            return Source(new COForeignKeysMetadataSource(restrictions, this, m_schemaCache));
        case DSI::METADATA_PRIMARY_KEYS:
            return Source(new COPrimaryKeysMetadataSource(restrictions, this, m_schemaCache));
        case DSI::METADATA_STATISTICS:
            return Source(new COStatisticsMetadataSource(restrictions, this, m_schemaCache, m_client));
        case DSI::METADATA_TYPE_INFO:
            return Source(
                new COTypeInfoMetadataSource(&m_settings, restrictions, nullptr, IsOdbc3Behavior()));
        default:
            return Source();
        }
    }
    Support::AutoPtr<SQLEngine::DSIExtMetadataHelper> CreateMetadataHelper() override
    {
        return Support::AutoPtr<SQLEngine::DSIExtMetadataHelper>(new COMetadataHelper(m_schemaCache));
    }

    Support::SharedPtr<SQLEngine::DSIExtResultSet> OpenTable(const Support::orvel_wstring& catalogName,
                                                             const Support::orvel_wstring& schemaName,
                                                             const Support::orvel_wstring& tableName,
                                                             int32_t) override
    {
        ++m_openCount;
        if ((!catalogName.IsNull() && !IsCassandraCatalog(catalogName)) || tableName.IsNull())
        {
            return Support::SharedPtr<SQLEngine::DSIExtResultSet>();
        }
        if (tableName == m_failingTable)
        {
            throw Support::ErrorException(Support::DIAG_HY000, COMPONENT_ID_CASSANDRA,
                                          Support::orvel_wstring(u"COExecutionFailed"));
        }
        const CassandraTableRecord* found = nullptr;
        for (const auto& entry : m_schemaCache)
        {
            const Support::orvel_wstring keyspace =
                Support::orvel_wstring::FromUtf8(entry.second.GetKeyspace());
            const Support::orvel_wstring name =
                Support::orvel_wstring::FromUtf8(entry.second.GetDisplayName());
            const bool schemaMatches = schemaName.IsNull() || (keyspace == schemaName);
            if (schemaMatches && (name == tableName))
            {
                found = &entry.second;
                break;
            }
            if ((nullptr == found) && (schemaName.IsNull() || keyspace.IsEqual(schemaName, false)) &&
                name.IsEqual(tableName, false))
            {
                found = &entry.second;
            }
        }
        if (nullptr == found)
        {
            return Support::SharedPtr<SQLEngine::DSIExtResultSet>();
        }
        return Support::SharedPtr<SQLEngine::DSIExtResultSet>(new CatalogTestTable(*found, m_settings));
    }

    CassandraTableMap m_schemaCache;
    std::vector<Support::orvel_wstring> m_keyspaces;
    // Reads secondary indexes when set.
    CassandraClient* m_client = nullptr;
    Support::orvel_wstring m_failingTable;
    int32_t m_openCount = 0;

private:
    const ConnectionSettings& m_settings;
};

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
