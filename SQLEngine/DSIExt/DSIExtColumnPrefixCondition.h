#pragma once

#include "SQLEngine/DSIExt/DSIExtColumnCondition.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// The key column's value begins with the prefix (LIKE 'abc%').
class DSIExtColumnPrefixCondition : public DSIExtColumnCondition
{
public:
    // A NULL or empty prefix is "InvalidArgument".
    explicit DSIExtColumnPrefixCondition(const Support::orvel_wstring& prefix);

    const DSIExtColumnPrefixCondition* GetAsColumnPrefix() const override { return this; }
    DSIExtColumnPrefixCondition* GetAsColumnPrefix() override { return this; }
    Support::AutoPtr<DSIExtColumnCondition> Clone() const override;

    const Support::orvel_wstring& GetPrefix() const noexcept { return m_prefix; }

private:
    Support::orvel_wstring m_prefix;
};

} // namespace SQLEngine
} // namespace Orvel
