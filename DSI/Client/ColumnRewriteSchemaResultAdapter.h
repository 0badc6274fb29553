#pragma once

#include <cstdint>
#include <map>

#include "DSI/Client/ColumnsMetadataAdapter.h"
#include "DSI/Client/SchemaResultAdapter.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace DSI {

// The schema result adapters that redescribe a few columns of their table
// and compute some of their values; every other column is forwarded.
class ColumnRewriteSchemaResultAdapter : public SchemaResultAdapter
{
public:
    // How a rewritten column's value is made from the wrapped result.
    enum class Value
    {
        Unchanged,    // the wrapped value as it is
        RuleText,     // a foreign-key rule code as its OLE DB text
        YesFlag,      // 1 for the text "YES", else 0
        PlusOne,      // a procedure type counted from 1
        OleDbDataType // the OLE DB type indicator of an SQL type code
    };

    struct Rewrite
    {
        uint16_t m_column;
        const char16_t* m_name; // null: the column keeps its description
        int16_t m_sqlType;
        bool m_isUnsigned;
        int32_t m_nullable;
        Value m_value;
        // The wrapped column that tells whether the type is unsigned
        // (OleDbDataType only).
        uint16_t m_signednessColumn;
    };

    ~ColumnRewriteSchemaResultAdapter() override;

    void SetDataNeeded(uint16_t column, bool needed) override;
    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    IColumns* GetSelectColumns() override;
    void AttachResult(Support::AutoPtr<IResult> result) override;

protected:
    ColumnRewriteSchemaResultAdapter(const Rewrite* rewrites, size_t count)
        : m_rewrites(rewrites), m_count(count)
    {}

private:
    const Rewrite* FindRewrite(uint16_t column) const;
    // The wrapped cell, whole, in the holder of that column; null when the
    // wrapped value is NULL.
    Support::SqlData* FetchWrapped(uint16_t column);

    const Rewrite* m_rewrites;
    size_t m_count;
    // Owned; they refer to the wrapped columns' type metadata, so they go
    // before the wrapped result.
    std::map<uint16_t, Support::SqlData*> m_holders;
    Support::AutoPtr<ColumnsMetadataAdapter> m_columns; // null when nothing is redescribed
};

// Table privileges: IS_GRANTABLE as a bit.
class TablePrivilegesSchemaResultAdapter : public ColumnRewriteSchemaResultAdapter
{
public:
    TablePrivilegesSchemaResultAdapter();
};

// Columns: ordinal and lengths unsigned, IS_NULLABLE as a bit, DATA_TYPE as
// the OLE DB type indicator.
class ColumnsSchemaResultAdapter : public ColumnRewriteSchemaResultAdapter
{
public:
    ColumnsSchemaResultAdapter();
};

// Column privileges: IS_GRANTABLE as a bit.
class ColumnPrivilegesSchemaResultAdapter : public ColumnRewriteSchemaResultAdapter
{
public:
    ColumnPrivilegesSchemaResultAdapter();
};

// Foreign keys: ORDINAL unsigned, the update and delete rules as texts.
class ForeignKeysSchemaResultAdapter : public ColumnRewriteSchemaResultAdapter
{
public:
    ForeignKeysSchemaResultAdapter();
};

// Primary keys: ORDINAL described as unsigned 32-bit; values unchanged.
class PrimaryKeysSchemaResultAdapter : public ColumnRewriteSchemaResultAdapter
{
public:
    PrimaryKeysSchemaResultAdapter();
};

// Procedures: the procedure type counted from 1.
class ProceduresSchemaResultAdapter : public ColumnRewriteSchemaResultAdapter
{
public:
    ProceduresSchemaResultAdapter();
};

// Procedure columns: ordinal and lengths unsigned, IS_NULLABLE a bit,
// DATA_TYPE as the OLE DB type indicator.
class ProcedureColumnsSchemaResultAdapter : public ColumnRewriteSchemaResultAdapter
{
public:
    ProcedureColumnsSchemaResultAdapter();
};

} // namespace DSI
} // namespace Orvel
