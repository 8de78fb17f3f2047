#pragma once

#include <functional>
#include <optional>
#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvantis_test {

// Runs `body` in a forked child once `enter` has made the child what the test needs
// (true), and gives back what it returns; none when the child failed. `entered`, when
// given, tells whether `enter` did.
inline std::optional<std::string> in_child(const std::function<bool()>& enter,
                                           const std::function<std::string()>& body,
                                           bool* entered = nullptr)
{
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (!enter()) ::_exit(2);
        const std::string out = body();
        const bool sent =
            ::write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        ::_exit(sent ? 0 : 3);
    }
    ::close(fds[1]);
    std::string in;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        in.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (entered) *entered = !WIFEXITED(status) || WEXITSTATUS(status) != 2;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return in;
}

// Runs `body` in a child that drops root for `user` (no other groups) and gives back
// what it returns; none when the child failed. Root stays the child's saved id, so a
// test's hook may act as root for a moment (seteuid) while the code under test acts
// as the user. Only root may call it.
inline std::optional<std::string> in_child_as(uid_t user, const std::function<std::string()>& body)
{
    return in_child(
        [user] {
            return ::setgroups(0, nullptr) == 0 && ::setresgid(user, user, 0) == 0
                   && ::setresuid(user, user, 0) == 0;
        },
        body);
}

}   // namespace corvantis_test
