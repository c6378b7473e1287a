#pragma once
// Draws the screen-space canvases: images (sprites or tinted rectangles),
// raw images, texts, and the built-in look of sliders that have no child
// graphics. Internal to the window library; needs a current GL context.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/mathf.h"
#include "platform/window/text.h"

namespace eng {
class Camera;
class GameObject;
class Text;
class Graphic;
class Image;
class UiTheme;
struct Rect;
}  // namespace eng

namespace eng::win {

class GlTextures;

class UiRenderer {
 public:
  UiRenderer();
  ~UiRenderer();
  bool Init(GlTextures* textures, std::string& error);
  void Render(int width, int height);
  // Texts in the world (plates, dashboards): every text with no screen-space
  // canvas above it, gathered once a frame and drawn into each camera's view
  // after its scene, behind what stands in front of them. A text under a
  // world-space canvas is laid out in its rectangle's units; one outside any
  // canvas is centred on its object by its alignment, a line fontSize
  // centimetres high, lying on the front of its object's own mesh. Both face
  // their object's forward and are read from in front.
  void CollectWorldTexts();
  void RenderWorld(const Camera& camera, const Matrix4x4& viewProj);
  TextShaper& text() { return text_; }
  int quadsLastFrame() const { return quads_; }

 private:
  struct Vertex {
    float x, y, u, v, r, g, b, a, mode;
    float px, py, hw, hh, radius, soft;  // rounded panels: see the shader
  };
  void Walk(GameObject* go);
  void DrawGraphic(Graphic* g);
  void DrawImage(Image* img, const Rect& r, float* rgba);
  // A rounded box (mode 2) or its shadow (mode 3); the quad reaches `grow` past it.
  void Panel(const Rect& r, float grow, float u0, float v0, float u1, float v1, const float* rgba, float radius,
             float soft, float mode, unsigned tex);
  void SyncAtlas();
  // Through the graphic's turn, when it has one.
  void Turn(std::initializer_list<Vertex*> vs) const;
  void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const float* rgba, float mode,
            unsigned tex);
  void Flush();
  void SetClip(const Rect* r);

  struct WorldVertex {
    float x, y, z, u, v, r, g, b, a;
  };
  std::vector<Text*> worldTexts_;
  std::vector<WorldVertex> worldVerts_;
  unsigned worldProgram_ = 0, worldVao_ = 0, worldVbo_ = 0;

  TextShaper text_;
  std::shared_ptr<UiTheme> theme_;
  bool textOk_ = false;
  GlTextures* textures_ = nullptr;
  unsigned program_ = 0, vao_ = 0, vbo_ = 0, atlas_ = 0;
  std::vector<Vertex> verts_;
  unsigned boundTex_ = 0;
  bool clipOn_ = false;
  float clip_[4] = {0, 0, 0, 0};
  int width_ = 0, height_ = 0, quads_ = 0;
  // The turn of the graphic being drawn: origin, then the images of x and y.
  bool turned_ = false;
  float turn_[6] = {0, 0, 1, 0, 0, 1};
};

}  // namespace eng::win
