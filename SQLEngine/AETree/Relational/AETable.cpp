/*
 * Connects the AE tree to a data store result set through a layer of column holders. Construction
 * and copying build one holder per select column, and replacing the result set redirects those
 * holders instead of making new ones. Names come from the correlation name if it is set, otherwise
 * from the result set, and equality of table nodes rests on these names alone. A dummy table
 * without columns stands in for a missing FROM.
 */
#include "SQLEngine/AETree/Relational/AETable.h"

#include "DSI/IColumns.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AEColumnHolder.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AETable.cpp";

} // namespace

AETable::AETable(SharedPtr<DSIExtResultSet> table) : m_table(table)
{
    BuildColumns();
}

AETable::AETable(SharedPtr<DSIExtResultSet> table, AENamedRelationalExpr* namesFrom, int64_t pushedSortCode,
                 const std::vector<uint16_t>& pushedSortColumns)
    : m_table(table), m_pushedSortCode(pushedSortCode), m_pushedSortColumns(pushedSortColumns)
{
    // The holders must exist first: ApplyNamesFrom sizes its position map by GetColumnCount, which
    // counts them.
    BuildColumns();
    ApplyNamesFrom(namesFrom);
}

// The copy shares the result set but builds its own holders, so a later ReplaceTable on one node
// leaves the columns of the other alone. Data-needed marks, however, reach the same result set
// from both until one is replaced.
AETable::AETable(const AETable& other)
    : AETerminalExprT<AENamedRelationalExpr>(other), m_table(other.m_table),
      m_updatedColumns(other.m_updatedColumns), m_dmlUsage(other.m_dmlUsage),
      m_pushedSortCode(other.m_pushedSortCode), m_pushedSortColumns(other.m_pushedSortColumns)
{
    BuildColumns();
}

void AETable::BuildColumns()
{
    if (m_table.IsNull())
    {
        RaiseInvalidArgument("AETable", SOURCE_UNIT, __LINE__);
    }
    DSI::IColumns* columns = m_table->GetSelectColumns();
    if (nullptr == columns)
    {
        throw AEInvalidAetException(MakeSourcePositionParameters("AETable", SOURCE_UNIT, __LINE__));
    }
    for (uint16_t i = 0; i < columns->GetColumnCount(); ++i)
    {
        m_columns.AddColumn(new AEColumnHolder(columns->GetColumn(i)));
    }
}

void AETable::Accept(AENodeVisitor* visitor)
{
    visitor->VisitTable(this);
}

AENode* AETable::Clone() const
{
    return new AETable(*this);
}

orvel_wstring AETable::GetLogString() const
{
    // The name getters are not const, hence the cast. Without an alias, catalog C, schema S and
    // table T give "AETable: C.S.T"; with alias A the first two are empty and the text is
    // "AETable: A".
    AETable* self = const_cast<AETable*>(this);
    orvel_wstring catalog;
    orvel_wstring schema;
    orvel_wstring table;
    self->GetCatalogName(catalog);
    self->GetSchemaName(schema);
    self->GetTableName(table);
    orvel_wstring text(u"AETable: ");
    if (!catalog.IsEmpty())
    {
        text += catalog;
        text += u".";
    }
    if (!schema.IsEmpty())
    {
        text += schema;
        text += u".";
    }
    if (!table.IsNull())
    {
        text += table;
    }
    return text;
}

bool AETable::IsNodeEqual(const AENode* other) const
{
    // The type test has to come before the downcast below. DML usage, updated columns and the
    // pushed sort take no part in the comparison.
    if ((nullptr == other) || (AE_NT_TABLE != other->GetNodeType()))
    {
        return false;
    }
    return const_cast<AETable*>(this)->IsSameTable(
        const_cast<AENode*>(other)->GetAsRelationalExpr()->GetAsTable());
}

// Compares table, then schema, then catalog, and stops at the first difference; the two strings
// are refilled for each step. One table under the aliases A and B counts as two different tables.
// The other node must not be null.
bool AETable::IsSameTable(AETable* other)
{
    orvel_wstring mine;
    orvel_wstring theirs;
    GetTableName(mine);
    other->GetTableName(theirs);
    if (!AENamesEqual(mine, theirs, true))
    {
        return false;
    }
    GetSchemaName(mine);
    other->GetSchemaName(theirs);
    if (!AENamesEqual(mine, theirs, true))
    {
        return false;
    }
    GetCatalogName(mine);
    other->GetCatalogName(theirs);
    return AENamesEqual(mine, theirs, true);
}

uint16_t AETable::GetColumnCount() const
{
    return const_cast<DSI::DSIResultSetColumns&>(m_columns).GetColumnCount();
}

DSI::IColumn* AETable::GetBaseColumn(uint16_t columnNumber)
{
    return m_columns.GetColumn(columnNumber);
}

IIndexMetadataList* AETable::GetIndexMetadataList()
{
    return m_table->GetIndexMetadataList();
}

void AETable::SetDataNeeded(uint16_t columnNumber, bool isNeeded)
{
    // Marks handed down by the operators above end here, at the result set itself.
    m_table->SetDataNeeded(columnNumber, isNeeded);
}

void AETable::GetCatalogName(orvel_wstring& catalogName)
{
    // An aliased table is addressed by its alias alone, so the store's catalog must not show
    // through.
    if (!GetCorrelationName().IsEmpty())
    {
        catalogName = u"";
        return;
    }
    m_table->GetCatalogName(catalogName);
}

void AETable::GetSchemaName(orvel_wstring& schemaName)
{
    if (!GetCorrelationName().IsEmpty())
    {
        schemaName = u"";
        return;
    }
    m_table->GetSchemaName(schemaName);
}

void AETable::GetTableName(orvel_wstring& tableName)
{
    if (!GetCorrelationName().IsEmpty())
    {
        tableName = GetCorrelationName();
        return;
    }
    m_table->GetTableName(tableName);
}

// All checks come before the first change, so a refused table leaves the node as it was. DML
// usage, updated columns and the pushed sort record stay untouched by a replacement.
void AETable::ReplaceTable(SharedPtr<DSIExtResultSet> table)
{
    if (table.IsNull())
    {
        RaiseInvalidArgument("ReplaceTable", SOURCE_UNIT, __LINE__);
    }
    DSI::IColumns* columns = table->GetSelectColumns();
    if ((nullptr == columns) || (columns->GetColumnCount() != GetColumnCount()))
    {
        RaiseInvalidArgument("ReplaceTable", SOURCE_UNIT, __LINE__);
    }
    m_table = table;
    for (uint16_t i = 0; i < GetColumnCount(); ++i)
    {
        // The cast holds because BuildColumns puts nothing but AEColumnHolder objects into the
        // list.
        static_cast<AEColumnHolder*>(m_columns.GetColumn(i))->SetColumn(columns->GetColumn(i));
    }
}

// Names are taken over position by position: for three columns the map is 0, 1, 2.
void AETable::ApplyNamesFrom(AENamedRelationalExpr* source)
{
    std::vector<uint16_t> identity(GetColumnCount());
    for (uint16_t i = 0; i < identity.size(); ++i)
    {
        identity[i] = i;
    }
    AENamedRelationalExpr::ApplyNamesFrom(source, identity);
}

void AETable::SetUpdatedColumns(const std::set<uint16_t>& columns)
{
    // SetDmlUsage(DML_UPDATE_TARGET) has to come first, since a new node starts as DML_READ. The
    // given set replaces an earlier one, and a later change of usage does not clear it.
    if (DML_UPDATE_TARGET != m_dmlUsage)
    {
        RaiseInvalidArgument("SetUpdatedColumns", SOURCE_UNIT, __LINE__);
    }
    m_updatedColumns = columns;
}

void AEDummyTable::Accept(AENodeVisitor* visitor)
{
    visitor->VisitDummyTable(this);
}

AENode* AEDummyTable::Clone() const
{
    return new AEDummyTable(*this);
}

orvel_wstring AEDummyTable::GetLogString() const
{
    return orvel_wstring(u"AEDummyTable");
}

} // namespace SQLEngine
} // namespace Orvel
