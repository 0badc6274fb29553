/*
 * Collects the tables of a FROM clause and resolves column references by scanning all of them.
 * AddTable appends a table only after its name and columns have passed every check, so a rejected
 * table leaves the list unchanged. FindColumn sees just the tables entered so far, so those a
 * reference may name must be added before it is looked up.
 */
#include "SQLEngine/AEProcessor/AEBuilder/AETableSymbols.h"

#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/AETableSymbols.cpp";

[[noreturn]] void RaiseNameError(int32_t error, const std::vector<orvel_wstring>& parameters)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(error), parameters);
}

orvel_wstring ColumnName(AENamedRelationalExpr* table, uint16_t column)
{
    orvel_wstring name;
    table->GetColumn(column)->GetName(name);
    return name;
}

} // namespace

void AETableSymbols::AddTable(AENamedRelationalExpr* table)
{
    if (nullptr == table)
    {
        throw SEInvalidArgumentException("AddTable", SOURCE_UNIT, __LINE__);
    }
    // The exposed name: the correlation name when there is one.
    orvel_wstring name;
    table->GetTableName(name);
    // The comparison follows the scope's case rule, so T and t collide when names ignore case.
    for (AENamedRelationalExpr* entered : m_tables)
    {
        orvel_wstring enteredName;
        entered->GetTableName(enteredName);
        if (AENamesEqual(name, enteredName, m_isCaseSensitive))
        {
            RaiseNameError(TableOrCorNameNotUnique, {name});
        }
    }
    const uint16_t count = table->GetColumnCount();
    std::vector<orvel_wstring> columnNames;
    columnNames.reserve(count);
    for (uint16_t i = 0; i < count; ++i)
    {
        columnNames.push_back(ColumnName(table, i));
        // The number in the error is 1-based: an unnamed first column is reported as 1.
        if (columnNames.back().IsEmpty())
        {
            RaiseNameError(NoColumnNameSpecified, {NumberConverter::ConvertUInt32ToWString(i + 1u), name});
        }
    }
    // All names have been collected by now, so an unnamed column is reported ahead of a duplicate.
    // Starting j at i + 1 compares each pair once.
    for (uint16_t i = 0; i < count; ++i)
    {
        for (uint16_t j = i + 1; j < count; ++j)
        {
            // Names that differ only in case are distinct columns.
            if (AENamesEqual(columnNames[i], columnNames[j], true))
            {
                RaiseNameError(DuplicatedColumnName, {columnNames[i], name});
            }
        }
    }
    m_tables.push_back(table);
}

bool AETableSymbols::FindColumn(const AEColumnName& name, AEColumnInfo& info)
{
    // Only the table part makes a name qualified; a catalog or schema without it cannot be matched
    // and is rejected at once.
    const bool isQualified = !name.m_tableName.IsEmpty();
    if (!isQualified && (!name.m_catalogName.IsEmpty() || !name.m_schemaName.IsEmpty()))
    {
        RaiseNameError(MultiPartColNameNotBound, {AEUtils::FormatQualifiedName(name)});
    }
    int32_t matches = 0;
    // The scan goes on after a match because a second one makes the reference ambiguous. The info
    // record is written at each match, so it is already changed when NonUniqueColRef is raised,
    // and untouched when the result is false.
    for (AENamedRelationalExpr* table : m_tables)
    {
        if (isQualified && !table->MatchesName(name, m_isCaseSensitive))
        {
            continue;
        }
        uint16_t column = 0;
        if (table->FindColumn(name, column, m_isCaseSensitive))
        {
            info.m_namedRelationalExpr = table;
            info.m_columnNumber = column;
            ++matches;
        }
        else if (isQualified)
        {
            // Here the qualifier matched this table but the column is not in it, so the error is
            // raised without trying later tables. An unqualified miss just moves on.
            RaiseNameError(MultiPartColNameNotBound, {AEUtils::FormatQualifiedName(name)});
        }
    }
    if (matches > 1)
    {
        RaiseNameError(NonUniqueColRef, {AEUtils::FormatQualifiedName(name)});
    }
    return 1 == matches;
}

} // namespace SQLEngine
} // namespace Orvel
