#include <iostream>

#include "runner.h"

int main(int argc, char** argv) {
  offroad::runner::Options opt;
  std::string error;
  bool help = false;
  if (!offroad::runner::ParseOptions(argc, argv, opt, error, help)) {
    std::cerr << "offroad: " << error << "\n" << offroad::runner::Usage();
    return offroad::runner::kExitBadCommandLine;
  }
  if (help) {
    std::cout << offroad::runner::Usage();
    return 0;
  }
  return offroad::runner::Run(opt);
}
