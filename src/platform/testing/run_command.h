#pragma once
// Runs a shell command for a test and gives back what it wrote on standard
// output, with its exit code (the game binary's runs go through this).
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace eng::testing {

inline std::string RunCommand(const std::string& command, int& exitCode) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    exitCode = -1;
    return out;
  }
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  const int status = pclose(p);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

#ifdef OFFROAD_BINARY
// Runs the game binary (OFFROAD_BINARY, set by the test target) with `args`,
// its log lines (standard error) mixed into what comes back unless
// `withLog` is false (a test that reads the store dump).
inline std::string RunGame(const std::string& args, int& exitCode, bool withLog = true) {
  return RunCommand(std::string(OFFROAD_BINARY) + " " + args + (withLog ? " 2>&1" : " 2>/dev/null"), exitCode);
}
#endif

}  // namespace eng::testing
