/*
 * Collects the values of one group with their duplicates and hands each distinct one back once. An
 * appended value takes one of three routes: a row of the sorted temporary table, a byte string
 * kept whole in memory, or the normalized bytes of a number too long for a record. Sorting waits
 * for the first move after an append, and duplicates are passed over while moving. A read takes
 * the position left by the last successful move, so the order is appends, then alternating moves
 * and reads, then a clear before the next group.
 */
#include "SQLEngine/Executor/ETree/Value/ETDistinctValueStore.h"

#include <algorithm>
#include <cstring>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/DSIDefaultCollation.h"
#include "DSI/DSITypeUtilities.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/CheckOperationCanceled.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/TemporaryTable/ETSortedTemporaryTable.h"
#include "SQLEngine/Executor/TemporaryTable/ETTemporaryTableInfo.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWLongNumber.h"

namespace Orvel {
namespace SQLEngine {

namespace {

constexpr const char* SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETDistinctValueStore.cpp";

// The header initializes the state member with the literal -1, so this value must stay equal to
// it.
constexpr int32_t STATE_NONE = -1;
constexpr int32_t STATE_WRITING = 1;
constexpr int32_t STATE_READING = 0;

constexpr uint64_t BLOCK_SIZE = 16384;
constexpr uint64_t RESIDENT_BLOCKS = 8;
// SQL_NULL_COLLATION of the connection.
constexpr int32_t CONNECTION_PROPERTY_NULL_COLLATION = 89;

} // namespace

ETDistinctValueStore::ETDistinctValueStore(const Support::SqlTypeMetadata& operandMetadata,
                                           uint32_t columnSize, const std::atomic<bool>* cancelFlag,
                                           DSIExtDataEngineContext* context,
                                           Support::SharedPtr<DSI::ICollation> collation)
    : m_isLong(operandMetadata.m_isLong &&
               (operandMetadata.IsCharacterOrWide() || operandMetadata.m_isBinary)),
      m_isLongText(operandMetadata.m_isLong && operandMetadata.IsCharacterOrWide()), m_cancelFlag(cancelFlag)
{
    m_isExactNumeric = operandMetadata.m_isExactNumeric;
    if (collation.IsNull())
    {
        collation = DSI::GetDefaultCollation();
    }
    // Long values need neither columns nor a table, so both pointers stay null from here on. Every
    // method that touches the table must therefore branch on this flag first.
    if (m_isLong)
    {
        // Long binary values get no comparator, because they are ordered by their bytes.
        if (m_isLongText)
        {
            m_longComparator = collation->CreateComparator(operandMetadata.m_encoding);
        }
        return;
    }
    // The column keeps the operand's whole type (its signedness orders
    // unsigned values, its precision is the unit of interval fractions).
    Support::AutoPtr<Support::SqlTypeMetadata> metadata(new Support::SqlTypeMetadata(operandMetadata));
    Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata(collation));
    const bool hasLength = operandMetadata.IsCharacterOrWide() || operandMetadata.m_isBinary;
    // A text or binary operand with a column size of 0 takes its cell width from the type itself;
    // other types keep the size passed in.
    columnMetadata->m_columnLength = (hasLength && (0 == columnSize))
                                         ? static_cast<uint32_t>(operandMetadata.m_lengthOrIntervalPrecision)
                                         : columnSize;
    m_columns.reset(new DSI::DSIResultSetColumns());
    m_columns->AddColumn(new DSI::DSIColumn(std::move(metadata), std::move(columnMetadata)));

    DSIExtCustomBehaviorProvider* provider = nullptr;
    uint32_t nullCollation = 0;
    if (nullptr != context)
    {
        provider = context->GetCustomBehaviorProvider();
        const Support::AttributeData* property =
            context->GetConnectionProperty(CONNECTION_PROPERTY_NULL_COLLATION);
        nullCollation = (nullptr != property) ? property->GetUInt32Value() : 0;
    }
    m_table.reset(new ETSortedTemporaryTable(
        {{0, true}}, new ETTemporaryTableInfo(m_columns.get(), nullptr, false), nullptr, BLOCK_SIZE,
        RESIDENT_BLOCKS, cancelFlag, provider, nullCollation));
    // In this mode the table skips equal rows on each move, which is why the code here compares no
    // table values.
    m_table->SetMoveMode(ETSortedTemporaryTable::MOVE_MODE_DISTINCT);
}

// The table's description refers to the column list: the table goes first.
ETDistinctValueStore::~ETDistinctValueStore()
{
    m_table.reset();
}

// The line is passed in so that the error names the caller's position and not this helper's.
void ETDistinctValueStore::CheckState(int32_t state, const char* operation, int32_t line) const
{
    if (state != m_state)
    {
        throw SEInvalidOperationException(operation, SOURCE_UNIT, line);
    }
}

bool ETDistinctValueStore::IsCanceled() const noexcept
{
    return (nullptr != m_cancelFlag) && m_cancelFlag->load();
}

bool ETDistinctValueStore::AppendValue(Support::SqlData* data)
{
    // An append after reading has begun forces a new sort, so the next move starts again from the
    // smallest value.
    m_isSorted = false;
    m_state = STATE_WRITING;
    if (m_isLong)
    {
        // The copy takes the full length of the data and does not look at its null flag, so a NULL
        // must be filtered out before it gets here.
        const char* bytes = static_cast<const char*>(data->GetBuffer());
        m_longValues.emplace_back(bytes, bytes + data->GetLength());
        return false;
    }
    const Support::TDWLongNumber* number =
        (m_isExactNumeric && !data->IsNull()) ? Support::ConversionUtilities::LongNumberOf(*data) : nullptr;
    if (nullptr == number)
    {
        m_table->AppendRow(true);
        return m_table->WriteData(0, data, 0);
    }
    // Normalizing gives equal numbers one form, whatever form they arrived in. Without it the same
    // value could be counted twice.
    const Support::TDWLongNumber normalized = Support::ConversionUtilities::NormalizedLongNumber(*number);
    Support::TDWExactNumericType record;
    if (Support::ConversionUtilities::NormalizedLongNumberToRecord(normalized, record))
    {
        // One holder of the column's type is made on first need and reused for later numbers, also
        // across groups.
        if (m_recordHolder.IsNull())
        {
            m_recordHolder = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(
                m_columns->GetColumn(0)->GetMetadata());
        }
        m_recordHolder->SetNull(false);
        std::memcpy(m_recordHolder->GetBuffer(), &record, sizeof(record));
        // The number goes in as an ordinary record, so it meets any equal value that arrived as
        // one and the table removes the duplicate.
        m_table->AppendRow(true);
        return m_table->WriteData(0, m_recordHolder.Get(), 0);
    }
    // Normalized numbers are equal exactly when their bytes are.
    m_longNumbers.push_back(Support::LongNumberBytes(normalized));
    return false;
}

bool ETDistinctValueStore::MoveToNextValue()
{
    CheckOperationCanceled(IsCanceled());
    if (m_isLong)
    {
        return MoveToNextLongValue();
    }
    // Both cursors are reset together with the sort. Otherwise a position among the long numbers
    // left by an earlier pass would hide the table's rows.
    if (!m_isSorted)
    {
        m_table->Sort();
        m_isSorted = true;
        m_isOnLongNumber = false;
        m_longNumberNext = 0;
    }
    m_state = STATE_READING;
    // Once the table is exhausted the flag is set, and later calls go straight to the long numbers
    // without moving the table again.
    if (!m_isOnLongNumber && m_table->Move(TemporaryTable::DIRECTION_NEXT, 0))
    {
        return true;
    }
    return MoveToNextLongNumber();
}

bool ETDistinctValueStore::MoveToNextLongNumber()
{
    if (!m_isOnLongNumber)
    {
        // Sorting by bytes only brings equal entries together so that they can be erased; it says
        // nothing about which number is larger.
        std::sort(m_longNumbers.begin(), m_longNumbers.end());
        m_longNumbers.erase(std::unique(m_longNumbers.begin(), m_longNumbers.end()), m_longNumbers.end());
        m_isOnLongNumber = true;
        m_longNumberNext = 0;
    }
    if (m_longNumberNext >= m_longNumbers.size())
    {
        return false;
    }
    // The index stays one past the current entry, so the read uses the index minus one.
    ++m_longNumberNext;
    return true;
}

bool ETDistinctValueStore::MoveToNextLongValue()
{
    const auto less = [this](const std::string& left, const std::string& right) {
        if (!m_isLongText)
        {
            return left < right; // bytewise, a proper prefix first
        }
        return m_longComparator->Compare(left.data(), static_cast<int32_t>(left.size()), right.data(),
                                         static_cast<int32_t>(right.size())) < 0;
    };
    // With b, a, a appended, the sort gives a, a, b and the first call sets the index to 1, making
    // the first a current. The second call steps over the other a and ends at 3 with b current;
    // the third finds 3 entries passed and returns false.
    if (!m_isSorted)
    {
        // The sort is stable, so among texts the collation treats as equal but whose bytes differ,
        // the one appended first is delivered.
        std::stable_sort(m_longValues.begin(), m_longValues.end(), less);
        m_isSorted = true;
        m_state = STATE_READING;
        m_longNext = m_longValues.empty() ? 0 : 1;
        return !m_longValues.empty();
    }
    m_state = STATE_READING;
    // Past the run of values equal to the current one.
    while ((m_longNext < m_longValues.size()) &&
           !less(m_longValues[m_longNext - 1], m_longValues[m_longNext]))
    {
        // A run of duplicates can be long, so the cancel flag is polled at each step and not only
        // once per distinct value.
        CheckOperationCanceled(IsCanceled());
        ++m_longNext;
    }
    if (m_longNext >= m_longValues.size())
    {
        return false;
    }
    ++m_longNext;
    return true;
}

// Call this only after a move that returned true: the state check rejects a read before any move,
// but does not detect that the last move ran off the end.
bool ETDistinctValueStore::RetrieveValue(ETDataRequest& request)
{
    CheckState(STATE_READING, "RetrieveValue", __LINE__);
    if (m_isOnLongNumber)
    {
        const std::string& bytes = m_longNumbers.at(m_longNumberNext - 1);
        Support::TDWLongNumber number;
        Support::LongNumberFromBytes(bytes.data(), bytes.size(), number);
        request.GetData()->SetNull(false);
        if (!request.GetData()->SetLongNumber(number))
        {
            Support::ConversionUtilities::RaiseLongNumberOutOfRange(number);
        }
        return false;
    }
    if (!m_isLong)
    {
        return m_table->RetrieveData(0, request.GetData(), request.GetOffset(), request.GetMaxSize());
    }
    const std::string& value = m_longValues.at(m_longNext - 1);
    request.GetData()->SetNull(false);
    // The request's offset and maximum size are passed on, so a long value can be read in pieces
    // without moving.
    return DSI::DSITypeUtilities::OutputBinaryData(value.data(), static_cast<uint32_t>(value.size()),
                                                   request.GetData(), request.GetOffset(),
                                                   request.GetMaxSize());
}

void ETDistinctValueStore::Clear()
{
    m_state = STATE_NONE;
    m_isSorted = false;
    if (m_isLong)
    {
        m_longValues.clear();
        // One group of long values can be large, so its memory is offered back and not kept for
        // the next group.
        m_longValues.shrink_to_fit();
        m_longNext = 0;
    }
    else
    {
        // Only the cursor is closed; the table object stays and takes the rows of the next group.
        m_table->CloseCursor();
        m_longNumbers.clear();
        m_isOnLongNumber = false;
        m_longNumberNext = 0;
    }
}

} // namespace SQLEngine
} // namespace Orvel
