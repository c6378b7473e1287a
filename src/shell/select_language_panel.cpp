/*
 * Keeps a dropdown and the current localization language in step, using the position in the
 * language list as the id in both directions.
 */
#include "shell/select_language_panel.h"

#include "platform/core/reflect_json.h"
#include "platform/localization/localization.h"
#include "platform/ui/controls.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(SelectLanguagePanel);

int SelectLanguagePanel::LanguageId(const std::string& name) {
  const auto& names = Localization::Languages();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return int(i);
  return 0;
}

const std::string& SelectLanguagePanel::LanguageName(int id) {
  const auto& names = Localization::Languages();
  // The lower bound is tested before the cast, so a negative id gives the first entry instead of a
  // huge index.
  return id >= 1 && size_t(id) < names.size() ? names[size_t(id)] : names.front();
}

void SelectLanguagePanel::OnEnable() {
  // Set without notifying, so opening the panel does not itself trigger a language change.
  if (Dropdown* d = dropdown.get()) d->SetValueWithoutNotify(LanguageId(Localization::CurrentLanguage()));
}

void SelectLanguagePanel::ChangeLanguage() {
  if (Dropdown* d = dropdown.get()) Localization::SetLanguage(LanguageName(d->value()));
}

}  // namespace offroad
