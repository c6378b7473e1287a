#pragma once
// The few UI and animation calls the shell makes, kept in one place so panels
// and counters stay optional: every call skips an absent target.
#include <memory>
#include <string>
#include <string_view>

namespace eng {
class Text;
class Slider;
class Image;
class Sprite;
class CanvasGroup;
class Animator;
class GameObject;
}  // namespace eng

namespace offroad::ui {

void SetText(eng::Text* text, std::string_view value);
void SetSlider(eng::Slider* slider, float min, float max, float value);
void SetSliderValue(eng::Slider* slider, float value);
void SetSprite(eng::Image* image, std::shared_ptr<eng::Sprite> sprite);
std::shared_ptr<eng::Sprite> LoadSprite(const std::string& path);
void SetAlpha(eng::CanvasGroup* group, float alpha);
// The object's canvas group, if it has one.
void SetAlpha(eng::GameObject* go, float alpha);
void SetTrigger(eng::Animator* animator, std::string_view trigger);

}  // namespace offroad::ui
