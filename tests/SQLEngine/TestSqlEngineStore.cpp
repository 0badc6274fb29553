/*
 * Serves tables, indexes and procedures to the SQL engine from definitions held in memory.
 * TestSqlDataEngine looks a definition up by name and builds a TestTable from it, which creates
 * the column metadata once and converts its text cells to the column's SQL type on each read. The
 * metadata helper lists names taken from the same definitions. Definitions may carry error keys
 * that make opening throw, so tests can also drive the engine's failure paths.
 */
#include "tests/SQLEngine/TestSqlEngineStore.h"

#include <sqlext.h>

#include <cstring>
#include <string>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/DSIErrors.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IStatement.h"
#include "SQLEngine/DSIExt/DSIExtQueryExecutor.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using namespace Orvel::Support;

AutoPtr<DSI::IQueryExecutor> TestSqlDataEngine::CreateQueryExecutor(AutoPtr<AEStatements> statements)
{
    // The flag picks the base class's executor; otherwise one is built directly here. Either way
    // ownership of the statements moves on.
    if (m_makesResultFactories)
    {
        return DSIExtSqlDataEngine::CreateQueryExecutor(std::move(statements));
    }
    return AutoPtr<DSI::IQueryExecutor>(
        new DSIExtQueryExecutor(std::move(statements), GetContext(), GetParentStatement()->GetLog()));
}

TestIndex::TestIndex(const TestIndexDefinition& definition, DSI::IColumns& tableColumns)
    : m_definition(definition)
{
    // Key columns are looked up in the table's own column list, so that list must be filled before
    // an index is made.
    for (const auto& key : definition.m_keyColumns)
    {
        m_columns.push_back(new DSIExtIndexColumn(tableColumns.GetColumn(key.first), key.second));
    }
}

// Rows that are present decide the count: three rows with m_rowCount 100 report 3. Without rows
// the given m_rowCount is reported, so a table can claim a size without holding data.
TestTable::TestTable(const TestTableDefinition& definition)
    : m_rowCount(definition.m_rows.empty() ? definition.m_rowCount
                                           : static_cast<int64_t>(definition.m_rows.size())),
      m_definition(definition), m_columns(true)
{
    for (const TestColumn& column : definition.m_columns)
    {
        AutoPtr<SqlTypeMetadata> metadata =
            SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(column.m_sqlType, false, 0);
        // A length of 0 keeps the length the factory chose for the type; ENC_UNSET below likewise
        // keeps its encoding.
        if (0 != column.m_length)
        {
            metadata->SetLengthOrIntervalPrecision(column.m_length);
        }
        if (ENC_UNSET != column.m_encoding)
        {
            metadata->m_encoding = column.m_encoding;
        }
        AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata());
        columnMetadata->m_name = column.m_name;
        columnMetadata->m_label = column.m_name;
        columnMetadata->m_unnamed = false;
        columnMetadata->m_columnLength = column.m_length;
        columnMetadata->m_nullable = column.m_nullable;
        m_columns.AddColumn(new DSI::DSIColumn(std::move(metadata), std::move(columnMetadata)));
    }
    // This has to follow the column loop, because TestIndex reads m_columns.
    for (const TestIndexDefinition& index : definition.m_indexes)
    {
        m_indexes.AddIndex(new TestIndex(index, m_columns));
    }
}

// Converts the current row's text cell to the column's type. Outside the stored rows it returns
// false and leaves data untouched. A null cell pointer means SQL NULL, and a column number beyond
// the row makes at() throw.
bool TestTable::RetrieveData(uint16_t column, SqlData* data, int64_t offset, int64_t maxSize)
{
    if ((m_row < 0) || (static_cast<size_t>(m_row) >= m_definition.m_rows.size()))
    {
        return false;
    }
    const char* cell = m_definition.m_rows[static_cast<size_t>(m_row)].at(column);
    data->SetNull(nullptr == cell);
    if (nullptr == cell)
    {
        return false;
    }
    // Copies exactly sizeof(value) bytes, so the casts in the switch set the width: "7" in a
    // SMALLINT column writes two bytes. The offset and maxSize arguments play no part for these
    // fixed-size types.
    const auto write = [data](const auto& value) {
        std::memcpy(data->GetBuffer(), &value, sizeof(value));
        return false;
    };
    // The std conversions throw on a cell that does not start with a number, so numeric columns
    // need numeric text.
    switch (m_definition.m_columns.at(column).m_sqlType)
    {
    case SQL_TINYINT:
        return write(static_cast<int8_t>(std::stoll(cell)));
    case SQL_SMALLINT:
        return write(static_cast<int16_t>(std::stoll(cell)));
    case SQL_INTEGER:
        return write(static_cast<int32_t>(std::stoll(cell)));
    case SQL_BIGINT:
        return write(static_cast<int64_t>(std::stoll(cell)));
    case SQL_REAL:
        return write(std::stof(cell));
    // SQL_FLOAT is double precision in ODBC, so it shares the double branch, while SQL_REAL is
    // written as a float.
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return write(std::stod(cell));
    default:
        // Types not listed above are handed over as text, and only here do offset and maxSize
        // count.
        return DSI::DSITypeUtilities::OutputStringData(orvel_wstring::FromUtf8(cell), data, offset, maxSize);
    }
}

TestProcedure::TestProcedure(std::vector<DSIExtProcedureParameter> parameters,
                             const std::vector<std::vector<TestColumn>>& resultColumns, bool hasReturnValue)
    : m_parameters(std::move(parameters)), m_hasReturnValue(hasReturnValue)
{
    // Each column list becomes a table without rows, and the results keep the order of the lists.
    for (const std::vector<TestColumn>& columns : resultColumns)
    {
        TestTableDefinition definition;
        definition.m_columns = columns;
        m_results.GetResults().push_back(new TestTable(definition));
    }
}

bool TestMetadataHelper::GetNextProcedure(orvel_wstring& catalogName, orvel_wstring& schemaName,
                                          orvel_wstring& procedureName)
{
    if (m_nextProcedure >= m_procedures.size())
    {
        return false;
    }
    // The position moves on before the check for "fail", so the walk can continue after the throw:
    // entries a, fail, b give a, an exception, then b.
    const std::array<orvel_wstring, 3>& entry = m_procedures[m_nextProcedure++];
    if (orvel_wstring(u"fail") == entry[2])
    {
        throw ErrorException(DIAG_HY000, 101, orvel_wstring(u"COExecutionFailed"));
    }
    catalogName = entry[0];
    schemaName = entry[1];
    procedureName = entry[2];
    return true;
}

bool TestMetadataHelper::GetNextTable(orvel_wstring& catalogName, orvel_wstring& schemaName,
                                      orvel_wstring& tableName)
{
    // Tables have their own position, apart from the one for procedures. At the end the output
    // names stay as they were.
    if (m_next >= m_tables.size())
    {
        return false;
    }
    catalogName = m_tables[m_next][0];
    schemaName = m_tables[m_next][1];
    tableName = m_tables[m_next][2];
    ++m_next;
    return true;
}

SharedPtr<DSIExtResultSet> TestSqlDataEngine::OpenTable(const orvel_wstring& catalogName,
                                                        const orvel_wstring& schemaName,
                                                        const orvel_wstring& tableName, int32_t openType)
{
    // Counted before the lookup, so opens that find nothing or throw are included.
    ++m_openCount;
    m_lastOpenType = openType;
    // Two empty names match whatever the comparison operator says of them, so a table defined
    // without a catalog is found by an empty catalog name.
    const auto same = [](const orvel_wstring& left, const orvel_wstring& right) {
        return (left.IsEmpty() && right.IsEmpty()) || (left == right);
    };
    for (const TestTableDefinition& table : m_tables)
    {
        // The first match wins. A table marked missing is skipped here, although
        // CreateMetadataHelper still lists its name.
        if (same(table.m_catalog, catalogName) && same(table.m_schema, schemaName) &&
            same(table.m_name, tableName) && !table.m_isMissing)
        {
            if (table.m_failsToOpen)
            {
                throw ErrorException(DIAG_HY000, 101, table.m_openErrorKey);
            }
            // A test can supply its own result set through m_tableMaker; if that returns null, a
            // plain TestTable is used.
            SharedPtr<DSIExtResultSet> made =
                m_tableMaker ? m_tableMaker(table) : SharedPtr<DSIExtResultSet>();
            return made.IsNull() ? SharedPtr<DSIExtResultSet>(new TestTable(table)) : made;
        }
    }
    return SharedPtr<DSIExtResultSet>();
}

AutoPtr<DSIExtMetadataHelper> TestSqlDataEngine::CreateMetadataHelper()
{
    if (!m_hasMetadataHelper)
    {
        return AutoPtr<DSIExtMetadataHelper>();
    }
    // The names are collected afresh for each helper, so tables added later do not show up in one
    // already made.
    std::vector<std::array<orvel_wstring, 3>> names;
    for (const TestTableDefinition& table : m_tables)
    {
        names.push_back({table.m_catalog, table.m_schema, table.m_name});
    }
    std::vector<std::array<orvel_wstring, 3>> procedures;
    for (const TestProcedureEntry& procedure : m_procedures)
    {
        procedures.push_back({procedure.m_catalog, procedure.m_schema, procedure.m_name});
    }
    return AutoPtr<DSIExtMetadataHelper>(new TestMetadataHelper(std::move(names), std::move(procedures)));
}

SharedPtr<DSIExtProcedure> TestSqlDataEngine::OpenProcedure(const orvel_wstring& catalogName,
                                                            const orvel_wstring& schemaName,
                                                            const orvel_wstring& procedureName)
{
    for (const TestProcedureEntry& procedure : m_procedures)
    {
        // Names are compared with plain equality, without OpenTable's extra rule for empty names.
        if ((procedure.m_catalog == catalogName) && (procedure.m_schema == schemaName) &&
            (procedure.m_name == procedureName))
        {
            if (!procedure.m_openErrorKey.IsNull())
            {
                throw ErrorException(DIAG_HY000, 101, procedure.m_openErrorKey);
            }
            // Hands out the definition's own object, so repeated opens share one procedure and its
            // state.
            return procedure.m_procedure;
        }
    }
    return SharedPtr<DSIExtProcedure>();
}

bool TestSqlDataEngine::IsTableNotFoundError(const ErrorException& error)
{
    // The test's keys only add to what the base class accepts. Listing a table's m_openErrorKey
    // here makes the error thrown by OpenTable count as table not found.
    for (const orvel_wstring& key : m_notFoundKeys)
    {
        if (key == error.GetMessageKey())
        {
            return true;
        }
    }
    return DSIExtSqlDataEngine::IsTableNotFoundError(error);
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
