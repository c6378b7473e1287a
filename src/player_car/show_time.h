#pragma once
// The cabin clock: the day clock's time on the dashboard, shown only while
// the cabin camera is on, and refreshed every seventh frame.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Text;
}

namespace offroad {

class ShowTime : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> textmesh;
  int counter = 0;
  int lastCameraID = 2;

  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("textmesh", textmesh);
  }
};

}  // namespace offroad
