/*
 * Pairs a type description with a column record and answers the questions of IColumn from the two.
 * Both constructors go through CheckParts, so the getters dereference the pointers without testing
 * them again. The names are copied into the caller's strings, while the destructor deletes both
 * parts.
 */
#include "DSI/Client/DSIColumn.h"

#include <string>
#include <vector>

#include "DSI/DSITrace.h"
#include "Support/InvalidArgumentException.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

// The null tests come before GetCollation, which needs a record. The line is the caller's, so the
// error points to the constructor that was used.
void DSIColumn::CheckParts(const SqlTypeMetadata* metadata, const DSIColumnMetadata* columnMetadata, int line)
{
    if ((nullptr == metadata) || (nullptr == columnMetadata) || columnMetadata->GetCollation().IsNull())
    {
        RaiseInvalidArgument("DSIColumn", "DSI/Client/DSIColumn.cpp", line);
    }
}

// If the check throws, the destructor does not run for the unfinished object, so the raw pointers
// stay with the caller undeleted.
DSIColumn::DSIColumn(SqlTypeMetadata* metadata, DSIColumnMetadata* columnMetadata)
    : m_metadata(metadata), m_columnMetadata(columnMetadata)
{
    CheckParts(metadata, columnMetadata, __LINE__);
}

DSIColumn::DSIColumn(AutoPtr<SqlTypeMetadata> metadata, AutoPtr<DSIColumnMetadata> columnMetadata)
    : m_metadata(nullptr), m_columnMetadata(nullptr)
{
    // Checked while the owners still hold both parts; detaching earlier would leak them on a
    // throw, as no destructor would run.
    CheckParts(metadata.Get(), columnMetadata.Get(), __LINE__);
    m_metadata = metadata.Detach();
    m_columnMetadata = columnMetadata.Detach();
}

DSIColumn::~DSIColumn()
{
    delete m_metadata;
    delete m_columnMetadata;
}

// The type computes the size; the record only supplies the length for it.
uint64_t DSIColumn::GetColumnSize()
{
    return m_metadata->GetColumnSize(m_columnMetadata->m_columnLength);
}

int32_t DSIColumn::GetSearchable()
{
    return m_columnMetadata->m_searchable;
}

void DSIColumn::GetLabel(orvel_wstring& label)
{
    label = m_columnMetadata->m_label;
}

void DSIColumn::GetName(orvel_wstring& name)
{
    name = m_columnMetadata->m_name;
}

void DSIColumn::GetBaseColumnName(orvel_wstring& name)
{
    name = m_columnMetadata->GetBaseName();
}

void DSIColumn::GetTableName(orvel_wstring& tableName)
{
    tableName = m_columnMetadata->m_tableName;
}

void DSIColumn::GetCatalogName(orvel_wstring& catalogName)
{
    catalogName = m_columnMetadata->m_catalogName;
}

void DSIColumn::GetSchemaName(orvel_wstring& schemaName)
{
    schemaName = m_columnMetadata->m_schemaName;
}

// Still owned by the column: the caller must not delete it or use it after the column is gone.
SqlTypeMetadata* DSIColumn::GetMetadata()
{
    return m_metadata;
}

DSIColumnMetadata* DSIColumn::GetColumnMetadata()
{
    return m_columnMetadata;
}

int32_t DSIColumn::GetUpdatable()
{
    return m_columnMetadata->m_updatable;
}

void DSIColumn::LogColumn(ILogger* logger)
{
    DSITrace::LogEntry(logger, "DSIColumn", "LogColumn");
    DSITrace::LogLine(logger, "DSIColumn", "LogColumn", "\tName: " + m_columnMetadata->m_name.ToAnsiString());
    DSITrace::LogLine(logger, "DSIColumn", "LogColumn",
                      "\tType: " + m_metadata->GetTypeName().ToAnsiString());
}

bool DSIColumn::IsAutoUnique()
{
    return m_columnMetadata->m_autoUnique;
}

bool DSIColumn::IsCaseSensitive()
{
    return m_columnMetadata->m_caseSensitive;
}

int32_t DSIColumn::IsNullable()
{
    return m_columnMetadata->m_nullable;
}

bool DSIColumn::IsUnnamed()
{
    return m_columnMetadata->m_unnamed;
}

bool DSIColumn::IsReservedFlagSet()
{
    return m_columnMetadata->m_reservedFlag;
}

int32_t DSIColumn::GetCollatingCoercibility()
{
    return m_columnMetadata->m_collatingCoercibility;
}

SharedPtr<ICollation> DSIColumn::GetCollation()
{
    return m_columnMetadata->GetCollation();
}

} // namespace DSI
} // namespace Orvel
