#pragma once
// Models: node trees of meshes and materials, read from glTF 2.0 files
// ("<path>.glb" or "<path>.gltf" under assets/resources/) and written by the
// game's model generator. A model is also a template: Resources::Load<Prefab>
// of its path gives an object tree with one child object per node, so a
// template file can place a model, reach its nodes by path ("@7/Body/DoorL")
// and add components to them with overrides.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/resources.h"
#include "platform/math/mathf.h"

namespace eng {

class Mesh;
class Material;
class Texture2D;

struct ModelMaterial {
  // A name that is the resource path of a material asset ("Materials/Glass")
  // binds the model to that shared asset, so code that recognises the asset
  // by identity (paint, lamps) finds it on the model's renderers.
  std::string name;
  Color baseColor{1, 1, 1, 1};
  Color emissive{0, 0, 0, 1};
  float metallic = 0, roughness = 1;
  bool blend = false;  // alpha-blended (drawn after opaque, back to front)
  bool doubleSided = false;
  std::shared_ptr<Texture2D> baseColorTexture, normalTexture;
};

struct ModelNode {
  std::string name;
  int parent = -1;  // index into nodes, -1 for a root
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  Vector3 scale{1, 1, 1};
  int mesh = -1;  // index into meshes
};

// Our axes (x right, y up, z forward, left-handed), triangles clockwise seen
// from the front. glTF's are right-handed with +x on the model's left, so x
// is mirrored on the way in and out; a file from any exporter lands the
// right way round.
struct ModelData {
  std::vector<ModelNode> nodes;  // parents before their children
  std::vector<std::shared_ptr<Mesh>> meshes;
  std::vector<std::vector<int>> meshMaterials;  // per mesh, a material per sub-mesh
  std::vector<ModelMaterial> materials;

  // Index of the first node named `name`, -1 when none is.
  int Find(std::string_view name) const;
  // "Body/DoorL": names from a root down; -1 when the path does not exist.
  int FindPath(std::string_view path) const;
  std::string PathOf(int node) const;
};

// glTF 2.0, binary (.glb) or JSON (.gltf, whose buffers and images are
// embedded or beside it in `baseDir`). Triangle primitives of a mesh become
// one mesh's sub-meshes. False with `error` set on a malformed file.
bool ReadGltf(const std::string& bytes, const std::string& baseDir, ModelData& out, std::string& error);
// A .glb file. The same data always gives the same bytes.
bool WriteGlb(const ModelData& model, std::string& out, std::string& error);

// A loaded model: its data and the materials its renderers share.
class Model final : public Resource {
 public:
  ModelData data;
  std::vector<std::shared_ptr<Material>> materials;  // one per data.materials
};

// The materials a model's renderers use: the asset its name points at, or one
// built from the glTF values (base colour and texture as "_Color"/"_MainTex",
// normal texture as "_BumpMap", emission with "_EMISSION").
std::shared_ptr<Material> MakeModelMaterial(const ModelMaterial& m);

}  // namespace eng
