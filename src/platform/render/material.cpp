/*
 * Keeps a material's colours, floats, textures, texture offsets and keywords in separate
 * name-keyed containers, and builds materials from JSON. Setters overwrite or insert; getters
 * return a fallback for an unknown name instead of adding an entry. LoadMaterial feeds the same
 * setters from the parsed file, so loaded and hand-built materials hold their values alike. A
 * global object registers that loader for the Material type during static initialisation.
 */
#include "platform/render/material.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/json_read.h"
#include "platform/log/log.h"
#include "platform/render/texture.h"

namespace eng {

// The copy constructor duplicates the property maps, but texture entries are shared pointers, so
// both materials still use the same textures. The path is cleared because the copy is not the
// asset at that path; model.cpp, for one, takes a non-empty path as the sign of a shared asset.
std::shared_ptr<Material> Material::Instantiate(const Material& source) {
  auto m = std::make_shared<Material>(source);
  m->name = source.name + " (Instance)";
  m->path.clear();
  return m;
}

// Offsets and keywords are not looked at. A texture set to null still counts, since its key is in
// the map.
bool Material::HasProperty(std::string_view p) const {
  return colors_.count(p) || floats_.count(p) || textures_.count(p);
}
void Material::SetColor(std::string_view p, const Color& c) {
  // The std::less<> maps can be searched with a string_view, so a std::string key is built only
  // when the name is new.
  auto it = colors_.find(p);
  if (it != colors_.end())
    it->second = c;
  else
    colors_.emplace(std::string(p), c);
}
Color Material::GetColor(std::string_view p) const {
  auto it = colors_.find(p);
  return it == colors_.end() ? Color::clear : it->second;
}
void Material::SetFloat(std::string_view p, float v) {
  auto it = floats_.find(p);
  if (it != floats_.end())
    it->second = v;
  else
    floats_.emplace(std::string(p), v);
}
float Material::GetFloat(std::string_view p) const {
  auto it = floats_.find(p);
  return it == floats_.end() ? 0.0f : it->second;
}
void Material::SetTexture(std::string_view p, std::shared_ptr<Texture2D> t) {
  auto it = textures_.find(p);
  if (it != textures_.end())
    it->second = std::move(t);
  else
    textures_.emplace(std::string(p), std::move(t));
}
std::shared_ptr<Texture2D> Material::GetTexture(std::string_view p) const {
  auto it = textures_.find(p);
  return it == textures_.end() ? nullptr : it->second;
}
void Material::SetTextureOffset(std::string_view p, const Vector2& o) {
  auto it = offsets_.find(p);
  if (it != offsets_.end())
    it->second = o;
  else
    offsets_.emplace(std::string(p), o);
}
Vector2 Material::GetTextureOffset(std::string_view p) const {
  auto it = offsets_.find(p);
  return it == offsets_.end() ? Vector2(0, 0) : it->second;
}
void Material::DisableKeyword(std::string_view k) {
  auto it = keywords_.find(k);
  // Erases by iterator, as set::erase with a string_view key needs C++23.
  if (it != keywords_.end()) keywords_.erase(it);
}

namespace {
// <path>.mat.json: {"shader", "renderQueue", "colors": {name: colour},
// "floats": {name: number}, "textures": {name: texture path}, "keywords": [..]}
std::shared_ptr<Resource> LoadMaterial(const std::string& path, std::string& error) {
  return LoadJsonResource(path, ".mat.json", error, [&](const json& j, LoadContext& ctx) -> std::shared_ptr<Resource> {
    auto m = std::make_shared<Material>();
    m->name = std::filesystem::path(path).filename().string();
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      const json& v = *it;
      // Push and pop must stay paired on each branch below, so that the current field in ctx
      // matches the value being read.
      ctx.PushField(k);
      if (k == "shader") {
        ReadValue(v, m->shader, ctx);
      } else if (k == "renderQueue") {
        ReadValue(v, m->renderQueue, ctx);
      } else if (k == "colors" || k == "floats" || k == "textures") {
        if (!v.is_object()) ctx.Fail("expected an object of named values");
        for (auto p = v.begin(); p != v.end(); ++p) {
          ctx.PushField(p.key());
          if (k == "colors") {
            Color c;
            ReadValue(*p, c, ctx);
            m->SetColor(p.key(), c);
          } else if (k == "floats") {
            float f = 0;
            ReadValue(*p, f, ctx);
            m->SetFloat(p.key(), f);
          } else {
            std::shared_ptr<Texture2D> t;
            ReadValue(*p, t, ctx);
            m->SetTexture(p.key(), t);
          }
          ctx.PopField();
        }
      } else if (k == "keywords") {
        std::vector<std::string> kw;
        ReadValue(v, kw, ctx);
        for (auto& w : kw) m->EnableKeyword(w);
      } else {
        ctx.Fail("unknown field");
      }
      ctx.PopField();
    }
    return m;
  });
}

struct MaterialLoader {
  MaterialLoader() { Resources::RegisterLoader(typeid(Material), LoadMaterial); }
} g_materialLoader;
}  // namespace

}  // namespace eng
