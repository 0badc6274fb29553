#include "SQLEngine/Executor/ETree/Boolean/ETNullPredicate.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

ETNullPredicate::ETNullPredicate(Support::SqlTypeMetadata* operandType,
                                 Support::SharedPtr<ETValueExpr> operand, bool treatNullAsEmpty)
    : ETUnaryExprT(std::move(operand)), m_request(operandType, true), m_treatNullAsEmpty(treatNullAsEmpty)
{
    m_request.SetMaxSize(-1);
    // Only the null flag is read: a number too long for its record is
    // kept rather than refused.
    m_request.GetData()->AcceptLongNumbers();
}

void ETNullPredicate::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitNullPredicate(this);
}

Support::orvel_wstring ETNullPredicate::GetLogString() const
{
    return Support::orvel_wstring(u"ETNullPredicate");
}

ETBoolean ETNullPredicate::Evaluate()
{
    Support::SqlData* data = m_request.GetData();
    data->SetNull(false);
    data->SetLength(0);
    GetOperand()->RetrieveData(m_request);
    const bool isNull = data->IsNull() || (m_treatNullAsEmpty && (0 == data->GetLength()));
    return isNull ? ET_TRUE : ET_FALSE;
}

} // namespace SQLEngine
} // namespace Orvel
