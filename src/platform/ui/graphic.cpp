/*
 * Builds sprites from textures, image files or icon glyphs, and keeps labels that carry a term in
 * the current language. A static object registers the sprite loader as the program starts. A Text
 * subscribes to language changes when enabled and lets go when disabled.
 */
#include "platform/ui/graphic.h"

#include "platform/core/reflect_json.h"
#include "platform/localization/localization.h"
#include "platform/render/texture.h"
#include "platform/ui/icons.h"

namespace eng {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect, float pixelsPerUnit) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->rect = rect;
  s->pixelsPerUnit = pixelsPerUnit;
  if (s->texture) s->name = s->texture->name;
  return s;
}

bool Sprite::isReadable() const { return texture && texture->isReadable(); }

Color Sprite::GetPixel(int x, int y) const {
  if (!texture) return Color::clear;
  // A sprite whose rectangle starts at x 32 reads texture column 35 for x 3. The rectangle's size
  // is not checked here.
  return texture->GetPixel(int(rect.x) + x, int(rect.y) + y);
}

namespace {
struct SpriteLoader {
  SpriteLoader() {
    Resources::RegisterLoader(typeid(Sprite), [](const std::string& path, std::string& error) -> std::shared_ptr<Resource> {
      constexpr std::string_view kIcons = "Icons/";
      // With a start position of 0, rfind looks at the front of the path only, so this is a prefix
      // test.
      if (path.rfind(kIcons, 0) == 0) {
        const std::string name = path.substr(kIcons.size());
        const uint32_t cp = IconCodepoint(name);
        if (!cp) {
          error = "no icon named '" + name + "' in the icon table";
          return nullptr;
        }
        // Square, at the size the font draws a glyph at its design size.
        auto s = Sprite::Create(nullptr, Rect(0, 0, 96, 96));
        s->name = name;
        // An icon has no texture, so isReadable is false and GetPixel gives clear for it.
        s->glyph = cp;
        return s;
      }
      auto tex = LoadTextureFile(path, ".sprite.json", error);
      if (!tex) return nullptr;
      return Sprite::Create(tex, Rect(0, 0, float(tex->width()), float(tex->height())));
    });
  }
} g_spriteLoader;
}  // namespace

void Text::OnEnable() {
  if (term.empty()) return;
  text = Localization::GetTranslation(term);
  // An id of 0 means not subscribed, which keeps a repeated enable from subscribing twice.
  if (!languageListener_) {
    Ref<Text> self = this;
    languageListener_ = Localization::OnLanguageChanged.Subscribe([self] {
      // The term is read afresh at each change, so one set after enabling is honoured and a
      // cleared one leaves the text alone.
      if (Text* t = self.get(); t && !t->term.empty()) t->text = Localization::GetTranslation(t->term);
    });
  }
}

void Text::OnDisable() {
  if (languageListener_) Localization::OnLanguageChanged.Unsubscribe(languageListener_);
  languageListener_ = 0;
}

ENG_REGISTER_COMPONENT(Text);
ENG_REGISTER_COMPONENT(Image);
ENG_REGISTER_COMPONENT(RawImage);

}  // namespace eng
