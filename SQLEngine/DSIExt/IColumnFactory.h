#pragma once

#include <cstdint>
#include <vector>

#include "DSI/IColumn.h"
#include "Support/AutoPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// Makes the column of a CREATE TABLE column definition.
class IColumnFactory
{
public:
    virtual ~IColumnFactory() = default;

    // The type name and its parenthesized parameters as written; the
    // nullability as ODBC codes it.
    virtual Support::AutoPtr<DSI::IColumn>
    CreateColumn(const Support::orvel_wstring& catalogName, const Support::orvel_wstring& schemaName,
                 const Support::orvel_wstring& tableName, const Support::orvel_wstring& columnName,
                 const Support::orvel_wstring& typeName,
                 const std::vector<Support::orvel_wstring>& typeParameters, int32_t nullable) = 0;
};

} // namespace SQLEngine
} // namespace Orvel
