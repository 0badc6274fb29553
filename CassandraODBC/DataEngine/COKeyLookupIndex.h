#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "SQLEngine/DSIExt/DSIExtIndex.h"
#include "SQLEngine/DSIExt/DSIExtIndexMetadataList.h"
#include "SQLEngine/Executor/TemporaryTable/ColumnSubsetView.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace CassandraODBC {

class COTable;

// A table's partition key as an index that holds every column of the table
// (as the engine numbers them): the engine seeks it with the whole key, and
// each seek is one prepared CQL SELECT of the key's partition.
class COKeyLookupIndexMetadata : public SQLEngine::DSIExtIndexMetadata
{
public:
    // The engine's column numbers of the key columns, in key order, of a
    // table of columnCount engine columns; the table must outlive it.
    COKeyLookupIndexMetadata(DSI::IColumns* columns, const std::vector<uint16_t>& keyColumns);

    Support::orvel_wstring GetName() override { return Support::orvel_wstring(u"PRIMARY"); }
    const Support::AutoVector<SQLEngine::DSIExtIndexColumn>& GetColumns() override { return m_columns; }
    bool IsPrimaryKey() override { return true; }
    const std::map<uint16_t, uint16_t>& GetColumnMap() override { return m_columnMap; }
    const std::vector<uint16_t>& GetKeyColumns() const noexcept { return m_keyColumns; }
    DSI::IColumns* GetKeyColumnList() { return &m_keyColumnList; }

private:
    std::vector<uint16_t> m_keyColumns;
    Support::AutoVector<SQLEngine::DSIExtIndexColumn> m_columns;
    SQLEngine::ColumnSubsetView m_keyColumnList;
    std::map<uint16_t, uint16_t> m_columnMap;
};

// The opened index: a seek turns the key values into the lookup's bound
// values and sends it; the rows are then the table's own, read as a scan
// reads them.
class COKeyLookupIndex : public SQLEngine::DSIExtIndex
{
public:
    // Neither is owned; both outlive the index.
    COKeyLookupIndex(COTable* table, COKeyLookupIndexMetadata* metadata);

    DSI::IColumns* GetKeyColumns() override { return m_metadata->GetKeyColumnList(); }
    bool IsPartialKeySeekSupported() override { return false; }
    bool IsColumnConditionSupported(SQLEngine::DSIExtColumnConditionType, uint16_t) override { return false; }
    // A NULL key value finds nothing without a query; a seek without a
    // condition is refused (a lookup never scans the table).
    void Seek(const SQLEngine::DSIExtSeekCondition* condition) override;
    void Open() override {}
    void Close() override {}
    SQLEngine::DSIExtIndexMetadata* GetMetadata() override { return m_metadata; }
    bool MoveNext() override;
    // Sends the last lookup again.
    void Rewind() override;
    bool RetrieveData(uint16_t indexColumn, Support::SqlData* data, int64_t offset, int64_t maxSize) override;

private:
    COTable* m_table;
    COKeyLookupIndexMetadata* m_metadata;
    // The last seek's key values, in key order.
    std::vector<Support::AutoPtr<Support::SqlData>> m_keyValues;
    bool m_isSought = false;
    bool m_hasNullKey = false;
};

} // namespace CassandraODBC
} // namespace Orvel
