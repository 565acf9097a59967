#include "platform/posix/ChildSandbox.h"

#include <cerrno>
#include <csignal>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrop::platform {

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

bool userNamespacesAvailable()
{
    // The raw call copies the calling thread only; the child touches nothing and ends.
    const long pid = ::syscall(SYS_clone, CLONE_NEWUSER | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
    if (pid < 0)
        return false;
    if (pid == 0)
        ::_exit(0);
    int status = 0;
    while (::waitpid(pid_t(pid), &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace vantrop::platform
