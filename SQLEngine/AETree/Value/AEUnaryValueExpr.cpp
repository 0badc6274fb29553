/*
 * Answers type and column questions about a one-operand value by passing each to the operand, so
 * nothing is cached here and a replaced operand shows at once. Every call first goes through one
 * check that the operand is still there.
 */
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AEUnaryValueExpr.cpp";
} // namespace

// Returns the operand or raises under the caller's name. The callers dereference the result
// untested, so null must never be returned; a new forwarding method should fetch its operand here
// too.
AEValueExpr* AEUnaryValueExpr::GetPresentOperand(const char* operation)
{
    AEValueExpr* operand = GetOperand();
    if (nullptr == operand)
    {
        RaiseInvalidOperation(operation, SOURCE_UNIT, __LINE__);
    }
    return operand;
}

uint64_t AEUnaryValueExpr::GetColumnSize()
{
    return GetPresentOperand("GetColumnSize")->GetColumnSize();
}

int32_t AEUnaryValueExpr::GetSearchable()
{
    return GetPresentOperand("GetSearchable")->GetSearchable();
}

SqlTypeMetadata* AEUnaryValueExpr::GetMetadata()
{
    return GetPresentOperand("GetMetadata")->GetMetadata();
}

DSI::DSIColumnMetadata* AEUnaryValueExpr::GetColumnMetadata()
{
    return GetPresentOperand("GetColumnMetadata")->GetColumnMetadata();
}

bool AEUnaryValueExpr::IsAutoUnique()
{
    return GetPresentOperand("IsAutoUnique")->IsAutoUnique();
}

bool AEUnaryValueExpr::IsCaseSensitive()
{
    return GetPresentOperand("IsCaseSensitive")->IsCaseSensitive();
}

int32_t AEUnaryValueExpr::IsNullable()
{
    return GetPresentOperand("IsNullable")->IsNullable();
}

int32_t AEUnaryValueExpr::GetCollatingCoercibility()
{
    return GetPresentOperand("GetCollatingCoercibility")->GetCollatingCoercibility();
}

SharedPtr<DSI::ICollation> AEUnaryValueExpr::GetCollation()
{
    return GetPresentOperand("GetCollation")->GetCollation();
}

} // namespace SQLEngine
} // namespace Orvel
