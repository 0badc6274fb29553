#pragma once

#include <cstdint>

#include "DSI/ICollation.h"
#include "Support/ILogger.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

class DSIColumnMetadata;

// One column of a result, table or expression: its type and the attributes
// the ODBC layer reports for SQLDescribeCol and SQLColAttribute.
class IColumn
{
public:
    virtual ~IColumn() = default;

    virtual uint64_t GetColumnSize() = 0;
    virtual int32_t GetSearchable() = 0;
    virtual void GetLabel(Support::orvel_wstring& label) = 0;
    virtual void GetName(Support::orvel_wstring& name) = 0;
    // SQL_DESC_BASE_COLUMN_NAME: the table column's name under any alias a
    // query gave it ("" for an expression); the name for a column never renamed.
    virtual void GetBaseColumnName(Support::orvel_wstring& name) { GetName(name); }
    virtual void GetTableName(Support::orvel_wstring& tableName) = 0;
    virtual void GetCatalogName(Support::orvel_wstring& catalogName) = 0;
    virtual void GetSchemaName(Support::orvel_wstring& schemaName) = 0;
    // Owned by the column.
    virtual Support::SqlTypeMetadata* GetMetadata() = 0;
    virtual DSIColumnMetadata* GetColumnMetadata() = 0;
    virtual int32_t GetUpdatable() = 0;
    virtual void LogColumn(Support::ILogger* logger) = 0;
    virtual bool IsAutoUnique() = 0;
    virtual bool IsCaseSensitive() = 0;
    virtual int32_t IsNullable() = 0;
    virtual bool IsUnnamed() = 0;
    virtual bool IsReservedFlagSet() = 0;
    virtual int32_t GetCollatingCoercibility() = 0;
    // A new reference to the column's collation.
    virtual Support::SharedPtr<ICollation> GetCollation() = 0;
};

} // namespace DSI
} // namespace Orvel
