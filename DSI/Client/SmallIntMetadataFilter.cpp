/*
 * Tests a 16-bit column value of the current row against a fixed number. The row's value arrives
 * through the holder that GetFilterData returns, and Matches reads that same holder, so for each
 * row the holder has to be fetched and filled before Matches is called.
 */
#include "DSI/Client/SmallIntMetadataFilter.h"

#include <cstring>

#include "DSI/Client/DSIMetadataColumnTag.h"
#include "DSI/Client/MetadataRestrictionGenerator.h"
#include "DSI/DSITrace.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

constexpr int16_t SQL_SMALLINT_CODE = 5;

} // namespace

SmallIntMetadataFilter::SmallIntMetadataFilter(int32_t columnTag, int16_t value)
    : IMetadataFilter(columnTag), m_value(value),
      m_metadata(SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_SMALLINT_CODE, false, 0)),
      m_data(SqlDataFactory::GetInstance()->MakeNewSqlData(m_metadata.Get()))
{}

SmallIntMetadataFilter::~SmallIntMetadataFilter()
{
    // The holder was made from m_metadata, so it is released first.
    m_data.Reset(nullptr);
}

SqlData* SmallIntMetadataFilter::GetFilterData()
{
    // Wipes the NULL mark and value of the previous row, so that neither carries over into the
    // next test.
    m_data->SetNull(false);
    std::memset(m_data->GetBuffer(), 0, sizeof(int16_t));
    return m_data.Get();
}

bool SmallIntMetadataFilter::Matches()
{
    if (m_data->IsNull())
    {
        return TAG_SCOPE == m_columnTag;
    }
    int16_t row = 0;
    std::memcpy(&row, m_data->GetBuffer(), sizeof(row));
    // With the value 1, scope rows 1 and 2 pass and 0 fails; on another column only 1 passes.
    return (TAG_SCOPE == m_columnTag) ? (row >= m_value) : (row == m_value);
}

void SmallIntMetadataFilter::LogFilter(ILogger* logger)
{
    DSITrace::LogEntry(logger, "SmallIntMetadataFilter", "LogFilter");
    DSITrace::LogLine(logger, "SmallIntMetadataFilter", "LogFilter",
                      "Filter value is " + std::to_string(m_value));
}

void SmallIntMetadataFilter::Accept(MetadataRestrictionGenerator& generator)
{
    generator.VisitSmallIntFilter(this);
}

} // namespace DSI
} // namespace Orvel
