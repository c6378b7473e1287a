#pragma once
// Texts by term in the current language.
//
// Tables are one JSON file per language, <folder>/<Language>.json, each an
// object of term -> text. GetTranslation looks in the current language, then
// in English, then gives the term itself; an empty text counts as missing
// (an untranslated entry). Language names are exact and case-sensitive.
//
// The current language is kept in the preference store under
// "LocalizationLanguage", as the localisation package's own key, so a
// whole-store deletion returns the game to English on the next start.
// Main thread only; reset between tests (English, no tables, no listeners).
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class Localization {
 public:
  // The 18 names, in the settings list's order (index = language id).
  static const std::vector<std::string>& Languages();
  static bool IsKnownLanguage(std::string_view name);

  // Replaces every table with the files of the folder. Files for unknown
  // languages, unreadable files and non-text entries are logged and skipped
  // (the rest loads). False when anything was skipped or the folder is
  // missing; a missing folder keeps the tables already loaded.
  static bool LoadFolder(const std::string& path);

  // An unknown name selects English, with a warning. Stores the choice.
  static void SetLanguage(std::string_view name);
  static const std::string& CurrentLanguage();
  // Selects the stored language, if one is stored.
  static void LoadStoredLanguage();

  static std::string GetTranslation(std::string_view term);
  // The language's own table has a non-empty text for the term (no fallback).
  static bool HasTranslation(std::string_view language, std::string_view term);

  // Listeners run after the current language changes and after LoadFolder.
  class Event {
   public:
    int Subscribe(std::function<void()> fn);
    void Unsubscribe(int id);
    void Invoke();
    void Clear();

   private:
    int nextId_ = 1;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
  };
  static Event OnLanguageChanged;

  static constexpr const char* kStoreKey = "LocalizationLanguage";
};

}  // namespace eng
