#pragma once
// The UFO chase: the UFO flies its path leg by leg while the player's police
// car follows. Kept within 100 m at the path's end, the UFO crashes; fallen
// 200 m behind, the player is offered another try. From the third try the
// UFO waits for a player who falls far behind.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/mathf.h"

namespace eng {
class GameObject;
class Slider;
class Text;
class Transform;
}  // namespace eng

namespace offroad {

class PoliceLights;

class UfoController : public eng::Behaviour {
 public:
  static inline eng::Ref<UfoController> obj;
  eng::Ref<eng::GameObject> UFO;
  std::vector<eng::Vector3> pathpoints;
  std::vector<float> timeForPathPoints;  // seconds per leg
  int currentPathpoint = 0;
  eng::Ref<eng::GameObject> tryAgainPursuit;
  eng::Ref<eng::Transform> ufoElement;  // the UFO's map marker
  eng::Ref<eng::Slider> ufoDistanceSlider;
  eng::Ref<eng::Text> distanceText;
  int pursuitCount = 0;
  bool ufoFlyedAway = false;
  bool pausedUFO = false;
  eng::RoutineHandle ufoFlight;
  bool checkIfNeedCrash = false;
  eng::Ref<eng::Transform> playerCar;
  eng::Ref<PoliceLights> policeLights;

  // Metres: the crash and loss distances, and the band the UFO waits in.
  static constexpr float kCrashWithin = 100, kLostBeyond = 200, kWaitBeyond = 190, kGoOnWithin = 180;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void FlyBabyFly();
  void TestCrash() { Crash(); }

  template <class V>
  void Visit(V& v) {
    v.field("UFO", UFO);
    v.field("pathpoints", pathpoints);
    v.field("timeForPathPoints", timeForPathPoints);
    v.field("tryAgainPursuit", tryAgainPursuit);
    v.field("ufoElement", ufoElement);
    v.field("ufoDistanceSlider", ufoDistanceSlider);
    v.field("distanceText", distanceText);
    v.method("FlyBabyFly", &UfoController::FlyBabyFly);
    v.method("TestCrash", &UfoController::TestCrash);
  }

 private:
  eng::Routine Flight();
  void Crash();
  void ShowTryAgain();
  void ShowDistance(bool shown);
  bool lightsFetched_ = false;
};

}  // namespace offroad
