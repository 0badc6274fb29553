/*
 * Plays a small data store for tests: it recognises a few SQL texts by substring and answers each
 * with a fixed, generated or echoed result. Make picks the kind, and the constructor builds a
 * result at once, so one exists before Execute is called. Execute stores the parameter sets as
 * text rows, waits if the kind is SLEEP, and then builds the result anew. CancelExecute only sets
 * a flag, which that wait polls. ECHO results read the stored rows through a pointer, so the
 * executor must outlive them.
 */
#include "tests/DSI/TestDataStore/CannedQueryExecutor.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IParamSetIterator.h"
#include "DSI/IParamSetStatusList.h"
#include "DSI/IParameterList.h"
#include "DSI/IParameterRegistrar.h"
#include "DSI/IParameterSource.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "tests/DSI/TestDataStore/TestResultSet.h"

namespace Orvel {
namespace DSI {
namespace Test {

using Support::orvel_wstring;
using Support::SqlData;

namespace {

constexpr int64_t DEFAULT_BENCH_ROWS = 1000000;
// Exactly 20 characters, the length WriteBenchCell passes and the size BenchColumns declares for
// its text columns.
const char* const BENCH_TEXT = "ABCDEFGHIJKLMNOPQRST";

// Changes only a to z and does not depend on the locale. The bytes of other UTF-8 characters stay
// as they are, which is enough for finding ASCII keywords.
std::string Upper(const orvel_wstring& text)
{
    std::string ascii = text.ToUtf8String();
    std::transform(ascii.begin(), ascii.end(), ascii.begin(),
                   [](char c) { return (('a' <= c) && (c <= 'z')) ? static_cast<char>(c - 'a' + 'A') : c; });
    return ascii;
}

// The number after word in text, or fallback.
int64_t NumberAfter(const std::string& text, const std::string& word, int64_t fallback)
{
    // Only the first occurrence of the word is looked at.
    const size_t at = text.find(word);
    if (std::string::npos == at)
    {
        return fallback;
    }
    try
    {
        // stoll skips leading spaces and stops at the first character that is no digit, so "LIMIT
        // 500 ROWS" gives 500. It throws when no number follows or when the number is too large,
        // and both end in the fallback.
        return std::stoll(text.substr(at + word.size()));
    }
    catch (...)
    {
        return fallback;
    }
}

// Like the other Write helpers it returns false, as the value is written whole in one call, so
// WriteCannedCell can return the result directly.
bool WriteNull(SqlData* data)
{
    data->SetNull(true);
    return false;
}

bool WriteDouble(double value, SqlData* data)
{
    std::memcpy(data->GetBuffer(), &value, sizeof(value));
    // Clears a NULL that an earlier row may have left in the same holder.
    data->SetNull(false);
    return false;
}

bool WriteTimestamp(int16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute, uint16_t second,
                    uint32_t fraction, SqlData* data)
{
    Support::TDWTimestamp value;
    value.Year = year;
    value.Month = month;
    value.Day = day;
    value.Hour = hour;
    value.Minute = minute;
    value.Second = second;
    value.Fraction = fraction;
    std::memcpy(data->GetBuffer(), &value, sizeof(value));
    data->SetNull(false);
    return false;
}

// 10 characters repeated 1000 times make 10000, within the 20000 declared for the note column.
// Built once and shared by later reads.
const orvel_wstring& LongNote()
{
    static const orvel_wstring note = orvel_wstring(u"abcdefghij").Repeat(1000);
    return note;
}

// Makes three rows: row 0 has short values, row 1 is NULL except for its id, and row 2 has the
// other values, including non-ASCII and long text. Only the text columns use offset and maxSize,
// so only they can be read in pieces.
bool WriteCannedCell(int64_t row, uint16_t column, SqlData* data, int64_t offset, int64_t maxSize)
{
    if ((1 == row) && (0 != column))
    {
        return WriteNull(data);
    }
    switch (column)
    {
    case 0:
        return DSIMetadataCellValue::WriteInteger(row + 1, data);
    case 1:
        return WriteDouble((0 == row) ? 1.5 : -2.25, data);
    case 2:
        return DSITypeUtilities::OutputWStringData((0 == row) ? orvel_wstring(u"first")
                                                              : orvel_wstring(u"dritter \u00e9t\u00e9 \u20ac"),
                                                   data, offset, maxSize);
    case 3:
        return DSITypeUtilities::OutputWStringData((0 == row) ? orvel_wstring(u"short note") : LongNote(), data,
                                                   offset, maxSize);
    default:
        return (0 == row) ? WriteTimestamp(2024, 1, 2, 3, 4, 5, 0, data)
                          : WriteTimestamp(2025, 12, 31, 23, 59, 59, 500000000, data);
    }
}

// The order must match the switch in WriteCannedCell, which tells the columns apart by index
// alone.
std::vector<TestColumnDefinition> CannedColumns()
{
    return {{orvel_wstring(u"id"), SQL_INTEGER, 0, false},
            {orvel_wstring(u"ratio"), SQL_DOUBLE, 0, true},
            {orvel_wstring(u"label"), SQL_WVARCHAR, 64, true},
            {orvel_wstring(u"note"), SQL_WLONGVARCHAR, 20000, true},
            {orvel_wstring(u"created"), SQL_TYPE_TIMESTAMP, 0, true}};
}

// The order must match the column ranges in WriteBenchCell: indexes 0 to 3 are integers, 4 to 6
// doubles, 7 and 8 text, and 9 a timestamp.
std::vector<TestColumnDefinition> BenchColumns()
{
    std::vector<TestColumnDefinition> columns;
    const int16_t types[] = {SQL_INTEGER, SQL_INTEGER, SQL_INTEGER, SQL_INTEGER, SQL_DOUBLE,
                             SQL_DOUBLE,  SQL_DOUBLE,  SQL_VARCHAR, SQL_VARCHAR, SQL_TYPE_TIMESTAMP};
    for (int16_t index = 0; index < 10; ++index)
    {
        columns.push_back({orvel_wstring(u"c") + orvel_wstring(std::to_string(index + 1)), types[index],
                           (SQL_VARCHAR == types[index]) ? 20u : 0u, false});
    }
    return columns;
}

// A parameter's input value as text: character values as they are, integers
// and doubles in decimal; NULL (and a default value) as a NULL text.
orvel_wstring ParameterText(IParameterSource& parameter)
{
    if (parameter.IsDefault() || parameter.IsNull())
    {
        return orvel_wstring();
    }
    const SqlData* data = parameter.GetInputData();
    if (data->GetMetadata()->IsCharacterOrWide())
    {
        return orvel_wstring::FromCharData(*data);
    }
    if ((SQL_DOUBLE == parameter.GetSqlType()) || (SQL_FLOAT == parameter.GetSqlType()))
    {
        double value = 0;
        std::memcpy(&value, data->GetBuffer(), sizeof(value));
        // std::to_string writes six decimals, so 1.5 becomes "1.500000".
        return orvel_wstring(std::to_string(value));
    }
    // Whatever is neither text nor floating point is read as an integer.
    return orvel_wstring(std::to_string(DSIMetadataCellValue::ReadInteger(data)));
}

} // namespace

// Derives each value from the row and column, so no rows need storing. Row 3 gives the integers 3,
// 6, 9 and 12, then the doubles 5.5, 6.5 and 7.5.
void CannedQueryExecutor::WriteBenchCell(int64_t row, uint16_t column, SqlData* data)
{
    if (column < 4)
    {
        // The product is computed in 64 bits and then narrowed. With the default row count the
        // largest value is 999999 * 4 = 3999996, which fits.
        DSIMetadataCellValue::WriteInteger(static_cast<int32_t>(row * (column + 1)), data);
    }
    else if (column < 7)
    {
        WriteDouble(static_cast<double>(row) * 0.5 + column, data);
    }
    else if (column < 9)
    {
        DSITypeUtilities::OutputCharData(BENCH_TEXT, 20, data, 0, -1);
    }
    else
    {
        // Days stay within 1 to 28, so the date is valid in any month. Row 30 gives month 7, day 3
        // and hour 6.
        WriteTimestamp(2020, 1 + static_cast<uint16_t>(row % 12), 1 + static_cast<uint16_t>(row % 28),
                       static_cast<uint16_t>(row % 24), 0, 0, 0, data);
    }
}

// The first matching branch decides, and a text that matches none gives null. FROM may stand
// anywhere in the text, while SLEEP, INSERT, UPDATE and DELETE must begin it.
std::unique_ptr<CannedQueryExecutor> CannedQueryExecutor::Make(const orvel_wstring& sqlText)
{
    const std::string text = Upper(sqlText);
    const uint16_t parameters = static_cast<uint16_t>(std::count(text.begin(), text.end(), '?'));
    Kind kind;
    int64_t count = 0;
    bool copiesCellsOnly = true;
    if (std::string::npos != text.find("FROM ECHO"))
    {
        kind = Kind::ECHO;
    }
    else if (std::string::npos != text.find("FROM CANNED"))
    {
        kind = Kind::CANNED;
    }
    else if (std::string::npos != text.find("FROM BENCH"))
    {
        kind = Kind::BENCH;
        count = NumberAfter(text, "LIMIT", DEFAULT_BENCH_ROWS);
        // The same rows, as a result whose reads may do work a cancel
        // could end (an engine result with a select-list sub-query, say).
        copiesCellsOnly = (std::string::npos == text.find("FROM BENCH_WORK"));
    }
    else if (0 == text.rfind("SLEEP", 0))
    {
        kind = Kind::SLEEP;
        // Used as milliseconds in Execute: "SLEEP 250" waits 250, and SLEEP without a number waits
        // 100.
        count = NumberAfter(text, "SLEEP", 100);
    }
    else if (((0 == text.rfind("INSERT", 0)) || (0 == text.rfind("UPDATE", 0)) || (0 == text.rfind("DELETE", 0))) &&
             (std::string::npos != text.find("CANNED")))
    {
        kind = Kind::UPDATE;
    }
    else
    {
        return nullptr;
    }
    return std::unique_ptr<CannedQueryExecutor>(new CannedQueryExecutor(kind, count, parameters, copiesCellsOnly));
}

CannedQueryExecutor::CannedQueryExecutor(Kind kind, int64_t count, uint16_t parameterCount, bool copiesCellsOnly)
    : m_kind(kind), m_count(count), m_parameterCount(parameterCount), m_copiesCellsOnly(copiesCellsOnly),
      m_isCancelled(false)
{
    MakeResult();
}

void CannedQueryExecutor::MakeResult()
{
    // Removes the earlier result first, so that the list holds just the one built below.
    m_results.DeleteAll();
    switch (m_kind)
    {
    case Kind::CANNED:
        m_results.GetResults().push_back(new TestResultSet(CannedColumns(), 3, &WriteCannedCell));
        break;
    case Kind::BENCH:
        // The cells ignore offset and maxSize because each is written whole.
        m_results.GetResults().push_back(
            new TestResultSet(BenchColumns(), m_count, [](int64_t row, uint16_t column, SqlData* data, int64_t, int64_t) {
                WriteBenchCell(row, column, data);
                return false;
            }, m_copiesCellsOnly));
        break;
    case Kind::ECHO:
    {
        std::vector<TestColumnDefinition> columns;
        for (uint16_t number = 1; number <= m_parameterCount; ++number)
        {
            columns.push_back({orvel_wstring(u"p") + orvel_wstring(std::to_string(number)), SQL_WVARCHAR, 255, true});
        }
        // The result reads the rows in place instead of copying them, but takes their number now.
        // Execute must therefore fill m_echoRows before it calls MakeResult. Before the first
        // execution the result has its columns and no rows.
        const auto* rows = &m_echoRows;
        m_results.GetResults().push_back(new TestResultSet(
            columns, static_cast<int64_t>(m_echoRows.size()),
            [rows](int64_t row, uint16_t column, SqlData* data, int64_t offset, int64_t maxSize) {
                // Relies on a stored row having a value for each column, that is, one for each
                // parameter marker.
                const orvel_wstring& value = (*rows)[static_cast<size_t>(row)][column];
                return value.IsNull() ? WriteNull(data)
                                      : DSITypeUtilities::OutputWStringData(value, data, offset, maxSize);
            }));
        break;
    }
    case Kind::SLEEP:
    case Kind::UPDATE:
        m_results.GetResults().push_back(new DSIRowCountResult(1));
        break;
    }
    m_results.Reset();
}

// The loop in Execute sees the flag after at most one short sleep. The other kinds do not look at
// it.
bool CannedQueryExecutor::CancelExecute()
{
    m_isCancelled = true;
    return true;
}

// Numbers start at 1. Type and size are the same as those of the ECHO columns, so a parameter is
// described just as it is returned.
void CannedQueryExecutor::PopulateParameters(IParameterRegistrar* registrar)
{
    for (uint16_t number = 1; number <= m_parameterCount; ++number)
    {
        IParameterSource* source = registrar->RegisterParameter(number);
        source->SetSqlType(SQL_WVARCHAR);
        source->SetColumnSize(255);
        source->SetParameterType(SQL_PARAM_INPUT);
        source->SetNullable(SQL_NULLABLE);
    }
}

void CannedQueryExecutor::Execute(Support::IWarningListener*, IParamSetIterator* inputSets, IParamSetIterator*,
                                  IParamSetStatusList* statuses)
{
    m_echoRows.clear();
    // Without input sets there are no rows to store. Otherwise each set becomes one row, whatever
    // the kind, although only ECHO returns them.
    while ((nullptr != inputSets) && inputSets->MoveToNextParamSet())
    {
        std::vector<IParameterSource*> parameters;
        inputSets->GetParameterList().GetParameters(parameters);
        std::vector<orvel_wstring> row;
        for (IParameterSource* parameter : parameters)
        {
            row.push_back(ParameterText(*parameter));
        }
        m_echoRows.push_back(std::move(row));
        if (nullptr != statuses)
        {
            statuses->SetParamSetStatus(static_cast<uint64_t>(inputSets->GetCurrentParamSet()), PARAM_SET_SUCCESS);
        }
    }
    if (Kind::SLEEP == m_kind)
    {
        // A steady clock keeps the wait right when the system time is changed.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_count);
        while (!m_isCancelled && (std::chrono::steady_clock::now() < end))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Comes last because the ECHO result takes its row count from the rows stored above.
    MakeResult();
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
