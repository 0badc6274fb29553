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
    : m_hiddenKeyLength(0), m_keyColumnIndex(NO_KEY_COLUMN), m_columns(columns)
{}

TemporaryTableInfo::~TemporaryTableInfo() {}

void TemporaryTableInfo::MakeHiddenKeyColumn(uint16_t keyLength)
{
    Support::AutoPtr<Support::SqlTypeMetadata> metadata =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(-3, false, 0);
    metadata->SetLengthOrIntervalPrecision(keyLength);
    Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata(DSI::GetDefaultCollation()));
    columnMetadata->m_columnLength = keyLength;
    m_hiddenKeyColumn = Support::AutoPtr<DSI::IColumn>(new DSI::DSIColumn(std::move(metadata), std::move(columnMetadata)));
    m_keyHolder = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(m_hiddenKeyColumn->GetMetadata());
    m_keyHolder->SetLength(keyLength);
    m_hiddenKeyLength = keyLength;
    m_keyColumnIndex = m_columns->GetColumnCount();
}

} // namespace SQLEngine
} // namespace Orvel
