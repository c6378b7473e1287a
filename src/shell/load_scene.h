#pragma once
// The loading screen between "Game" and "Racing". Its animation calls
// LoadSceneNow once the screen covers everything.
#include "platform/core/component.h"

namespace offroad {

class LoadScene : public eng::Behaviour {
 public:
  bool loadGame = false;
  bool loadRacing = false;  // wins over loadGame

  void OnEnable() override;
  void LoadSceneNow();

  template <class V>
  void Visit(V& v) {
    v.field("loadGame", loadGame);
    v.field("loadRacing", loadRacing);
    v.method("LoadSceneNow", &LoadScene::LoadSceneNow);
  }
};

}  // namespace offroad
