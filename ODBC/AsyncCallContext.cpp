#include "ODBC/AsyncCallContext.h"

#include "ODBC/AsyncApiTask.h"

namespace Orvel {
namespace ODBC {

AsyncCallContext::AsyncCallContext() : m_currentTask(nullptr), m_isAsyncEnabled(false) {}

AsyncCallContext::~AsyncCallContext()
{
    AsyncApiTask::Release(m_currentTask);
}

void AsyncCallContext::SetCurrentTask(AsyncApiTask* task)
{
    AsyncApiTask* held = m_currentTask;
    m_currentTask = task;
    if (held != task)
    {
        AsyncApiTask::Release(held);
    }
}

} // namespace ODBC
} // namespace Orvel
