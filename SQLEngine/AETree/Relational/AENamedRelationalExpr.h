#pragma once

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"

namespace Orvel {
namespace SQLEngine {

// A relational expression whose columns can be named by a qualifier: a
// table, a derived table or the dummy table. Column references (AEColumn)
// name the columns of such an expression.
//
// Interim form: only the names and the kind answers stand; the name lookup
// (FindQColumn) comes with the named expressions themselves.
class AENamedRelationalExpr : public AERelationalExpr
{
public:
    bool IsNamedRelationalExpr() const override { return true; }
    AE_ANSWER_DOWNCAST(AENamedRelationalExpr, GetAsNamedRelationalExpr)

    // The names that qualify the expression's columns.
    virtual void GetCatalogName(Support::orvel_wstring& catalogName) = 0;
    virtual void GetSchemaName(Support::orvel_wstring& schemaName) = 0;
    virtual void GetTableName(Support::orvel_wstring& tableName) = 0;

protected:
    AENamedRelationalExpr() = default;
    AENamedRelationalExpr(const AENamedRelationalExpr& other) : AERelationalExpr(other) {}
};

} // namespace SQLEngine
} // namespace Orvel
