#pragma once
// A run's outside world: how the local services answer (terms, consent,
// remote configuration, ads, review, games service), read from one JSON file.
// The format is described in docs/services.md.
#include <functional>
#include <string>

namespace eng {

class ServicesFile {
 public:
  // Checks the whole text first, then configures the current local services;
  // on a bad file nothing is applied and `error` names the key. An empty
  // object gives the defaults, under which a first launch completes.
  static bool Apply(const std::string& jsonText, std::string* error);
  static bool Load(const std::string& path, std::string* error);

  // A section read by another service ("gamesService"): the handler gets the
  // section as JSON text, checks it and applies it, or fails with a message
  // and applies nothing. It runs before the file's own sections are applied.
  // A null handler removes the section.
  using SectionHandler = std::function<bool(const std::string& sectionJson, std::string* error)>;
  static void RegisterSection(const std::string& name, SectionHandler handler);
};

}  // namespace eng
