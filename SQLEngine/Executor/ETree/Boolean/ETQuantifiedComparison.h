#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/Boolean/ETComplexBooleanExpr.h"

namespace Orvel {
namespace SQLEngine {

// Quantifier codes of the quantified comparisons.
enum ETQuantifier : int32_t
{
    ET_QUANTIFIER_ALL = 0,
    ET_QUANTIFIER_ANY = 1,
};

// value op ANY|ALL (sub-query) over the non-character types; the typed
// families compare, this base logs and visits for all of them.
class ETQuantifiedComparison : public ETComplexBooleanExpr
{
public:
    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_QUANTIFIED_COMPARISON; }
    // "ETQuantifiedComparison ALL" or "... ANY"; another quantifier raises
    // "InvalidArgument".
    Support::orvel_wstring GetLogString() const override;

    int32_t GetQuantifier() const noexcept { return m_quantifier; }

protected:
    ETQuantifiedComparison(int32_t quantifier, Support::SqlTypeMetadata* metadata,
                           Support::SharedPtr<ETValueExpr> left, Support::AutoPtr<ETRelationalExpr> subQuery,
                           Support::SqlTypeMetadata* leftType = nullptr, Support::SqlTypeMetadata* rightType = nullptr)
        : ETComplexBooleanExpr(metadata, std::move(left), std::move(subQuery), leftType, rightType),
          m_quantifier(quantifier)
    {}

    // "<className> ALL" or "<className> ANY".
    Support::orvel_wstring MakeLogString(const char16_t* className, const char* sourceUnit) const;

private:
    int32_t m_quantifier;
};

// The same over character data, compared through a collation.
class ETCharQuantifiedComparison : public ETQuantifiedComparison
{
public:
    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_CHAR_QUANTIFIED_COMPARISON; }
    // "ETCharQuantifiedComparison ALL" or "... ANY".
    Support::orvel_wstring GetLogString() const override;

protected:
    ETCharQuantifiedComparison(int32_t quantifier, Support::SqlTypeMetadata* metadata,
                               Support::SharedPtr<ETValueExpr> left,
                               Support::AutoPtr<ETRelationalExpr> subQuery)
        : ETQuantifiedComparison(quantifier, metadata, std::move(left), std::move(subQuery))
    {}
};

} // namespace SQLEngine
} // namespace Orvel
