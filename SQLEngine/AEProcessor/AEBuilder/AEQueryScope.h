#pragma once

#include <cstdint>

namespace Orvel {
namespace SQLEngine {

// The clause of its SELECT block that a scope is building.
enum AEClause : int32_t
{
    AE_CLAUSE_TOP = 0,
    AE_CLAUSE_FROM = 1,
    AE_CLAUSE_WHERE = 2,
    AE_CLAUSE_GROUP_BY = 3,
    AE_CLAUSE_HAVING = 4,
    AE_CLAUSE_SELECT_LIST = 5,
    AE_CLAUSE_ORDER_BY = 6,
};

// The builder's scope of one SELECT block. Interim form: the scope's
// place among its enclosing scopes and its current clause; name resolution
// comes with the builder.
class AEQueryScope
{
public:
    explicit AEQueryScope(AEQueryScope* parent = nullptr) : m_parent(parent) {}

    AEQueryScope* GetParentScope() const noexcept { return m_parent; }
    AEClause GetCurrentClause() const noexcept { return m_currentClause; }
    void SetCurrentClause(AEClause clause) noexcept { m_currentClause = clause; }

private:
    AEQueryScope* m_parent;
    AEClause m_currentClause = AE_CLAUSE_FROM;
};

} // namespace SQLEngine
} // namespace Orvel
