/*
 * Finds nodes in a model's tree, turns glTF material values into Materials, and serves one model
 * file as several resource types. LoadModel reads the file into a Model; LoadPart and
 * LoadModelPrefab load that Model by path and take pieces from it. Paths such as
 * "Models/Van#mesh2" tie them together: LoadModel stamps them on meshes, LoadModelPrefab writes
 * them into its components, and LoadPart resolves them. The numbers in them are positions in
 * ModelData's lists, so that order must hold throughout.
 */
#include "platform/render/model.h"

#include <filesystem>

#include "platform/core/scene_loader.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace eng {

int ModelData::Find(std::string_view name) const {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].name == name) return int(i);
  return -1;
}

// Matches one segment per round among the children of the last match: "Body/DoorL" finds a root
// "Body", then "DoorL" under it. The first match in node order is final, so a second root "Body"
// is not tried. An empty path counts as one empty segment.
int ModelData::FindPath(std::string_view path) const {
  int parent = -1;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = path.find('/', start);
    const std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    int found = -1;
    for (size_t i = 0; i < nodes.size() && found < 0; ++i)
      if (nodes[i].parent == parent && nodes[i].name == part) found = int(i);
    if (found < 0) return -1;
    parent = found;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parent;
}

std::string ModelData::PathOf(int node) const {
  std::string p;
  // Climbs to the root, putting each name in front: "DoorL", then "Body/DoorL". A node out of
  // range gives an empty string.
  for (int i = node; i >= 0 && size_t(i) < nodes.size(); i = nodes[size_t(i)].parent)
    p = p.empty() ? nodes[size_t(i)].name : nodes[size_t(i)].name + "/" + p;
  return p;
}

std::shared_ptr<Material> MakeModelMaterial(const ModelMaterial& mm) {
  // An asset found by name is returned as it is, ignoring the glTF values. Otherwise a material is
  // built below, with no path set.
  if (mm.name.find('/') != std::string::npos)
    if (auto shared = Resources::Load<Material>(mm.name)) return shared;
  auto m = std::make_shared<Material>("Standard");
  m->name = mm.name;
  m->SetColor("_Color", mm.baseColor);
  m->SetFloat("_Metallic", mm.metallic);
  // Glossiness runs the other way from roughness: 0.25 becomes 0.75.
  m->SetFloat("_Glossiness", 1 - mm.roughness);
  if (mm.baseColorTexture) m->SetTexture("_MainTex", mm.baseColorTexture);
  if (mm.normalTexture) {
    m->SetTexture("_BumpMap", mm.normalTexture);
    m->EnableKeyword("_NORMALMAP");
  }
  if (mm.emissive.r > 0 || mm.emissive.g > 0 || mm.emissive.b > 0) {
    m->EnableKeyword("_EMISSION");
    m->SetColor("_EmissionColor", mm.emissive);
  }
  // Alpha below 1 is enough without the blend flag. Other materials built here keep the default
  // queue of 2000.
  if (mm.blend || mm.baseColor.a < 1) m->renderQueue = 3000;
  return m;
}

namespace {

std::string ModelFile(const std::string& path) {
  // .glb is tried first and wins when both exist. The error_code overload turns a filesystem error
  // into "not found" instead of an exception.
  for (const char* ext : {".glb", ".gltf"}) {
    std::string f = Assets::Path("resources/" + path + ext);
    std::error_code ec;
    if (std::filesystem::is_regular_file(f, ec)) return f;
  }
  return {};
}

std::shared_ptr<Resource> LoadModel(const std::string& path, std::string& error) {
  const std::string file = ModelFile(path);
  // Null with error untouched means no such model; a file that can't be read or parsed sets error.
  if (file.empty()) return nullptr;
  std::string bytes;
  if (!ReadFileBytes(file, bytes)) {
    error = file + ": cannot read";
    return nullptr;
  }
  auto model = std::make_shared<Model>();
  std::string why;
  if (!ReadGltf(bytes, std::filesystem::path(file).parent_path().string(), model->data, why)) {
    error = file + ": " + why;
    return nullptr;
  }
  for (size_t i = 0; i < model->data.meshes.size(); ++i)
    model->data.meshes[i]->path = path + "#mesh" + std::to_string(i);
  for (const auto& mm : model->data.materials) model->materials.push_back(MakeModelMaterial(mm));
  return model;
}

// "<model>#<kind><n>": one mesh or material of a model file.
template <class T>
std::shared_ptr<Resource> LoadPart(const std::string& path, std::string_view kind) {
  const size_t hash = path.rfind('#');
  if (hash == std::string::npos || path.compare(hash + 1, kind.size(), kind) != 0) return nullptr;
  const std::string number = path.substr(hash + 1 + kind.size());
  // Digits only, and at most six, so std::stoi below can neither throw nor overflow.
  if (number.empty() || number.size() > 6 || number.find_first_not_of("0123456789") != std::string::npos) return nullptr;
  auto model = Resources::Load<Model>(path.substr(0, hash));
  if (!model) return nullptr;
  const size_t i = size_t(std::stoi(number));
  if constexpr (std::is_same_v<T, Mesh>) {
    return i < model->data.meshes.size() ? model->data.meshes[i] : nullptr;
  } else {
    return i < model->materials.size() ? model->materials[i] : nullptr;
  }
}

// A model as a template: the file's name as the root object, one child per
// node, a mesh filter and renderer on each node that has a mesh.
std::shared_ptr<Resource> LoadModelPrefab(const std::string& path, std::string&) {
  // A template file of the same name is the template; the model is its art.
  std::error_code ec;
  if (ModelFile(path).empty() || std::filesystem::exists(Assets::Path("resources/" + path + ".json"), ec)) return nullptr;
  auto model = Resources::Load<Model>(path);
  if (!model) return nullptr;
  const ModelData& d = model->data;
  using json = nlohmann::json;
  std::vector<json> objs(d.nodes.size());
  for (size_t i = 0; i < d.nodes.size(); ++i) {
    const ModelNode& n = d.nodes[i];
    json& o = objs[i];
    // Id 1 is the root object, so node 0 gets 2.
    o["id"] = int(i) + 2;
    o["name"] = n.name;
    o["transform"] = {{"position", {n.position.x, n.position.y, n.position.z}},
                      {"rotation", {n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w}},
                      {"scale", {n.scale.x, n.scale.y, n.scale.z}}};
    json comps = json::array();
    if (n.mesh >= 0 && size_t(n.mesh) < d.meshes.size()) {
      comps.push_back({{"type", "MeshFilter"}, {"mesh", path + "#mesh" + std::to_string(n.mesh)}});
      json mats = json::array();
      for (int k : d.meshMaterials[size_t(n.mesh)]) {
        // A material with a path is a shared asset and is referenced by that path, which keeps its
        // identity; one built for this model is reached through "#material<k>".
        const bool shared = k >= 0 && size_t(k) < model->materials.size() && model->materials[size_t(k)] &&
                            !model->materials[size_t(k)]->path.empty();
        mats.push_back(shared ? model->materials[size_t(k)]->path : path + "#material" + std::to_string(k));
      }
      comps.push_back({{"type", "MeshRenderer"}, {"materials", mats}});
    }
    o["components"] = comps;
    o["children"] = json::array();
  }
  json root = {{"id", 1}, {"name", std::filesystem::path(path).filename().string()}, {"children", json::array()}};
  // Children after their parents, so walk back to front to nest them.
  for (size_t i = d.nodes.size(); i-- > 0;) {
    const int p = d.nodes[i].parent;
    json& into = p >= 0 ? objs[size_t(p)]["children"] : root["children"];
    // Each node already holds its own children when it is moved. Inserting at the front restores
    // node order: of siblings 1 and 2, 2 goes in first and 1 lands before it.
    into.insert(into.begin(), std::move(objs[i]));
  }
  auto prefab = std::make_shared<Prefab>();
  auto doc = std::make_shared<Prefab::Doc>();
  doc->file = ModelFile(path);
  doc->root = {{"objects", json::array({root})}};
  prefab->file = doc->file;
  prefab->doc = doc;
  return prefab;
}

struct ModelLoaders {
  ModelLoaders() {
    Resources::RegisterLoader(typeid(Model), LoadModel);
    Resources::RegisterLoader(typeid(Prefab), LoadModelPrefab);
    Resources::RegisterLoader(typeid(Mesh), [](const std::string& p, std::string&) { return LoadPart<Mesh>(p, "mesh"); });
    Resources::RegisterLoader(typeid(Material),
                              [](const std::string& p, std::string&) { return LoadPart<Material>(p, "material"); });
  }
} g_modelLoaders;

}  // namespace
}  // namespace eng
