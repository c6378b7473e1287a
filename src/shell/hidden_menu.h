#pragma once
// The developer menu behind a hidden button of the settings screen: seven
// taps open a password field, and the developer password switches the debug
// mode on for good (until its buttons switch it off). The password is a
// setting of the build, never part of the code.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Button;
class GameObject;
class InputField;
}  // namespace eng

namespace offroad {

class HiddenMenu : public eng::Behaviour {
 public:
  static inline bool debugMode = false;
  // Where the build keeps the password: an environment variable, else the
  // first line of this text resource.
  static constexpr const char* kPasswordVariable = "OFFROAD_DEVELOPER_PASSWORD";
  static constexpr const char* kPasswordResource = "Settings/DeveloperPassword";

  eng::Ref<eng::Button> hiddenButton;
  int clickCount = 0;
  eng::Ref<eng::InputField> inputField;
  bool checkField = false;
  std::vector<eng::Ref<eng::GameObject>> devButtons, devButtonsiOS, devButtonsAndroid;

  void Awake() override;
  void Update() override;
  void HiddenButtonClick();
  void EnableDebugMode();
  void ShowDevButtons();
  void HideDevButtons(bool disableDevMode);
  void GoToNextCheckPoint();

  // The build's password; empty when none is set, which nothing matches.
  static std::string DeveloperPassword();

  template <class V>
  void Visit(V& v) {
    v.field("hiddenButton", hiddenButton);
    v.field("inputField", inputField);
    v.field("devButtons", devButtons);
    v.field("devButtonsiOS", devButtonsiOS);
    v.field("devButtonsAndroid", devButtonsAndroid);
    v.method("HiddenButtonClick", &HiddenMenu::HiddenButtonClick);
    v.method("EnableDebugMode", &HiddenMenu::EnableDebugMode);
    v.method("ShowDevButtons", &HiddenMenu::ShowDevButtons);
    v.method("HideDevButtons", &HiddenMenu::HideDevButtons);
    v.method("GoToNextCheckPoint", &HiddenMenu::GoToNextCheckPoint);
  }
};

}  // namespace offroad
