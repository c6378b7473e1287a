#pragma once
// The settings screen's sign-in for the cloud save.
#include "platform/core/component.h"

namespace offroad {

class SignInButton : public eng::Behaviour {
 public:
  void LogIn();
  template <class V>
  void Visit(V& v) {
    v.method("LogIn", &SignInButton::LogIn);
  }
};

}  // namespace offroad
