/*
 * Loads the UI theme from JSON and checks its numbers against fixed ranges. A static object
 * registers the loader at start-up; LoadDefault then asks Resources for the theme and falls back
 * to built-in values, so its callers always get an object.
 */
#include "platform/ui/theme.h"

#include "platform/core/reflect_json.h"
#include "platform/log/log.h"

namespace eng {
namespace {

void Check(const UiTheme& t, LoadContext& ctx) {
  auto in = [&](float v, float lo, float hi, const char* name) {
    // Written as a negated test so that NaN, which fails every comparison, is refused as well.
    if (!(v >= lo && v <= hi))
      ctx.Fail(std::string(name) + " must be " + std::to_string(lo) + ".." + std::to_string(hi));
  };
  in(t.cornerRadius, 0, 200, "cornerRadius");
  in(t.shadowBlur, 0, 100, "shadowBlur");
  in(t.shadowAlpha, 0, 1, "shadowAlpha");
  in(t.shadowMinSize, 0, 10000, "shadowMinSize");
  in(t.pressedDarken, 0, 1, "pressedDarken");
  in(t.disabledAlpha, 0, 1, "disabledAlpha");
  in(t.disabledGrey, 0, 1, "disabledGrey");
  in(t.bevel, 0, 0.5f, "bevel");
  in(t.iconInset, 0, 0.45f, "iconInset");
}

struct ThemeLoader {
  ThemeLoader() {
    Resources::RegisterLoader(typeid(UiTheme), [](const std::string& path, std::string& error) {
      return LoadJsonResource(path, ".theme.json", error, [](const json& j, LoadContext& ctx) -> std::shared_ptr<Resource> {
        auto t = std::make_shared<UiTheme>();
        JsonReader r(j, ctx);
        t->Visit(r);
        r.Finish();
        // The ranges can be checked only once Visit has filled the fields.
        Check(*t, ctx);
        return t;
      });
    });
  }
} g_themeLoader;

}  // namespace

std::shared_ptr<UiTheme> UiTheme::LoadDefault() {
  if (auto t = Resources::Load<UiTheme>(kPath)) return t;
  Log::Warning(std::string("UI theme '") + kPath + "' not loaded; drawing with the built-in look");
  return std::make_shared<UiTheme>();
}

}  // namespace eng
