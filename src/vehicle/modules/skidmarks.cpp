/*
 * Lays tyre marks behind the wheels as ribbons of quads, one generator per wheel and one sub-mesh
 * per ground surface. Skidmarks::UpdateSkidmarks runs the generators; each samples its contact
 * point and, once the wheel has moved far enough, writes a quad into vertex arrays shared by the
 * surfaces and six indices into the ring of the current surface. WriteMesh then copies the arrays
 * to the mesh, and UpdateCircularIndex advances the ring and makes room. When the mesh is full,
 * old marks are dropped, or in persistent mode the mesh is left standing and a new snapshot
 * begins. SkidmarkDestroy removes the marks after their car is gone.
 */
#include "vehicle/modules/skidmarks.h"

#include <algorithm>
#include <numeric>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "vehicle/ground_detection.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {
using eng::GameObject;

// --- clean-up ------------------------------------------------------------------

void SkidmarkDestroy::Start() {
  // First check after 5 seconds, then one every 4, so marks can outlast their car by a few
  // seconds.
  InvokeRepeating([this] { Check(); }, 5, 4);
}

void SkidmarkDestroy::Check() {
  if (parentVehicleController) return;
  meshesToClear.clear();  // the renderers hold the last references
  materialsToClear.clear();
  eng::World::Get().Destroy(gameObject());
}

ENG_REGISTER_COMPONENT(SkidmarkDestroy);

// --- one wheel's marks -------------------------------------------------------------

void SkidmarkGenerator::Initialize(VehicleController* car, Wheel* w) {
  // Counted in indices, six per mark, despite the name: 100 marks give 600. The triangle counts
  // further down use the same unit.
  maxTris = 6 * maxMarks;
  vc = car;
  wheel = w;
  WheelController* wc = w->wheelController.get();
  markWidth = wc ? wc->wheel.width : markWidth;
  // Squared once here so that Update can compare squared lengths without a root: 0.5 becomes 0.25.
  minSqrDistance = car->effects.skidmarks.minDistance * car->effects.skidmarks.minDistance;
  groundEntityCount = car->groundDetection ? int(car->groundDetection->groundEntities.size()) : 0;
  CreateNewSnapshot(false);
}

// Builds a fresh mesh object and resets the rings; an earlier object stays under the container, so
// its marks remain visible. The first call reads vc->groundDetection unchecked, which holds
// because Skidmarks::Initialize creates generators just when it is set.
void SkidmarkGenerator::CreateNewSnapshot(bool startFresh) {
  indices.assign(size_t(groundEntityCount), Index{});
  lastUpdated.assign(size_t(groundEntityCount), -1);
  triangleCounts.assign(size_t(groundEntityCount), 0);
  if ((snapshotCount == 0 || startFresh) && !skidContainer) skidContainer = GameObject::Create("SkidContainer");
  const std::string name = "SkidMesh_" + vc->gameObject()->name + "_" + std::to_string(snapshotCount);
  GameObject* go = GameObject::Create(name, skidContainer->transform());
  go->transform()->SetPosition(vc->transform()->position());
  skidObject = go;
  auto* destroy = skidContainer->AddComponent<SkidmarkDestroy>();
  destroy->parentVehicleController = vc;
  destroy->distanceThreshold = vc->effects.skidmarks.persistentSkidmarkDistance;
  skidmarkDestroy = destroy;
  auto* r = go->AddComponent<eng::MeshRenderer>();
  r->shadowCastingMode = eng::ShadowCastingMode::Off;
  r->receiveShadows = false;
  meshRenderer = r;
  meshFilter = go->AddComponent<eng::MeshFilter>();
  // Built once, in ground entity order. Entity i, material i and sub-mesh i must keep matching.
  if (snapshotCount == 0) {
    materials.clear();
    for (const auto& e : vc->groundDetection->groundEntities) materials.push_back(e.skidmarkMaterial);
  }
  r->sharedMaterials = materials;
  const Skidmarks& sm = vc->effects.skidmarks;
  for (auto& m : r->materials()) {
    // A surface may have no mark material; Update lays nothing there.
    if (!m) continue;
    destroy->materialsToClear.push_back(m);
    if (sm.threadAlbedo) m->SetTexture("_MainTex", sm.threadAlbedo);
    if (sm.threadBump) m->SetTexture("_ParallaxMap", sm.threadBump);
    if (sm.threadNormal) m->SetTexture("_BumpMap", sm.threadNormal);
  }
  // Four vertices per mark, with room for maxMarks on each surface: 100 marks and 5 surfaces need
  // 2000.
  const size_t n = size_t(maxMarks) * size_t(groundEntityCount) * 4;
  vertices.assign(n, Vector3(0, 0, 0));
  normals.assign(n, Vector3(0, 1, 0));
  tangents.assign(n, eng::Vector4(1, 0, 0, 1));
  colors.assign(n, Color(0, 0, 0, 0));
  uvs.assign(n, Vector2(0, 0));
  triangles.assign(size_t(groundEntityCount), std::vector<int>(size_t(RingSize()), 0));
  skidmarkMesh = std::make_shared<eng::Mesh>();
  skidmarkMesh->name = "SkidmarkMesh";
  skidmarkMesh->dynamic = true;
  skidmarkMesh->vertices = vertices;
  skidmarkMesh->SetSubMeshCount(groundEntityCount);
  // Each sub-mesh starts at its full size (degenerate triangles, drawn as
  // nothing), so laying marks later only reuses the storage.
  result.assign(size_t(RingSize()), 0);
  for (int i = 0; i < groundEntityCount; ++i) skidmarkMesh->SetTriangles(result, i);
  skidmarkMesh->SetBounds(eng::Bounds({0, 0, 0}, {100000, 100000, 100000}));
  meshFilter->SetMesh(skidmarkMesh);
  destroy->meshesToClear.push_back(skidmarkMesh);
  // Forces the next Update to open a new section, since positions relative to the old object do
  // not fit the new one.
  currentSkidmarkSection.reset();
  previousSkidmarkSection.reset();
  ++snapshotCount;
}

int SkidmarkGenerator::GetGroundIndex() const {
  return vc->groundDetection ? vc->groundDetection->GetCurrentGroundEntityIndex(wheel->wheelController.get()) : -1;
}

// Distance from tail to head around the ring. In a ring of 600, tail 588 and head 12 give -576 +
// 600 = 24 indices, or four marks. Equal ends read as empty, so a ring must never fill completely.
int SkidmarkGenerator::GetTriangleCount(int i) {
  int n = indices[size_t(i)].head - indices[size_t(i)].tail;
  if (n < 0) n += RingSize();
  triangleCounts[size_t(i)] = n;
  return n;
}

int SkidmarkGenerator::GetTotalTriangleCount() {
  int total = 0;
  for (int i = 0; i < groundEntityCount; ++i) total += GetTriangleCount(i);
  return total;
}

void SkidmarkGenerator::UpdateCircularIndex() {
  const int g = groundIndex;
  Index& ix = indices[size_t(g)];
  ix.head += 6;
  lastUpdated[size_t(g)] = int32_t(eng::Time::frameCount);
  if (ix.head >= RingSize()) ix.head -= RingSize();
  // Least recently used first; equal frames keep surface order.
  A.resize(size_t(groundEntityCount));
  std::iota(A.begin(), A.end(), 0);
  // An insertion sort: stable, and unlike std::stable_sort it needs no buffer.
  for (size_t i = 1; i < A.size(); ++i)
    for (size_t j = i; j > 0 && lastUpdated[size_t(A[j])] < lastUpdated[size_t(A[j - 1])]; --j) std::swap(A[j], A[j - 1]);
  // Trims from the surface used longest ago. With a limit of 600, an older surface holding 120 and
  // a newer one holding 480 reach it together; the older loses six, the recomputed total is 594
  // and the newer is left alone.
  for (int i : A) {
    Index& r = indices[size_t(i)];
    if (r.head == r.tail) continue;
    if (GetTotalTriangleCount() < maxTris && GetTriangleCount(i) < maxTris) continue;
    if (vc->effects.skidmarks.persistentSkidmarks) {
      CreateNewSnapshot(false);
      // Must leave here, because the new snapshot has reset the rings this loop is walking.
      return;
    }
    const int old = r.tail;
    r.tail += 6;
    if (r.tail >= RingSize()) r.tail -= RingSize();
    // Stops the tail at the head; overtaking it would make an empty ring look almost full.
    if (old < r.head && r.tail > r.head) r.tail = r.head;
  }
  // Vertex slots are shared by the surfaces, so this wraps at the full slot count, not at
  // maxMarks.
  if (++commonIndex >= groundEntityCount * maxMarks) commonIndex = 0;
}

void SkidmarkGenerator::WriteMesh() {
  eng::Mesh& m = *skidmarkMesh;
  m.vertices = vertices;
  m.normals = normals;
  m.tangents = tangents;
  for (int i = 0; i < groundEntityCount; ++i) {
    const Index& r = indices[size_t(i)];
    const auto& ring = triangles[size_t(i)];
    if (r.head == r.tail) continue;
    result.clear();
    if (r.head > r.tail) {
      result.assign(ring.begin() + r.tail, ring.begin() + r.head);
    } else {
      // A wrapped ring is copied in two pieces: with tail 588 and head 12 in 600, entries 588 to
      // 599 come first, then 0 to 11, keeping the marks in order.
      result.assign(ring.begin() + r.tail, ring.end());
      result.insert(result.end(), ring.begin(), ring.begin() + r.head);
    }
    m.SetTriangles(result, i);
  }
  m.colors = colors;
  m.uv = uvs;
  m.SetBounds(eng::Bounds({0, 0, 0}, {100000, 100000, 100000}));
}

void SkidmarkGenerator::Update() {
  if (!skidObject || indices.empty()) {
    CreateNewSnapshot(true);
    return;
  }
  // These histories are updated before the early returns below, so a landing or a change of
  // surface is still noticed on the next grounded step.
  prevGroundIndex = groundIndex;
  groundIndex = GetGroundIndex();
  wasGrounded = isGrounded;
  isGrounded = wheel->IsGrounded();
  if (!isGrounded || groundIndex < 0 || groundIndex >= groundEntityCount ||
      !vc->groundDetection->groundEntities[size_t(groundIndex)].skidmarkMaterial)
    return;
  prevIntensity = intensity;
  intensity = 0;
  if (wheel->HasForwardSlip() || wheel->HasSideSlip()) {
    // Slip beyond its threshold counts, with side slip weighted 2.5 times. Excesses of 0.2 forward
    // and 0.2 sideways give 0.2 + 0.5 = 0.7 before strength and the alpha cap.
    intensity = Mathf::Clamp01(std::fabs(wheel->ForwardSlip()) - vc->forwardSlipThreshold) +
                2.5f * Mathf::Clamp01(std::fabs(wheel->SideSlip()) - vc->sideSlipThreshold);
    intensity = Mathf::Clamp(intensity * vc->effects.skidmarks.skidmarkStrength, 0.0f,
                             vc->effects.skidmarks.maxSkidmarkAlpha);
  }
  WheelController* wc = wheel->wheelController.get();
  if (!wc || !wc->isGrounded()) return;
  const Vector3 n = wc->wheelHit.normal();
  eng::Rigidbody* body = vc->body();
  const Vector3 v = body ? body->GetPointVelocity(wc->transform()->position()) : Vector3(0, 0, 0);
  // Relative to the mesh object, raised along the normal and moved ahead by 1.8 steps of travel:
  // 0.72 m at 20 m/s and 0.02 s.
  const Vector3 p = skidObject->transform()->InverseTransformPoint(wc->wheelHit.groundPoint) + n * groundOffset +
                    v * eng::Time::deltaTime * 1.8f;
  // A quad needs two sections, so the first contact just records a starting pair.
  if (!currentSkidmarkSection) {
    const Vector3 right = wc->transform()->right();
    auto s = std::make_unique<SkidmarkSection>();
    s->position = p;
    s->normal = n;
    s->intensity = 0;
    s->positionLeft = p - right * markWidth / 2.0f;
    s->positionRight = p + right * markWidth / 2.0f;
    s->tangent = eng::Vector4(-right.x, -right.y, -right.z, 1);
    direction = wc->transform()->forward();
    xDirection = -right;
    previousSkidmarkSection = std::make_unique<SkidmarkSection>(*s);
    currentSkidmarkSection = std::move(s);
    UpdateCircularIndex();
    return;
  }
  SkidmarkSection& cur = *currentSkidmarkSection;
  SkidmarkSection& prev = *previousSkidmarkSection;
  cur.position = p;
  cur.normal = n;
  // Truncated to a byte: 0.7 becomes 178. The alpha cap must stay at or below 1 to fit.
  cur.intensity = uint8_t(intensity * 255);
  direction = cur.position - prev.position;
  const Vector3 x = Vec3::Cross(direction, n);
  // A wheel that has hardly moved gives no usable direction, so the last one is kept.
  xDirection = Vec3::Magnitude(x) > 1e-6f ? x / Vec3::Magnitude(x) : xDirection;
  cur.positionLeft = p + xDirection * markWidth / 2.0f;
  cur.positionRight = p - xDirection * markWidth / 2.0f;
  cur.tangent = eng::Vector4(xDirection.x, xDirection.y, xDirection.z, 1);
  const Vector3 d = cur.position - prev.position;
  const float d2 = Vec3::Dot(d, d);
  // Restarts the ribbon here, so that no quad bridges a jump, a surface change or a stretch
  // without slip.
  if (groundIndex != prevGroundIndex || !wasGrounded || (prevIntensity == 0 && intensity > 0)) prev = cur;
  // prev is left alone, so short movements add up over several steps until they pass the limit.
  if (d2 <= minSqrDistance) return;
  const int g = GetGroundIndex();
  if (g < 0 || g >= groundEntityCount) return;
  const int k = commonIndex;
  const size_t b = size_t(4 * k);
  vertices[b] = prev.positionLeft, vertices[b + 1] = prev.positionRight;
  vertices[b + 2] = cur.positionLeft, vertices[b + 3] = cur.positionRight;
  normals[b] = normals[b + 1] = prev.normal;
  normals[b + 2] = normals[b + 3] = cur.normal;
  tangents[b] = tangents[b + 1] = prev.tangent;
  tangents[b + 2] = tangents[b + 3] = cur.tangent;
  colors[b] = colors[b + 1] = Color(0, 0, 0, prev.intensity / 255.0f);
  colors[b + 2] = colors[b + 3] = Color(0, 0, 0, cur.intensity / 255.0f);
  uvs[b] = {0, 0}, uvs[b + 1] = {1, 0}, uvs[b + 2] = {0, 1}, uvs[b + 3] = {1, 1};
  auto& ring = triangles[size_t(g)];
  const int h = indices[size_t(g)].head;
  // Two triangles sharing the diagonal from the new left corner to the old right one. Slot 3 uses
  // vertices 12 to 15.
  const int q[6] = {4 * k, 4 * k + 2, 4 * k + 1, 4 * k + 2, 4 * k + 3, 4 * k + 1};
  for (int j = 0; j < 6; ++j) ring[size_t((h + j) % RingSize())] = q[j];
  WriteMesh();
  // Has to precede the next call, which may start a snapshot and free both sections.
  prev = cur;
  UpdateCircularIndex();
}

// --- the module ------------------------------------------------------------------

void Skidmarks::Initialize(VehicleController* car) {
  vc = car;
  skidmarkList.clear();
  if (car->groundDetection) {
    for (Wheel* w : car->wheels) {
      auto g = std::make_unique<SkidmarkGenerator>();
      // Set before Initialize, which sizes its arrays from it.
      g->maxMarks = maxMarksPerSection;
      g->Initialize(car, w);
      skidmarkList.push_back(std::move(g));
    }
  }
  // One and a half times the length of a full mesh at minimum spacing: 0.5 m and 100 marks give 75
  // m.
  const float f = minDistance * float(maxMarksPerSection) * 1.5f;
  if (persistentSkidmarkDistance < f) persistentSkidmarkDistance = f;
}

void Skidmarks::UpdateSkidmarks() {
  if (!enabled || !vc || !vc->groundDetection) return;
  for (auto& g : skidmarkList) g->Update();
}

// Call after a wheel's width changes. Marks already laid keep their old width. It needs Initialize
// first, as vc is not tested.
void Skidmarks::UpdateWidth() {
  for (Wheel* w : vc->wheels)
    for (auto& g : skidmarkList)
      if (g->wheel == w && w->wheelController) g->markWidth = w->wheelController->wheel.width;
}

}  // namespace offroad
