#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "DSI/IBlockColumnConverter.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/IConversionListener.h"

namespace Orvel {
namespace Support {
class CDataWrapper;
class SqlToCBulkConverter;
} // namespace Support

namespace ODBC {

class HandleDiagnostics;

// A cell's outcome that names no row or column names the cell's.
void PlaceInRow(Support::ErrorException& outcome, int64_t row, int32_t column);

// Posts the results of a block conversion for the row the converter is on,
// and keeps which rows had warnings and which had errors.
class BulkConversionListener : public Support::IBulkConversionListener
{
public:
    // truncationAsPieces: the row path hands this binding's values over in
    // pieces, so a cut value is reported with the pieces' truncation warning.
    BulkConversionListener(uint16_t columnNumber, uint64_t* rowCounter, HandleDiagnostics* diagnostics,
                           bool truncationAsPieces);

    void PostResult(const Support::ConversionResult& result) override;
    // An error that is not a conversion result, for the current row.
    void PostError(const Support::ErrorException& error);
    uint64_t& GetRowCounter() override { return *m_rowCounter; }
    void SetRowCounter(const uint64_t& rowCounter) override { *m_rowCounter = rowCounter; }

    const std::set<uint64_t>& GetWarningRows() const noexcept { return m_warningRows; }
    const std::set<uint64_t>& GetErrorRows() const noexcept { return m_errorRows; }
    void ForgetRows();

private:
    uint16_t m_columnNumber;
    uint64_t* m_rowCounter;
    HandleDiagnostics* m_diagnostics;
    bool m_truncationAsPieces;
    std::set<uint64_t> m_warningRows;
    std::set<uint64_t> m_errorRows;
};

// Where one bound column's rows go during a block fetch.
struct BlockColumnTarget
{
    char* m_base = nullptr; // the bound array with the bind offset applied
    int64_t m_elementSize = 0;
    int64_t m_dataStride = 0;
    char* m_lengths = nullptr;    // octet-length array, offset; null when unbound
    char* m_indicators = nullptr; // indicator array, offset; null when unbound
    int64_t m_lengthStride = 0;
};

// The block path's converter of one bound column: runs the connection's
// block converter over each block the result hands in and writes the
// lengths and indicators of the rows it filled.
class BlockColumnConverter : public DSI::IBlockColumnConverter
{
public:
    // binding: the column's bound C type and length (the application's
    // descriptor record's, which outlives the converter).
    BlockColumnConverter(uint16_t columnIndex, Support::AutoPtr<Support::SqlToCBulkConverter> converter,
                         const Support::CDataWrapper& binding, HandleDiagnostics* diagnostics,
                         bool truncationAsPieces);
    ~BlockColumnConverter() override;

    uint16_t GetColumnIndex() const override { return m_columnIndex; }
    void ConvertBlock(const Support::BulkDataBlock& block) override;
    void SkipRowWithError(const Support::ErrorException& error) override;
    void ConvertRowValue(Support::SqlData& value) override;

    // A new fetch of at most rowCapacity rows into the target: counters back
    // to the first row, no warning or error rows.
    void Prepare(const BlockColumnTarget& target, int64_t rowCapacity);
    const BulkConversionListener& GetListener() const noexcept { return m_listener; }

private:
    // Writes the length and indicator of row i of this fetch.
    void StoreLengths(int64_t row, int64_t sourceLength);

    uint16_t m_columnIndex;
    Support::AutoPtr<Support::SqlToCBulkConverter> m_converter;
    const Support::CDataWrapper& m_binding;
    HandleDiagnostics* m_diagnostics;
    BlockColumnTarget m_target;
    uint64_t m_rowCounter;
    int64_t m_rowsConverted;
    BulkConversionListener m_listener;
    std::vector<int64_t> m_sourceLengths;
};

} // namespace ODBC
} // namespace Orvel
