#pragma once

#include <functional>

#include "ODBC/AsyncApiTask.h"

namespace Orvel {
namespace ODBC {

class Statement;

// The task of a statement function whose outputs go straight to the
// application: the call and what it captured are one callable, made on the
// application's thread and run once on the worker. The class name is the
// function's task name in the log ("SQLExecDirectTask" ...).
class StatementCallTask : public AsyncApiTask
{
public:
    StatementCallTask(Statement& statement, uint64_t functionId, const char* className,
                      std::function<SQLRETURN()> call);

protected:
    SQLRETURN Call() override;

private:
    std::function<SQLRETURN()> m_call;
};

} // namespace ODBC
} // namespace Orvel
