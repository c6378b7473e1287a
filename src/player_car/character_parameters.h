#pragma once
// A character model's skin-tone variants and the name shown above it.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace offroad {

class CharacterParameters : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> characterSkins;  // by "SelectedCharacterSkin"
  eng::Ref<eng::Text> nicknameText;

  void OnEnable() override;
  // Shows variant `skinTone` alone; a tone with no variant changes nothing.
  void SetSkinTone(int skinTone);

  template <class V>
  void Visit(V& v) {
    v.field("characterSkins", characterSkins);
    v.field("nicknameText", nicknameText);
    v.method("SetSkinTone", &CharacterParameters::SetSkinTone);
  }
};

}  // namespace offroad
