/*
 * Builds the parts of a temporary table's column description that need the full column, metadata
 * and cache types. A new description starts with no key and no cache; a derived description adds
 * the hidden key through MakeHiddenKeyColumn and supplies a cache by overriding MakeLongDataCache.
 */
#include "SQLEngine/Executor/TemporaryTable/TemporaryTableInfo.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/DSIDefaultCollation.h"
#include "SQLEngine/Executor/TemporaryTable/LongDataCacheTable.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

TemporaryTableInfo::TemporaryTableInfo(DSI::IColumns* columns)
    : m_hiddenKeyLength(0), m_keyColumnIndex(NO_KEY_COLUMN), m_columns(columns),
      m_visibleColumnCount(columns->GetColumnCount())
{}

// Defined here, where LongDataCacheTable is a complete type, because the unique_ptr member must be
// able to delete it.
TemporaryTableInfo::~TemporaryTableInfo() {}

LongDataCacheTable* TemporaryTableInfo::ObtainLongDataCache()
{
    // Either flag is enough to ask for a cache; while MakeLongDataCache yields null, each call
    // asks again.
    if (!m_longDataCache && (m_hasLongDataCache || m_hasLongNumberColumns))
    {
        m_longDataCache.reset(MakeLongDataCache());
    }
    return m_longDataCache.get();
}

DSI::IColumn* TemporaryTableInfo::MakeBinaryColumn(uint16_t length)
{
    Support::AutoPtr<Support::SqlTypeMetadata> metadata =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(-3, false, 0);
    metadata->SetLengthOrIntervalPrecision(length);
    Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata(DSI::GetDefaultCollation()));
    columnMetadata->m_columnLength = length;
    return new DSI::DSIColumn(std::move(metadata), std::move(columnMetadata));
}

void TemporaryTableInfo::MakeHiddenKeyColumn(uint16_t keyLength)
{
    m_hiddenKeyColumn = Support::AutoPtr<DSI::IColumn>(MakeBinaryColumn(keyLength));
    // The holder is made over metadata the column owns, so the column has to be stored first.
    m_keyHolder = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(m_hiddenKeyColumn->GetMetadata());
    m_keyHolder->SetLength(keyLength);
    m_hiddenKeyLength = keyLength;
    // The key sits just past the visible columns: with three of them its index is 3.
    m_keyColumnIndex = m_columns->GetColumnCount();
}

} // namespace SQLEngine
} // namespace Orvel
