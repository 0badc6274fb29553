#pragma once

#include <cstddef>
#include <vector>

#include "DSI/Client/DSIMetadataSource.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace CassandraODBC {

// A catalog list of names: the single catalog, or the keyspaces as schemas.
// It can be walked again after CloseCursor.
class CONameListMetadataSource : public DSI::DSIMetadataSource
{
public:
    // nameTag: the column the names fill (TABLE_CAT or TABLE_SCHEM).
    CONameListMetadataSource(const DSI::DSIMetadataRestrictions& restrictions,
                             std::vector<Support::orvel_wstring> names, DSI::DSIMetadataColumnTag nameTag)
        : DSIMetadataSource(restrictions), m_names(std::move(names)), m_nameTag(nameTag)
    {}

    void CloseCursor() override { m_isStarted = false; }
    // The name for the name tag; every other column is NULL.
    bool GetMetadata(DSI::DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;
    // Every move is to the next name.
    bool Move(int32_t direction, int64_t offset) override;

private:
    std::vector<Support::orvel_wstring> m_names;
    size_t m_index = 0;
    DSI::DSIMetadataColumnTag m_nameTag;
    bool m_isStarted = false;
};

// SQLTables for catalogs: the one catalog "Cassandra".
class COCatalogsMetadataSource : public CONameListMetadataSource
{
public:
    COCatalogsMetadataSource(const DSI::DSIMetadataRestrictions& restrictions,
                             std::vector<Support::orvel_wstring> names)
        : CONameListMetadataSource(restrictions, std::move(names), DSI::TAG_CATALOG_NAME)
    {}
};

// SQLTables for schemas: the keyspaces.
class COSchemasMetadataSource : public CONameListMetadataSource
{
public:
    COSchemasMetadataSource(const DSI::DSIMetadataRestrictions& restrictions,
                            std::vector<Support::orvel_wstring> names)
        : CONameListMetadataSource(restrictions, std::move(names), DSI::TAG_SCHEMA_NAME)
    {}
};

} // namespace CassandraODBC
} // namespace Orvel
