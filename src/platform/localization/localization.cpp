/*
 * Finds the text for a term in per-language tables, falling back to English and then to the term
 * itself. LoadFolder replaces the tables from one JSON file per language; SetLanguage switches the
 * current language and stores the choice in PlayerPrefs. Both raise OnLanguageChanged after the
 * new state is in place, so listeners can fetch their texts again. The two may be called in either
 * order, as the tables and the current language are kept apart.
 */
#include "platform/localization/localization.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/statics.h"
#include "platform/log/log.h"
#include "platform/store/player_prefs.h"

namespace eng {

namespace {
using Table = std::map<std::string, std::string, std::less<>>;

struct State {
  std::map<std::string, Table, std::less<>> tables;
  std::string current = "English";
};

State& S() {
  static State s;
  return s;
}

// An empty text counts as missing, so an unfilled entry falls through to English. The pointer is
// good until the tables are replaced.
const std::string* Find(std::string_view language, std::string_view term) {
  auto t = S().tables.find(language);
  if (t == S().tables.end()) return nullptr;
  auto e = t->second.find(term);
  if (e == t->second.end() || e->second.empty()) return nullptr;
  return &e->second;
}
}  // namespace

Localization::Event Localization::OnLanguageChanged;

namespace {
// Goes back to English with no tables, and drops the listeners without calling them.
ENG_STATIC_RESET([] {
  S() = State{};
  Localization::OnLanguageChanged.Clear();
});
}  // namespace

// These names are also the file names LoadFolder accepts, matched exactly and with case:
// "French.json" loads, "french.json" is skipped.
const std::vector<std::string>& Localization::Languages() {
  // "Bulgariaa" is the name the game hands over, spelt as it is.
  static const std::vector<std::string> names = {
      "English", "Spanish",  "Portuguese", "German",    "French", "Italian", "Romanian", "Turkish",  "Russian",
      "Polish",  "Ukrainian", "Bulgariaa", "Hebrew",    "Arabic", "Hindi",   "Korean",   "Japanese", "Chinese"};
  return names;
}

bool Localization::IsKnownLanguage(std::string_view name) {
  const auto& l = Languages();
  return std::find(l.begin(), l.end(), name) != l.end();
}

// False means something was skipped, not that nothing loaded: with one bad file the other
// languages are still installed. Only a missing folder leaves the old tables in place.
bool Localization::LoadFolder(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(path, ec)) {
    Log::Error("Localization: no folder '" + path + "'; the texts stay as they were");
    return false;
  }
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(path, ec))
    if (e.path().extension() == ".json") files.push_back(e.path());
  // Directory order is unspecified; sorting keeps the order of messages the same from run to run.
  std::sort(files.begin(), files.end());

  bool clean = true;
  std::map<std::string, Table, std::less<>> tables;
  for (const fs::path& f : files) {
    std::string language = f.stem().string();
    std::string where = "Localization '" + f.string() + "'";
    if (!IsKnownLanguage(language)) {
      Log::Warning(where + ": '" + language + "' is not one of the game's languages; file skipped");
      clean = false;
      continue;
    }
    std::ifstream in(f, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (!in || doc.is_discarded() || !doc.is_object()) {
      Log::Error(where + ": not a JSON object of term -> text; language not loaded");
      clean = false;
      continue;
    }
    Table& table = tables[language];
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      if (!it->is_string()) {
        Log::Warning(where + ": term '" + it.key() + "' is not a text; skipped");
        clean = false;
        continue;
      }
      table.emplace(it.key(), it->get<std::string>());
    }
  }
  if (!tables.count("English")) {
    Log::Warning("Localization: '" + path + "' has no English.json; missing terms show as themselves");
  }
  // Swapped in whole after every file is read, so a language loaded earlier but absent from this
  // folder is gone.
  S().tables = std::move(tables);
  OnLanguageChanged.Invoke();
  return clean;
}

void Localization::SetLanguage(std::string_view name) {
  std::string chosen(name);
  if (!IsKnownLanguage(name)) {
    Log::Warning("Localization: unknown language '" + chosen + "'; using English");
    chosen = "English";
  }
  // Stored before the early return, so picking the language already in use is still remembered. An
  // unknown name is stored as English.
  PlayerPrefs::SetString(kStoreKey, chosen);
  if (chosen == S().current) return;
  S().current = chosen;
  OnLanguageChanged.Invoke();
}

const std::string& Localization::CurrentLanguage() { return S().current; }

// Passing through SetLanguage means a stored name that isn't known is replaced by English in the
// store too. With nothing stored, the current language stays.
void Localization::LoadStoredLanguage() {
  if (PlayerPrefs::HasKey(kStoreKey)) SetLanguage(PlayerPrefs::GetString(kStoreKey, "English"));
}

std::string Localization::GetTranslation(std::string_view term) {
  if (const std::string* t = Find(S().current, term)) return *t;
  if (const std::string* t = Find("English", term)) return *t;
  return std::string(term);
}

// Looks in the given language alone, without the fallback to English.
bool Localization::HasTranslation(std::string_view language, std::string_view term) {
  return Find(language, term) != nullptr;
}

// Clear leaves the id counter running, so an id from before it can't remove a later listener.
int Localization::Event::Subscribe(std::function<void()> fn) {
  int id = nextId_++;
  listeners_.emplace_back(id, std::move(fn));
  return id;
}

void Localization::Event::Unsubscribe(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Localization::Event::Invoke() {
  // Over a copy, so listeners may subscribe or unsubscribe while called;
  // one unsubscribed meanwhile is not called.
  auto listeners = listeners_;
  for (auto& [id, fn] : listeners) {
    // Checked against the live list just before each call, since an earlier listener may have
    // removed this one. Listeners added during the loop wait for the next Invoke.
    bool live = std::any_of(listeners_.begin(), listeners_.end(), [id = id](const auto& l) { return l.first == id; });
    if (live && fn) fn();
  }
}

void Localization::Event::Clear() { listeners_.clear(); }

}  // namespace eng
