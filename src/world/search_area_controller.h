#pragma once
// An area to search: outside it the area's marker sits on its edge towards
// the car; inside it the map shows the area's extent instead of the icon.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace offroad {

class MinimapElementButton;

class SearchAreaController : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> mapElementsParent;
  eng::Ref<MinimapElementButton> minimapElementButton;
  bool enteredTrigger = false;
  float radius = 0;
  eng::Ref<eng::Transform> marker;
  eng::Ref<eng::Transform> car;
  eng::Vector3 markerOriginalPosition{0, 0, 0};
  bool set = false;

  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider* other) override { Entered(other); }
  void OnTriggerStay(eng::Collider* other) override { Entered(other); }
  void OnTriggerExit(eng::Collider* other) override;

  // The marker's place outside: on the edge towards the car, 3 m above it.
  static eng::Vector3 EdgePoint(const eng::Vector3& area, const eng::Vector3& car, float radius);

  template <class V>
  void Visit(V& v) {
    v.field("mapElementsParent", mapElementsParent);
    v.field("radius", radius);
    v.field("marker", marker);
  }

 private:
  void Entered(eng::Collider* other);
  void FindButton();
};

}  // namespace offroad
