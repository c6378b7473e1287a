#pragma once
// The language list: its entry index is the language id.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Dropdown;
}

namespace offroad {

class SelectLanguagePanel : public eng::Behaviour {
 public:
  eng::Ref<eng::Dropdown> dropdown;

  void OnEnable() override;
  // The list's handler: the selected id's language becomes current.
  void ChangeLanguage();
  // The id of an exact (case-sensitive) language name; 0 for any other.
  static int LanguageId(const std::string& name);
  // The language of an id; ids outside 1..17 are English.
  static const std::string& LanguageName(int id);

  template <class V>
  void Visit(V& v) {
    v.field("dropdown", dropdown);
    v.method("ChangeLanguage", &SelectLanguagePanel::ChangeLanguage);
  }
};

}  // namespace offroad
