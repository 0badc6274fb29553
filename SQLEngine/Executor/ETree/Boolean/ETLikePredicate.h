#pragma once

#include "DSI/ICollation.h"
#include "DSI/ILikeMatcher.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/ETBinaryExprT.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AELikePredicate;

// value LIKE pattern [ESCAPE escape], matched by the predicate's collation.
// The pattern is compiled again only when the pattern or escape may have
// changed, and matched again only when the value may have; the listeners
// registered with what the operands read tell. A pattern the same for every
// row (one that reads no row) is also fetched only then, not per row. The
// escape is held but is not a child.
class ETLikePredicate : public ETBinaryExprT<ETBooleanExpr, ETValueExpr, ETValueExpr,
                                             Support::SharedPtr<ETValueExpr>, Support::SharedPtr<ETValueExpr>>
{
public:
    // The algebraic predicate gives the operands' common type and the
    // collation, and the operands whose relations and parameters the
    // listeners are registered with. Absent value or pattern raise
    // "InvalidArgument"; the escape may be absent.
    ETLikePredicate(AELikePredicate* predicate, bool treatNullAsEmpty, Support::SharedPtr<ETValueExpr> value,
                    Support::SharedPtr<ETValueExpr> pattern, Support::SharedPtr<ETValueExpr> escape);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_LIKE_PREDICATE; }
    Support::orvel_wstring GetLogString() const override;
    void Open() override;
    void Close() override;
    void Reset() override;
    bool IsOpen() const override;
    // UNKNOWN when the value, the pattern or the escape is NULL (with
    // treat-null-as-empty, NULL or empty against NULL or empty is TRUE). An
    // escape that is not one character other than "_" and "%" raises
    // "InvalidEscapeChar" (22019) and keeps the previous pattern.
    ETBoolean Evaluate() override;

    bool IsPatternHeld() const noexcept { return m_isPatternHeld; }

private:
    // False when the escape is NULL; the matcher is then left as it was.
    bool Compile();

    ETDataRequest m_valueRequest;
    ETDataRequest m_patternRequest;
    Support::AutoPtr<ETDataRequest> m_escapeRequest;
    ETBoolean m_cachedResult;
    ETCacheInvalidationListener m_patternListener;
    ETCacheInvalidationListener m_valueListener;
    Support::SharedPtr<DSI::ICollation> m_collation;
    Support::AutoPtr<DSI::ILikeMatcher> m_matcher;
    Support::SharedPtr<ETValueExpr> m_escape;
    bool m_treatNullAsEmpty;
    bool m_isPatternHeld;
};

} // namespace SQLEngine
} // namespace Orvel
