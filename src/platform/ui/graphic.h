#pragma once
// What a UI draws: texts, images and sprites.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/core/resources.h"
#include "platform/math/mathf.h"
#include "platform/render/screen.h"

namespace eng {

class Texture2D;

// A picture by resource path: <path>.png (size only) or <path>.sprite.json
// {"width", "height", "pixels"} for a sprite whose pixels the game reads;
// "Icons/<name>" is a glyph of the icon font (platform/ui/icons.h).
class Sprite : public Resource {
 public:
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                        float pixelsPerUnit = 100);
  std::string name;
  std::shared_ptr<Texture2D> texture;
  Rect rect;  // in the texture, pixels
  float pixelsPerUnit = 100;
  uint32_t glyph = 0;  // an icon font codepoint; drawn instead of the texture
  int width() const { return int(rect.width); }
  int height() const { return int(rect.height); }
  bool isReadable() const;
  // Sprite-local pixel (0, 0 at the bottom left of its rectangle).
  Color GetPixel(int x, int y) const;
};

// Anything drawn on a canvas.
class Graphic : public Behaviour {
 public:
  Color color = Color::white;
  // Whether taps stop here; a panel without it lets them through.
  bool raycastTarget = true;

  template <class V>
  void Visit(V& v) {
    v.field("color", color);
    v.field("raycastTarget", raycastTarget);
  }
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Text : public Graphic {
 public:
  // May hold <color> and <size> markup when richText is set.
  std::string text;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  std::string font;  // resource path of the font; the front-end's default when empty
  // A fixed label's term: while set, `text` is its translation in the
  // current language, kept up when the language changes.
  std::string term;

  void SetText(std::string t) { text = std::move(t); }
  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  void Visit(V& v) {
    Graphic::Visit(v);
    v.field("text", text);
    v.field("fontSize", fontSize);
    v.field("fontStyle", fontStyle);
    v.field("alignment", alignment);
    v.field("richText", richText);
    v.field("font", font);
    v.field("term", term);
    v.method("SetText", &Text::SetText);
  }

 private:
  int languageListener_ = 0;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };

class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  float fillAmount = 1;  // 0..1, read clamped
  bool preserveAspect = false;

  float fill() const { return Mathf::Clamp01(fillAmount); }

  template <class V>
  void Visit(V& v) {
    Graphic::Visit(v);
    v.field("sprite", sprite);
    v.field("imageType", type);  // "type" names the component in scene files
    v.field("fillAmount", fillAmount);
    v.field("preserveAspect", preserveAspect);
  }
};

// Shows a texture (a generated one, say) rather than a sprite.
class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture2D> texture;
  Rect uvRect{0, 0, 1, 1};
  template <class V>
  void Visit(V& v) {
    Graphic::Visit(v);
    v.field("texture", texture);
  }
};

}  // namespace eng

ENG_ENUM_NAMES(eng::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
               "LowerLeft", "LowerCenter", "LowerRight");
ENG_ENUM_NAMES(eng::FontStyle, "Normal", "Bold", "Italic", "BoldAndItalic");
ENG_ENUM_NAMES(eng::ImageType, "Simple", "Sliced", "Tiled", "Filled");
