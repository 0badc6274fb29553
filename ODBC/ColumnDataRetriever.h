#pragma once

#include <cstdint>

#include "ODBC/SqlDataSource.h"
#include "ODBC/ValueChunks.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"

namespace Orvel {
namespace DSI {
class IResult;
} // namespace DSI

namespace Support {
class CDataWrapper;
} // namespace Support

namespace ODBC {

class HandleDiagnostics;

// Whole values of one result column converted into an application buffer
// through a SQL-to-C converter: fixed-size C types, and columns that are not
// character or binary. The converter is kept from row to row while the
// target's C type and length stay the same.
class ColumnDataRetriever
{
public:
    // columnIndex is 0-based; diagnostics name column columnIndex + 1.
    ColumnDataRetriever(DSI::IResult* result, Support::SqlTypeMetadata* metadata, uint16_t columnIndex,
                        HandleDiagnostics* diagnostics);
    virtual ~ColumnDataRetriever();

    ColumnDataRetriever(const ColumnDataRetriever&) = delete;
    ColumnDataRetriever& operator=(const ColumnDataRetriever&) = delete;

    // Nothing for a null target.
    void SetTarget(Support::CDataWrapper* target)
    {
        if (nullptr != target)
        {
            m_target = target;
        }
    }
    Support::CDataWrapper* GetTarget() const noexcept { return m_target; }

    // Converts the value into the target: the length receives the
    // converted length, the indicator 0 (when it is a buffer of its own) or
    // -1 for NULL; NULL without an indicator is "22002". Conversion errors
    // leave as exceptions, warnings go to the diagnostics (row, number).
    // True when a warning was posted. Inline: a value converted by the kept
    // converter without a result or NULL is stored here. A kept converter
    // that takes records converts a result's value record as the result
    // peeks it, without the holder; a value it refuses, or one the result
    // does not peek, takes the holder as every other value (after a refused
    // peek, every value until the next converter).
    // leavesCutText (SQLGetData): the text of a number that does not fit the
    // target is neither delivered nor reported but left for IsCut, to be
    // read in pieces.
    bool Retrieve(int64_t* length, int64_t* indicator, int64_t row, bool leavesCutText = false)
    {
        return RetrieveInline(length, indicator, row, leavesCutText);
    }
    // Retrieve, inline where the compiler would rather call it (SQLGetData's
    // usual read).
    __attribute__((always_inline)) bool RetrieveInline(int64_t* length, int64_t* indicator, int64_t row,
                                                       bool leavesCutText = false)
    {
        m_source->MarkDataPresent();
        // A converter keeps the buffer length it was made with: a new length
        // (a rebinding, another SQLGetData buffer) needs a new converter.
        const Support::SqlCTypeMetadata& targetType = *m_target->Metadata;
        const bool isKept = !m_converter.IsNull() && (m_madeForCType == targetType.m_cType) &&
                            (m_madeForLength == targetType.GetEffectiveOctetLength());
        if (isKept && (0 != m_recordSize))
        {
            const void* record = nullptr;
            int64_t size = -1;
            if (!m_result->PeekRecord(m_columnIndex, *m_sourceMetadata, record, size))
            {
                m_recordSize = 0;
            }
            else if (size < 0)
            {
                m_target->IsNull = true;
                return Finish(nullptr, length, indicator, row, false);
            }
            else
            {
                int64_t outLength = 0;
                if ((m_recordSize == size) &&
                    m_converter->ConvertRecord(record, m_target->GetTargetAddress(), outLength))
                {
                    m_target->IsNull = false;
                    m_target->OutputLength = outLength;
                    StoreLengths(length, indicator, outLength);
                    return false;
                }
            }
        }
        Support::SqlData* data = (nullptr != m_columnSource) ? m_columnSource->Read(0, -1) : m_source->GetData(0, -1);
        if (!isKept)
        {
            MakeConverter(*data);
        }
        Support::ConversionResult* const result = m_converter->Convert(*data, *m_target);
        if ((nullptr != result) || m_target->IsNull)
        {
            return Finish(result, length, indicator, row, leavesCutText);
        }
        StoreLengths(length, indicator, m_target->OutputLength);
        return false;
    }

    // The last read left a cut text (leavesCutText); the flag is cleared.
    bool TakeCut() noexcept
    {
        const bool isCut = m_isCut;
        m_isCut = false;
        return isCut;
    }

protected:
    // number: the column or parameter number the diagnostics name.
    ColumnDataRetriever(Support::AutoPtr<DataSource> source, uint16_t number, HandleDiagnostics* diagnostics);

    DataSource& GetSource() noexcept { return *m_source; }

private:
    // A converter for the value into the target's C type and length.
    void MakeConverter(Support::SqlData& data);
    // A converted value's length, and indicator 0 when it is a buffer of its
    // own.
    static void StoreLengths(int64_t* length, int64_t* indicator, int64_t outLength)
    {
        if (indicator != length)
        {
            StoreApplicationLength(indicator, 0);
        }
        StoreApplicationLength(length, outLength);
    }
    // Retrieve's end for a value with a conversion result (owned from here)
    // or NULL.
    bool Finish(Support::ConversionResult* conversionResult, int64_t* length, int64_t* indicator, int64_t row,
                bool leavesCutText);

    Support::AutoPtr<DataSource> m_source;
    // The source when it is a result's column (read without the virtual
    // call), else null; then also its result and 0-based column.
    ResultColumnSource* m_columnSource;
    DSI::IResult* m_result;
    Support::SqlTypeMetadata* m_sourceMetadata;
    uint16_t m_columnIndex;
    Support::CDataWrapper* m_target;
    HandleDiagnostics* m_diagnostics;
    Support::AutoPtr<Support::ISqlToCConverter> m_converter;
    uint16_t m_number;
    // What the converter was made for: it keeps the target's length.
    int16_t m_madeForCType;
    int64_t m_madeForLength;
    // The size of the source's value record when the column's values may be
    // converted from records the result peeks (the converter takes records);
    // else 0.
    uint32_t m_recordSize;
    bool m_isCut = false;
};

} // namespace ODBC
} // namespace Orvel
