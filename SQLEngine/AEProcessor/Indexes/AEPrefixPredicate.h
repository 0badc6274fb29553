#pragma once

#include "SQLEngine/AEProcessor/Indexes/AEIndexablePredicate.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class AELikePredicate;

// column LIKE a pattern with a literal prefix. Exact when the pattern is the
// prefix followed by "%" signs only: the prefix match then selects exactly
// the rows the LIKE does.
class AEPrefixPredicate : public AEIndexablePredicate
{
public:
    // A null or empty prefix is "InvalidArgument".
    AEPrefixPredicate(AELikePredicate* source, AETable* table, uint16_t column,
                      const Support::orvel_wstring& prefix, bool isExact);

    bool IsPartial() const override { return !m_isExact; }
    AEPrefixPredicate* GetAsPrefixPredicate() override { return this; }

    const Support::orvel_wstring& GetPrefix() const noexcept { return m_prefix; }
    bool IsExact() const noexcept { return m_isExact; }

private:
    Support::orvel_wstring m_prefix;
    bool m_isExact;
};

} // namespace SQLEngine
} // namespace Orvel
