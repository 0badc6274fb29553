#pragma once

#include "SQLEngine/DSIExt/IColumnFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtSqlDataEngine;

// The engine's CREATE TABLE type check: the type name must be one the data
// store's type information lists, and the type parameters must fit the type
// (lengths for character and binary types, leading and fractional
// precision for intervals, precision for times, precision and scale for
// exact numbers, none for the rest). A data store may answer columns of its
// own first (CreateCustomColumn).
class DSIExtColumnFactory : public IColumnFactory
{
public:
    explicit DSIExtColumnFactory(DSIExtSqlDataEngine* engine) : m_engine(engine) {}

    // "InvalidSqlDataTypeSpecified" (42000) for an unknown type name;
    // "InvalidNumberTypeParameters" (HY000) for parameters the type does not
    // take, and for values that are negative or do not fit their field.
    Support::AutoPtr<DSI::IColumn>
    CreateColumn(const Support::orvel_wstring& catalogName, const Support::orvel_wstring& schemaName,
                 const Support::orvel_wstring& tableName, const Support::orvel_wstring& columnName,
                 const Support::orvel_wstring& typeName,
                 const std::vector<Support::orvel_wstring>& typeParameters, int32_t nullable) override;

    // No column here: the engine's check applies.
    virtual Support::AutoPtr<DSI::IColumn>
    CreateCustomColumn(const Support::orvel_wstring& catalogName, const Support::orvel_wstring& schemaName,
                       const Support::orvel_wstring& tableName, const Support::orvel_wstring& columnName,
                       const Support::orvel_wstring& typeName,
                       const std::vector<Support::orvel_wstring>& typeParameters, int32_t nullable);

    // Sets the parameters written after a type name (decimal integer texts)
    // into the type's metadata, as the type takes them; the same errors as
    // CreateColumn. CAST and CONVERT use it for their declared target types.
    static void ApplyTypeParameters(Support::SqlTypeMetadata& type, const Support::orvel_wstring& typeName,
                                    const std::vector<Support::orvel_wstring>& typeParameters);

private:
    DSIExtSqlDataEngine* m_engine;
};

} // namespace SQLEngine
} // namespace Orvel
