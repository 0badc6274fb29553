#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/ETBinaryExprT.h"
#include "SQLEngine/Executor/ETree/ETHeldOperand.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// A condition of a value against the rows of an owned sub-query, of which
// only column 0 is read. Every evaluation resets the sub-query and reads it
// from its first row (so a correlated sub-query sees the current outer row);
// it never closes it. The left value is fetched once per evaluation, or,
// when held (a value the same for every row), at its first need after each
// Open and then only when its listener is invalidated.
class ETComplexBooleanExpr
    : public ETBinaryExprT<ETBooleanExpr, ETValueExpr, ETRelationalExpr, Support::SharedPtr<ETValueExpr>,
                           Support::AutoPtr<ETRelationalExpr>>
{
public:
    // Opens the left operand, then the sub-query with cursor type 0.
    void Open() override;
    void Close() override;
    void Reset() override;
    bool IsOpen() const override;

    // Holds the left value across evaluations; the listener returned is to
    // be registered with whatever the value depends on.
    ETCacheInvalidationListener* HoldLeftOperand() noexcept { return m_leftHold.Hold(); }
    bool IsLeftHeld() const noexcept { return m_leftHold.IsHeld(); }

protected:
    // Both requests of the comparison's type, each with its own copy of the
    // type and a holder that lives as long as the node. Absent operands or
    // metadata raise "InvalidArgument".
    // A side's type, when given, is the one its values are fetched in
    // instead of the metadata (an integer compared exactly with floating
    // values).
    ETComplexBooleanExpr(Support::SqlTypeMetadata* metadata, Support::SharedPtr<ETValueExpr> left,
                         Support::AutoPtr<ETRelationalExpr> subQuery, Support::SqlTypeMetadata* leftType = nullptr,
                         Support::SqlTypeMetadata* rightType = nullptr);

    // Clears the right holder, resets the sub-query and fetches the left
    // value (unless held and still standing); true when it is NULL.
    bool BeginEvaluation();
    // Fetches the left value into its holder, cleared first, unless it is
    // held and still stands.
    void FetchLeft();
    // The answer for a NULL left value without reading any row: UNKNOWN when
    // the sub-query has a row (one move), else emptyResult.
    ETBoolean DecideForNullLeft(ETBoolean emptyResult);
    // Moves to the next row and fetches its column 0 into the right holder,
    // whose NULL flag and length are cleared first (so a NULL row written
    // without a length compares as the empty string, never as the previous
    // row); false after the last row.
    bool FetchNextRow();
    bool IsRightNull() const noexcept { return m_rightRequest.GetData()->IsNull(); }

    // ANY over the rows judged by judge(): TRUE at the first TRUE row (no
    // further row read), else UNKNOWN when a row was UNKNOWN, else FALSE.
    template <typename Judge> ETBoolean QuantifyAny(Judge judge)
    {
        bool sawUnknown = false;
        while (FetchNextRow())
        {
            const ETBoolean result = judge();
            if (ET_TRUE == result)
            {
                return ET_TRUE;
            }
            sawUnknown = sawUnknown || (ET_UNKNOWN == result);
        }
        return sawUnknown ? ET_UNKNOWN : ET_FALSE;
    }

    // ALL: FALSE at the first FALSE row, else UNKNOWN when a row was
    // UNKNOWN, else TRUE.
    template <typename Judge> ETBoolean QuantifyAll(Judge judge)
    {
        bool sawUnknown = false;
        while (FetchNextRow())
        {
            const ETBoolean result = judge();
            if (ET_FALSE == result)
            {
                return ET_FALSE;
            }
            sawUnknown = sawUnknown || (ET_UNKNOWN == result);
        }
        return sawUnknown ? ET_UNKNOWN : ET_TRUE;
    }

    // ANY or ALL of a typed functor, which is
    // asked only of two present values: a NULL left value decides by one
    // move, a NULL row counts as UNKNOWN.
    template <typename F> ETBoolean CompareAny(const F& functor)
    {
        if (BeginEvaluation())
        {
            return DecideForNullLeft(ET_FALSE);
        }
        return QuantifyAny([this, &functor] { return IsRightNull() ? ET_UNKNOWN : functor(); });
    }
    template <typename F> ETBoolean CompareAll(const F& functor)
    {
        if (BeginEvaluation())
        {
            return DecideForNullLeft(ET_TRUE);
        }
        return QuantifyAll([this, &functor] { return IsRightNull() ? ET_UNKNOWN : functor(); });
    }

    ETDataRequest m_leftRequest;
    ETDataRequest m_rightRequest;

private:
    ETMoveRequest m_moveRequest;
    ETHeldOperand m_leftHold;
};

} // namespace SQLEngine
} // namespace Orvel
