#include "input_driver.h"

namespace offroad::runner {

bool InputDriver::Begin(const ScriptAction& a, std::string& error) {
  (void)a;
  error = "input is not wired yet";
  return false;
}

void InputDriver::End(const ScriptAction&) {}

}  // namespace offroad::runner
