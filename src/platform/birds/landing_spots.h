#pragma once
// Ambient birds: each bird (a child of the group) sits on its landing spot
// until the group is scared; then every bird flies up and away from the
// spot and lands back on it after a while.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {

class Transform;

class LandingSpotGroup : public Behaviour {
 public:
  float flightSeconds = 6;  // away and back
  float flightHeight = 12;
  float flightReach = 25;

  void Start() override;
  void Update() override;
  // Sends every bird at the group's spots away.
  void ScareAll();
  int scareCount() const { return scareCount_; }
  bool AnyFlying() const;

  template <class V>
  void Visit(V& v) {
    v.field("flightSeconds", flightSeconds);
    v.field("flightHeight", flightHeight);
    v.field("flightReach", flightReach);
  }

 private:
  struct Bird {
    Ref<Transform> t;
    Vector3 spot{0, 0, 0};
    Vector3 away{0, 0, 0};
    float flying = -1;  // seconds into the flight; < 0 sitting
  };
  std::vector<Bird> birds_;
  int scareCount_ = 0;
};

}  // namespace eng
