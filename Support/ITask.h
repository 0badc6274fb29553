#pragma once

namespace Orvel {
namespace Support {

// A work item for the thread pool. The pool does not own it: whoever posts
// a task keeps it alive until its Run has returned, and deletes it afterwards.
class ITask
{
public:
    virtual ~ITask() {}

    // Performs the work. Must not let an exception escape.
    virtual void Run() = 0;
};

} // namespace Support
} // namespace Orvel
