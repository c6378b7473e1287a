#pragma once
// Asks the store for an in-app review; the review flow itself comes with the
// services.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class InAppReviewController : public eng::Behaviour {
 public:
  static inline eng::Ref<InAppReviewController> obj;
  static InAppReviewController* Instance() { return obj.get(); }

  void Awake() override;
  void RequestReview();

  template <class V>
  void Visit(V& v) {
    v.method("RequestReview", &InAppReviewController::RequestReview);
  }
};

}  // namespace offroad
