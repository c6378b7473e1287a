/*
 * Bends a mesh toward a moving target by shifting slices of it. Start takes a copy of the mesh,
 * GroupVertices cuts it along Z and gives each slice a weight, and LateUpdate rebuilds the
 * vertices from the rest shape plus the weighted movement. StartTargetPosition has to hold the
 * target's rest point by then, because the movement is measured from it.
 */
#include "player_car/spring_sheet.h"

#include <algorithm>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/log/log.h"

namespace offroad {

eng::Vector3 SpringSheet::LocalTargetPoint() const {
  // Passes through world space into the sheet's own, so motion shared by both parts cancels out
  // and only relative motion bends the mesh.
  return transform()->InverseTransformPoint(TargetTransform->TransformPoint(OffsetTargetPosition));
}

void SpringSheet::UpdateStartPosition() {
  if (TargetTransform) StartTargetPosition = LocalTargetPoint();
}

void SpringSheet::Start() {
  if (!MeshFilter) MeshFilter = GetComponent<eng::MeshFilter>();
  if (!MeshFilter || !MeshFilter->sharedMesh || !TargetTransform) {
    eng::Log::Error("SpringSheet on '" + gameObject()->name + "' needs a mesh filter with a mesh and a target");
    SetEnabled(false);
    return;
  }
  // Its own copy, so the shared mesh of the other cars keeps its shape.
  mesh_ = MeshFilter->mesh();
  mesh_->dynamic = true;
  GroupVertices(mesh_->vertices);
}

void SpringSheet::GroupVertices(const std::vector<eng::Vector3>& meshVertices) {
  Vertices = meshVertices;
  VerticesGroups.clear();
  std::vector<eng::Vector3> remaining = Vertices;
  std::stable_sort(remaining.begin(), remaining.end(), [](const eng::Vector3& a, const eng::Vector3& b) { return a.z < b.z; });
  size_t first = 0;
  while (first < remaining.size()) {
    // With a limit of 0.1, Z values 0, 0.06, 0.1 and 0.15 give the slices {0, 0.06, 0.1} and
    // {0.15}. The tolerance keeps a vertex on the bound inside despite float rounding.
    const float bound = remaining[first].z + MaxZDistBetweenVertices;
    const float tol = 1e-5f * std::max(1.0f, std::fabs(bound));
    size_t end = first;
    eng::Vector3 sum(0);
    // Sorted by Z, so a slice is the run of vertices up to its bound.
    while (end < remaining.size() && (remaining[end].z < bound || std::fabs(remaining[end].z - bound) <= tol)) sum += remaining[end++];
    VerticesGroup g;
    g.StartCenterPoint = g.CurrentCenterPoint = sum / float(end - first);
    VerticesGroups.push_back(std::move(g));
    first = end;
  }
  const eng::Vector3 target = TargetTransform ? LocalTargetPoint() : StartTargetPosition;
  float far = 0;
  for (VerticesGroup& g : VerticesGroups) {
    // The farthest slice gets weight 0 and stays still; with the farthest at 4, a slice at
    // distance 1 gets 0.75.
    g.DistanceToTargetPoint = eng::Vec3::Distance(g.StartCenterPoint, target);
    far = std::max(far, g.DistanceToTargetPoint);
  }
  // Every slice on the target point follows it whole.
  for (VerticesGroup& g : VerticesGroups) g.ProcentDeformstion = far > 0 ? 1 - g.DistanceToTargetPoint / far : 1;
  for (int i = 0; i < int(Vertices.size()); ++i) {
    size_t best = 0;
    float bestD = INFINITY;
    for (size_t k = 0; k < VerticesGroups.size(); ++k) {
      const float d = eng::Vec3::Distance(Vertices[i], VerticesGroups[k].StartCenterPoint);
      if (d < bestD) bestD = d, best = k;
    }
    // The nearest centre decides, not the slice the vertex was cut into, so a slice can end up
    // without vertices.
    VerticesGroups[best].VerticesCenterOffset[i] = Vertices[i] - VerticesGroups[best].StartCenterPoint;
  }
}

void SpringSheet::LateUpdate() {
  if (!TargetTransform || VerticesGroups.empty()) return;
  const eng::Vector3 delta = LocalTargetPoint() - StartTargetPosition;
  for (VerticesGroup& g : VerticesGroups) {
    eng::Vector3 sum(0);
    for (const auto& [index, offset] : g.VerticesCenterOffset) {
      // Built from the rest shape and not from the last frame's vertices, so rounding errors do
      // not add up.
      const eng::Vector3 v = g.StartCenterPoint + offset + delta * g.ProcentDeformstion;
      Vertices[index] = v;
      sum += v;
    }
    if (!g.VerticesCenterOffset.empty()) g.CurrentCenterPoint = sum / float(g.VerticesCenterOffset.size());
  }
  if (!mesh_) return;
  mesh_->vertices = Vertices;
  mesh_->RecalculateNormals();
  if (mesh_->uv.size() == mesh_->vertices.size()) mesh_->RecalculateTangents();
  mesh_->RecalculateBounds();
}

ENG_REGISTER_COMPONENT(SpringSheet);

}  // namespace offroad
