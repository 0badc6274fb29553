#pragma once

namespace Orvel {
namespace SQLEngine {

class DSIExtExecutorContext;

// The engine's materializer, which turns an optimized statement into an
// execution tree. A result factory makes one per materialization through
// the query executor. Until the execution tree is part of the build it only
// carries the executor context it is bound to.
class ETOrvelMaterializer
{
public:
    // The context is not owned.
    explicit ETOrvelMaterializer(DSIExtExecutorContext* context) : m_context(context) {}

    ETOrvelMaterializer(const ETOrvelMaterializer&) = delete;
    ETOrvelMaterializer& operator=(const ETOrvelMaterializer&) = delete;

    DSIExtExecutorContext* GetExecutorContext() const noexcept { return m_context; }

private:
    DSIExtExecutorContext* m_context;
};

} // namespace SQLEngine
} // namespace Orvel
