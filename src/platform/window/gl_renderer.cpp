/*
 * Turns a DrawList into GL draws for one camera and keeps the GL copies of meshes and textures
 * between frames. Render first draws the shadow casters from the sun into a depth map, then clears
 * the camera's rectangle, and draws opaque batches, transparent batches and particles in that
 * order. DrawBatches serves both the shadow and the lit pass, calling Upload for geometry and
 * GlTextures for images as it goes. Both passes share the instance buffer, which is refilled for
 * each batch. Init must succeed before Render, and everything, destruction included, needs the GL
 * context current.
 */
#include "platform/window/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/settings.h"
#include "platform/render/image.h"
#include "platform/render/texture.h"
#include "platform/log/log.h"

namespace eng::win {
namespace {

// The attribute locations must match those Upload sets, with the matrix taking 4 to 7. Normals go
// through the inverse transpose so that they stay perpendicular under uneven scaling. The shadow
// offset is added with w = 0, which moves the point and leaves its w at 1.
const char* kLitVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=1) in vec3 aNormal;
layout(location=2) in vec2 aUv;
layout(location=3) in vec4 aColor;
layout(location=4) in mat4 aModel;
uniform mat4 uViewProj;
uniform mat4 uView;
uniform mat4 uLightViewProj;
uniform float uShadowNormalOffset;  // world metres, about a shadow texel and a half
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLightPos;
out float vDepth;
out vec3 vWorld;
void main() {
  vec4 world = aModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = normalize(transpose(inverse(mat3(aModel))) * aNormal);
  vUv = aUv;
  vColor = aColor;
  // Looked up a little out along the normal: no self-shadowing acne on
  // surfaces turned from the sun, without a bias that lifts shadows off feet.
  vLightPos = uLightViewProj * (world + vec4(vNormal * uShadowNormalOffset, 0.0));
  vDepth = -(uView * world).z;
  gl_Position = uViewProj * world;
}
)";

// The surface kind picks the colour, then light, emission and fog follow; the marker returns early
// and gets none of these. A lamp fades with the square of 1 - d / range, so at half its range it
// gives a quarter. A spot of cosine 0.5 starts at its edge and is full from 0.5 + 0.3 x 0.5 =
// 0.65. The shoulder acts above 0.8 and holds the colour to 1 at most: 1.0 becomes 0.8 + 0.2 x (1
// - 1/e), about 0.93. Emission comes after it, so glowing parts can still go above 1 in an HDR
// target.
const char* kLitFs = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLightPos;
in float vDepth;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform vec2 uTexScale;
uniform vec2 uTexOffset;
uniform sampler2DShadow uShadow;
uniform int uShadows;
uniform int uUnlit;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uShadowStrength;
uniform vec3 uAmbSky, uAmbEquator, uAmbGround;
uniform int uFogMode;  // 0 off, 1 linear, 2 exp, 3 exp2
uniform vec3 uFogColor;
uniform vec3 uFogParams;  // density, start, end
// Lamps near the camera: position, direction, colour x intensity, and
// (range, cosine of the spot's half angle; below -1.5 for a point light).
uniform int uLightCount;
uniform vec3 uLPos[8];
uniform vec3 uLDir[8];
uniform vec3 uLCol[8];
uniform vec2 uLParam[8];
vec3 LocalLight(vec3 n) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < uLightCount; ++i) {
    vec3 l = uLPos[i] - vWorld;
    float d = length(l);
    l /= max(d, 1e-4);
    float att = clamp(1.0 - d / uLParam[i].x, 0.0, 1.0);
    float spot = 1.0;
    if (uLParam[i].y > -1.5) spot = smoothstep(uLParam[i].y, mix(uLParam[i].y, 1.0, 0.3), dot(-l, uLDir[i]));
    sum += uLCol[i] * max(dot(n, l), 0.0) * att * att * spot;
  }
  return sum;
}
// What the surface is: 0 a plain material, 1 the terrain (its texture is the
// surface map, uKeys its colours in the order of SurfaceAlbedo), 2 an asphalt
// road and 3 a dirt track (u across, v metres along), 4 water, 5 a job's
// marker (a glowing ring, v up it).
uniform int uSurface;
uniform vec3 uKeys[8];
uniform vec3 uCamPos;
uniform float uTime;
out vec4 oColor;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}
float Fbm(vec2 p) { return 0.5 * Noise(p) + 0.3 * Noise(p * 2.03 + 17.0) + 0.2 * Noise(p * 4.11 + 31.0); }
// Grass, Sand, Rock, Snow, Field, Pavement, Asphalt, Dirt: the colours a
// player reads as each, with patches and grain in world metres.
vec3 SurfaceAlbedo(int k, vec2 p) {
  float n = Fbm(p * 0.08), g = Noise(p * 1.9);
  if (k == 0) return mix(vec3(0.17, 0.33, 0.09), vec3(0.30, 0.47, 0.14), n) * (0.88 + 0.24 * g);
  if (k == 1) return mix(vec3(0.74, 0.64, 0.43), vec3(0.84, 0.75, 0.54), n) * (0.95 + 0.05 * sin(p.x * 1.3 + n * 9.0));
  if (k == 2) return mix(vec3(0.34, 0.33, 0.31), vec3(0.50, 0.48, 0.45), n) * (0.8 + 0.35 * g);
  if (k == 3) return vec3(0.86, 0.88, 0.92) * (0.95 + 0.05 * n);
  if (k == 4) return mix(vec3(0.56, 0.47, 0.17), vec3(0.44, 0.36, 0.12), step(0.5, fract(p.x * 0.6))) * (0.9 + 0.15 * n);
  if (k == 5) {
    vec2 slab = fract(p / 2.0);
    float grout = step(0.95, max(slab.x, slab.y));
    return vec3(0.47, 0.46, 0.44) * (0.9 + 0.12 * Hash(floor(p / 2.0))) * (1.0 - 0.35 * grout);
  }
  // Asphalt in the map is under a road's drawn surface; what shows beside it
  // is the gravel shoulder.
  if (k == 6) return mix(vec3(0.33, 0.31, 0.28), vec3(0.42, 0.40, 0.36), n) * (0.8 + 0.35 * g);
  return mix(vec3(0.38, 0.27, 0.15), vec3(0.50, 0.37, 0.22), n) * (0.88 + 0.24 * g);
}
vec3 TerrainAlbedo(vec3 key, vec2 p) {
  vec3 sum = vec3(0.0);
  float wsum = 0.0;
  for (int k = 0; k < 8; ++k) {
    vec3 d = key - uKeys[k];
    float w = exp(-dot(d, d) * 60.0);
    if (w > 0.01) {
      sum += SurfaceAlbedo(k, p) * w;
      wsum += w;
    }
  }
  return wsum > 0.0 ? sum / wsum : key * 0.6;
}
vec3 RoadAlbedo(vec2 uv, vec2 p) {
  float u = uv.x, v = uv.y, g = Noise(p * 2.3);
  vec3 c = vec3(0.15, 0.15, 0.16) * (0.85 + 0.3 * g);
  float edge = step(0.04, u) * step(u, 0.075) + step(0.925, u) * step(u, 0.96);
  float centre = step(abs(u - 0.5), 0.012) * step(fract(v / 9.0), 0.55);
  c = mix(c, vec3(0.85, 0.85, 0.8), clamp(edge, 0.0, 1.0));
  c = mix(c, vec3(0.9, 0.75, 0.2), centre);
  return c;
}
vec3 DirtAlbedo(vec2 uv, vec2 p) {
  float u = uv.x, n = Fbm(p * 0.3);
  vec3 c = mix(vec3(0.40, 0.29, 0.17), vec3(0.52, 0.39, 0.24), n);
  float rut = exp(-pow((abs(u - 0.5) - 0.2) * 14.0, 2.0));
  c *= 1.0 - 0.22 * rut;
  // The verges go to grass.
  float verge = smoothstep(0.38, 0.5, abs(u - 0.5));
  return mix(c, mix(vec3(0.17, 0.33, 0.09), vec3(0.30, 0.47, 0.14), n), verge);
}
float ShadowAt(vec3 n) {
  vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  float bias = max(0.0008 * (1.0 - dot(n, -uSunDir)), 0.0002);
  vec2 texel = 1.0 / vec2(textureSize(uShadow, 0));
  // Sixteen hardware-filtered taps over four texels: a soft edge, no stairs.
  float lit = 0.0;
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y)
      lit += texture(uShadow, vec3(p.xy + (vec2(x, y) - 1.5) * texel, p.z - bias));
  // The map's far edge fades out rather than ending in a line.
  float edge = smoothstep(0.0, 0.08, min(min(p.x, 1.0 - p.x), min(p.y, 1.0 - p.y)));
  return mix(1.0, mix(1.0, lit / 16.0, edge), uShadowStrength);
}
void main() {
  vec4 albedo = uColor * vColor * texture(uTex, vUv * uTexScale + uTexOffset);
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  if (uSurface == 1) albedo = vec4(TerrainAlbedo(texture(uTex, vUv).rgb, vWorld.xz), 1.0);
  else if (uSurface == 2) albedo = vec4(RoadAlbedo(vUv, vWorld.xz), 1.0);
  else if (uSurface == 3) albedo = vec4(DirtAlbedo(vUv, vWorld.xz), 1.0);
  vec3 c;
  if (uSurface == 5) {
    // Bright at the ground, fading upward, breathing slowly.
    float glow = pow(1.0 - clamp(vUv.y, 0.0, 1.0), 1.4) * (0.8 + 0.2 * sin(uTime * 3.0 + vUv.y * 5.0));
    oColor = vec4(uColor.rgb * 1.5, uColor.a * glow);
    return;
  }
  if (uSurface == 4) {
    // Water: ripples move the normal; the sky shows at a glancing look and
    // the sun glints.
    vec2 q = vWorld.xz * 0.35;
    float t = uTime * 0.6;
    vec3 wn = normalize(vec3(Noise(q + vec2(t, 0.0)) - Noise(q + vec2(0.0, t) + 5.0), 6.0,
                             Noise(q * 1.7 - vec2(t, t)) - Noise(q * 1.3 + 9.0)));
    vec3 v = normalize(uCamPos - vWorld);
    float fres = pow(1.0 - max(dot(wn, v), 0.0), 5.0) * 0.6;
    vec3 deep = uColor.rgb * 0.45;
    vec3 sky = mix(uAmbEquator, uAmbSky, 0.5) * 1.4;
    c = mix(deep * (0.6 + 0.4 * max(dot(wn, -uSunDir), 0.0)) + uAmbSky * 0.08, sky, clamp(fres, 0.0, 0.85));
    c += uSunColor * pow(max(dot(reflect(uSunDir, wn), v), 0.0), 120.0) * 1.5;
  } else if (uUnlit == 1) {
    c = albedo.rgb;
  } else {
    vec3 amb = n.y >= 0.0 ? mix(uAmbEquator, uAmbSky, n.y) : mix(uAmbEquator, uAmbGround, -n.y);
    float diff = max(dot(n, -uSunDir), 0.0);
    float sh = (uShadows == 1 && diff > 0.0) ? ShadowAt(n) : 1.0;
    c = albedo.rgb * (amb + uSunColor * diff * sh + LocalLight(n));
  }
  // A soft shoulder instead of a hard clip: a noon sun over bright ground
  // keeps its texture rather than burning to white.
  c = mix(c, 0.8 + 0.2 * (1.0 - exp(-(c - 0.8) / 0.2)), step(0.8, c));
  c += uEmission;
  if (uFogMode != 0) {
    float f;
    if (uFogMode == 1) f = clamp((uFogParams.z - vDepth) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
    else if (uFogMode == 2) f = exp(-uFogParams.x * vDepth);
    else f = exp(-pow(uFogParams.x * vDepth, 2.0));
    c = mix(uFogColor, c, f);
  }
  oColor = vec4(c, albedo.a);
}
)";

// Uses the same locations for position and matrix as the lit shader, so one vertex array serves
// both passes.
const char* kDepthVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=4) in mat4 aModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * aModel * vec4(aPos, 1.0); }
)";
// Empty because the shadow framebuffer has no colour; the depth is written without it.
const char* kDepthFs = R"(#version 330 core
void main() {}
)";

// The same buffer-free triangle as the frame target's, but at depth 1, the far plane.
const char* kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";
// The view direction of a pixel is the line between its points on the near and far planes, both
// taken back to world space. Looking up, the square root of d.y makes the horizon colour give way
// quickly: at d.y = 0.25 the sky is already halfway to the top colour. Fog tints a band round the
// horizon by at most 70 per cent.
const char* kSkyFs = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform float uBlend;  // 0 night, 1 day
uniform vec3 uDayTop, uDayHorizon, uNightTop, uNightHorizon, uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uFog;
uniform vec3 uFogColor;
out vec4 oColor;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
  vec3 top = mix(uNightTop, uDayTop, uBlend);
  vec3 hor = mix(uNightHorizon, uDayHorizon, uBlend);
  vec3 c = d.y >= 0.0 ? mix(hor, top, pow(d.y, 0.5)) : mix(hor, uGround * mix(0.15, 1.0, uBlend), min(1.0, -d.y * 8.0));
  float s = max(dot(d, -uSunDir), 0.0);
  // The sun: a bright disc about two degrees across, a glow round it and a
  // faint haze, none of it below the horizon.
  c += uSunColor * (smoothstep(0.99975, 0.99985, s) * 4.0 + pow(s, 400.0) * 0.6 + pow(s, 16.0) * 0.1) * step(0.0, d.y);
  if (uFog == 1) c = mix(c, uFogColor, (1.0 - smoothstep(0.0, 0.25, abs(d.y))) * 0.7);
  oColor = vec4(c, 1.0);
}
)";

// The corner is added after the view transform, so each particle faces the camera whichever way it
// turns. Corners run from -0.5 to 0.5, which makes the size the full width in world units.
const char* kBillboardVs = R"(#version 330 core
layout(location=0) in vec2 aCorner;
layout(location=1) in vec4 aCentre;  // xyz, size
layout(location=2) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec4 c = uView * vec4(aCentre.xyz, 1.0);
  c.xy += aCorner * aCentre.w;
  vUv = aCorner + 0.5;
  vColor = aColor;
  gl_Position = uProj * c;
}
)";
// Alpha falls evenly from the middle to zero at half the width, so the square's corners never
// show.
const char* kBillboardFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() {
  float r = length(vUv - 0.5) * 2.0;
  oColor = vec4(vColor.rgb, vColor.a * clamp(1.0 - r, 0.0, 1.0));
}
)";

// Returns 0 on failure, with the driver's log in error and the shader already deleted; on success
// error is left as it was.
unsigned Compile(GLenum kind, const char* src, std::string& error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The location is looked up in p, but GL writes to the program in use, so p must be the current
// one. A name the program lacks gives location -1, which GL ignores. The alpha is not sent.
void SetColor3(GLuint p, const char* name, const Color& c, float scale = 1) {
  glUniform3f(glGetUniformLocation(p, name), c.r * scale, c.g * scale, c.b * scale);
}
// Sent untransposed, since glm stores matrices column by column as GL expects.
void SetMat(GLuint p, const char* name, const Matrix4x4& m) {
  glUniformMatrix4fv(glGetUniformLocation(p, name), 1, GL_FALSE, &m[0][0]);
}
// Lets a null material, or one without the property, fall back to a default.
Color ColorOr(const Material* m, const char* name, const Color& fallback) {
  return m && m->HasProperty(name) ? m->GetColor(name) : fallback;
}

// The lit shader's surface kinds by the material's shader name.
int SurfaceOf(const Material* m) {
  // The numbers are the values of uSurface in the lit fragment shader, so a new kind must be added
  // in both places. Names must match exactly; all others are drawn as a plain material.
  if (!m) return 0;
  if (m->shader == "Terrain") return 1;
  if (m->shader == "Road") return 2;
  if (m->shader == "DirtRoad") return 3;
  if (m->shader == "Water") return 4;
  if (m->shader == "Marker") return 5;
  return 0;
}

}  // namespace

// Returns a linked program that the caller must delete, or 0 with the compile or link log in
// error.
unsigned CompileProgram(const char* vs, const char* fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // The shaders are only marked for deletion while attached; GL frees them along with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// --- textures ---

GlTextures::~GlTextures() {
  // Entries whose file failed to load have id 0, which GL ignores.
  for (auto& [k, e] : cache_) glDeleteTextures(1, &e.id);
  if (white_) glDeleteTextures(1, &white_);
}

// Stands in where a material has no usable texture: multiplying by white leaves the material's
// colour as it is, so the shader needs no separate path. Made on first use and then kept.
unsigned GlTextures::White() {
  if (!white_) {
    const uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // The default minifying filter wants mip levels, and without them this texture would be
    // incomplete and read as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return white_;
}

// Returns the GL texture for t, uploading it when it is new or has changed, or 0 when there is
// nothing to draw with. Readable textures come from their pixels in memory, the others from their
// source file. An upload leaves the texture bound to the active unit.
unsigned GlTextures::Get(const Texture2D* t) {
  if (!t || t->width() <= 0 || t->height() <= 0) return 0;
  if (!t->isReadable()) return FromFile(t);
  // Asked for every draw: the cache answers before any texel is touched.
  if (auto it = cache_.find(t); it != cache_.end()) {
    const Entry& e = it->second;
    // A changed apply count or size means the pixels were replaced, so the entry is uploaded again
    // into the same GL name.
    if (e.id && e.applyCount == t->applyCount() && e.w == t->width() && e.h == t->height()) {
      Sample(it->second);
      return e.id;
    }
  }
  const std::vector<uint8_t>& bytes = t->rgba32();
  // GL reads width x height x 4 bytes from the pointer, so a buffer of another size must not reach
  // it: 64 x 32 needs exactly 8192.
  if (bytes.size() != size_t(t->width()) * size_t(t->height()) * 4) return 0;
  Entry& e = cache_[t];
  if (!e.id) glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Row 0 is the bottom row, as GL wants it.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  // Mips are made from the base level: a texture redrawn under a mip limit
  // would otherwise keep showing its first pixels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  e.applyCount = t->applyCount();
  e.w = t->width();
  e.h = t->height();
  // The base level was just put back to 0, so the old stamp no longer holds; -1 matches no stamp
  // and makes Sample set the mip limit again.
  e.sampling = -1;
  Sample(e);
  return e.id;
}

// The answer is worked out once and kept for the whole run, so the first call must come with the
// GL context current. Without one, the renderer's name could not be read and the answer would stay
// false.
bool SoftwareRasteriser() {
  static const bool software = [] {
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = r ? r : "";
    const bool yes = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
                     name.find("SwiftShader") != std::string::npos;
    if (yes) Log::Info("window: software renderer (" + name + "); anisotropic filtering and MSAA off");
    return yes;
  }();
  return software;
}

// Brings a texture in line with the current quality settings. It runs on each lookup, so a changed
// setting reaches a texture the next time it is drawn, with no new upload.
void GlTextures::Sample(Entry& e) {
  const bool aniso = QualitySettings::anisotropicFiltering != AnisotropicFiltering::Disable && !SoftwareRasteriser();
  const int limit = std::clamp(QualitySettings::globalTextureMipmapLimit, 0, 8);
  // Packs both settings into one number. The limit stays within 0 to 8, so adding 16 cannot
  // collide: limit 2 gives 2 without anisotropy and 18 with it.
  const int stamp = (aniso ? 16 : 0) + limit;
  if (e.sampling == stamp || !e.id) return;
  e.sampling = stamp;
  glBindTexture(GL_TEXTURE_2D, e.id);
  // The mip limit drops the largest levels, as a lighter texture would.
  const int levels = 1 + int(std::floor(std::log2(float(std::max(1, std::max(e.w, e.h))))));
  // Keeps the base level on one that exists. A 256 x 64 texture has 1 + 8 = 9 levels, so the last
  // base is 8; a 1 x 1 texture has one level and stays at 0 whatever the limit.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, std::min(limit, levels - 1));
  static const bool hasAniso = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                               epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
  if (hasAniso) {
    float most = 1;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
    // A value of 1 switches the filtering off. Otherwise it is 8, or less if the driver allows
    // less.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, aniso ? std::min(8.0f, most) : 1.0f);
  }
}

// Loads a texture's PNG the first time it is drawn and answers from the cache afterwards. The path
// is the only thing compared, so a file rewritten under the same name is not read again.
unsigned GlTextures::FromFile(const Texture2D* t) {
  if (t->sourceFile.empty()) return 0;
  Entry& e = cache_[t];
  if (e.file != t->sourceFile) {
    // Another texture now lives at this address.
    if (e.id) glDeleteTextures(1, &e.id);
    // Starting from an empty entry also clears the failed mark and the sampling stamp, which
    // belonged to the other file.
    e = Entry{};
    e.file = t->sourceFile;
  }
  if (e.id) {
    Sample(e);
    return e.id;
  }
  // Without this a missing file would be opened again at every draw.
  if (e.failed) return 0;
  std::string error;
  auto img = LoadPng(t->sourceFile, 4, &error);
  if (!img) {
    e.failed = true;  // drawn plain from now on, and said once
    Log::Warning("texture '" + t->name + "': " + error);
    return 0;
  }
  glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The file's rows run top down; GL's bottom up.
  const size_t row = size_t(img->width) * 4;
  std::vector<uint8_t> flipped(img->data8.size());
  for (int y = 0; y < img->height; ++y)
    std::copy_n(img->data8.data() + size_t(img->height - 1 - y) * row, row, flipped.data() + size_t(y) * row);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The size must be stored before Sample, which works out the number of mip levels from it.
  e.w = img->width;
  e.h = img->height;
  Sample(e);
  return e.id;
}

// --- meshes ---

struct GlRenderer::MeshGl {
  GLuint vao = 0, vbo = 0, ebo = 0;
  // One entry per submesh, with the offset in bytes and the count in indices.
  std::vector<std::pair<size_t, int>> subs;  // index offset, count
  size_t vcount = 0, tcount = 0;
  const void* vdata = nullptr;
  const void* ndata = nullptr;
  ~MeshGl() {
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
  }
};

// Programs, buffers and the shadow map are made in Init, which can report failure.
GlRenderer::GlRenderer() : textures_(std::make_unique<GlTextures>()) {}

GlRenderer::~GlRenderer() {
  // Clearing the meshes and textures here deletes their GL objects, so the context must outlive
  // the renderer.
  meshes_.clear();
  textures_.reset();
  for (GLuint p : {lit_, depth_, sky_, billboard_})
    if (p) glDeleteProgram(p);
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteBuffers(1, &quadVbo_);
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteVertexArrays(1, &quadVao_);
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteTextures(1, &shadowTex_);
}

// Compiles the programs, creates the shared buffers and builds the shadow map. Stops at the first
// failure with the reason in error; Render must not be used then.
bool GlRenderer::Init(std::string& error) {
  if (!(lit_ = CompileProgram(kLitVs, kLitFs, error))) return false;
  if (!(depth_ = CompileProgram(kDepthVs, kDepthFs, error))) return false;
  if (!(sky_ = CompileProgram(kSkyVs, kSkyFs, error))) return false;
  if (!(billboard_ = CompileProgram(kBillboardVs, kBillboardFs, error))) return false;
  glGenBuffers(1, &instanceVbo_);
  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &quadVao_);
  glGenBuffers(1, &quadVbo_);

  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  // Compared in the sampler and filtered: each tap is already a 2 x 2 blend.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The lit shader reads this map through sampler2DShadow, which needs comparison switched on. A
  // point counts as lit when its depth is less than or equal to the stored one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  // The framebuffer has depth only; with a colour buffer still selected for drawing or reading, GL
  // 3.3 would call it incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    error = "the shadow map framebuffer is incomplete";
    return false;
  }
  return true;
}

// Returns the GL copy of a mesh, building or refreshing it when needed. A static mesh counts as
// unchanged while its vertex and index counts and its vertex and normal array addresses stay the
// same. Values edited in place are not noticed, nor are changed uvs or colours alone, so such a
// mesh must be marked dynamic, which sends it at each call.
GlRenderer::MeshGl* GlRenderer::Upload(const Mesh& mesh) {
  auto& slot = meshes_[&mesh];
  const size_t tcount = mesh.triangles().size();
  // Meshes rewritten at run time (skidmarks) are sent again when they change shape.
  if (slot && !mesh.dynamic && slot->vcount == mesh.vertices.size() && slot->tcount == tcount &&
      slot->vdata == mesh.vertices.data() && slot->ndata == mesh.normals.data())
    return slot.get();
  if (!slot) {
    slot = std::make_unique<MeshGl>();
    glGenVertexArrays(1, &slot->vao);
    glGenBuffers(1, &slot->vbo);
    glGenBuffers(1, &slot->ebo);
  }
  MeshGl& g = *slot;
  const size_t n = mesh.vertices.size();
  // Each vertex takes 12 floats in a row: position 3, normal 3, uv 2 and colour 4. The attribute
  // offsets below follow this order.
  std::vector<float> v(n * 12);
  for (size_t i = 0; i < n; ++i) {
    float* o = &v[i * 12];
    const Vector3& p = mesh.vertices[i];
    // Normals, uvs and colours may be missing or shorter than the vertices; the rest get an upward
    // normal, uv (0, 0) and white, which leaves the material's colour unchanged.
    Vector3 nn = i < mesh.normals.size() ? mesh.normals[i] : Vector3(0, 1, 0);
    Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2(0, 0);
    Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white;
    float vals[12] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
    std::copy(vals, vals + 12, o);
  }
  std::vector<unsigned> idx;
  g.subs.clear();
  // A mesh without submeshes still gets one entry, with a count of 0, which DrawBatches skips.
  for (int s = 0; s < std::max(1, mesh.subMeshCount()); ++s) {
    const auto& t = mesh.subMeshCount() ? mesh.GetTriangles(s) : std::vector<int>{};
    // The offset is taken before the indices are added: after a first submesh of 300 indices, the
    // second starts at byte 1200.
    g.subs.push_back({idx.size() * sizeof(unsigned), int(t.size())});
    idx.insert(idx.end(), t.begin(), t.end());
  }
  // The vertex array records what follows, including the index buffer binding, so it must be bound
  // first, and that buffer must stay bound until the array is released.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), mesh.dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(unsigned)), idx.data(), GL_STATIC_DRAW);
  const GLsizei stride = 12 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)(6 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)(8 * sizeof(float)));
  // Each attribute keeps the buffer bound when its pointer is set, so the matrices are read from
  // the shared instance buffer. DrawBatches can then refill that buffer without touching the
  // vertex array.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // A matrix attribute is four vec4 columns in consecutive locations, here 4 to 7, at byte offsets
  // 0, 16, 32 and 48.
  for (int i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(GLuint(4 + i));
    glVertexAttribPointer(GLuint(4 + i), 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4), (void*)(sizeof(Vector4) * size_t(i)));
    // Advances once per instance instead of once per vertex; otherwise each vertex would get a
    // different matrix.
    glVertexAttribDivisor(GLuint(4 + i), 1);
  }
  glBindVertexArray(0);
  g.vcount = n;
  g.tcount = tcount;
  g.vdata = mesh.vertices.data();
  g.ndata = mesh.normals.data();
  return &g;
}

// Draws each batch with one instanced call. The caller must already have made the matching program
// current, depth_ or lit_, and set its per-frame uniforms; only the per-material ones are set
// here, and the depth pass needs none of them.
void GlRenderer::DrawBatches(const std::vector<DrawBatch>& batches, bool depthOnly) {
  const GLuint p = depthOnly ? depth_ : lit_;
  for (const DrawBatch& b : batches) {
    MeshGl* g = Upload(*b.mesh);
    // A submesh the mesh does not have, or one without triangles, is skipped before any state is
    // set.
    if (size_t(b.submesh) >= g->subs.size() || g->subs[size_t(b.submesh)].second == 0) continue;
    if (!depthOnly) {
      const Material* m = b.material;
      // "_Color" wins over "_BaseColor", and white is used when the material has neither or is
      // null.
      Color c = m ? (m->HasProperty("_Color") ? m->color() : ColorOr(m, "_BaseColor", Color::white)) : Color::white;
      // Effects fade and recolour through a tint (an exhaust's flash, dust).
      if (m && m->HasProperty("_TintColor")) {
        const Color t = m->GetColor("_TintColor");
        c = Color(c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a);
      }
      // Replaces the colour altogether, tint included.
      if (m && m->HasProperty("water_color")) c = m->GetColor("water_color");
      glUniform4f(glGetUniformLocation(p, "uColor"), c.r, c.g, c.b, c.a);
      Color e(0, 0, 0, 1);
      // The emission colour counts only while the keyword is on. Black is sent otherwise, because
      // the uniform would still hold the previous batch's value.
      if (m && m->IsKeywordEnabled("_EMISSION")) e = ColorOr(m, "_EmissionColor", Color::black);
      SetColor3(p, "uEmission", e);
      unsigned tex = 0;
      if (m) {
        auto t = m->mainTexture();
        // The second name is tried only when there is no main texture. With neither, Get receives
        // null and returns 0, and white is bound below.
        if (!t) t = m->GetTexture("_BaseMap");
        tex = textures_->Get(t.get());
      }
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, tex ? tex : textures_->White());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      // Surface textures tile by "_Tiling" (repeats across the uv square).
      float tiling = m && m->HasProperty("_Tiling") ? m->GetFloat("_Tiling") : 1.0f;
      // Only the offset comes from the texture slot; the scale is the single tiling value, used
      // for both directions.
      Vector2 off = m ? m->GetTextureOffset("_MainTex") : Vector2(0, 0);
      glUniform2f(glGetUniformLocation(p, "uTexScale"), tiling, tiling);
      glUniform2f(glGetUniformLocation(p, "uTexOffset"), off.x, off.y);
      const int surface = SurfaceOf(m);
      glUniform1i(glGetUniformLocation(p, "uSurface"), surface);
      // The keys matter only to the terrain branch of the shader, so other surfaces leave them as
      // they were.
      if (surface == 1) {
        // The surface map's colours, as the world's files name them.
        static const char* const kKeys[8] = {"_KeyGrass", "_KeySand", "_KeyRock", "_KeySnow",
                                             "_KeyField", "_KeyPavement", "_KeyAsphalt", "_KeyDirt"};
        static const Color kDefault[8] = {{0.30f, 0.55f, 0.18f, 1}, {0.92f, 0.80f, 0.45f, 1}, {0.50f, 0.50f, 0.50f, 1},
                                          {0.95f, 0.95f, 0.97f, 1}, {0.75f, 0.65f, 0.20f, 1}, {0.72f, 0.72f, 0.74f, 1},
                                          {0.25f, 0.25f, 0.27f, 1}, {0.55f, 0.38f, 0.20f, 1}};
        float keys[24];
        for (int k = 0; k < 8; ++k) {
          // Each key the material does not give takes its own default, so a terrain may name just
          // some of them. The order must stay that of SurfaceAlbedo in the shader, which is chosen
          // by index.
          const Color kc = ColorOr(m, kKeys[k], kDefault[k]);
          keys[k * 3] = kc.r, keys[k * 3 + 1] = kc.g, keys[k * 3 + 2] = kc.b;
        }
        glUniform3fv(glGetUniformLocation(p, "uKeys"), 8, keys);
      }
      // Any shader name containing "Unlit" counts. Water and markers ignore the flag, as the
      // shader handles them first.
      const bool unlit = m && m->shader.find("Unlit") != std::string::npos;
      glUniform1i(glGetUniformLocation(p, "uUnlit"), unlit ? 1 : 0);
      // Both must agree: the batch accepts shadows, and this frame has a shadow map drawn for it.
      glUniform1i(glGetUniformLocation(p, "uShadows"), b.receiveShadows && shadowsOn_ ? 1 : 0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Replacing the whole storage lets the driver hand out fresh memory instead of waiting for the
    // previous batch's draw to finish with the old.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.models.size() * sizeof(Matrix4x4)), b.models.data(), GL_STREAM_DRAW);
    glBindVertexArray(g->vao);
    // With an index buffer bound, the pointer argument is a byte offset into it, not an address.
    glDrawElementsInstanced(GL_TRIANGLES, g->subs[size_t(b.submesh)].second, GL_UNSIGNED_INT,
                            (void*)g->subs[size_t(b.submesh)].first, GLsizei(b.models.size()));
  }
  glBindVertexArray(0);
}

// Fills the camera's rectangle with the sky. Render has set the viewport and the sun's direction
// and colour beforehand.
void GlRenderer::DrawSky(const Camera& camera, const Matrix4x4& viewProj) {
  const Material* m = RenderSettings::skybox.get();
  glUseProgram(sky_);
  // The inverse takes screen points back to world space, from which the shader gets its view
  // directions.
  SetMat(sky_, "uInvViewProj", glm::inverse(viewProj));
  // "_Blend" 0 is the night sky and 1 the day; a sky without it is day.
  float blend = m && m->HasProperty("_Blend") ? Mathf::Clamp01(m->GetFloat("_Blend")) : 1.0f;
  glUniform1f(glGetUniformLocation(sky_, "uBlend"), blend);
  // Each colour the skybox material lacks, or all of them without a skybox, takes the default
  // given here.
  SetColor3(sky_, "uDayTop", ColorOr(m, "_DayTopColor", Color(0.22f, 0.45f, 0.85f)));
  SetColor3(sky_, "uDayHorizon", ColorOr(m, "_DayHorizonColor", Color(0.68f, 0.80f, 0.93f)));
  SetColor3(sky_, "uNightTop", ColorOr(m, "_NightTopColor", Color(0.005f, 0.008f, 0.03f)));
  SetColor3(sky_, "uNightHorizon", ColorOr(m, "_NightHorizonColor", Color(0.04f, 0.05f, 0.10f)));
  SetColor3(sky_, "uGround", ColorOr(m, "_GroundColor", Color(0.36f, 0.33f, 0.29f)));
  glUniform3f(glGetUniformLocation(sky_, "uSunDir"), sunDir_.x, sunDir_.y, sunDir_.z);
  SetColor3(sky_, "uSunColor", sunColor_);
  glUniform1i(glGetUniformLocation(sky_, "uFog"), RenderSettings::fog ? 1 : 0);
  SetColor3(sky_, "uFogColor", RenderSettings::fogColor);
  (void)camera;
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  // The core profile refuses to draw without a vertex array, even when the shader reads no
  // attributes.
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Depth writing must come back on, for the opaque batches and because glClear leaves depth alone
  // while it is off.
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

// Builds one vertex list for all particles and draws them in a single call, in list order.
void GlRenderer::DrawParticles(const DrawList& list, const Matrix4x4& view, const Matrix4x4& proj) {
  if (list.particles.empty()) return;
  // Two triangles per particle, each vertex carrying its corner.
  std::vector<float> v;
  // Six vertices of 10 floats each (corner 2, centre and size 4, colour 4) make 60 floats per
  // particle.
  v.reserve(list.particles.size() * 6 * 10);
  const float corners[6][2] = {{-.5f, -.5f}, {.5f, -.5f}, {.5f, .5f}, {-.5f, -.5f}, {.5f, .5f}, {-.5f, .5f}};
  for (const Billboard& b : list.particles)
    for (auto& c : corners)
      v.insert(v.end(), {c[0], c[1], b.position.x, b.position.y, b.position.z, b.size, b.color.r, b.color.g, b.color.b, b.color.a});
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
  const GLsizei stride = 10 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, (void*)(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)(6 * sizeof(float)));
  glUseProgram(billboard_);
  SetMat(billboard_, "uView", view);
  SetMat(billboard_, "uProj", proj);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Particles are still tested against the scene's depth and vanish behind solid things, but write
  // none, so one soft particle does not cut a square hole in another.
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(list.particles.size() * 6));
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Draws one camera's list into the given rectangle of the framebuffer bound at the call. Several
// cameras can share a target, as clearing stays within the rectangle. It leaves depth testing on,
// and culling, blending and the scissor off.
void GlRenderer::Render(const Camera& camera, const DrawList& list, int vx, int vy, int vw, int vh) {
  // A rectangle without height would divide by zero.
  const float aspect = vh > 0 ? float(vw) / float(vh) : 1.0f;
  const Matrix4x4 view = ViewMatrix(camera);
  const Matrix4x4 proj = ProjectionMatrix(camera, aspect);
  const Matrix4x4 viewProj = proj * view;

  // The frame target (or the window) the picture goes to, back after the shadow pass.
  GLint target = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
  // The direction must not be zero, since it could not be normalized; the list's default points
  // straight down.
  sunDir_ = glm::normalize(list.sunDirection);
  // Without a sun the colour is black, so direct light drops out of the shaders and ambient light
  // and lamps remain.
  sunColor_ = list.sun ? list.sun->color * list.sun->intensity : Color(0, 0, 0, 1);
  // Kept in a member because DrawBatches and DrawSky read these values without being given the
  // list.
  shadowsOn_ = list.shadows;

  // The shadow map covers a box round the near part of the view out to the
  // shadow distance.
  Matrix4x4 lightViewProj(1);
  float shadowTexel = 0;  // world metres
  if (list.shadows) {
    const Transform* ct = camera.transform();
    // For a shadow distance of 100 the half width r is 50 and the centre lies 40 ahead, so along
    // the view the box reaches from about 10 behind the camera to 90 in front. The minimum of 1
    // keeps the box from collapsing.
    const float r = std::max(1.0f, list.shadowDistance * 0.5f);
    const Vector3 centre = ct->position() + ct->forward() * r * 0.8f;
    // lookAt needs an up vector that is not parallel to the view direction, so a sun almost
    // overhead takes z instead of y.
    Vector3 up = std::abs(sunDir_.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    // The eye stands 3r back towards the sun and the depth range is 6r, which puts the centre in
    // the middle. Casters up to 3r towards the sun from it are still caught.
    Matrix4x4 lv = glm::lookAt(centre - sunDir_ * r * 3.0f, centre, up);
    Matrix4x4 lp = glm::ortho(-r, r, -r, r, 0.0f, r * 6.0f);
    lightViewProj = lp * lv;
    // Moved by whole texels only, so shadow edges hold still as the camera moves.
    Vector4 o = lightViewProj * Vector4(0, 0, 0, 1);
    const float half = float(shadowSize_) * 0.5f;
    // The world origin's position is measured in texels and moved to the nearest whole one. With
    // half = 1000 and o.x = 0.1234 it sits at 123.4 texels, so snap.x is -0.4 / 1000 and brings it
    // to 123.
    const Vector2 snap((std::round(o.x * half) - o.x * half) / half, (std::round(o.y * half) - o.y * half) / half);
    lightViewProj = glm::translate(Matrix4x4(1), Vector3(snap.x, snap.y, 0)) * lightViewProj;
    // The box is 2r wide: at r = 50, a map of 2000 texels would give 5 cm each.
    shadowTexel = 2 * r / float(shadowSize_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    // The scissor must be off here, or only part of the map would be cleared.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Both sides of a surface cast, so open or single-sided meshes throw shadows whichever way
    // they face the sun.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the sun, more on steep slopes, so that surfaces
    // do not shadow themselves.
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(depth_);
    SetMat(depth_, "uViewProj", lightViewProj);
    DrawBatches(list.shadowCasters, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
  }

  glViewport(vx, vy, vw, vh);
  // glClear takes no notice of the viewport; only the scissor keeps it from wiping what other
  // cameras drew.
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);
  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
      // Colour needs no clearing, since the sky covers the whole rectangle.
      glClear(GL_DEPTH_BUFFER_BIT);
      DrawSky(camera, viewProj);
      break;
    case CameraClearFlags::SolidColor:
      glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    // Keeps the picture already there and lets this camera draw on top of it, whatever its depth
    // was.
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
  }
  // Turned off again so that the next camera's shadow pass clears its whole map.
  glDisable(GL_SCISSOR_TEST);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Front faces wind clockwise on screen, as the game's meshes are authored.
  glFrontFace(GL_CW);
  glUseProgram(lit_);
  SetMat(lit_, "uViewProj", viewProj);
  SetMat(lit_, "uView", view);
  SetMat(lit_, "uLightViewProj", lightViewProj);
  // One and a half texels, so the offset grows with the shadow distance. It is 0 when there are no
  // shadows.
  glUniform1f(glGetUniformLocation(lit_, "uShadowNormalOffset"), shadowTexel * 1.5f);
  {
    const Vector3 cp = camera.transform()->position();
    glUniform3f(glGetUniformLocation(lit_, "uCamPos"), cp.x, cp.y, cp.z);
    // Wrapped at an hour so the float keeps fine steps for the ripples: 7265 seconds is sent as
    // 65.
    glUniform1f(glGetUniformLocation(lit_, "uTime"), float(std::fmod(Time::time, 3600.0)));
  }
  glUniform3f(glGetUniformLocation(lit_, "uSunDir"), sunDir_.x, sunDir_.y, sunDir_.z);
  SetColor3(lit_, "uSunColor", sunColor_);
  glUniform1f(glGetUniformLocation(lit_, "uShadowStrength"), list.sun ? Mathf::Clamp01(list.sun->shadowStrength) : 0.0f);
  const float ai = RenderSettings::ambientIntensity;
  SetColor3(lit_, "uAmbSky", RenderSettings::ambientSkyColor, ai);
  SetColor3(lit_, "uAmbEquator", RenderSettings::ambientEquatorColor, ai);
  SetColor3(lit_, "uAmbGround", RenderSettings::ambientGroundColor, ai);
  int fogMode = 0;
  // Adding 1 leaves 0 free to mean no fog, as the shader numbers its modes.
  if (RenderSettings::fog) fogMode = 1 + int(RenderSettings::fogMode);
  glUniform1i(glGetUniformLocation(lit_, "uFogMode"), fogMode);
  SetColor3(lit_, "uFogColor", RenderSettings::fogColor);
  glUniform3f(glGetUniformLocation(lit_, "uFogParams"), RenderSettings::fogDensity, RenderSettings::fogStartDistance,
              RenderSettings::fogEndDistance);
  glUniform1i(glGetUniformLocation(lit_, "uTex"), 0);
  // The shadow map needs its own unit: GL does not allow two samplers of different types to read
  // the same one in a draw.
  glUniform1i(glGetUniformLocation(lit_, "uShadow"), 1);
  {
    // The shader's arrays hold eight lamps, so further ones are dropped. The list is sorted
    // nearest first, so those are the farthest.
    const int n = int(std::min<size_t>(list.lights.size(), 8));
    glUniform1i(glGetUniformLocation(lit_, "uLightCount"), n);
    for (int i = 0; i < n; ++i) {
      const LocalLight& l = list.lights[size_t(i)];
      // Array elements are looked up one by one under names such as "uLPos[0]".
      const std::string k = "[" + std::to_string(i) + "]";
      glUniform3f(glGetUniformLocation(lit_, ("uLPos" + k).c_str()), l.position.x, l.position.y, l.position.z);
      glUniform3f(glGetUniformLocation(lit_, ("uLDir" + k).c_str()), l.direction.x, l.direction.y, l.direction.z);
      glUniform3f(glGetUniformLocation(lit_, ("uLCol" + k).c_str()), l.color.x, l.color.y, l.color.z);
      glUniform2f(glGetUniformLocation(lit_, ("uLParam" + k).c_str()), l.range, l.cosHalfAngle);
    }
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  // Unit 0 must be active again, because the texture uploads during DrawBatches bind to the active
  // unit and would otherwise displace the shadow map.
  glActiveTexture(GL_TEXTURE0);
  // Solid things go first: their depth hides the transparent batches and particles behind them,
  // and their colour is what those blend over.
  DrawBatches(list.opaque, false);
  if (!list.transparent.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are tested against depth without writing it, so one does not hide
    // another. Their look depends on the list's back to front order instead.
    glDepthMask(GL_FALSE);
    DrawBatches(list.transparent, false);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  // Particle squares are drawn from both sides, so their winding does not matter.
  glDisable(GL_CULL_FACE);
  DrawParticles(list, view, proj);
}

}  // namespace eng::win
