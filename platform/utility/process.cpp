#include "platform/utility/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// A program that ends before reading all its input must not kill us with SIGPIPE: the signal is
// held back while writing and a pending one that the write raised is taken away again.
void write_all(int fd, const char *text)
{
    sigset_t pipeSignal, previous, pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigpending(&pending);
    bool wasPending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);

    size_t left = strlen(text);
    while (left > 0) {
        ssize_t n = write(fd, text, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text += n;
        left -= static_cast<size_t>(n);
    }

    sigpending(&pending);
    if (!wasPending && sigismember(&pending, SIGPIPE)) {
        timespec zero{0, 0};
        sigtimedwait(&pipeSignal, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

double seconds_now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The program leads a process group of its own, and whatever it started in that group is ended
// with it, whether it exits by itself or is stopped at the limit. The program is reaped only
// after its group has been signalled: until then its zombie keeps the group's number from being
// given to another process.
void end_group_and_reap(pid_t pid, int *status)
{
    kill(-pid, SIGKILL);
    while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
    }
}

// 0 when the program has ended (status set), or a negative RUN_ code; RUN_TIMED_OUT once the
// limit (when above 0) has passed.
int wait_for(pid_t pid, int *status, double timeLimit)
{
    const double deadline = seconds_now() + timeLimit;
    for (;;) {
        siginfo_t info{};
        int options = WEXITED | WNOWAIT | (timeLimit > 0 ? WNOHANG : 0);
        if (waitid(P_PID, static_cast<id_t>(pid), &info, options) < 0) {
            if (errno == EINTR)
                continue;
            return RUN_WAIT_FAILED;
        }
        if (info.si_pid == pid) {
            end_group_and_reap(pid, status);
            return 0;
        }
        if (seconds_now() >= deadline) {
            end_group_and_reap(pid, status);
            return RUN_TIMED_OUT;
        }
        timespec rest{0, 10 * 1000 * 1000};
        nanosleep(&rest, nullptr);
    }
}

// As run_program; the program's standard output goes to outputFd when that is not -1.
int run(const char *path, const char *const argv[], const char *workingFolder, const char *input, int quietOutput,
        int outputFd, double timeLimit)
{
    if (!path || path[0] != '/' || !argv || !argv[0])
        return RUN_NOT_STARTED;
    int fds[2] = {-1, -1};
    if (input && pipe2(fds, O_CLOEXEC) != 0)
        return RUN_NOT_STARTED;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input)
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    else if (quietOutput)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (workingFolder)
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, path, &actions, &attributes, const_cast<char *const *>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (input)
        close(fds[0]);
    if (spawned != 0) {
        if (input)
            close(fds[1]);
        return RUN_NOT_STARTED;
    }
    if (input) {
        write_all(fds[1], input);
        close(fds[1]);
    }

    int status = 0;
    if (int waited = wait_for(pid, &status, timeLimit); waited < 0)
        return waited;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return RUN_WAIT_FAILED;
}

} // namespace

int run_program(const char *path, const char *const argv[], const char *workingFolder, const char *input,
                int quietOutput, double timeLimit)
{
    return run(path, argv, workingFolder, input, quietOutput, -1, timeLimit);
}

int run_program_output(const char *path, const char *const argv[], const char *workingFolder, const char *input,
                       char output[], std::size_t size, double timeLimit)
{
    if (!output || size == 0)
        return RUN_NOT_STARTED;
    output[0] = '\0';
    // The output is kept in memory only: no file another program could read or swap.
    int fd = memfd_create("program-output", MFD_CLOEXEC);
    if (fd < 0)
        return RUN_NOT_STARTED;
    int result = run(path, argv, workingFolder, input, 1, fd, timeLimit);
    size_t used = 0;
    while (used < size - 1) {
        ssize_t n = pread(fd, output + used, size - 1 - used, static_cast<off_t>(used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += static_cast<size_t>(n);
    }
    output[used] = '\0';
    close(fd);
    return result;
}

int start_program(const char *path, const char *const argv[])
{
    if (!path || path[0] != '/' || !argv || !argv[0] || access(path, X_OK) != 0)
        return RUN_NOT_STARTED;
    // The program is started from a short-lived middle process, so that it is adopted by init
    // and reaped there. Between fork and exec only async-signal-safe calls are made.
    pid_t middle = fork();
    if (middle < 0)
        return RUN_NOT_STARTED;
    if (middle == 0) {
        setsid();
        pid_t program = fork();
        if (program == 0) {
            int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, STDIN_FILENO);
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            execve(path, const_cast<char *const *>(argv), environ);
            _exit(127);
        }
        _exit(program < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0)
        if (errno != EINTR)
            return RUN_NOT_STARTED;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : RUN_NOT_STARTED;
}
