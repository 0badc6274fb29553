#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/IConversionListener.h"

namespace Orvel {
namespace Support {

// Keeps the last result posted during one conversion; lives on the stack of
// one Convert call.
class ConversionResultCollector final : public IConversionListener
{
public:
    ConversionResultCollector() = default;
    ConversionResultCollector(const ConversionResultCollector&) = delete;
    ConversionResultCollector& operator=(const ConversionResultCollector&) = delete;

    void PostResult(const ConversionResult& result) override { m_result.Reset(new ConversionResult(result)); }

    // The last result, owned by the caller; null for a clean conversion.
    ConversionResult* TakeResult() noexcept { return m_result.Detach(); }

    bool HasResult() const noexcept { return !m_result.IsNull(); }

private:
    AutoPtr<ConversionResult> m_result;
};

} // namespace Support
} // namespace Orvel
