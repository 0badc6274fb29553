/*
 * Keeps column pointers in a vector whose index is the column number, so a lookup by number is
 * direct and a lookup by name scans from the front. One flag set at construction decides whether
 * the destructor and a failed append delete columns. The append limit keeps the count and each
 * index within uint16_t, which the casts rely on.
 */
#include "DSI/Client/DSIResultSetColumns.h"

#include "DSI/DSIException.h"
#include "DSI/DSITrace.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

DSIResultSetColumns::DSIResultSetColumns(bool ownsColumns) : m_ownsColumns(ownsColumns)
{
    m_columns.reserve(10);
}

DSIResultSetColumns::~DSIResultSetColumns()
{
    if (m_ownsColumns)
    {
        for (IColumn* column : m_columns)
        {
            delete column;
        }
    }
}

IColumn* DSIResultSetColumns::GetColumn(uint16_t columnNumber)
{
    // Column numbers start at 0, so with 3 columns the number 3 is already out of range.
    if (columnNumber >= m_columns.size())
    {
        throw BadColumnException(orvel_wstring(u"InvalidColumnNum"),
                                 {NumberConverter::ConvertUInt32ToWString(columnNumber)});
    }
    return m_columns[columnNumber];
}

uint16_t DSIResultSetColumns::GetColumnCount()
{
    return static_cast<uint16_t>(m_columns.size());
}

void DSIResultSetColumns::LogColumns(ILogger* logger)
{
    DSITrace::LogEntry(logger, "DSIResultSetColumns", "LogColumns");
    for (IColumn* column : m_columns)
    {
        column->LogColumn(logger);
    }
}

void DSIResultSetColumns::AddColumn(IColumn* column)
{
    // ODBC counts result columns in a SQLSMALLINT.
    constexpr size_t MAX_COLUMNS = 32767;
    // The limit check sits inside the try so that it and a failing push_back share one cleanup
    // path. After a throw the caller must not delete a column that the list was meant to own.
    try
    {
        if (m_columns.size() >= MAX_COLUMNS)
        {
            throw DSIException(orvel_wstring(u"TooManyResultColumns"),
                               {NumberConverter::ConvertUInt64ToWString(MAX_COLUMNS)});
        }
        m_columns.push_back(column);
    }
    catch (...)
    {
        if (m_ownsColumns)
        {
            delete column;
        }
        throw;
    }
}

uint16_t DSIResultSetColumns::FindColumnIndex(const orvel_wstring& name)
{
    orvel_wstring columnName;
    for (size_t index = 0; index < m_columns.size(); ++index)
    {
        m_columns[index]->GetName(columnName);
        if (columnName == name)
        {
            return static_cast<uint16_t>(index);
        }
    }
    throw BadColumnException(orvel_wstring(u"InvalidColumnName"), {name});
}

uint16_t DSIResultSetColumns::FindColumnIndex(const std::string& name)
{
    return FindColumnIndex(orvel_wstring(name));
}

IColumn* DSIResultSetColumns::FindColumn(const orvel_wstring& name)
{
    // Needs no range check of its own, because FindColumnIndex returns an existing index or
    // throws.
    return m_columns[FindColumnIndex(name)];
}

IColumn* DSIResultSetColumns::FindColumn(const std::string& name)
{
    return FindColumn(orvel_wstring(name));
}

} // namespace DSI
} // namespace Orvel
