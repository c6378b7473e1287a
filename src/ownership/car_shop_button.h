#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace offroad {

// One tile of the list.
class CarShopButton : public eng::Behaviour {
 public:
  eng::Ref<eng::Image> carCurrency;
  eng::Ref<eng::Text> carPriceText;
  eng::Ref<eng::Image> carImage;
  int id = 0;

  // Previews this tile's car.
  void SpawnCar();

  template <class V>
  void Visit(V& v) {
    v.field("carCurrency", carCurrency);
    v.field("carPriceText", carPriceText);
    v.field("carImage", carImage);
    v.field("id", id);
    v.method("SpawnCar", &CarShopButton::SpawnCar);
  }
};

}  // namespace offroad
