#pragma once
// Draws a camera's draw list with OpenGL 3.3 core: sun with a shadow map,
// the ambient trio, fog, the sky, instanced batches and billboard particles.
// Internal to the window library; needs a current GL context.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/window/draw_list.h"

namespace eng {
class Texture2D;
}

namespace eng::win {

class GlTextures;

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  bool Init(std::string& error);
  // Draws into the current framebuffer's viewport (pixels, bottom left).
  void Render(const Camera& camera, const DrawList& list, int vx, int vy, int vw, int vh);
  GlTextures& textures() { return *textures_; }

 private:
  struct MeshGl;
  MeshGl* Upload(const Mesh& mesh);
  void DrawBatches(const std::vector<DrawBatch>& batches, bool depthOnly);
  void DrawSky(const Camera& camera, const Matrix4x4& viewProj);
  void DrawParticles(const DrawList& list, const Matrix4x4& view, const Matrix4x4& proj);

  unsigned lit_ = 0, depth_ = 0, sky_ = 0, billboard_ = 0;
  unsigned instanceVbo_ = 0, emptyVao_ = 0, quadVao_ = 0, quadVbo_ = 0;
  unsigned shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 2048;
  Vector3 sunDir_{0, -1, 0};
  Color sunColor_{0, 0, 0, 1};
  bool shadowsOn_ = false;
  std::unordered_map<const Mesh*, std::unique_ptr<MeshGl>> meshes_;
  std::unique_ptr<GlTextures> textures_;
};

// GL textures for the model's textures, uploaded on first use and again
// after Apply().
class GlTextures {
 public:
  ~GlTextures();
  // 0 when the texture has no pixels to upload (an unreadable one is read
  // once from the image file it was sized from).
  unsigned Get(const Texture2D* t);
  unsigned White();

 private:
  struct Entry {
    unsigned id = 0;
    int applyCount = -1, w = 0, h = 0;
    std::weak_ptr<void> keep;
    std::string file;  // of a texture drawn from its image file
    bool failed = false;
    int sampling = -1;  // the quality settings its filtering was set for
  };
  unsigned FromFile(const Texture2D* t);
  // Anisotropic filtering and the mip limit of the quality settings.
  void Sample(Entry& e);
  std::unordered_map<const Texture2D*, Entry> cache_;
  unsigned white_ = 0;
};

// Compiles a vertex and a fragment shader into a program; 0 with `error`.
unsigned CompileProgram(const char* vs, const char* fs, std::string& error);
// True on llvmpipe, softpipe or SwiftShader (read once from the current
// context): there anisotropic filtering and MSAA stay off, since at ground
// level over the terrain they cost seconds to minutes a frame.
bool SoftwareRasteriser();

}  // namespace eng::win
