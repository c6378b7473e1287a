/*
 * Holds references to three transforms and passes each to a visitor under its member name; it has
 * no behaviour of its own.
 */
#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Transform;
}

namespace offroad {

// The map's scene anchors; nothing reads them.
class SetMapPosition : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> Second2dAnchor, First3dAnchor, Second3dAnchor;
  template <class V>
  void Visit(V& v) {
    v.field("Second2dAnchor", Second2dAnchor);
    v.field("First3dAnchor", First3dAnchor);
    v.field("Second3dAnchor", Second3dAnchor);
  }
};

}  // namespace offroad
