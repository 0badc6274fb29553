#pragma once

#include <cstdint>

#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"

namespace Orvel {
namespace SQLEngine {

// The statement trees one prepared SQL text yields, in statement order;
// owned.
class AEStatements
{
public:
    void AddStatement(Support::AutoPtr<AEStatement> statement);
    uint64_t GetCount() const noexcept { return m_statements.size(); }
    // "InvalidArgument" at or beyond the count.
    AEStatement* GetStatement(uint64_t index) const;

private:
    Support::AutoVector<AEStatement> m_statements;
};

} // namespace SQLEngine
} // namespace Orvel
