/*
 * Connects SET assignments to the tree's visitors and logs: a clause and its list each hand
 * themselves to their own visitor method, while the assigned value lives in the unary base class
 * as the operand.
 */
#include "SQLEngine/Executor/ETree/Statement/ETSetClause.h"

#include <utility>

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

ETSetClause::ETSetClause(uint16_t column, Support::SharedPtr<ETValueExpr> value, Kind kind)
    : ETUnaryValueExpr(std::move(value)), m_column(column), m_kind(kind)
{}

void ETSetClause::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitSetClause(this);
}

Support::orvel_wstring ETSetClause::GetLogString() const
{
    return Support::orvel_wstring(u"ETSetClause");
}

void ETSetClauseList::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitSetClauseList(this);
}

Support::orvel_wstring ETSetClauseList::GetLogString() const
{
    return Support::orvel_wstring(u"ETSetClauseList");
}

} // namespace SQLEngine
} // namespace Orvel
