#pragma once
// The store links behind the promotion panel and the rate buttons.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class ProVersionLink : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> appStoreBadge;
  eng::Ref<eng::GameObject> playMarketBadge;
  std::string proVersionAndroid = "https://store.offroad.example/app/offroad";  // the store page

  void OnEnable() override;
  void OpenProVersionLink();
  void OpenStore();
  // Remembers the rate button was used, so the rate buttons hide from now on.
  void RateGame();

  template <class V>
  void Visit(V& v) {
    v.field("appStoreBadge", appStoreBadge);
    v.field("playMarketBadge", playMarketBadge);
    v.field("proVersionAndroid", proVersionAndroid);
    v.method("OpenProVersionLink", &ProVersionLink::OpenProVersionLink);
    v.method("OpenStore", &ProVersionLink::OpenStore);
    v.method("RateGame", &ProVersionLink::RateGame);
  }
};

}  // namespace offroad
