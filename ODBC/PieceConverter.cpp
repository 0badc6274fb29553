/*
 * Keeps the state that piecewise delivery of a value rests on: how far it has been read, whether
 * more remains, and how it ends on NULL or starts again.
 */
#include "ODBC/PieceConverter.h"

#include "ODBC/ODBCInternalException.h"
#include "ODBC/PieceDataRetriever.h"
#include "ODBC/SqlDataSource.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"

namespace Orvel {
namespace ODBC {

PieceConverter::PieceConverter(PieceDataRetriever& owner, DataSource& source, int16_t cType, bool needsReset,
                               bool reportTotals)
    : m_owner(owner), m_source(source), m_target(nullptr), m_cType(cType), m_offset(0), m_moreData(true),
      m_needsReset(needsReset), m_reportTotals(reportTotals)
{}

// The target is kept, so the next value goes to the same buffer unless another is set.
void PieceConverter::Restart()
{
    m_offset = 0;
    m_moreData = true;
    if (m_needsReset)
    {
        Reset();
    }
}

void PieceConverter::DeliverNull(int64_t* indicator)
{
    if (0 != m_offset)
    {
        throw ODBCInternalException(u"InvalidSrcData");
    }
    // Set before the indicator is written: that call may raise "22002", and the value is then
    // already finished.
    m_moreData = false;
    if (nullptr != m_target)
    {
        m_target->IsNull = true;
    }
    m_owner.DeliverNullIndicator(indicator);
}

} // namespace ODBC
} // namespace Orvel
