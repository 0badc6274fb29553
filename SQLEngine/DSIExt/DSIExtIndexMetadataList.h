#pragma once

#include <cstdint>
#include <map>

#include "SQLEngine/DSIExt/DSIExtIndexColumn.h"
#include "Support/AutoVector.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// Index types as SQLStatistics reports them (TYPE).
constexpr int16_t INDEX_TYPE_CLUSTERED = 1;
constexpr int16_t INDEX_TYPE_HASHED = 2;
constexpr int16_t INDEX_TYPE_OTHER = 3;

// The description of one index of a table, as the catalog functions read it:
// its name, its key columns in key order, whether it is the primary key and
// whether it is unique.
class DSIExtIndexMetadata
{
public:
    virtual ~DSIExtIndexMetadata() = default;

    virtual Support::orvel_wstring GetName() = 0;
    // The key columns in key order, owned by the description; none by default.
    virtual const Support::AutoVector<DSIExtIndexColumn>& GetColumns();
    // INDEX_TYPE_OTHER by default.
    virtual int16_t GetIndexType() { return INDEX_TYPE_OTHER; }
    virtual bool IsPrimaryKey() { return false; }
    virtual bool IsUnique() { return false; }
    // Table column number -> index column number, for the table columns the
    // index holds; none by default.
    virtual const std::map<uint16_t, uint16_t>& GetColumnMap();
    // Whether the index's seeks yield their entries in ascending bookmark
    // order.
    virtual bool KeepsBookmarkOrder() { return false; }
};

// The indexes of a table, looked up by name or position.
class IIndexMetadataList
{
public:
    virtual ~IIndexMetadataList() = default;

    // Null when no index has the name.
    virtual DSIExtIndexMetadata* FindIndex(const Support::orvel_wstring& name) = 0;
    // SEInvalidArgumentException for a position at or past the count.
    virtual DSIExtIndexMetadata* GetIndex(uint32_t position) = 0;
    virtual uint32_t GetIndexCount() = 0;
};

class DSIExtIndexMetadataList : public IIndexMetadataList
{
public:
    explicit DSIExtIndexMetadataList(bool isCaseSensitive = false) : m_isCaseSensitive(isCaseSensitive) {}

    // Names compare exactly with case sensitivity, else by case folding; a
    // NULL name matches a NULL name only.
    DSIExtIndexMetadata* FindIndex(const Support::orvel_wstring& name) override;
    DSIExtIndexMetadata* GetIndex(uint32_t position) override;
    uint32_t GetIndexCount() override { return static_cast<uint32_t>(m_indexes.size()); }

    // Takes the description.
    void AddIndex(DSIExtIndexMetadata* index) { m_indexes.push_back(index); }

private:
    Support::AutoVector<DSIExtIndexMetadata> m_indexes;
    bool m_isCaseSensitive;
};

} // namespace SQLEngine
} // namespace Orvel
