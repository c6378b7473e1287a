#pragma once
// Tyre marks: per wheel a strip of quads laid under the contact as it moves,
// one sub-mesh per surface with that surface's mark material, strength in
// the vertex alpha. Fixed rings of quads: when full, the oldest marks of the
// least recently used surface go (or, persistent, the mesh is frozen and a
// new one begun). The marks stay where they were laid, in a container of
// their own that outlives the car by a few seconds.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class GameObject;
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
class Texture2D;
}  // namespace eng

namespace offroad {

class VehicleController;
class Wheel;

// Removes a car's marks (meshes, material copies and the container) once the
// car is gone.
class SkidmarkDestroy : public eng::Behaviour {
 public:
  Ref<VehicleController> parentVehicleController;
  float distanceThreshold = 100;
  std::vector<std::shared_ptr<eng::Material>> materialsToClear;
  std::vector<std::shared_ptr<eng::Mesh>> meshesToClear;
  void Start() override;
  void Check();
  template <class V>
  void Visit(V&) {}
};

class SkidmarkGenerator {
 public:
  struct SkidmarkSection {
    Vector3 position{0, 0, 0}, normal{0, 0, 0};
    eng::Vector4 tangent{0, 0, 0, 0};
    Vector3 positionLeft{0, 0, 0}, positionRight{0, 0, 0};
    uint8_t intensity = 0;
  };
  struct Index {
    int32_t head = 0, tail = 0;
  };

  int32_t snapshotCount = 0;
  int32_t maxMarks = 512;
  int32_t maxTris = 0;
  float markWidth = 0.35f;
  float groundOffset = 0.014f;
  float minSqrDistance = 0;
  int32_t groundIndex = -1, prevGroundIndex = -1;
  bool isGrounded = false, wasGrounded = false;
  float intensity = 0, prevIntensity = 0;
  VehicleController* vc = nullptr;
  Wheel* wheel = nullptr;
  std::unique_ptr<SkidmarkSection> currentSkidmarkSection, previousSkidmarkSection;
  std::vector<Index> indices;
  std::vector<int32_t> lastUpdated, triangleCounts;
  int32_t commonIndex = 0;
  Ref<eng::GameObject> skidObject, skidContainer;
  std::shared_ptr<eng::Mesh> skidmarkMesh;
  Ref<eng::MeshRenderer> meshRenderer;
  Ref<eng::MeshFilter> meshFilter;
  std::vector<Vector3> vertices, normals;
  std::vector<eng::Vector4> tangents;
  std::vector<Color> colors;
  std::vector<Vector2> uvs;
  std::vector<std::vector<int>> triangles;
  std::vector<std::shared_ptr<eng::Material>> materials;
  int32_t groundEntityCount = 0;
  std::vector<int> result;
  Vector3 direction{0, 0, 0}, xDirection{0, 0, 0};
  std::vector<int> A, idx;
  Ref<SkidmarkDestroy> skidmarkDestroy;

  void Initialize(VehicleController* car, Wheel* w);
  void Update();
  void CreateNewSnapshot(bool startFresh);
  void UpdateCircularIndex();
  int GetGroundIndex() const;
  int GetTriangleCount(int i);
  int GetTotalTriangleCount();

 private:
  int RingSize() const { return 9 * maxMarks; }
  void WriteMesh();
};

class Skidmarks {
 public:
  bool enabled = true;
  float skidmarkStrength = 0.5f;
  float maxSkidmarkAlpha = 0.6f;
  bool persistentSkidmarks = false;
  float persistentSkidmarkDistance = 100;
  int32_t maxMarksPerSection = 120;
  float minDistance = 0.11f;  // m the contact moves before a quad is laid
  std::shared_ptr<eng::Texture2D> threadAlbedo, threadBump, threadNormal;
  std::vector<std::unique_ptr<SkidmarkGenerator>> skidmarkList;
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* car);
  void UpdateSkidmarks();
  void UpdateWidth();

  template <class V>
  void Visit(V& v) {
    v.field("enabled", enabled);
    v.field("skidmarkStrength", skidmarkStrength);
    v.field("maxSkidmarkAlpha", maxSkidmarkAlpha);
    v.field("persistentSkidmarks", persistentSkidmarks);
    v.field("persistentSkidmarkDistance", persistentSkidmarkDistance);
    v.field("maxMarksPerSection", maxMarksPerSection);
    v.field("minDistance", minDistance);
    v.field("threadAlbedo", threadAlbedo);
    v.field("threadBump", threadBump);
    v.field("threadNormal", threadNormal);
  }
};

}  // namespace offroad
