/*
 * Holds what aggregate functions share: one operand request, built at construction and refilled
 * for each input row. A derived function calls FetchOperand from its update and skips the row when
 * the answer is false.
 */
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateFn.h"

#include <utility>

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// The bytes of a long character or binary value that count and sum need.
constexpr int64_t LONG_OPERAND_PREFIX = 256;

constexpr const char* SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateFn.cpp";

} // namespace

ETAggregateFn::ETAggregateFn(Support::SharedPtr<ETValueExpr> operand,
                             Support::SqlTypeMetadata* operandMetadata, int32_t functionKind,
                             int32_t setQuantifier)
    : ETUnaryValueExpr(std::move(operand)), m_functionKind(functionKind), m_setQuantifier(setQuantifier)
{
    if (nullptr == operandMetadata)
    {
        RaiseInvalidArgument("ETAggregateFn", SOURCE_UNIT, __LINE__);
    }
    m_operandRequest.SetMetadata(operandMetadata, true);
    // A long text or binary operand is limited to 256 bytes; for other types, such as an integer,
    // -1 sets no limit.
    const bool isLongText =
        operandMetadata->m_isLong && (operandMetadata->IsCharacterOrWide() || operandMetadata->m_isBinary);
    m_operandRequest.SetMaxSize(isLongText ? LONG_OPERAND_PREFIX : -1);
}

void ETAggregateFn::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitAggregateFn(this);
}

void ETAggregateFn::Close()
{
    GetOperand()->Close();
    // Runs the derived function's Reset, which empties its running state.
    Reset();
}

bool ETAggregateFn::FetchOperand()
{
    Support::SqlData* data = m_operandRequest.GetData();
    // The holder is reused for each row, so a NULL left by the row before must not carry over to
    // this one.
    data->SetNull(false);
    GetOperand()->RetrieveData(m_operandRequest);
    return !data->IsNull();
}

} // namespace SQLEngine
} // namespace Orvel
