#pragma once
// Starting the program as a separate process, with its environment changed.
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace testspawn {

using EnvChanges = std::vector<std::pair<std::string, std::string>>;

// Starts argv (looked up on PATH) with the environment changed as given: a
// variable named there is replaced, an empty value unsets it. 0 on failure.
pid_t Start(std::vector<std::string> argv, const EnvChanges& env);

// Start, then wait: the exit code, -1 for a signal, -2 when it did not start.
int Run(std::vector<std::string> argv, const EnvChanges& env);

}  // namespace testspawn
