#pragma once

#include <cstdint>
#include <vector>

#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class PrimaryKeyConstraint;
class UniqueConstraint;

enum TableConstraintKind : int32_t
{
    TABLE_CONSTRAINT_PRIMARY_KEY = 0,
    TABLE_CONSTRAINT_UNIQUE = 1,
};

// A constraint of CREATE TABLE over columns of the new table (positions in
// its column list).
class TableConstraint
{
public:
    virtual ~TableConstraint() = default;

    TableConstraint(const TableConstraint&) = delete;
    TableConstraint& operator=(const TableConstraint&) = delete;

    // A new constraint of the same kind over a copy of the columns.
    virtual Support::AutoPtr<TableConstraint> Clone() const = 0;
    // SEInvalidOperationException unless the constraint is of that kind.
    virtual PrimaryKeyConstraint* GetAsPrimaryKeyConstraint();
    virtual UniqueConstraint* GetAsUniqueConstraint();

    int32_t GetConstraintKind() const noexcept { return m_constraintKind; }
    const std::vector<uint16_t>& GetColumns() const noexcept { return m_columns; }

protected:
    TableConstraint(int32_t constraintKind, const std::vector<uint16_t>& columns)
        : m_constraintKind(constraintKind), m_columns(columns)
    {}

private:
    int32_t m_constraintKind;
    std::vector<uint16_t> m_columns;
};

class PrimaryKeyConstraint : public TableConstraint
{
public:
    explicit PrimaryKeyConstraint(const std::vector<uint16_t>& columns)
        : TableConstraint(TABLE_CONSTRAINT_PRIMARY_KEY, columns)
    {}

    Support::AutoPtr<TableConstraint> Clone() const override;
    PrimaryKeyConstraint* GetAsPrimaryKeyConstraint() override { return this; }
};

class UniqueConstraint : public TableConstraint
{
public:
    explicit UniqueConstraint(const std::vector<uint16_t>& columns)
        : TableConstraint(TABLE_CONSTRAINT_UNIQUE, columns)
    {}

    Support::AutoPtr<TableConstraint> Clone() const override;
    UniqueConstraint* GetAsUniqueConstraint() override { return this; }
};

} // namespace SQLEngine
} // namespace Orvel
