#pragma once

#include "DSI/IColumns.h"
#include "SQLEngine/DSIExt/TableConstraint.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"
#include "Support/UnsafeSharedObject.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// The table that CREATE TABLE describes: its columns, its constraints and its
// qualified name. Shared between the statement's node and the code that
// creates the table.
class TableSpecification : public Support::UnsafeSharedObject
{
public:
    // Takes the columns and the constraints (the vector is left empty).
    TableSpecification(Support::AutoPtr<DSI::IColumns> columns,
                       Support::AutoVector<TableConstraint>& constraints,
                       const Support::orvel_wstring& catalogName, const Support::orvel_wstring& schemaName,
                       const Support::orvel_wstring& tableName)
        : m_columns(std::move(columns)), m_catalogName(catalogName), m_schemaName(schemaName),
          m_tableName(tableName)
    {
        m_constraints.swap(constraints);
    }

    DSI::IColumns* GetColumns() const noexcept { return m_columns.Get(); }
    const Support::AutoVector<TableConstraint>& GetConstraints() const noexcept { return m_constraints; }
    const Support::orvel_wstring& GetCatalogName() const noexcept { return m_catalogName; }
    const Support::orvel_wstring& GetSchemaName() const noexcept { return m_schemaName; }
    const Support::orvel_wstring& GetTableName() const noexcept { return m_tableName; }

private:
    // Destroyed in reverse order: the names, the constraints, the columns.
    Support::AutoPtr<DSI::IColumns> m_columns;
    Support::AutoVector<TableConstraint> m_constraints;
    Support::orvel_wstring m_catalogName;
    Support::orvel_wstring m_schemaName;
    Support::orvel_wstring m_tableName;
};

} // namespace SQLEngine
} // namespace Orvel
