#pragma once
// A trophy swinging 60 degrees each way about its vertical axis.
#include "platform/core/component.h"

namespace offroad {

class CupRotate : public eng::Behaviour {
 public:
  float yRotationModificator = 0;
  float yRotationInitial = 0;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
