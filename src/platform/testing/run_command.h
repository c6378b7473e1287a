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

}  // namespace eng::testing
