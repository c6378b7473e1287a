// glTF 2.0 in and out through Debian's tinygltf. Its header is heavy, so this
// is the one file that includes it; everything else sees ModelData.
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/render/mesh.h"
#include "platform/render/model.h"
#include "platform/render/image.h"
#include "platform/render/texture.h"

namespace eng {
namespace {

// glTF's +x is the model's left, ours its right: one mirror maps both ways.
Vector3 Mirror(const Vector3& v) { return {-v.x, v.y, v.z}; }
// Mirroring x keeps turns about x and reverses those about y and z, hence the two negated parts:
// 90 degrees about y becomes -90. Applying it twice gives back the original, so reader and writer
// share it.
Quaternion Mirror(const Quaternion& q) { return Quaternion(q.w, q.x, -q.y, -q.z); }

// The mirror turns glTF's counter-clockwise fronts clockwise as seen, but
// the cross product of the edges then points inwards; our rule wants it out.
void FlipWinding(std::vector<int>& tris) {
  // Corners (0, 1, 2) become (0, 2, 1). Doing it twice restores the order, so the writer uses the
  // same call to go back to glTF's winding. One or two leftover corners at the end are not
  // touched.
  for (size_t i = 0; i + 2 < tris.size(); i += 3) std::swap(tris[i + 1], tris[i + 2]);
}

// ---- reading ----

struct AccessorView {
  // Points into the tinygltf model's buffer and owns nothing, so a view must not outlive its model
  // or a change to that buffer. The stride is in bytes, while components counts the numbers in one
  // element.
  const unsigned char* data = nullptr;
  size_t count = 0, stride = 0;
  int componentType = 0, components = 0;
  bool normalized = false;
};

// Matrix types give 0, which View reports as an unsupported type.
int ComponentsOf(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    default: return 0;
  }
}

// Follows accessor to buffer view to buffer, checking each index and then the byte range.
// Component and Index do no checks of their own, so they may only be given a view for which this
// returned true, with i below count. On failure the error is set and out may be partly filled.
bool View(const tinygltf::Model& m, int index, AccessorView& out, std::string& error) {
  if (index < 0 || size_t(index) >= m.accessors.size()) {
    error = "accessor " + std::to_string(index) + " does not exist";
    return false;
  }
  const auto& a = m.accessors[size_t(index)];
  out.count = a.count;
  out.componentType = a.componentType;
  out.components = ComponentsOf(a.type);
  out.normalized = a.normalized;
  const int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
  if (out.components == 0 || size <= 0) {
    error = "accessor " + std::to_string(index) + " has an unsupported type";
    return false;
  }
  if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size()) {
    error = "accessor " + std::to_string(index) + " has no buffer view";
    return false;
  }
  const auto& bv = m.bufferViews[size_t(a.bufferView)];
  if (bv.buffer < 0 || size_t(bv.buffer) >= m.buffers.size()) {
    error = "buffer view " + std::to_string(a.bufferView) + " has no buffer";
    return false;
  }
  const auto& buf = m.buffers[size_t(bv.buffer)].data;
  const size_t elem = size_t(size) * size_t(out.components);
  // A stride of zero means tightly packed, so the element size stands in: 12 bytes for three
  // floats.
  out.stride = bv.byteStride ? bv.byteStride : elem;
  const size_t start = bv.byteOffset + a.byteOffset;
  // The last element needs only its own bytes, not a whole stride. Three 12-byte elements at
  // stride 16 take 16 * 2 + 12 = 44 bytes, not 48. The range must fit both the buffer and the
  // accessor's own view, or one accessor could read into its neighbour's data.
  const size_t need = a.count ? start + out.stride * (a.count - 1) + elem : start;
  if (need > buf.size() || a.byteOffset + (a.count ? out.stride * (a.count - 1) + elem : 0) > bv.byteLength) {
    error = "accessor " + std::to_string(index) + " runs past its buffer";
    return false;
  }
  out.data = buf.data() + start;
  return true;
}

// Reads one number of element i as a float, whatever its stored type. The bytes are copied out
// with memcpy because an offset or stride from the file need not be aligned for the type. Infinite
// and NaN floats become 0, so they can't spread into bounds and normals.
float Component(const AccessorView& v, size_t i, int c) {
  const unsigned char* p = v.data + v.stride * i;
  switch (v.componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float f;
      std::memcpy(&f, p + 4 * c, 4);
      return std::isfinite(f) ? f : 0.0f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return v.normalized ? p[c] / 255.0f : p[c];
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      float f = float(int8_t(p[c]));
      // Signed bytes reach -128, and -128 / 127 is just below -1, hence the clamp. The 16-bit case
      // does the same with 32767.
      return v.normalized ? std::max(f / 127.0f, -1.0f) : f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t s;
      std::memcpy(&s, p + 2 * c, 2);
      return v.normalized ? s / 65535.0f : s;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      int16_t s;
      std::memcpy(&s, p + 2 * c, 2);
      return v.normalized ? std::max(s / 32767.0f, -1.0f) : s;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
      uint32_t u;
      std::memcpy(&u, p + 4 * c, 4);
      return float(u);
    }
    default: return 0;
  }
}

// Kept apart from Component because a float holds whole numbers exactly only up to 2^24, and a
// large index would be rounded to another vertex.
uint32_t Index(const AccessorView& v, size_t i) {
  const unsigned char* p = v.data + v.stride * i;
  switch (v.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t s;
      std::memcpy(&s, p, 2);
      return s;
    }
    default: {
      uint32_t u;
      std::memcpy(&u, p, 4);
      return u;
    }
  }
}

// A missing link, a depth other than 8 bits, fewer than three channels or too little data gives
// null rather than an error, so the material loads without that texture. Each call builds a new
// texture, even when two materials name the same image.
std::shared_ptr<Texture2D> TextureOf(const tinygltf::Model& m, int textureIndex) {
  if (textureIndex < 0 || size_t(textureIndex) >= m.textures.size()) return nullptr;
  const int source = m.textures[size_t(textureIndex)].source;
  if (source < 0 || size_t(source) >= m.images.size()) return nullptr;
  const auto& img = m.images[size_t(source)];
  if (img.width <= 0 || img.height <= 0 || img.bits != 8 || img.component < 3) return nullptr;
  const size_t px = size_t(img.width) * size_t(img.height);
  if (img.image.size() < px * size_t(img.component)) return nullptr;
  std::vector<uint8_t> rgba(px * 4);
  for (size_t i = 0; i < px; ++i) {
    for (int c = 0; c < 3; ++c) rgba[i * 4 + size_t(c)] = img.image[i * size_t(img.component) + size_t(c)];
    // Three-channel images get an opaque alpha, as the texture is always filled with four bytes
    // per texel.
    rgba[i * 4 + 3] = img.component == 4 ? img.image[i * 4 + 3] : 255;
  }
  auto t = std::make_shared<Texture2D>();
  t->SetRgba32TopDown(img.width, img.height, rgba.data());
  t->name = img.name;
  return t;
}

// Merges the triangle primitives of one glTF mesh into a single Mesh. Each one kept adds a submesh
// and an entry in materials at the same position, so the two lists stay parallel. On false, error
// is set and the mesh is incomplete, so the caller must drop it.
bool ReadMesh(const tinygltf::Model& m, const tinygltf::Mesh& src, int defaultMaterial, Mesh& mesh,
              std::vector<int>& materials, std::string& error) {
  mesh.name = src.name;
  std::vector<std::vector<int>> subs;
  std::vector<std::pair<std::map<std::string, int>, size_t>> seenAttributes;
  bool anyColor = false, anyUv = false;
  for (const auto& prim : src.primitives) {
    if (prim.mode != TINYGLTF_MODE_TRIANGLES) continue;  // points and lines draw nothing here
    auto pos = prim.attributes.find("POSITION");
    if (pos == prim.attributes.end()) continue;
    AccessorView pv;
    if (!View(m, pos->second, pv, error)) return false;
    if (pv.components != 3) {
      error = "mesh '" + src.name + "': POSITION is not a 3-vector";
      return false;
    }
    // Primitives that share their vertex lists (one per material over the
    // same vertices, as exporters and our writer do) share them here too.
    size_t base = mesh.vertices.size();
    bool shared = false;
    // Compares the whole map of attribute names to accessor numbers, not the vertex data. Equal
    // maps mean the same vertices, so the earlier start is reused and only the triangles are read
    // again.
    for (const auto& [attrs, at] : seenAttributes)
      if (attrs == prim.attributes) {
        base = at;
        shared = true;
      }
    if (!shared) seenAttributes.emplace_back(prim.attributes, base);
    if (!shared) {
    for (size_t i = 0; i < pv.count; ++i)
      mesh.vertices.push_back(Mirror(Vector3(Component(pv, i, 0), Component(pv, i, 1), Component(pv, i, 2))));
    // An attribute that is absent counts as success and leaves its list short, to be padded
    // afterwards. One that is present must have exactly as many elements as POSITION, but may have
    // more components than asked for, which lets COLOR_0 have three or four.
    auto attr = [&](const char* name, int want, auto&& put) -> bool {
      auto it = prim.attributes.find(name);
      if (it == prim.attributes.end()) return true;
      AccessorView v;
      if (!View(m, it->second, v, error)) return false;
      if (v.count != pv.count || v.components < want) {
        error = "mesh '" + src.name + "': " + name + " does not match POSITION";
        return false;
      }
      for (size_t i = 0; i < v.count; ++i) put(v, i);
      return true;
    };
    // Each list must hold exactly base entries before anything is appended, or entry i would no
    // longer belong to vertex i.
    mesh.normals.resize(base);
    mesh.uv.resize(base);
    mesh.colors.resize(base, Color::white);
    if (!attr("NORMAL", 3, [&](const AccessorView& v, size_t i) {
          mesh.normals.push_back(Mirror(Vector3(Component(v, i, 0), Component(v, i, 1), Component(v, i, 2))));
        }))
      return false;
    if (!attr("TEXCOORD_0", 2, [&](const AccessorView& v, size_t i) {
          // glTF counts v from the top of the image, while our textures start at the bottom row,
          // so 0.25 becomes 0.75. The writer applies the same flip.
          mesh.uv.emplace_back(Component(v, i, 0), 1.0f - Component(v, i, 1));
          anyUv = true;
        }))
      return false;
    if (!attr("COLOR_0", 3, [&](const AccessorView& v, size_t i) {
          mesh.colors.emplace_back(Component(v, i, 0), Component(v, i, 1), Component(v, i, 2),
                                   v.components == 4 ? Component(v, i, 3) : 1.0f);
          anyColor = true;
        }))
      return false;
    // Attributes a primitive lacks are filled so every list keeps one entry per vertex.
    const size_t n = mesh.vertices.size();
    if (mesh.normals.size() != n) mesh.normals.resize(n, Vector3(0, 0, 0));  // worked out below
    if (mesh.uv.size() != n) mesh.uv.resize(n, Vector2(0, 0));
    if (mesh.colors.size() != n) mesh.colors.resize(n, Color::white);
    }
    std::vector<int> tris;
    if (prim.indices >= 0) {
      AccessorView iv;
      if (!View(m, prim.indices, iv, error)) return false;
      tris.reserve(iv.count);
      for (size_t i = 0; i < iv.count; ++i) {
        const uint32_t k = Index(iv, i);
        // Checked before base is added, so a primitive can't reach vertices of another one. With
        // base 100 and 24 vertices, index 23 becomes 123 and index 24 is an error.
        if (k >= pv.count) {
          error = "mesh '" + src.name + "': an index is outside its vertices";
          return false;
        }
        tris.push_back(int(base + k));
      }
    } else {
      // Without indices the vertices are taken in order, three to a triangle. WriteGlb stores flat
      // meshes this way.
      for (size_t i = 0; i < pv.count; ++i) tris.push_back(int(base + i));
    }
    // Drops an incomplete last triangle: 8 corners become 6.
    tris.resize(tris.size() - tris.size() % 3);
    FlipWinding(tris);
    subs.push_back(std::move(tris));
    materials.push_back(prim.material >= 0 && size_t(prim.material) < m.materials.size() ? prim.material
                                                                                           : defaultMaterial);
  }
  // If no primitive brought colours, the list holds nothing but white padding. Emptying it marks
  // the mesh as having none, which IsFlat requires. The same goes for uv.
  if (!anyColor) mesh.colors.clear();
  if (!anyUv) mesh.uv.clear();
  bool missingNormals = false;
  // Catches the zero vectors used as padding as well as zero normals from the file. A single one
  // is enough to have the mesh's normals worked out again.
  for (const auto& nn : mesh.normals) missingNormals |= glm::dot(nn, nn) < 1e-12f;
  // The submeshes must exist before their triangles are set, and the triangles before normals are
  // recalculated, as normals come from the faces.
  mesh.SetSubMeshCount(int(subs.size()));
  for (size_t i = 0; i < subs.size(); ++i) mesh.SetTriangles(subs[i], int(i));
  if (missingNormals) mesh.RecalculateNormals();
  mesh.RecalculateBounds();
  return true;
}

// ---- writing ----

// Every vertex in one triangle only, its normal that triangle's, no colours.
bool IsFlat(const Mesh& mesh) {
  // Decides whether WriteGlb may leave out normals and indices. Colours rule it out because that
  // path doesn't write them.
  if (!mesh.colors.empty() || mesh.normals.size() != mesh.vertices.size()) return false;
  std::vector<char> used(mesh.vertices.size(), 0);
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const auto& t = mesh.GetTriangles(s);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      const Vector3 a = mesh.vertices[size_t(t[i])], b = mesh.vertices[size_t(t[i + 1])], c = mesh.vertices[size_t(t[i + 2])];
      Vector3 n = glm::cross(b - a, c - a);
      const float len = glm::length(n);
      // A triangle without area has no direction to compare with, so the mesh takes the full path.
      if (len < 1e-12f) return false;
      n /= len;
      for (int k = 0; k < 3; ++k) {
        const size_t v = size_t(t[i + size_t(k)]);
        // The count before the increment is tested: a second use of a vertex means it is shared,
        // and the mesh isn't flat.
        if (used[v]++) return false;
        // For unit normals, 0.9999 allows about 0.8 degrees between the stored normal and that of
        // the face.
        if (glm::dot(n, mesh.normals[v]) < 0.9999f) return false;
      }
    }
  }
  // A vertex in no triangle would be lost when only corners are written, so it also rules out the
  // flat path.
  for (char u : used)
    if (!u) return false;
  return true;
}

// Appends data to buffer 0 of the model, which must exist before the first call. Each method
// returns the index of what it added, for the glTF objects that refer to it. View does the
// copying, and the others describe the bytes it stored.
struct BinWriter {
  tinygltf::Model& m;
  std::vector<unsigned char>& bin() { return m.buffers[0].data; }
  int View(const void* data, size_t bytes, int target) {
    auto& b = bin();
    while (b.size() % 4) b.push_back(0);
    // The offset is taken after the padding, so every view starts on a multiple of 4, as float and
    // 32-bit index accessors need. With 10 bytes in the buffer, two zeros are added and the view
    // starts at 12.
    tinygltf::BufferView bv;
    bv.buffer = 0;
    bv.byteOffset = b.size();
    bv.byteLength = bytes;
    bv.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    b.insert(b.end(), p, p + bytes);
    m.bufferViews.push_back(bv);
    return int(m.bufferViews.size()) - 1;
  }
  int Accessor(const std::vector<float>& values, int type, bool withBounds = false) {
    tinygltf::Accessor a;
    a.bufferView = View(values.data(), values.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER);
    a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    a.type = type;
    const int n = ComponentsOf(type);
    a.count = values.size() / size_t(n);
    // glTF requires minimum and maximum for POSITION, so callers ask for them there. Values are
    // interleaved, and i % n picks the component: for 3-vectors, value 4 is the y of the second
    // vertex.
    if (withBounds && a.count) {
      a.minValues.assign(size_t(n), 1e30);
      a.maxValues.assign(size_t(n), -1e30);
      for (size_t i = 0; i < values.size(); ++i) {
        a.minValues[i % size_t(n)] = std::min(a.minValues[i % size_t(n)], double(values[i]));
        a.maxValues[i % size_t(n)] = std::max(a.maxValues[i % size_t(n)], double(values[i]));
      }
    }
    m.accessors.push_back(a);
    return int(m.accessors.size()) - 1;
  }
  int Indices(const std::vector<int>& tris) {
    std::vector<uint32_t> u(tris.begin(), tris.end());
    tinygltf::Accessor a;
    a.bufferView = View(u.data(), u.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    a.type = TINYGLTF_TYPE_SCALAR;
    a.count = u.size();
    m.accessors.push_back(a);
    return int(m.accessors.size()) - 1;
  }
  // Embeds the texture as a PNG and returns its texture index. A texel count that doesn't match
  // the size gives -1 without an error, which leaves the material untextured.
  int Image(const Texture2D& t, std::string& error) {
    // Texels are kept bottom row first; files hold the top row first.
    const int w = t.width(), h = t.height();
    std::vector<uint8_t> top(size_t(w) * size_t(h) * 4);
    const auto& px = t.rgba32();
    if (px.size() != top.size()) return -1;
    // With four rows, output row 0 comes from stored row 3.
    for (int y = 0; y < h; ++y)
      std::memcpy(&top[size_t(y) * size_t(w) * 4], &px[size_t(h - 1 - y) * size_t(w) * 4], size_t(w) * 4);
    std::string png = EncodePng(w, h, 4, top.data(), &error);
    if (png.empty()) return -1;
    tinygltf::Image img;
    img.name = t.name;
    img.mimeType = "image/png";
    img.bufferView = View(png.data(), png.size(), 0);
    m.images.push_back(img);
    tinygltf::Texture tex;
    tex.source = int(m.images.size()) - 1;
    m.textures.push_back(tex);
    return int(m.textures.size()) - 1;
  }
};

}  // namespace

// Parses the bytes, then converts materials, meshes and nodes in that order, since meshes refer to
// materials by index and nodes to meshes. If parsing fails, out is left as it was; if a mesh fails
// later, out holds only part of the model. baseDir is where the loader looks for files named by
// relative paths.
bool ReadGltf(const std::string& bytes, const std::string& baseDir, ModelData& out, std::string& error) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model m;
  std::string err, warn;
  // Binary files begin with these four letters; anything else is tried as JSON text.
  const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
  const bool ok = binary ? loader.LoadBinaryFromMemory(&m, &err, &warn,
                                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                                       unsigned(bytes.size()), baseDir)
                         : loader.LoadASCIIFromString(&m, &err, &warn, bytes.data(), unsigned(bytes.size()), baseDir);
  if (!ok) {
    error = err.empty() ? "not a glTF file" : err;
    return false;
  }
  out = ModelData{};
  for (const auto& mat : m.materials) {
    ModelMaterial mm;
    mm.name = mat.name;
    const auto& pbr = mat.pbrMetallicRoughness;
    if (pbr.baseColorFactor.size() == 4)
      mm.baseColor = Color(float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]), float(pbr.baseColorFactor[2]),
                           float(pbr.baseColorFactor[3]));
    mm.metallic = float(pbr.metallicFactor);
    mm.roughness = float(pbr.roughnessFactor);
    if (mat.emissiveFactor.size() == 3)
      mm.emissive = Color(float(mat.emissiveFactor[0]), float(mat.emissiveFactor[1]), float(mat.emissiveFactor[2]), 1);
    mm.blend = mat.alphaMode == "BLEND";
    mm.doubleSided = mat.doubleSided;
    mm.baseColorTexture = TextureOf(m, pbr.baseColorTexture.index);
    mm.normalTexture = TextureOf(m, mat.normalTexture.index);
    out.materials.push_back(std::move(mm));
  }
  // One past the file's own materials. With three of them, primitives lacking a valid material get
  // index 3, and the fallback is appended below only if some primitive used it, landing at exactly
  // that index.
  const int defaultMaterial = int(out.materials.size());
  bool usedDefault = false;
  std::vector<int> meshIndex(m.meshes.size(), -1);
  for (size_t i = 0; i < m.meshes.size(); ++i) {
    auto mesh = std::make_shared<Mesh>();
    std::vector<int> mats;
    if (!ReadMesh(m, m.meshes[i], defaultMaterial, *mesh, mats, error)) return false;
    for (int k : mats) usedDefault |= k == defaultMaterial;
    meshIndex[i] = int(out.meshes.size());
    out.meshes.push_back(std::move(mesh));
    out.meshMaterials.push_back(std::move(mats));
  }
  if (usedDefault) {
    ModelMaterial fallback;
    fallback.name = "Default";
    fallback.baseColor = Color(0.8f, 0.8f, 0.8f, 1);
    out.materials.push_back(fallback);
  }

  // Nodes depth first from the scene's roots, so parents come first; a node
  // reached twice (a malformed file) is taken once.
  std::vector<int> roots;
  // An invalid default scene falls back to the first one. In a file without scenes, the nodes that
  // are nobody's child become the roots.
  const int scene = m.defaultScene >= 0 && size_t(m.defaultScene) < m.scenes.size() ? m.defaultScene : 0;
  if (size_t(scene) < m.scenes.size()) {
    roots = m.scenes[size_t(scene)].nodes;
  } else {
    std::vector<bool> isChild(m.nodes.size());
    for (const auto& n : m.nodes)
      for (int c : n.children)
        if (c >= 0 && size_t(c) < m.nodes.size()) isChild[size_t(c)] = true;
    for (size_t i = 0; i < m.nodes.size(); ++i)
      if (!isChild[i]) roots.push_back(int(i));
  }
  std::vector<bool> seen(m.nodes.size());
  std::vector<std::pair<int, int>> stack;  // (gltf node, parent in out)
  // The stack hands back the last entry first, so roots, and children further down, are pushed in
  // reverse to come out in file order.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(*it, -1);
  while (!stack.empty()) {
    auto [gi, parent] = stack.back();
    stack.pop_back();
    if (gi < 0 || size_t(gi) >= m.nodes.size() || seen[size_t(gi)]) continue;
    seen[size_t(gi)] = true;
    const auto& n = m.nodes[size_t(gi)];
    ModelNode node;
    node.name = n.name.empty() ? "Node" + std::to_string(gi) : n.name;
    node.parent = parent;
    // The matrix is stored column by column, so entry c * 4 + r is row r of column c. The lengths
    // of the first three columns are the scale, and dividing by them leaves the rotation; the tiny
    // minimum prevents division by zero when an axis is scaled to nothing.
    if (n.matrix.size() == 16) {
      Matrix4x4 mat;
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) mat[c][r] = float(n.matrix[size_t(c * 4 + r)]);
      Vector3 s(glm::length(Vector3(mat[0])), glm::length(Vector3(mat[1])), glm::length(Vector3(mat[2])));
      glm::mat3 rot(Vector3(mat[0]) / std::max(s.x, 1e-12f), Vector3(mat[1]) / std::max(s.y, 1e-12f),
                    Vector3(mat[2]) / std::max(s.z, 1e-12f));
      node.position = Mirror(Vector3(mat[3]));
      node.rotation = Mirror(glm::normalize(glm::quat_cast(rot)));
      node.scale = s;
    } else {
      // Parts that are absent keep ModelNode's defaults. glTF stores a rotation as x, y, z, w
      // while the constructor takes w first, hence index 3 in front. Scale needs no mirroring, as
      // flipping x doesn't change the size along an axis.
      if (n.translation.size() == 3)
        node.position = Mirror(Vector3(float(n.translation[0]), float(n.translation[1]), float(n.translation[2])));
      if (n.rotation.size() == 4)
        node.rotation = Mirror(glm::normalize(Quaternion(float(n.rotation[3]), float(n.rotation[0]),
                                                         float(n.rotation[1]), float(n.rotation[2]))));
      if (n.scale.size() == 3) node.scale = Vector3(float(n.scale[0]), float(n.scale[1]), float(n.scale[2]));
    }
    node.mesh = n.mesh >= 0 && size_t(n.mesh) < meshIndex.size() ? meshIndex[size_t(n.mesh)] : -1;
    out.nodes.push_back(node);
    // The node's place in the output, not in the file, becomes its children's parent. It is added
    // before they are popped, so a parent's index is always lower than its child's, the order
    // WriteGlb relies on.
    const int self = int(out.nodes.size()) - 1;
    for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) stack.emplace_back(*c, self);
  }
  return true;
}

// The reverse of ReadGltf, with the same mirror, winding and v flips. The error string must be
// empty on entry, because any text in it after a material is taken as a failed image. The output
// is assigned only on success.
bool WriteGlb(const ModelData& model, std::string& out, std::string& error) {
  tinygltf::Model m;
  m.asset.version = "2.0";
  m.asset.generator = "offroad modelgen";
  m.buffers.emplace_back();
  BinWriter w{m};
  for (const auto& mm : model.materials) {
    tinygltf::Material mat;
    mat.name = mm.name;
    mat.pbrMetallicRoughness.baseColorFactor = {mm.baseColor.r, mm.baseColor.g, mm.baseColor.b, mm.baseColor.a};
    mat.pbrMetallicRoughness.metallicFactor = mm.metallic;
    mat.pbrMetallicRoughness.roughnessFactor = mm.roughness;
    mat.emissiveFactor = {mm.emissive.r, mm.emissive.g, mm.emissive.b};
    if (mm.blend) mat.alphaMode = "BLEND";
    mat.doubleSided = mm.doubleSided;
    if (mm.baseColorTexture) mat.pbrMetallicRoughness.baseColorTexture.index = w.Image(*mm.baseColorTexture, error);
    if (mm.normalTexture) mat.normalTexture.index = w.Image(*mm.normalTexture, error);
    if (!error.empty()) return false;
    m.materials.push_back(std::move(mat));
  }
  for (size_t i = 0; i < model.meshes.size(); ++i) {
    const Mesh& mesh = *model.meshes[i];
    tinygltf::Mesh out;
    out.name = mesh.name;
    // A mesh without a material list gets an empty one, and its primitives are then written with
    // -1, meaning no material.
    const auto& mats = i < model.meshMaterials.size() ? model.meshMaterials[i] : std::vector<int>{};
    if (IsFlat(mesh)) {
      // Flat-shaded and unshared: each primitive lists its triangles' corners
      // and leaves the normals to the reader, as glTF prescribes for files
      // without them; less than half the bytes.
      for (int s = 0; s < mesh.subMeshCount(); ++s) {
        std::vector<int> tris = mesh.GetTriangles(s);
        FlipWinding(tris);
        std::vector<float> pos, uv;
        // Writes one position per corner in flipped order, so no index list is needed. Each vertex
        // is used once, so nothing is duplicated.
        for (int k : tris) {
          const Vector3 p = Mirror(mesh.vertices[size_t(k)]);
          pos.insert(pos.end(), {p.x, p.y, p.z});
          if (mesh.uv.size() == mesh.vertices.size()) uv.insert(uv.end(), {mesh.uv[size_t(k)].x, 1.0f - mesh.uv[size_t(k)].y});
        }
        tinygltf::Primitive prim;
        prim.attributes["POSITION"] = w.Accessor(pos, TINYGLTF_TYPE_VEC3, true);
        if (!uv.empty()) prim.attributes["TEXCOORD_0"] = w.Accessor(uv, TINYGLTF_TYPE_VEC2);
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        prim.material = size_t(s) < mats.size() ? mats[size_t(s)] : -1;
        out.primitives.push_back(std::move(prim));
      }
      m.meshes.push_back(std::move(out));
      continue;
    }
    std::vector<float> pos, nrm, uv, col;
    for (const auto& v : mesh.vertices) {
      const Vector3 p = Mirror(v);
      pos.insert(pos.end(), {p.x, p.y, p.z});
    }
    for (const auto& v : mesh.normals) {
      const Vector3 p = Mirror(v);
      nrm.insert(nrm.end(), {p.x, p.y, p.z});
    }
    for (const auto& v : mesh.uv) uv.insert(uv.end(), {v.x, 1.0f - v.y});
    for (const auto& c : mesh.colors) col.insert(col.end(), {c.r, c.g, c.b, c.a});
    // One set of accessors serves all submeshes, so the vertex data is stored once and only the
    // indices differ. ReadMesh recognises the identical maps and joins the vertices again.
    std::map<std::string, int> attrs;
    attrs["POSITION"] = w.Accessor(pos, TINYGLTF_TYPE_VEC3, true);
    // Optional lists are written only when they have one entry per vertex. The float counts are
    // divided by their widths first: 24 vertices mean 72 position, 48 uv and 96 colour values.
    if (nrm.size() == pos.size()) attrs["NORMAL"] = w.Accessor(nrm, TINYGLTF_TYPE_VEC3);
    if (uv.size() / 2 == pos.size() / 3 && !uv.empty()) attrs["TEXCOORD_0"] = w.Accessor(uv, TINYGLTF_TYPE_VEC2);
    if (col.size() / 4 == pos.size() / 3 && !col.empty()) attrs["COLOR_0"] = w.Accessor(col, TINYGLTF_TYPE_VEC4);
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
      tinygltf::Primitive prim;
      prim.attributes = attrs;
      std::vector<int> tris = mesh.GetTriangles(s);
      FlipWinding(tris);
      prim.indices = w.Indices(tris);
      prim.mode = TINYGLTF_MODE_TRIANGLES;
      prim.material = size_t(s) < mats.size() ? mats[size_t(s)] : -1;
      out.primitives.push_back(std::move(prim));
    }
    m.meshes.push_back(std::move(out));
  }
  std::vector<int> roots;
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    const ModelNode& n = model.nodes[i];
    tinygltf::Node node;
    node.name = n.name;
    node.mesh = n.mesh;
    const Vector3 p = Mirror(n.position);
    const Quaternion q = Mirror(n.rotation);
    // Values equal to glTF's defaults are left out to keep the file small.
    if (p != Vector3(0)) node.translation = {p.x, p.y, p.z};
    if (q != Quaternion(1, 0, 0, 0)) node.rotation = {q.x, q.y, q.z, q.w};
    if (n.scale != Vector3(1)) node.scale = {n.scale.x, n.scale.y, n.scale.z};
    m.nodes.push_back(std::move(node));
    // A parent must already have been written, since the child is added to its list here. A node
    // whose parent is missing or comes later becomes a root, which also rules out cycles.
    if (n.parent < 0 || size_t(n.parent) >= i) {
      roots.push_back(int(i));
    } else {
      m.nodes[size_t(n.parent)].children.push_back(int(i));
    }
  }
  tinygltf::Scene scene;
  scene.nodes = roots;
  m.scenes.push_back(scene);
  m.defaultScene = 0;
  // Rounds the length up to a multiple of 4, as binary glTF chunks require: 13 becomes 16, and 16
  // stays. It has to follow the last write to the buffer.
  m.buffers[0].data.resize((m.buffers[0].data.size() + 3) & ~size_t(3));
  tinygltf::TinyGLTF writer;
  std::ostringstream ss;
  // The two flags turn indentation off and binary output on.
  if (!writer.WriteGltfSceneToStream(&m, ss, false, true)) {
    error = "glTF writer failed";
    return false;
  }
  out = ss.str();
  return true;
}

}  // namespace eng
