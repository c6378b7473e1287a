/*
 * Manages a renderer's material slots and its world bounds. The slots in sharedMaterials start as
 * shared assets; instances_ runs parallel to them and remembers which materials already belong to
 * this renderer, so that asking for them again makes no further copies.
 */
#include "platform/render/renderer.h"

#include "platform/core/reflect_json.h"
#include "platform/render/material.h"

namespace eng {

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (sharedMaterials.empty()) sharedMaterials.resize(1);
  sharedMaterials[0] = std::move(m);
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
  instances_.resize(sharedMaterials.size());
  for (size_t i = 0; i < sharedMaterials.size(); ++i) {
    auto& shared = sharedMaterials[i];
    // A slot given a different material since the last call no longer matches its instance and is
    // copied anew; null slots stay null.
    if (!shared || instances_[i] == shared) continue;  // already this renderer's own
    instances_[i] = Material::Instantiate(*shared);
    shared = instances_[i];
  }
  return sharedMaterials;
}

std::shared_ptr<Material> Renderer::material() {
  if (sharedMaterials.empty()) return nullptr;
  // Copies every slot, not just the first.
  return materials()[0];
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> m) {
  sharedMaterials = std::move(m);
  instances_ = sharedMaterials;  // assigned materials count as this renderer's own
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
  if (sharedMaterials.empty()) sharedMaterials.resize(1);
  instances_.resize(sharedMaterials.size());
  sharedMaterials[0] = m;
  // Recorded in both lists, so materials() hands back m itself rather than a copy.
  instances_[0] = std::move(m);
}

Bounds Renderer::bounds() const {
  Bounds b;
  b.center = transform()->position();
  if (auto* mf = GetComponent<MeshFilter>(); mf && mf->sharedMesh)
    b = mf->sharedMesh->bounds().Transformed(transform()->localToWorldMatrix());
  return b;
}

Bounds SkinnedMeshRenderer::bounds() const {
  // Without a mesh of its own it falls back to the one in a MeshFilter.
  if (!sharedMesh) return Renderer::bounds();
  return sharedMesh->bounds().Transformed(transform()->localToWorldMatrix());
}

ENG_REGISTER_COMPONENT(MeshRenderer);
ENG_REGISTER_COMPONENT(SkinnedMeshRenderer);
ENG_REGISTER_COMPONENT(LODGroup);

}  // namespace eng
