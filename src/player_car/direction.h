#pragma once
// Which way a rig part faces inside its aiming pivot, for the aiming parts.
#include "platform/core/reflect.h"
#include "platform/math/mathf.h"

namespace offroad {

struct Direction {
  enum class EnumDirection { None = 0, Forward = 1, Back = 2, Left = 3, Right = 4, Up = 5, Down = 6 };
  EnumDirection direction = EnumDirection::None;
  eng::Vector3 vector3{0};  // drawn by the editor only

  // The part's fixed turn inside its pivot, so the pivot's forward axis can
  // aim while the mesh's own long axis points at the target.
  static eng::Quaternion Turn(EnumDirection d) {
    const eng::Vector3 up(0, 1, 0), left(-1, 0, 0);
    switch (d) {
      case EnumDirection::Back: return eng::Quat::AngleAxis(180, up);
      case EnumDirection::Left: return eng::Quat::AngleAxis(-90, up);
      case EnumDirection::Right: return eng::Quat::AngleAxis(90, up);
      case EnumDirection::Up: return eng::Quat::AngleAxis(-90, left);
      case EnumDirection::Down: return eng::Quat::AngleAxis(90, left);
      default: return eng::Quat::Identity();
    }
  }

  template <class V>
  void Visit(V& v) {
    v.field("direction", direction);
    v.field("vector3", vector3);
  }
};

}  // namespace offroad

ENG_ENUM_NAMES(offroad::Direction::EnumDirection, "None", "Forward", "Back", "Left", "Right", "Up", "Down");
