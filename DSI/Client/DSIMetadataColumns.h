#pragma once

#include "DSI/Client/DSIMetadataColumn.h"
#include "DSI/IColumns.h"
#include "Support/AutoVector.h"

namespace Orvel {
namespace DSI {

// The columns of a catalog result: its column definitions, then the custom
// columns of its source. Owns nothing; the result that made it outlives it.
class DSIMetadataColumns : public IColumns
{
public:
    DSIMetadataColumns(const Support::AutoVector<DSIMetadataColumn>* definitions,
                       const Support::AutoVector<DSIMetadataColumn>* customColumns)
        : m_definitions(definitions), m_customColumns(customColumns)
    {}

    IColumn* GetColumn(uint16_t columnNumber) override;
    uint16_t GetColumnCount() override;
    void LogColumns(Support::ILogger* logger) override;

private:
    const Support::AutoVector<DSIMetadataColumn>* m_definitions;
    const Support::AutoVector<DSIMetadataColumn>* m_customColumns;
};

} // namespace DSI
} // namespace Orvel
