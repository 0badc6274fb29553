#include "SQLEngine/Executor/ETree/Relational/ETSelect.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

ETSelect::ETSelect(Support::AutoPtr<ETRelationalExpr> input, Support::AutoPtr<ETBooleanExpr> condition)
    : ETBinaryLeftRelationalExprT<ETBooleanExpr>(std::move(input), std::move(condition))
{}

void ETSelect::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitSelect(this);
}

Support::orvel_wstring ETSelect::GetLogString() const
{
    return Support::orvel_wstring(u"ETSelect");
}

void ETSelect::Open(uint32_t cursorType)
{
    GetRightOperand()->Open();
    GetLeftOperand()->Open(cursorType);
}

void ETSelect::Close()
{
    GetLeftOperand()->Close();
    GetRightOperand()->Close();
}

void ETSelect::Reset()
{
    GetLeftOperand()->Reset();
    GetRightOperand()->Reset();
}

bool ETSelect::DoMove(const ETMoveRequest& request)
{
    ETRelationalExpr* input = GetLeftOperand();
    ETBooleanExpr* condition = GetRightOperand();
    while (input->Move(request))
    {
        if (ET_TRUE == condition->Evaluate())
        {
            return true;
        }
    }
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
