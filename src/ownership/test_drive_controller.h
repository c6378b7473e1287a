#pragma once
// The test drive of a shop car; while it runs nothing may give progress.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class TestDriveController : public eng::Behaviour {
 public:
  static inline eng::Ref<TestDriveController> obj;
  bool IsActive = false;

  static bool IsTestDriveActive() { return obj && obj->IsActive; }
  void Awake() override;
  // Takes the test car back to the shop; the test drive fills it in.
  void EvacuateActiveTestDriveCar() {}

  template <class V>
  void Visit(V& v) {
    v.field("IsActive", IsActive);
  }
};

}  // namespace offroad
