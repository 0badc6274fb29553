#pragma once

#include <cstdint>

#include "ODBC/PieceConverter.h"
#include "ODBC/SqlDataSource.h"
#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace Support {
class CDataWrapper;
class SqlTypeMetadata;
} // namespace Support

namespace ODBC {

class HandleDiagnostics;

// A character or binary value (a result column or an output parameter)
// delivered in pieces into a character or binary buffer: SQLGetData calls
// take one piece each; a bound column or an output parameter takes the first
// piece and reports the whole length. The piece converter follows the
// target's C type and the value's encoding.
class PieceDataRetriever
{
public:
    // number: the column or parameter number the diagnostics name.
    // reportTotals: bound columns and output parameters.
    PieceDataRetriever(Support::AutoPtr<DataSource> source, HandleDiagnostics* diagnostics, uint16_t number,
                       bool reportTotals);

    PieceDataRetriever(const PieceDataRetriever&) = delete;
    PieceDataRetriever& operator=(const PieceDataRetriever&) = delete;

    // Nothing for a null target; otherwise the piece converter is chosen
    // for the target's C type (SQL_C_DEFAULT resolved) and takes the target.
    void SetTarget(Support::CDataWrapper* target);
    // Replaces the piece converter when it serves another C type.
    void ChoosePieceConverter(int16_t cType);
    void DropPieceConverter() { m_converter.Reset(); }
    PieceConverter* GetPieceConverter() const noexcept { return m_converter.Get(); }

    // The value starts again from its first byte (next row, next set, or a
    // new SQLGetData sequence).
    void Restart();

    // The next piece for SQLGetData: a cut piece posts "01004".
    void RetrieveNext(int64_t* length, int64_t* indicator, int64_t row);
    // The first piece of a bound column or output parameter: a cut piece
    // leaves as a DataWarningOrError warning for the row.
    void RetrieveBound(int64_t* length, int64_t* indicator, int64_t row);

    // A NULL value: -1 into the indicator, or "22002" without one.
    void DeliverNullIndicator(int64_t* indicator) const;

    DataSource& GetSource() noexcept { return *m_source; }
    uint16_t GetNumber() const noexcept { return m_number; }
    int64_t GetRow() const noexcept { return m_row; }

    // The C type a target of cType receives from a value of the SQL type:
    // SQL_C_DEFAULT becomes the type's default C type.
    static int16_t ResolveCType(int16_t cType, const Support::SqlTypeMetadata& metadata);

private:
    Support::AutoPtr<PieceConverter> MakePieceConverter(int16_t cType);

    Support::AutoPtr<DataSource> m_source;
    HandleDiagnostics* m_diagnostics;
    int64_t m_row;
    uint16_t m_number;
    // "01004", built once: a fetch of many rows may post it for every cell.
    Support::ErrorException m_truncationWarning;
    Support::AutoPtr<PieceConverter> m_converter;
    bool m_reportTotals;
};

// The "22002" outcome of a NULL value without an indicator buffer.
void RaiseNullWithoutIndicator(int64_t row, int32_t column);

} // namespace ODBC
} // namespace Orvel
