#pragma once
// A cabin toy that wobbles on its own: a fading rotation shake every 3 s.
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/math/mathf.h"

namespace offroad {

class ShakeToy : public eng::Behaviour {
 public:
  static constexpr float kPeriod = 3;

  float time = 1;       // s a shake lasts
  float strengh = 20;   // degrees at its start
  int vibrato = 5;      // swings per shake
  float randomness = 20;  // degrees the swings' directions spread

  void OnEnable() override;
  void OnDisable() override;
  void Shake();

  template <class V>
  void Visit(V& v) {
    v.field("time", time);
    v.field("strengh", strengh);
    v.field("vibrato", vibrato);
    v.field("randomness", randomness);
    v.method("Shake", &ShakeToy::Shake);
  }

 private:
  eng::Routine Run();
  eng::Quaternion rest_{1, 0, 0, 0};
  eng::RoutineHandle shaking_;
};

}  // namespace offroad
