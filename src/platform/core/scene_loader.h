#pragma once
// Scene and template files: see docs/architecture.md for the format.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/json_read.h"
#include "platform/core/resources.h"

namespace eng {

struct Prefab::Doc {
  std::string file;
  nlohmann::json root;
};

struct LoadContext::Scope {
  std::unordered_map<long long, GameObject*> ids;
};
GameObject* ScopeLookup(LoadContext::Scope* scope, long long id);

bool ReadSceneList(const std::string& file, std::vector<std::string>& out, std::string* error);
std::shared_ptr<const Prefab::Doc> ParseTemplateFile(const std::string& file, std::string& error);

// Builds every object of the file (not yet released: no hooks have run) and
// appends them to `created` in file order. On failure nothing is left behind.
bool LoadSceneFile(const std::string& file, std::vector<GameObject*>& created, std::string* error);
GameObject* BuildTemplate(const Prefab::Doc& doc, std::vector<GameObject*>& created, std::string* error);

}  // namespace eng
