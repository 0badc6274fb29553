#pragma once

#include <string>
#include <vector>

#include "DSI/IColumns.h"

namespace Orvel {
namespace DSI {

// A list of columns in column order, owning them or not as it was built.
class DSIResultSetColumns : public IColumns
{
public:
    explicit DSIResultSetColumns(bool ownsColumns = true);
    ~DSIResultSetColumns() override;

    DSIResultSetColumns(const DSIResultSetColumns&) = delete;
    DSIResultSetColumns& operator=(const DSIResultSetColumns&) = delete;

    IColumn* GetColumn(uint16_t columnNumber) override;
    uint16_t GetColumnCount() override;
    void LogColumns(Support::ILogger* logger) override;

    // Appends the column, taking ownership when the list owns its columns;
    // an owned column is deleted when appending fails.
    void AddColumn(IColumn* column);

    // The first column whose name equals the name code unit by code unit.
    // Throw BadColumnException "InvalidColumnName" when none does. The narrow
    // forms take the name in the application's ANSI encoding.
    IColumn* FindColumn(const Support::orvel_wstring& name);
    IColumn* FindColumn(const std::string& name);
    uint16_t FindColumnIndex(const Support::orvel_wstring& name);
    uint16_t FindColumnIndex(const std::string& name);

private:
    std::vector<IColumn*> m_columns;
    bool m_ownsColumns;
};

} // namespace DSI
} // namespace Orvel
