#pragma once
// A rubber sheet or spring whose mesh bends toward a moving point: the mesh
// is cut into slices along its local Z, and each slice follows the point's
// movement the more the nearer it lies to it at rest.
#include <map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/render/mesh.h"

namespace offroad {

class SpringSheet : public eng::Behaviour {
 public:
  struct VerticesGroup {
    std::map<int, eng::Vector3> VerticesCenterOffset;  // mesh vertex index -> offset from the centre
    eng::Vector3 StartCenterPoint{0}, CurrentCenterPoint{0};
    float DistanceToTargetPoint = 0;
    float ProcentDeformstion = 0;  // 0..1 of the target's movement followed
  };

  eng::Ref<eng::Transform> TargetTransform;
  eng::Vector3 OffsetTargetPosition{0};  // in the target's local space
  float MaxZDistBetweenVertices = 0.1f;
  eng::Vector3 StartTargetPosition{0};  // the target point at rest, in the sheet's space
  std::vector<eng::Vector3> Vertices;
  eng::Ref<eng::MeshFilter> MeshFilter;
  std::vector<VerticesGroup> VerticesGroups;

  void Start() override;
  void LateUpdate() override;
  // Records where the target rests now, for the template.
  void UpdateStartPosition();
  // Slices the mesh's vertices and gives each slice its share of the movement.
  void GroupVertices(const std::vector<eng::Vector3>& meshVertices);
  eng::Vector3 LocalTargetPoint() const;

  template <class V>
  void Visit(V& v) {
    v.field("TargetTransform", TargetTransform);
    v.field("OffsetTargetPosition", OffsetTargetPosition);
    v.field("MaxZDistBetweenVertices", MaxZDistBetweenVertices);
    v.field("StartTargetPosition", StartTargetPosition);
    v.field("MeshFilter", MeshFilter);
    v.method("UpdateStartPosition", &SpringSheet::UpdateStartPosition);
  }

 private:
  std::shared_ptr<eng::Mesh> mesh_;
};

}  // namespace offroad
