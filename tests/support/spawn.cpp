/*
 * Merges the caller's changes into a copy of this process's environment and spawns a child with
 * it, optionally waiting for its exit status.
 */
#include "tests/support/spawn.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace testspawn {

pid_t Start(std::vector<std::string> argv, const EnvChanges& env) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        bool replaced = false;
        // The "=" is part of the match, so changing PATH leaves PATHEXT alone.
        for (const auto& [k, _] : env) replaced = replaced || v.rfind(k + "=", 0) == 0;
        if (!replaced) vars.push_back(v);
    }
    for (const auto& [k, value] : env)
        if (!value.empty()) vars.push_back(k + "=" + value);
    // These pointers borrow from vars and argv, which must not change until the spawn; both arrays
    // end in null.
    std::vector<char*> envp, args;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) return 0;
    return pid;
}

int Run(std::vector<std::string> argv, const EnvChanges& env) {
    const pid_t pid = Start(std::move(argv), env);
    if (pid == 0) return -2;
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace testspawn
