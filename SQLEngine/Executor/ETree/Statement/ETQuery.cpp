/*
 * Statement roots that own one relational child each, for a query and for a procedure call. They
 * check the child on construction and hand it out to visitors and callers; no rows are read here.
 */
#include "SQLEngine/Executor/ETree/Statement/ETQuery.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETProcedure.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Statement/ETQuery.cpp";
} // namespace

ETQuery::ETQuery(Support::AutoPtr<ETRelationalExpr> top) : m_top(std::move(top))
{
    if (m_top.IsNull())
    {
        RaiseInvalidArgument("ETQuery", SOURCE_UNIT, __LINE__);
    }
}

void ETQuery::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitQuery(this);
}

ETNode* ETQuery::GetChild(uint64_t index)
{
    if (0 != index)
    {
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
    return m_top.Get();
}

Support::orvel_wstring ETQuery::GetLogString() const
{
    return Support::orvel_wstring(u"ETQuery");
}

ETProcedureCall::ETProcedureCall(Support::AutoPtr<ETRelationalExpr> procedure)
    : m_procedure(std::move(procedure))
{
    // The null test must come first, since the node type is read through the pointer. The type
    // test is what the cast in GetProcedure relies on.
    if (m_procedure.IsNull() || (ET_NT_PROCEDURE != m_procedure->GetNodeType()))
    {
        RaiseInvalidArgument("ETProcedureCall", SOURCE_UNIT, __LINE__);
    }
}

void ETProcedureCall::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitProcedureCall(this);
}

ETNode* ETProcedureCall::GetChild(uint64_t index)
{
    if (0 != index)
    {
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
    return m_procedure.Get();
}

Support::orvel_wstring ETProcedureCall::GetLogString() const
{
    return Support::orvel_wstring(u"ETProcedureCall");
}

ETProcedure* ETProcedureCall::GetProcedure() const noexcept
{
    // The cast needs no check because the constructor refused other node types and m_procedure is
    // not replaced afterwards. It stands here because the header only forward-declares
    // ETProcedure.
    return static_cast<ETProcedure*>(m_procedure.Get());
}

} // namespace SQLEngine
} // namespace Orvel
