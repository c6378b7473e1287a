#pragma once
// The full-screen fade: a black overlay whose animator fades it in (to black)
// and out again. Callers show the object, ask for a fade and wait on the flags
// the animation's end events set.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
class Image;
}  // namespace eng

namespace offroad {

class FadeImage : public eng::Behaviour {
 public:
  static inline eng::Ref<FadeImage> obj;
  eng::Ref<eng::Animator> animator;
  eng::Ref<eng::Image> image;  // the overlay; its alpha follows the fade states
  bool fadedIn = false;
  bool fadedOut = false;

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;
  void FadeIn();
  void FadeOut();
  // Animation events at the end of the two fades.
  void FadedIn();
  void FadedOut();

  template <class V>
  void Visit(V& v) {
    v.field("animator", animator);
    v.field("image", image);
    v.field("fadedIn", fadedIn);
    v.field("fadedOut", fadedOut);
    v.method("FadeIn", &FadeImage::FadeIn);
    v.method("FadeOut", &FadeImage::FadeOut);
    v.method("FadedIn", &FadeImage::FadedIn);
    v.method("FadedOut", &FadeImage::FadedOut);
  }
};

}  // namespace offroad
