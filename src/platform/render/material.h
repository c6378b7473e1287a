#pragma once
// Materials: named colours, floats, textures and shader keywords. A renderer's
// `materials()` hands out per-renderer copies, `sharedMaterials` the assets.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/resources.h"
#include "platform/math/mathf.h"

namespace eng {

class Texture2D;

class Material : public Resource {
 public:
  Material() = default;
  explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}
  // A copy of every property, named "<name> (Instance)".
  static std::shared_ptr<Material> Instantiate(const Material& source);

  std::string name;
  std::string shader;
  int renderQueue = 2000;

  bool HasProperty(std::string_view prop) const;
  void SetColor(std::string_view prop, const Color& c);
  Color GetColor(std::string_view prop) const;  // clear for an unknown property
  void SetFloat(std::string_view prop, float v);
  float GetFloat(std::string_view prop) const;  // 0 for an unknown property
  void SetInt(std::string_view prop, int v) { SetFloat(prop, float(v)); }
  int GetInt(std::string_view prop) const { return int(GetFloat(prop)); }
  void SetTexture(std::string_view prop, std::shared_ptr<Texture2D> t);
  std::shared_ptr<Texture2D> GetTexture(std::string_view prop) const;
  void SetTextureOffset(std::string_view prop, const Vector2& offset);
  Vector2 GetTextureOffset(std::string_view prop) const;

  // The conventional main colour ("_Color") and texture ("_MainTex").
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }
  std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }

  void EnableKeyword(std::string_view k) { keywords_.emplace(k); }
  void DisableKeyword(std::string_view k);
  bool IsKeywordEnabled(std::string_view k) const { return keywords_.count(std::string(k)) != 0; }
  std::vector<std::string> shaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }

  const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }

 private:
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textures_;
  std::map<std::string, Vector2, std::less<>> offsets_;
  std::set<std::string, std::less<>> keywords_;
};

}  // namespace eng
