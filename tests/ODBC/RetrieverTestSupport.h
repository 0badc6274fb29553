#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "ODBC/DataWarningOrError.h"
#include "ODBC/SqlDataSource.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"

namespace Orvel {
namespace ODBC {
namespace Test {

// An application buffer of one C type with guard bytes after it: what a
// conversion writes past the buffer's length shows.
struct ApplicationBuffer
{
    static constexpr char GUARD = '\x7f';

    ApplicationBuffer(int16_t cType, int64_t length)
        : m_wrapper(cType), m_bytes(static_cast<size_t>(length) + 16, GUARD), m_length(length)
    {
        m_wrapper.Data = m_bytes.data();
        m_wrapper.BufferLength = length;
        m_wrapper.Metadata->m_octetLength = length;
    }

    std::string Written(size_t count) const { return std::string(m_bytes.data(), count); }

    // A terminator of the C type's width follows the bytes, and nothing is
    // written past the buffer's length.
    bool IsTerminatedAfter(size_t count, int16_t cType) const
    {
        const size_t width = (SQL_C_WCHAR == cType) ? 2 : ((SQL_C_CHAR == cType) ? 1 : 0);
        for (size_t index = count; index < count + width; ++index)
        {
            if (0 != m_bytes[index])
            {
                return false;
            }
        }
        for (size_t index = static_cast<size_t>(m_length); index < m_bytes.size(); ++index)
        {
            if (GUARD != m_bytes[index])
            {
                return false;
            }
        }
        return true;
    }

    Support::CDataWrapper m_wrapper;
    std::vector<char> m_bytes;
    int64_t m_length;
};

// Whether the call raised a cell outcome of that state, error or warning,
// for that row and column.
template <typename CALL>
::testing::AssertionResult RaisesOutcome(CALL call, Support::DiagState state, bool isError, int64_t row,
                                         int32_t column)
{
    try
    {
        call();
    }
    catch (const DataWarningOrError& outcome)
    {
        if ((outcome.GetDiagState() == state) && (outcome.IsError() == isError) &&
            (outcome.GetRowNumber() == row) && (outcome.GetColumnNumber() == column))
        {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "state " << outcome.GetDiagState() << ", error " << outcome.IsError() << ", row "
               << outcome.GetRowNumber() << ", column " << outcome.GetColumnNumber();
    }
    return ::testing::AssertionFailure() << "nothing raised";
}

inline Support::AutoPtr<DataSource> MakeColumnSource(DSI::IResult& result, uint16_t column)
{
    return Support::AutoPtr<DataSource>(
        new ResultColumnSource(&result, result.GetSelectColumns()->GetColumn(column)->GetMetadata(), column));
}

} // namespace Test
} // namespace ODBC
} // namespace Orvel
