#include "SQLEngine/DSIExt/DSIExtQueryExecutor.h"

#include "DSI/DSIErrors.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

DSIExtQueryExecutor::DSIExtQueryExecutor(AutoPtr<AEStatements> statements, DSIExtDataEngineContext* context,
                                         ILogger* log)
    : m_statements(std::move(statements)), m_context(context), m_log(log)
{
    if (nullptr != m_context)
    {
        m_context->Retain();
    }
}

DSIExtQueryExecutor::~DSIExtQueryExecutor()
{
    // The trees refer to the context's parameters: they go first.
    m_statements.Reset();
    if (nullptr != m_context)
    {
        m_context->Release();
    }
}

void DSIExtQueryExecutor::PushParamData(int64_t, DSI::IParameterSource*)
{
    DSI::RaiseFuncNotSupported(DIAG_HYC00);
}

void DSIExtQueryExecutor::Execute(IWarningListener*, DSI::IParamSetIterator*, DSI::IParamSetIterator*,
                                  DSI::IParamSetStatusList*)
{
    DSI::RaiseFuncNotSupported(DIAG_HYC00);
}

uint16_t DSIExtQueryExecutor::GetNumParams()
{
    return (nullptr == m_context) ? 0 : static_cast<uint16_t>(m_context->GetInputParameters().size());
}

} // namespace SQLEngine
} // namespace Orvel
