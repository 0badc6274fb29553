/*
 * Resolves column references against an expression that has a name, and lets its columns be
 * renamed. A lookup first compares the qualifier with the catalog, schema and table names supplied
 * by the subclass, then searches the columns. Once a derived column list exists, column access
 * returns renamed wrappers built over the base columns instead of the base columns themselves.
 * Such a list is either given directly or carried over from another expression through a column
 * map.
 */
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"

#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AENamedRelationalExpr.cpp";

} // namespace

DSI::IColumn* AENamedRelationalExpr::GetColumn(uint16_t columnNumber)
{
    if (m_derivedColumns.empty())
    {
        return GetBaseColumn(columnNumber);
    }
    // The derived list holds one entry per column, so its size serves as the upper bound here.
    if (columnNumber >= m_derivedColumns.size())
    {
        RaiseInvalidArgument("GetColumn", SOURCE_UNIT, __LINE__);
    }
    return m_derivedColumns[columnNumber];
}

bool AENamedRelationalExpr::MatchesName(const AEColumnName& qualifier, bool caseSensitive)
{
    if (qualifier.m_tableName.IsEmpty())
    {
        RaiseInvalidArgument("MatchesName", SOURCE_UNIT, __LINE__);
    }
    orvel_wstring catalog;
    orvel_wstring schema;
    orvel_wstring table;
    GetCatalogName(catalog);
    GetSchemaName(schema);
    GetTableName(table);
    if (!AENamesEqual(table, qualifier.m_tableName, caseSensitive))
    {
        return false;
    }
    // Each missing part is skipped on its own. For a table c.s.t, the qualifiers t, s.t and c.s.t
    // match, while x.t fails on the schema.
    if (!qualifier.m_schemaName.IsEmpty() && !AENamesEqual(schema, qualifier.m_schemaName, caseSensitive))
    {
        return false;
    }
    return qualifier.m_catalogName.IsEmpty() || AENamesEqual(catalog, qualifier.m_catalogName, caseSensitive);
}

bool AENamedRelationalExpr::FindQColumn(const AEColumnName& name, bool caseSensitive,
                                        AEColumnInfo& columnInfo)
{
    if (name.m_columnName.IsEmpty())
    {
        RaiseInvalidArgument("FindQColumn", SOURCE_UNIT, __LINE__);
    }
    const bool isQualified = !name.m_tableName.IsEmpty();
    if (isQualified && !MatchesName(name, caseSensitive))
    {
        return false;
    }
    uint16_t columnNumber = 0;
    if (FindColumn(name, columnNumber, caseSensitive))
    {
        // The record is written only on success; a failed lookup leaves the caller's columnInfo
        // untouched.
        columnInfo.m_namedRelationalExpr = this;
        columnInfo.m_columnNumber = columnNumber;
        return true;
    }
    // An unqualified miss is not an error, because the column may belong to another expression.
    // With a matching qualifier the search has found its target, so a miss there raises.
    if (!isQualified)
    {
        return false;
    }
    throw SESqlErrorException(SEUtils::MakeErrorInfo(ColumnNotFound), {AEUtils::FormatQualifiedName(name)});
}

void AENamedRelationalExpr::SetDerivedColumnList(const std::vector<orvel_wstring>& names, bool caseSensitive)
{
    const uint16_t count = GetColumnCount();
    if (names.size() != count)
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(CorrelationSpecInvalidNumColumns),
                                  {m_name, NumberConverter::ConvertUInt32ToWString(count),
                                   NumberConverter::ConvertUInt64ToWString(names.size())});
    }
    // Compares each name with those before it. For (a, b, a) the clash appears at i = 2, j = 0.
    // This runs before any column is added, so a duplicate leaves the list unchanged.
    for (size_t i = 1; i < names.size(); ++i)
    {
        for (size_t j = 0; j < i; ++j)
        {
            if (AENamesEqual(names[i], names[j], caseSensitive))
            {
                throw SESqlErrorException(SEUtils::MakeErrorInfo(CorrelationSpecNonUniqueColumns),
                                          {m_name, names[i]});
            }
        }
    }
    for (uint16_t i = 0; i < count; ++i)
    {
        m_derivedColumns.push_back(new AERenamedColumn(GetBaseColumn(i), names[i]));
    }
}

void AENamedRelationalExpr::ApplyNamesFrom(AENamedRelationalExpr* source,
                                           const std::vector<uint16_t>& columnMap)
{
    if (nullptr == source)
    {
        RaiseInvalidArgument("ApplyNamesFrom", SOURCE_UNIT, __LINE__);
    }
    if (!source->m_name.IsEmpty())
    {
        m_name = source->m_name;
    }
    // Without derived names in the source the map is not examined, and this expression keeps its
    // own derived columns.
    if (source->m_derivedColumns.empty())
    {
        return;
    }
    if (columnMap.size() != GetColumnCount())
    {
        RaiseInvalidArgument("ApplyNamesFrom", SOURCE_UNIT, __LINE__);
    }
    for (uint16_t entry : columnMap)
    {
        if (entry >= source->m_derivedColumns.size())
        {
            RaiseInvalidArgument("ApplyNamesFrom", SOURCE_UNIT, __LINE__);
        }
    }
    // Built aside and moved in at the end, so a failure midway keeps the former list. With source
    // names (a, b, c) and the map {2, 0}, column 0 becomes c and column 1 becomes a.
    AutoVector<AERenamedColumn> renamed;
    for (uint16_t i = 0; i < columnMap.size(); ++i)
    {
        orvel_wstring name;
        source->m_derivedColumns[columnMap[i]]->GetName(name);
        renamed.push_back(new AERenamedColumn(GetBaseColumn(i), name));
    }
    m_derivedColumns = std::move(renamed);
}

} // namespace SQLEngine
} // namespace Orvel
