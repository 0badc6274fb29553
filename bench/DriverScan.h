// Reading the mixed table through unixODBC and the driver library with bound
// columns and row arrays, and measuring the process's CPU time: shared by
// DriverCQLScanBench and DriverSqlModeBench.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/MixedTable.h"

namespace DriverScan {

inline constexpr int COLUMNS = 10;
inline constexpr SQLLEN TEXT_LENGTH = 64;
inline constexpr SQLLEN BLOB_LENGTH = 32;

inline void Check(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle, const char* what)
{
    if (SQL_SUCCEEDED(result))
    {
        return;
    }
    SQLCHAR state[6] = {};
    SQLCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(handleType, handle, 1, state, &native, message, sizeof(message), &length);
    std::fprintf(stderr, "%s failed (%d): %s %s\n", what, result, state, message);
    std::exit(1);
}

// Column-wise buffers for a row array.
struct Buffers
{
    explicit Buffers(SQLULEN rows)
        : m_ids(rows), m_bigs(rows), m_names(rows * TEXT_LENGTH), m_ratios(rows), m_flags(rows),
          m_timestamps(rows), m_uuids(rows), m_amounts(rows * TEXT_LENGTH), m_data(rows * BLOB_LENGTH),
          m_nums(rows * TEXT_LENGTH), m_indicators(COLUMNS * rows)
    {}

    std::vector<SQLINTEGER> m_ids;
    std::vector<SQLBIGINT> m_bigs;
    std::vector<SQLCHAR> m_names;
    std::vector<double> m_ratios;
    std::vector<unsigned char> m_flags;
    std::vector<SQL_TIMESTAMP_STRUCT> m_timestamps;
    std::vector<SQLGUID> m_uuids;
    std::vector<SQLCHAR> m_amounts;
    std::vector<SQLCHAR> m_data;
    std::vector<SQLCHAR> m_nums;
    std::vector<SQLLEN> m_indicators;
};

// Binds the first columnCount of the ten columns to column-wise buffers of
// arraySize rows.
inline void BindColumns(SQLHSTMT statement, Buffers& buffers, SQLULEN arraySize, int columnCount = COLUMNS)
{
    SQLLEN* indicators = buffers.m_indicators.data();
    const struct
    {
        SQLSMALLINT m_cType;
        SQLPOINTER m_buffer;
        SQLLEN m_length;
    } bindings[COLUMNS] = {
        {SQL_C_SLONG, buffers.m_ids.data(), 0},
        {SQL_C_SBIGINT, buffers.m_bigs.data(), 0},
        {SQL_C_CHAR, buffers.m_names.data(), TEXT_LENGTH},
        {SQL_C_DOUBLE, buffers.m_ratios.data(), 0},
        {SQL_C_BIT, buffers.m_flags.data(), 0},
        {SQL_C_TYPE_TIMESTAMP, buffers.m_timestamps.data(), 0},
        {SQL_C_GUID, buffers.m_uuids.data(), 0},
        {SQL_C_CHAR, buffers.m_amounts.data(), TEXT_LENGTH},
        {SQL_C_BINARY, buffers.m_data.data(), BLOB_LENGTH},
        {SQL_C_CHAR, buffers.m_nums.data(), TEXT_LENGTH},
    };
    for (SQLUSMALLINT column = 0; column < columnCount; ++column)
    {
        Check(SQLBindCol(statement, column + 1, bindings[column].m_cType, bindings[column].m_buffer,
                         bindings[column].m_length, indicators + column * arraySize),
              SQL_HANDLE_STMT, statement, "bind");
    }
}

// A sum over the values of one fetched row, so that nothing is optimised away.
inline int64_t RowChecksum(const Buffers& buffers, SQLULEN arraySize, SQLULEN row)
{
    const SQLLEN* indicators = buffers.m_indicators.data();
    return buffers.m_ids[row] + buffers.m_bigs[row] + indicators[2 * arraySize + row] +
           static_cast<int64_t>(buffers.m_ratios[row]) + buffers.m_flags[row] + buffers.m_timestamps[row].second +
           buffers.m_uuids[row].Data2 + indicators[7 * arraySize + row] + indicators[8 * arraySize + row] +
           indicators[9 * arraySize + row];
}

// Reads every row of an executed statement over the ten columns as pyodbc
// does: SQLFetch one row, nothing bound, then one SQLGetData per cell with
// pyodbc's C types and its 4096-byte buffer (text, decimal and list<int> as
// wide text, the uuid as narrow text, the blob as binary). Returns the rows.
inline int64_t ReadRowByRow(SQLHSTMT statement, int64_t& checksum, int columnCount)
{
    static constexpr SQLSMALLINT cTypes[COLUMNS] = {
        SQL_C_SLONG, SQL_C_SBIGINT, SQL_C_WCHAR, SQL_C_DOUBLE, SQL_C_BIT,
        SQL_C_TYPE_TIMESTAMP, SQL_C_CHAR, SQL_C_WCHAR, SQL_C_BINARY, SQL_C_WCHAR,
    };
    alignas(8) unsigned char buffer[4096];
    int64_t rows = 0;
    SQLRETURN result;
    while (SQL_SUCCEEDED(result = SQLFetch(statement)))
    {
        for (SQLUSMALLINT column = 0; column < columnCount; ++column)
        {
            SQLLEN indicator = 0;
            Check(SQLGetData(statement, column + 1, cTypes[column], buffer, sizeof(buffer), &indicator),
                  SQL_HANDLE_STMT, statement, "get data");
            checksum += indicator + buffer[0];
        }
        ++rows;
    }
    Check((SQL_NO_DATA == result) ? SQL_SUCCESS : result, SQL_HANDLE_STMT, statement, "fetch");
    return rows;
}

// Fetches every row of the table through the driver; returns the rows and
// adds up a checksum so that nothing is optimised away. columns lists the
// first columnCount of the ten columns. An array size of 0 reads row by row
// with SQLGetData (ReadRowByRow).
inline int64_t ScanThroughDriver(SQLHDBC connection, SQLULEN arraySize, int64_t& checksum,
                                 const char* columns = MixedTable::kMixedColumns, int columnCount = COLUMNS)
{
    SQLHSTMT statement = SQL_NULL_HANDLE;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement), SQL_HANDLE_DBC, connection, "statement");
    if (0 == arraySize)
    {
        const std::string text = std::string("SELECT ") + columns + " FROM " + MixedTable::kMixedTable;
        Check(SQLExecDirect(statement, (SQLCHAR*)text.c_str(), SQL_NTS), SQL_HANDLE_STMT, statement, "execute");
        const int64_t rows = ReadRowByRow(statement, checksum, columnCount);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return rows;
    }
    Buffers buffers(arraySize);
    SQLULEN fetched = 0;
    Check(SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(arraySize), 0),
          SQL_HANDLE_STMT, statement, "row array size");
    Check(SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_HANDLE_STMT, statement,
          "rows fetched");
    const std::string text =
        std::string("SELECT ") + columns + " FROM " + MixedTable::kMixedTable;
    Check(SQLExecDirect(statement, (SQLCHAR*)text.c_str(), SQL_NTS), SQL_HANDLE_STMT, statement, "execute");
    BindColumns(statement, buffers, arraySize, columnCount);
    int64_t rows = 0;
    SQLRETURN result;
    while (SQL_SUCCEEDED(result = SQLFetch(statement)))
    {
        for (SQLULEN row = 0; row < fetched; ++row)
        {
            checksum += RowChecksum(buffers, arraySize, row);
        }
        rows += static_cast<int64_t>(fetched);
    }
    Check((SQL_NO_DATA == result) ? SQL_SUCCESS : result, SQL_HANDLE_STMT, statement, "fetch");
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return rows;
}

struct Measure
{
    double m_cpu;
    double m_thread; // the calling thread's share: the scan itself, without the I/O threads
    double m_wall;
};

inline double threadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template <typename Scan> inline Measure Measured(Scan scan)
{
    const double cpu = MixedTable::processCpuSeconds();
    const double thread = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    scan();
    return {MixedTable::processCpuSeconds() - cpu, threadCpuSeconds() - thread,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

} // namespace DriverScan
