/*
 * Passes the rows of one input through until a row limit is reached. Open resets the position,
 * opens the count and the input, and then fixes the limit, either as the count itself or as a
 * percentage of the input's row count. Each move weighs the requested position against that limit,
 * then moves the input and records where it landed. Column data comes straight from the input, so
 * the limit acts on movement and on the reported row count.
 */
#include "SQLEngine/Executor/ETree/Relational/ETTop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sqlext.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/TemporaryTable/TemporaryTable.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// How a NULL count is shown in the refusal.
const char16_t* const NULL_COUNT_TEXT = u"NULL";

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETTop.cpp";
// Enough for any number's text.
constexpr uint64_t COUNT_TEXT_LENGTH = 64;

// A request of the signed type (of the length, when not 0) with a holder of
// its own, for the whole value.
void SetSignedType(ETDataRequest& request, int16_t sqlType, uint64_t length = 0)
{
    // The metadata object made here is local and goes away on return, which is why the request is
    // told to have a holder of its own.
    Support::AutoPtr<Support::SqlTypeMetadata> type =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
    if (0 != length)
    {
        type->SetLengthOrIntervalPrecision(length);
    }
    request.SetMetadata(type.Get(), true);
    request.SetMaxSize(-1);
}

} // namespace

ETTop::ETTop(Support::AutoPtr<ETRelationalExpr> input, Support::SharedPtr<ETValueExpr> count, bool isPercent)
    : ETUnaryRelationalExpr(std::move(input)), m_count(std::move(count)), m_isPercent(isPercent)
{
    if (m_count.IsNull())
    {
        RaiseInvalidArgument("ETTop", SOURCE_UNIT, __LINE__);
    }
}

void ETTop::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitTop(this);
}

Support::orvel_wstring ETTop::GetLogString() const
{
    return Support::orvel_wstring(m_isPercent ? u"ETTop: PERCENT" : u"ETTop");
}

ETNode* ETTop::GetChild(uint64_t index)
{
    switch (index)
    {
    case 0:
        return GetOperand();
    case 1:
        return m_count.Get();
    default:
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
}

void ETTop::Open(uint32_t cursorType)
{
    m_position = 0;
    // The order matters: ComputeLimit reads the count's value and, for PERCENT, asks the input for
    // its row count, so both must be open before it runs.
    m_count->Open();
    GetOperand()->Open(cursorType);
    ComputeLimit();
}

void ETTop::Close()
{
    GetOperand()->Close();
    m_count->Close();
}

void ETTop::Reset()
{
    GetOperand()->Reset();
    m_count->Reset();
    // m_limit stays as Open computed it, so a second pass over the input stops at the same row as
    // the first.
    m_position = 0;
}

int64_t ETTop::GetRowCount()
{
    const int64_t count = GetOperand()->GetRowCount();
    // A negative count from the input means unknown and is passed on as it is. Otherwise the
    // smaller number wins: TOP 10 over 3 rows gives 3, over 100 rows gives 10.
    return (count < 0) ? count : std::min(count, m_limit);
}

// Runs while another error is being handled, so a second failure must not escape: when the count
// cannot be read as text either, its log string takes the place of the value.
Support::orvel_wstring ETTop::DescribeCount()
{
    try
    {
        ETDataRequest request;
        SetSignedType(request, SQL_VARCHAR, COUNT_TEXT_LENGTH);
        request.SetMaxSize(static_cast<int64_t>(COUNT_TEXT_LENGTH));
        request.GetData()->SetNull(false);
        m_count->RetrieveData(request);
        if (request.GetData()->IsNull())
        {
            return Support::orvel_wstring(NULL_COUNT_TEXT);
        }
        return Support::orvel_wstring::FromCharData(*request.GetData());
    }
    catch (const Support::ErrorException&)
    {
        return m_count->GetLogString();
    }
}

void ETTop::RaiseInvalidCount(const Support::orvel_wstring& shown) const
{
    throw SESqlErrorException(
        SEUtils::MakeErrorInfo(m_isPercent ? InvalidValueForTopPercent : InvalidValueForTopN), {shown});
}

void ETTop::ComputeLimit()
{
    ETDataRequest request;
    // The type asked for here must match the member that the buffer is copied into below: a 64-bit
    // integer for m_limit, a double for m_percent.
    SetSignedType(request, m_isPercent ? SQL_DOUBLE : SQL_BIGINT);
    Support::SqlData* data = request.GetData();
    data->SetNull(false);
    try
    {
        m_count->RetrieveData(request);
    }
    catch (const Support::ErrorException&)
    {
        // Whatever kept the count from being read is replaced by the TOP error, which shows the
        // count as text.
        RaiseInvalidCount(DescribeCount());
    }
    if (data->IsNull())
    {
        RaiseInvalidCount(Support::orvel_wstring(NULL_COUNT_TEXT));
    }
    if (!m_isPercent)
    {
        std::memcpy(&m_limit, data->GetBuffer(), sizeof(m_limit));
        return;
    }
    std::memcpy(&m_percent, data->GetBuffer(), sizeof(m_percent));
    // NaN fails both comparisons: it is refused as out of range.
    if (!((m_percent >= 0.0) && (m_percent <= 100.0)))
    {
        RaiseInvalidCount(Support::NumberConverter::ConvertDoubleToWString(m_percent));
    }
    // A percentage needs the total before the first row is read, so an input that cannot tell its
    // row count ends in an error instead of a guess.
    const int64_t rowCount = GetOperand()->GetRowCount();
    if (rowCount < 0)
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(TopPercentCantComputeRowCount), {});
    }
    // At most the row count: the product of a 64-bit count and a fraction
    // up to 1 fits after truncation.
    m_limit = static_cast<int64_t>(std::trunc(static_cast<double>(rowCount) * m_percent / 100.0));
    // Truncation rounds down: 50 percent of 7 rows is 3.5 and gives 3, and 5 percent of 10 rows
    // gives 0. The cap is needed because a large count can round up as a double: 9007199254740995
    // becomes 9007199254740996.
    m_limit = std::min(m_limit, rowCount);
}

// m_position is the 1-based number of the current row, 0 before the first. It changes after the
// input has moved, so a refused forward step leaves it alone. With TOP 2, FIRST gives 1, NEXT
// gives 2, and the following NEXT returns false without touching the input.
bool ETTop::DoMove(const ETMoveRequest& request)
{
    ETRelationalExpr* input = GetOperand();
    switch (request.m_direction)
    {
    case TemporaryTable::DIRECTION_FIRST:
        if ((m_limit <= 0) || !input->Move(request))
        {
            return false;
        }
        m_position = 1;
        return true;
    case TemporaryTable::DIRECTION_NEXT:
        if ((m_position >= m_limit) || !input->Move(request))
        {
            return false;
        }
        ++m_position;
        return true;
    case TemporaryTable::DIRECTION_PRIOR:
        if (!input->Move(request))
        {
            return false;
        }
        --m_position;
        return true;
    case TemporaryTable::DIRECTION_ABSOLUTE:
        if ((m_limit < request.m_offset) || !input->Move(request))
        {
            return false;
        }
        m_position = request.m_offset;
        return true;
    // With a limit of 10 and position 8, two rows remain, so an offset of 3 is refused before the
    // input moves.
    case TemporaryTable::DIRECTION_RELATIVE:
        // Compared without forming a sum that could overflow.
        if ((request.m_offset > 0) && (m_limit - m_position < request.m_offset))
        {
            return false;
        }
        if (!input->Move(request))
        {
            return false;
        }
        m_position += request.m_offset;
        return true;
    default:
        RaiseInvalidArgument("Move", SOURCE_UNIT, __LINE__);
    }
}

} // namespace SQLEngine
} // namespace Orvel
