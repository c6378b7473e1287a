#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

// The promotion panel shown by the interstitial rules.
class ProAd : public eng::Behaviour {
 public:
  void CloseAd();
  template <class V>
  void Visit(V& v) {
    v.method("CloseAd", &ProAd::CloseAd);
  }
};

}  // namespace offroad
