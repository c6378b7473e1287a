#pragma once
// Renderers: what draws a mesh with which materials, and LOD groups over them.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/render/mesh.h"

namespace eng {

class Material;

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Behaviour {
 public:
  // The assets, compared by identity; per-slot copies replace them once
  // `materials()` or `material()` has been asked for.
  std::vector<std::shared_ptr<Material>> sharedMaterials;
  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;
  bool useLightProbes = true;
  int sortingOrder = 0;

  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own copies of every slot, made on first use.
  const std::vector<std::shared_ptr<Material>>& materials();
  std::shared_ptr<Material> material();
  void SetMaterials(std::vector<std::shared_ptr<Material>> m);
  void SetMaterial(std::shared_ptr<Material> m);

  // World-space box of the mesh, or a point at the object without one.
  virtual Bounds bounds() const;

  template <class V>
  void Visit(V& v) {
    v.field("materials", sharedMaterials);
    v.field("shadowCastingMode", shadowCastingMode);
    v.field("receiveShadows", receiveShadows);
    v.field("sortingOrder", sortingOrder);
  }

 private:
  std::vector<std::shared_ptr<Material>> instances_;
};

class MeshRenderer : public Renderer {};

class SkinnedMeshRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> sharedMesh;
  Bounds bounds() const override;
  template <class V>
  void Visit(V& v) {
    Renderer::Visit(v);
    v.field("mesh", sharedMesh);
  }
};

struct LOD {
  float screenRelativeTransitionHeight = 0;
  std::vector<Ref<Renderer>> renderers;
  template <class V>
  void Visit(V& v) {
    v.field("screenRelativeTransitionHeight", screenRelativeTransitionHeight);
    v.field("renderers", renderers);
  }
};

class LODGroup : public Behaviour {
 public:
  const std::vector<LOD>& GetLODs() const { return lods_; }
  void SetLODs(std::vector<LOD> lods) { lods_ = std::move(lods); }
  int lodCount() const { return int(lods_.size()); }
  // -1 releases the forcing.
  void ForceLOD(int index) { forcedLOD_ = index; }
  int forcedLOD() const { return forcedLOD_; }
  void RecalculateBounds() {}
  float size = 1;

  template <class V>
  void Visit(V& v) {
    v.field("lods", lods_);
    v.field("size", size);
  }

 private:
  std::vector<LOD> lods_;
  int forcedLOD_ = -1;
};

}  // namespace eng

ENG_ENUM_NAMES(eng::ShadowCastingMode, "Off", "On", "TwoSided", "ShadowsOnly");
