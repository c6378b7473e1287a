#pragma once
// The notice of a toy won on a mission, with the toy's own picture.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Image;
}  // namespace eng

namespace offroad {

class ToyReceivedPanel : public eng::Behaviour {
 public:
  eng::Ref<eng::Image> toyImage;

  // Puts the picture of toy `toyId` on the panel; false (and the picture
  // left alone) when the id is no toy of the catalogue.
  static bool ShowPicture(eng::GameObject* panel, int toyId);

  template <class V>
  void Visit(V& v) {
    v.field("toyImage", toyImage);
  }
};

}  // namespace offroad
