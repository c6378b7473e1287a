#include "platform/window/draw_list.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_set>

#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/render/settings.h"

namespace eng::win {

void DrawList::Clear() {
  for (auto* batches : {&opaque, &transparent, &shadowCasters}) {
    for (DrawBatch& b : *batches) {
      b.models.clear();
      spareModels_.push_back(std::move(b.models));
    }
    batches->clear();
  }
  particles.clear();
  lights.clear();
  sun = nullptr;
  shadows = false;
  stats = {};
}

std::vector<Matrix4x4> DrawList::TakeModels() {
  if (spareModels_.empty()) return {};
  std::vector<Matrix4x4> m = std::move(spareModels_.back());
  spareModels_.pop_back();
  return m;
}

// --- poses ---

void PoseHistory::RecordStep() {
  ++steps_;
  for (auto& go : World::Get().objects()) {
    if (go->IsDestroying() || !go->activeInHierarchy()) continue;
    auto* rb = go->GetComponent<Rigidbody>();
    if (!rb) continue;
    Transform* t = go->transform();
    auto [it, fresh] = poses_.try_emplace(t);
    Pose& p = it->second;
    const Vector3 pos = t->position();
    const Quaternion rot = t->rotation();
    // A body that skipped a step (just made, or reactivated) starts still.
    if (fresh || !p.body || p.step + 1 != steps_) {
      p.body = t;
      p.prevPos = pos;
      p.prevRot = rot;
    } else {
      p.prevPos = p.pos;
      p.prevRot = p.rot;
    }
    p.pos = pos;
    p.rot = rot;
    p.step = steps_;
  }
  for (auto it = poses_.begin(); it != poses_.end();)
    it = (!it->second.body || it->second.step != steps_) ? poses_.erase(it) : std::next(it);
}

float PoseHistory::Alpha() {
  if (Time::fixedDeltaTime <= 0) return 1;
  return Mathf::Clamp01(float((Time::time - Time::fixedTime) / double(Time::fixedDeltaTime)));
}

Matrix4x4 PoseHistory::WorldMatrix(const Transform* t, float alpha) const {
  Matrix4x4 own = t->localToWorldMatrix();
  if (poses_.empty()) return own;
  for (const Transform* a = t; a; a = a->parent()) {
    auto it = poses_.find(a);
    if (it == poses_.end()) continue;
    const Pose& p = it->second;
    // Code that moved the body since the step (a reset, a teleport) wins.
    if (a->position() != p.pos || a->rotation() != p.rot) return own;
    Vector3 pos = glm::mix(p.prevPos, p.pos, alpha);
    Quaternion rot = glm::slerp(p.prevRot, p.rot, alpha);
    Matrix4x4 drawn = glm::translate(Matrix4x4(1), pos) * glm::mat4_cast(rot);
    Matrix4x4 now = glm::translate(Matrix4x4(1), p.pos) * glm::mat4_cast(p.rot);
    return drawn * glm::inverse(now) * own;
  }
  return own;
}

// --- terrain ---

const std::vector<std::shared_ptr<Mesh>>* TerrainMeshes::Get(const TerrainCollider& t) {
  const auto& h = t.EffectiveHeights();
  Entry& e = cache_[&t];
  if (!e.tiles.empty() && e.owner.get() == &t && e.heights == h.data() && e.count == h.size() && e.width == t.width() &&
      e.depth == t.depth())
    return &e.tiles;
  const int n = t.resolution();
  if (n < 2 || h.size() != size_t(n) * size_t(n)) return nullptr;
  // A fine grid is drawn from every step-th sample: at most 513 a side keeps
  // a 2 km world under a million triangles and still follows its hills.
  const int step = std::max(1, (n - 1 + 511) / 512);
  const int m_n = (n - 1) / step + 1 + ((n - 1) % step ? 1 : 0);
  auto sample = [&](int i) { return std::min(i * step, n - 1); };
  auto m = std::make_shared<Mesh>();
  m->name = "Terrain";
  m->vertices.reserve(size_t(m_n) * size_t(m_n));
  m->uv.reserve(size_t(m_n) * size_t(m_n));
  const float sx = t.width() / float(n - 1), sz = t.depth() / float(n - 1);
  for (int jz = 0; jz < m_n; ++jz)
    for (int jx = 0; jx < m_n; ++jx) {
      const int ix = sample(jx), iz = sample(jz);
      m->vertices.push_back({float(ix) * sx, h[size_t(iz * n + ix)], float(iz) * sz});
      m->uv.push_back({float(ix) / float(n - 1), float(iz) / float(n - 1)});
    }
  std::vector<int> tris;
  tris.reserve(size_t(m_n - 1) * size_t(m_n - 1) * 6);
  for (int iz = 0; iz + 1 < m_n; ++iz)
    for (int ix = 0; ix + 1 < m_n; ++ix) {
      int a = iz * m_n + ix, b = a + m_n, c = b + 1, d = a + 1;
      // Clockwise seen from above.
      tris.insert(tris.end(), {a, b, c, a, c, d});
    }
  m->SetTriangles(tris);
  m->RecalculateNormals();
  // Cut into tiles that share the whole grid's normals, so no seam shows.
  constexpr int kTile = 64;
  std::vector<std::shared_ptr<Mesh>> tiles;
  for (int tz = 0; tz + 1 < m_n; tz += kTile)
    for (int tx = 0; tx + 1 < m_n; tx += kTile) {
      const int nx = std::min(kTile, m_n - 1 - tx) + 1, nz = std::min(kTile, m_n - 1 - tz) + 1;
      auto tile = std::make_shared<Mesh>();
      tile->name = "Terrain tile";
      for (int jz = 0; jz < nz; ++jz)
        for (int jx = 0; jx < nx; ++jx) {
          const size_t src = size_t(tz + jz) * size_t(m_n) + size_t(tx + jx);
          tile->vertices.push_back(m->vertices[src]);
          tile->normals.push_back(m->normals[src]);
          tile->uv.push_back(m->uv[src]);
        }
      std::vector<int> tt;
      tt.reserve(size_t(nx - 1) * size_t(nz - 1) * 6);
      for (int iz = 0; iz + 1 < nz; ++iz)
        for (int ix = 0; ix + 1 < nx; ++ix) {
          int a = iz * nx + ix, b = a + nx, c = b + 1, d = a + 1;
          tt.insert(tt.end(), {a, b, c, a, c, d});
        }
      tile->SetTriangles(tt);
      tile->RecalculateBounds();
      tiles.push_back(std::move(tile));
    }
  e = {Ref<Object>(const_cast<TerrainCollider*>(&t)), h.data(), h.size(), t.width(), t.depth(), std::move(tiles)};
  return &e.tiles;
}

// --- particles ---

namespace {
float Rand01(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return float(s >> 8) / float(1u << 24);
}
}  // namespace

void ParticleVisuals::Update(float dt) {
  for (auto it = systems_.begin(); it != systems_.end();) it = it->second.owner ? std::next(it) : systems_.erase(it);
  for (ParticleSystem* ps : FindObjectsOfType<ParticleSystem>()) {
    Sys& s = systems_[ps];
    if (!s.owner) {
      s.owner = ps;
      s.seen = ps->emittedCount();
    }
    const long long count = ps->emittedCount();
    if (count < s.seen) s.ps.clear();  // cleared
    long long fresh = std::max(0LL, count - s.seen);
    s.seen = count;
    const size_t cap = size_t(std::max(0, ps->main.maxParticles));
    fresh = std::min<long long>(fresh, (long long)cap);
    const Vector3 origin = ps->transform()->position();
    for (long long i = 0; i < fresh; ++i) {
      Vector3 dir(Rand01(s.rng) * 2 - 1, Rand01(s.rng) * 2 - 1, Rand01(s.rng) * 2 - 1);
      if (glm::dot(dir, dir) < 1e-4f) dir = {0, 1, 0};
      dir = glm::normalize(dir);
      s.ps.push_back({origin + dir * ps->shape.radius * Rand01(s.rng), dir * ps->main.startSpeed, 0,
                      std::max(0.01f, ps->main.startLifetime), ps->main.startSize, ps->main.startColor});
    }
    const float fall = 9.81f * ps->main.gravityModifier * dt;
    for (auto& p : s.ps) {
      p.age += dt;
      p.vel.y -= fall;
      p.pos += p.vel * dt;
    }
    s.ps.erase(std::remove_if(s.ps.begin(), s.ps.end(), [](const P& p) { return p.age >= p.life; }), s.ps.end());
    if (s.ps.size() > cap) s.ps.erase(s.ps.begin(), s.ps.begin() + long(s.ps.size() - cap));
  }
}

void ParticleVisuals::Append(std::vector<Billboard>& out) const {
  for (auto& [k, s] : systems_) {
    auto* ps = static_cast<const ParticleSystem*>(static_cast<const Component*>(s.owner.get() ? k : nullptr));
    if (!ps || !ps->gameObject()->activeInHierarchy()) continue;
    // A renderer's tint on the system's object recolours its particles (the
    // dust darkening with the night); as particle shaders do, twice the tint,
    // so mid-grey leaves them as they are.
    Color tint(0.5f, 0.5f, 0.5f, 0.5f);
    if (const Renderer* r = ps->gameObject()->GetComponent<Renderer>())
      if (auto m = r->sharedMaterial(); m && m->HasProperty("_TintColor")) tint = m->GetColor("_TintColor");
    for (auto& p : s.ps) {
      Color c(std::min(1.0f, 2 * p.color.r * tint.r), std::min(1.0f, 2 * p.color.g * tint.g),
              std::min(1.0f, 2 * p.color.b * tint.b), std::min(1.0f, 2 * p.color.a * tint.a));
      c.a *= 1 - p.age / p.life;  // fades out over its life
      out.push_back({p.pos, p.size, c});
    }
  }
}

// --- the list ---

namespace {

struct BatchKey {
  const Mesh* mesh;
  int submesh;
  const Material* material;
  bool receive;
  bool operator==(const BatchKey&) const = default;
};
struct BatchKeyHash {
  size_t operator()(const BatchKey& k) const {
    size_t h = std::hash<const void*>()(k.mesh);
    h = h * 31 + size_t(k.submesh);
    h = h * 31 + std::hash<const void*>()(k.material);
    return h * 2 + size_t(k.receive);
  }
};

bool IsTransparent(const Material* m) {
  return m && (m->renderQueue >= 3000 || (m->HasProperty("_Color") && m->color().a < 0.999f));
}

int TriangleCount(const Mesh& m, int submesh) { return int(m.GetTriangles(submesh).size() / 3); }

// A transform's world matrix from its parent's, as the draw list composes it
// everywhere (the walk and a moved object alike), so both give the same bits.
Matrix4x4 Compose(const Matrix4x4& parentWorld, const Transform* t) {
  return parentWorld * glm::translate(Matrix4x4(1), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
         glm::scale(Matrix4x4(1), t->localScale());
}

bool SameBounds(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }

}  // namespace

Matrix4x4 ViewMatrix(const Camera& camera) {
  const Transform* t = camera.transform();
  Matrix4x4 camToWorld = glm::translate(Matrix4x4(1), t->position()) * glm::mat4_cast(t->rotation());
  // The game's frame is left-handed with z forward; GL looks down -z.
  return glm::scale(Matrix4x4(1), Vector3(1, 1, -1)) * glm::inverse(camToWorld);
}

Matrix4x4 ProjectionMatrix(const Camera& camera, float aspect) {
  const float n = std::max(1e-4f, camera.nearClipPlane), f = std::max(n * 1.001f, camera.farClipPlane);
  if (camera.orthographic) {
    float h = camera.orthographicSize;
    return glm::ortho(-h * aspect, h * aspect, -h, h, n, f);
  }
  return glm::perspective(camera.fieldOfView * Mathf::Deg2Rad, aspect, n, f);
}

struct DrawListBuilder::Cache {
  uint64_t structure = 0;  // the scene structure this was built for; 0 for none
  uint32_t build = 0;      // counts builds: per-build marks compare with it

  // A body's pose at this build, which everything below it draws with.
  struct Body {
    Transform* t;
    Matrix4x4 world;
    uint64_t version;
    Matrix4x4 correction{1};  // drawn pose relative to the pose now
    bool corrected = false;
  };
  // A drawn object in walk order: a mesh renderer, a terrain, or both.
  struct Item {
    GameObject* go;
    Transform* t;
    MeshRenderer* mr;  // or null
    MeshFilter* mf;    // or null: then the renderer draws no mesh
    TerrainCollider* tc;
    int body;  // the nearest body at or above it, or -1
    Matrix4x4 world;
    uint64_t version;
    // World bounds, good while the world matrix, mesh and mesh bounds stay.
    bool boundsValid = false;
    const Mesh* boundsMesh = nullptr;
    Bounds meshBounds, worldBounds;
    int slot = 0, slots = 0;   // its sub-meshes' batch keys in `slots`
    uint32_t lodHidden = 0;    // the build a LOD group left it out of
  };
  // What one sub-mesh of an item was batched by last.
  struct Slot {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    bool receive = false;
    int key = -1, shadowKey = -1;
  };
  // A batch's identity, and its batch in the list being built.
  struct Key {
    BatchKey k;
    uint32_t build = 0;
    int batch = -1;
    bool transparent = false;
  };

  std::vector<Body> bodies;
  std::vector<Item> items;
  std::vector<Slot> slots;
  std::vector<Key> keys, shadowKeys;
  std::unordered_map<BatchKey, int, BatchKeyHash> keyIndex, shadowIndex;
  std::unordered_map<const Renderer*, int> itemOf;
  std::vector<Light*> lights;
  std::vector<LODGroup*> lodGroups;
  // Reused scratch.
  struct Walk {
    GameObject* go;
    Matrix4x4 parentWorld;
    int body;
  };
  std::vector<Walk> stack;
  std::vector<const Transform*> chain;
  struct Far {
    float d2;
    DrawBatch b;
  };
  std::vector<Far> transparent;

  void Rebuild();
  Matrix4x4 WorldOf(const Transform* t);
  // The key's place in `table`, added if new.
  static int KeyOf(std::vector<Key>& table, std::unordered_map<BatchKey, int, BatchKeyHash>& index, const BatchKey& k);
};

DrawListBuilder::DrawListBuilder() : cache_(std::make_unique<Cache>()) {}
DrawListBuilder::~DrawListBuilder() = default;

void DrawListBuilder::Cache::Rebuild() {
  structure = Object::structureVersion();
  bodies.clear();
  items.clear();
  slots.clear();
  keys.clear();
  shadowKeys.clear();
  keyIndex.clear();
  shadowIndex.clear();
  itemOf.clear();
  // Lights and LOD groups in the world's order, as a search of the scene finds them.
  lights = FindObjectsOfType<Light>();
  lodGroups = FindObjectsOfType<LODGroup>();
  // Down the hierarchy from the roots, so inactive subtrees are skipped whole.
  stack.clear();
  for (auto& holder : World::Get().objects()) {
    GameObject* go = holder.get();
    if (!go->transform()->parent()) stack.push_back({go, Matrix4x4(1), -1});
  }
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    Walk w = stack.back();
    stack.pop_back();
    GameObject* go = w.go;
    if (go->IsDestroying() || !go->activeSelf()) continue;
    Transform* t = go->transform();
    const Matrix4x4 world = Compose(w.parentWorld, t);
    MeshRenderer* mr = nullptr;
    MeshFilter* mf = nullptr;
    TerrainCollider* tc = nullptr;
    bool body = false;
    for (auto& c : go->components()) {
      const std::type_info& ty = typeid(*c);
      if (ty == typeid(MeshRenderer)) mr = static_cast<MeshRenderer*>(c.get());
      else if (ty == typeid(MeshFilter)) mf = static_cast<MeshFilter*>(c.get());
      else if (ty == typeid(TerrainCollider)) tc = static_cast<TerrainCollider*>(c.get());
      else if (ty == typeid(Rigidbody)) body = true;
    }
    int b = w.body;
    if (body) {
      b = int(bodies.size());
      bodies.push_back({t, world, t->version()});
    }
    // A renderer draws a mesh only with a filter; on a terrain alone it
    // gives the ground its material.
    if (mr || tc) {
      if (mr && mf) itemOf[mr] = int(items.size());
      items.push_back({go, t, mr, mf, tc, b, world, t->version()});
    }
    const auto& kids = t->children();
    for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back({(*k)->gameObject(), world, b});
  }
}

Matrix4x4 DrawListBuilder::Cache::WorldOf(const Transform* t) {
  chain.clear();
  for (const Transform* a = t; a; a = a->parent()) chain.push_back(a);
  Matrix4x4 m(1);
  for (auto a = chain.rbegin(); a != chain.rend(); ++a) m = Compose(m, *a);
  return m;
}

int DrawListBuilder::Cache::KeyOf(std::vector<Key>& table, std::unordered_map<BatchKey, int, BatchKeyHash>& index,
                                  const BatchKey& k) {
  auto [it, fresh] = index.try_emplace(k, int(table.size()));
  if (fresh) table.push_back({k});
  return it->second;
}

void DrawListBuilder::Build(const Camera& camera, float alpha, DrawList& out) {
  Cache& c = *cache_;
  out.Clear();
  // A scene whose materials keep changing would grow the key tables without end.
  const size_t room = 4 * c.items.size() + 4096;
  if (c.structure != Object::structureVersion() || c.keys.size() > room || c.slots.size() > room) c.Rebuild();
  const uint32_t build = ++c.build;

  // The sun: the scene's chosen one, else the first directional light on.
  const Light* sun = RenderSettings::sun.get();
  if (sun && !sun->isActiveAndEnabled()) sun = nullptr;
  const Vector3 eye = camera.transform()->position();
  for (Light* l : c.lights) {
    if (!l->isActiveAndEnabled() || l->intensity <= 0) continue;
    if (l->type == LightType::Directional) {
      if (!sun) sun = l;
      continue;
    }
    if (l->type != LightType::Spot && l->type != LightType::Point) continue;
    const Vector3 p = l->transform()->position();
    const Color col = l->color;
    const float cosHalf = l->type == LightType::Spot ? std::cos(Mathf::Deg2Rad * l->spotAngle * 0.5f) : -2.0f;
    out.lights.push_back({p, l->transform()->forward(), Vector3(col.r, col.g, col.b) * l->intensity,
                          std::max(0.01f, l->range), cosHalf});
  }
  std::sort(out.lights.begin(), out.lights.end(), [&](const LocalLight& a, const LocalLight& b) {
    return Vec3::Distance(a.position, eye) < Vec3::Distance(b.position, eye);
  });
  if (out.lights.size() > 8) out.lights.resize(8);
  out.sun = sun;
  if (sun) out.sunDirection = sun->transform()->forward();
  auto pipe = QualitySettings::renderPipeline();
  out.shadowDistance = std::min(pipe ? pipe->shadowDistance : QualitySettings::shadowDistance, camera.farClipPlane);
  out.shadows = sun && sun->shadows != LightShadows::None && sun->intensity > 0 && out.shadowDistance > 0;

  const Vector3 camPos = camera.transform()->position();
  const auto planes = camera.GetFrustumPlanes();
  const float tanHalf = std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad);

  // Renderers a LOD group leaves out at this distance.
  for (LODGroup* g : c.lodGroups) {
    if (!g->isActiveAndEnabled() || g->lodCount() == 0) continue;
    int pick = g->forcedLOD();
    if (pick < 0 || pick >= g->lodCount()) {
      float dist = std::max(1e-3f, glm::length(g->transform()->position() - camPos));
      float rel = camera.orthographic ? g->size / (2 * camera.orthographicSize)
                                      : g->size / (2 * dist * tanHalf) * QualitySettings::lodBias;
      pick = g->lodCount();  // culled past the last level
      for (int i = 0; i < g->lodCount(); ++i)
        if (rel >= g->GetLODs()[size_t(i)].screenRelativeTransitionHeight) {
          pick = i;
          break;
        }
    }
    for (int i = 0; i < g->lodCount(); ++i)
      if (i != pick)
        for (auto& r : g->GetLODs()[size_t(i)].renderers)
          if (auto at = c.itemOf.find(r.get()); r && at != c.itemOf.end()) c.items[size_t(at->second)].lodHidden = build;
  }

  auto add = [&](std::vector<DrawBatch>& list, Cache::Key& key, const Matrix4x4& model) {
    if (key.build != build) {
      key.build = build;
      key.batch = -1;
    }
    if (key.batch < 0) {
      key.batch = int(list.size());
      list.push_back({key.k.mesh, key.k.submesh, key.k.material, key.k.receive, out.TakeModels()});
    }
    list[size_t(key.batch)].models.push_back(model);
  };
  auto transparentOf = [&](Cache::Key& key) {
    if (key.build != build) {
      key.build = build;
      key.batch = -1;
      key.transparent = IsTransparent(key.k.material);
    }
    return key.transparent;
  };
  c.transparent.clear();

  // Camera::CanSee with the planes worked out once for the frame.
  const Vector3 camFwd = camera.transform()->forward();
  auto Visible = [&](const Bounds& b, int layer) {
    if (!camera.cullingMask.Contains(layer)) return false;
    const float lim = camera.layerCullDistances[size_t(layer)] > 0 ? camera.layerCullDistances[size_t(layer)]
                                                                   : camera.farClipPlane;
    const float d = camera.layerCullSpherical ? glm::length(b.center - camPos) : glm::dot(b.center - camPos, camFwd);
    if (d - glm::length(b.extents) > lim) return false;
    return Camera::TestPlanesAABB(planes, b);
  };
  // One renderer (or terrain tile); `keyOf(s)` and `shadowKeyOf(s)` give its
  // sub-meshes' batch keys, asked for only when the sub-mesh is drawn or cast.
  auto submit = [&](GameObject* go, const Mesh* mesh, const Renderer* r, const Matrix4x4& model, const Bounds& wb,
                    bool mayCast, auto&& keyOf, auto&& shadowKeyOf) {
    const int layer = go->layer();
    const bool drawn = !r || r->shadowCastingMode != ShadowCastingMode::ShadowsOnly;
    const bool seen = drawn && Visible(wb, layer);
    const bool casts = mayCast && out.shadows && (!r || r->shadowCastingMode != ShadowCastingMode::Off) &&
                       glm::length(wb.center - camPos) - glm::length(wb.extents) <= out.shadowDistance &&
                       (sun->cullingMask.value & (1 << layer));
    if (seen) ++out.stats.visibleRenderers;
    else if (drawn) ++out.stats.culledRenderers;
    if (!seen && !casts) return;
    const int subs = std::max(1, mesh->subMeshCount());
    for (int s = 0; s < subs; ++s) {
      Cache::Key& key = keyOf(s);
      const bool clear = !transparentOf(key);
      if (seen) {
        if (!clear) {
          DrawBatch b{mesh, s, key.k.material, key.k.receive, out.TakeModels()};
          b.models.push_back(model);
          Vector3 d = wb.center - camPos;
          c.transparent.push_back({glm::dot(d, d), std::move(b)});
        } else {
          add(out.opaque, key, model);
        }
        out.stats.triangles += TriangleCount(*mesh, s);
      }
      if (casts && clear) add(out.shadowCasters, shadowKeyOf(s), model);
    }
  };

  // Bodies drawn between their last two steps; what hangs below follows.
  for (Cache::Body& b : c.bodies) {
    if (const uint64_t v = b.t->version(); v != b.version) {
      b.world = c.WorldOf(b.t);
      b.version = v;
    }
    b.corrected = false;
    if (poses) {
      const Matrix4x4 drawn = poses->WorldMatrix(b.t, alpha);
      if (drawn != b.world) {
        b.correction = drawn * glm::inverse(b.world);
        b.corrected = true;
      }
    }
  }

  for (Cache::Item& it : c.items) {
    if (const uint64_t v = it.t->version(); v != it.version) {
      it.world = c.WorldOf(it.t);
      it.version = v;
      it.boundsValid = false;
    }
    const Cache::Body* body = it.body >= 0 ? &c.bodies[size_t(it.body)] : nullptr;
    const bool corrected = body && body->corrected;
    if (it.mr && it.mf && it.mr->enabled() && it.lodHidden != build) {
      const Mesh* mesh = it.mf->sharedMesh.get();
      if (mesh && !mesh->vertices.empty()) {
        const Matrix4x4 model = corrected ? body->correction * it.world : it.world;
        if (corrected || !it.boundsValid || it.boundsMesh != mesh || !SameBounds(it.meshBounds, mesh->bounds())) {
          it.worldBounds = mesh->bounds().Transformed(model);
          it.boundsMesh = mesh;
          it.meshBounds = mesh->bounds();
          it.boundsValid = !corrected;
        }
        const MeshRenderer* r = it.mr;
        const int subs = std::max(1, mesh->subMeshCount());
        if (it.slots != subs) {
          it.slot = int(c.slots.size());
          it.slots = subs;
          c.slots.resize(c.slots.size() + size_t(subs));
        }
        auto slotOf = [&](int s) -> Cache::Slot& {
          Cache::Slot& sl = c.slots[size_t(it.slot + s)];
          const auto& mats = r->sharedMaterials;
          const Material* mat = mats.empty() ? nullptr : mats[size_t(std::min(s, int(mats.size()) - 1))].get();
          if (sl.mesh != mesh || sl.material != mat || sl.receive != r->receiveShadows) {
            const int key = Cache::KeyOf(c.keys, c.keyIndex, {mesh, s, mat, r->receiveShadows});
            const int shadowKey = Cache::KeyOf(c.shadowKeys, c.shadowIndex, {mesh, s, nullptr, false});
            sl = {mesh, mat, r->receiveShadows, key, shadowKey};
          }
          return sl;
        };
        submit(
            it.go, mesh, r, model, it.worldBounds, true,
            [&](int s) -> Cache::Key& { return c.keys[size_t(slotOf(s).key)]; },
            [&](int s) -> Cache::Key& { return c.shadowKeys[size_t(slotOf(s).shadowKey)]; });
      }
    }
    if (terrain && it.tc && it.tc->enabled())
      if (const auto* tiles = terrain->Get(*it.tc)) {
        // A renderer on the terrain's object gives its surface material
        // (its own mesh, if it has one, was drawn above). Grids stand upright.
        const Renderer* r = it.mr && it.mr->enabled() ? it.mr : nullptr;
        const Material* mat = r ? (r->sharedMaterials.empty() ? nullptr : r->sharedMaterials[0].get())
                                : terrainMaterial.get();
        const bool receive = !r || r->receiveShadows;
        // Ground does not shadow itself: at a low sun its coarse grid would
        // streak the hills with acne, and the hills are lit by the ambient anyway.
        const Matrix4x4 at = glm::translate(Matrix4x4(1), Vector3(it.world[3]));
        for (const auto& tile : *tiles) {
          const Mesh* mesh = tile.get();
          const Bounds wb = mesh->bounds().Transformed(at);
          auto keyOf = [&](int s) -> Cache::Key& {
            const Material* m = r && !r->sharedMaterials.empty()
                                    ? r->sharedMaterials[size_t(std::min(s, int(r->sharedMaterials.size()) - 1))].get()
                                    : mat;
            return c.keys[size_t(Cache::KeyOf(c.keys, c.keyIndex, {mesh, s, m, receive}))];
          };
          auto shadowKeyOf = [&](int s) -> Cache::Key& {
            return c.shadowKeys[size_t(Cache::KeyOf(c.shadowKeys, c.shadowIndex, {mesh, s, nullptr, false}))];
          };
          submit(it.go, mesh, r, at, wb, false, keyOf, shadowKeyOf);
        }
      }
  }
  std::sort(c.transparent.begin(), c.transparent.end(), [](const Cache::Far& a, const Cache::Far& b) { return a.d2 > b.d2; });
  for (auto& f : c.transparent) out.transparent.push_back(std::move(f.b));
  if (particles) particles->Append(out.particles);
  out.stats.drawCalls = int(out.opaque.size() + out.transparent.size() + (out.shadows ? out.shadowCasters.size() : 0)) +
                        (out.particles.empty() ? 0 : 1);
}

}  // namespace eng::win
