#pragma once
// One car of the home garage's list; pressing it takes that car.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Image;
}  // namespace eng

namespace offroad {

class GarageButton : public eng::Behaviour {
 public:
  eng::Ref<eng::Image> carImage;
  eng::Ref<eng::GameObject> selectedFrame;
  int id = 0;
  void SelectCar();
  template <class V>
  void Visit(V& v) {
    v.field("carImage", carImage);
    v.field("selectedFrame", selectedFrame);
    v.field("id", id);
    v.method("SelectCar", &GarageButton::SelectCar);
  }
};

}  // namespace offroad
