#include "platform/window/ui_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/ui.h"
#include "platform/window/gl_renderer.h"

namespace eng::win {
namespace {

const char* kUiVs = R"(#version 330 core
layout(location=0) in vec2 aPos;
layout(location=1) in vec2 aUv;
layout(location=2) in vec4 aColor;
layout(location=3) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out int vMode;
void main() {
  vUv = aUv;
  vColor = aColor;
  vMode = int(aMode + 0.5);
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in int vMode;
uniform sampler2D uTex;
out vec4 oColor;
void main() {
  vec4 t = texture(uTex, vUv);
  oColor = vMode == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

float CanvasScale(const GameObject* go) {
  const Canvas* root = nullptr;
  for (const Transform* t = go->transform(); t; t = t->parent())
    if (auto* cv = t->gameObject()->GetComponent<Canvas>()) root = cv;
  return root ? root->scaleFactor() : 1.0f;
}

}  // namespace

UiRenderer::UiRenderer() = default;

UiRenderer::~UiRenderer() {
  if (program_) glDeleteProgram(program_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vbo_);
  glDeleteTextures(1, &atlas_);
}

bool UiRenderer::Init(GlTextures* textures, std::string& error) {
  textures_ = textures;
  if (!(program_ = CompileProgram(kUiVs, kUiFs, error))) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)(4 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, (void*)(8 * sizeof(float)));
  glBindVertexArray(0);
  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, TextShaper::kAtlasSize, TextShaper::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  std::string fontError;
  textOk_ = text_.Init(fontError);
  if (!textOk_) error = fontError;  // texts are left out; the rest draws
  return true;
}

void UiRenderer::Flush() {
  if (verts_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts_.size() * sizeof(Vertex)), verts_.data(), GL_STREAM_DRAW);
  glBindTexture(GL_TEXTURE_2D, boundTex_);
  // Sprites stop at their edges; the same texture may tile on a mesh.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts_.size()));
  verts_.clear();
}

void UiRenderer::SetClip(const Rect* r) {
  const bool on = r != nullptr;
  if (on == clipOn_ && (!on || (clip_[0] == r->x && clip_[1] == r->y && clip_[2] == r->width && clip_[3] == r->height)))
    return;
  Flush();
  clipOn_ = on;
  if (on) {
    clip_[0] = r->x, clip_[1] = r->y, clip_[2] = r->width, clip_[3] = r->height;
    glEnable(GL_SCISSOR_TEST);
    glScissor(int(std::floor(r->x)), int(std::floor(r->y)), int(std::ceil(r->width)), int(std::ceil(r->height)));
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
}

void UiRenderer::Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const float* c,
                      float mode, unsigned tex) {
  if (tex != boundTex_) {
    Flush();
    boundTex_ = tex;
  }
  Vertex a{x0, y0, u0, v0, c[0], c[1], c[2], c[3], mode}, b{x0, y1, u0, v1, c[0], c[1], c[2], c[3], mode},
      d{x1, y1, u1, v1, c[0], c[1], c[2], c[3], mode}, e{x1, y0, u1, v0, c[0], c[1], c[2], c[3], mode};
  if (turned_)
    for (Vertex* v : {&a, &b, &d, &e}) {
      const float x = v->x, y = v->y;
      v->x = turn_[0] + turn_[2] * x + turn_[4] * y;
      v->y = turn_[1] + turn_[3] * x + turn_[5] * y;
    }
  verts_.insert(verts_.end(), {a, b, d, a, d, e});
  ++quads_;
}

void UiRenderer::DrawGraphic(Graphic* g) {
  GameObject* go = g->gameObject();
  auto* rt = go->GetComponent<RectTransform>();
  if (!rt) return;
  const float alpha = g->color.a * UI::GroupAlpha(go);
  if (alpha <= 0.002f) return;
  Rect clip;
  const bool clipped = UIRaycast::ClipRect(g, clip);
  SetClip(clipped ? &clip : nullptr);
  const Rect r = rt->screenRect();
  const float c[4] = {g->color.r, g->color.g, g->color.b, alpha};
  // A turned rectangle (the steering wheel): its quads go through the same
  // turn the hit test undoes, taken as one affine map.
  {
    const Vector2 o = rt->ToDrawn({0, 0}), ex = rt->ToDrawn({1, 0}) - o, ey = rt->ToDrawn({0, 1}) - o;
    turned_ = std::fabs(ex.x - 1) > 1e-6f || std::fabs(ex.y) > 1e-6f || std::fabs(ey.x) > 1e-6f || std::fabs(ey.y - 1) > 1e-6f ||
              std::fabs(o.x) > 1e-3f || std::fabs(o.y) > 1e-3f;
    const float m[6] = {o.x, o.y, ex.x, ex.y, ey.x, ey.y};
    std::copy(m, m + 6, turn_);
  }
  if (auto* img = dynamic_cast<Image*>(g)) {
    float x1 = r.xMax(), u1 = 1;
    if (img->type == ImageType::Filled) {
      x1 = r.x + r.width * img->fill();
      u1 = img->fill();
    }
    unsigned tex = textures_->White();
    float u0 = 0, v0 = 0, v1 = 1;
    if (img->sprite && img->sprite->texture)
      if (unsigned t = textures_->Get(img->sprite->texture.get())) {
        const auto& tx = *img->sprite->texture;
        const Rect& sr = img->sprite->rect;
        tex = t;
        u0 = sr.x / float(tx.width());
        v0 = sr.y / float(tx.height());
        u1 = u0 + (sr.width / float(tx.width())) * u1;
        v1 = (sr.y + sr.height) / float(tx.height());
      }
    // Texture rows run bottom up, as the screen does.
    Quad(r.x, r.y, x1, r.yMax(), u0, v0, u1, v1, c, 0, tex);
  } else if (auto* raw = dynamic_cast<RawImage*>(g)) {
    unsigned tex = raw->texture ? textures_->Get(raw->texture.get()) : 0;
    const Rect& uv = raw->uvRect;
    Quad(r.x, r.y, r.xMax(), r.yMax(), uv.x, uv.y, uv.xMax(), uv.yMax(), c, 0, tex ? tex : textures_->White());
  } else if (auto* text = dynamic_cast<Text*>(g); text && textOk_) {
    const int px = std::max(1, int(std::lround(float(text->fontSize) * CanvasScale(go))));
    std::vector<TextLine> lines;
    text_.Layout(text->richText ? StripRichText(text->text) : text->text, px, lines);
    if (text_.dirty()) {
      Flush();
      glBindTexture(GL_TEXTURE_2D, atlas_);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, TextShaper::kAtlasSize, TextShaper::kAtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                      text_.atlas().data());
      text_.Clean();
    }
    const float lh = text_.LineHeight(px), asc = text_.Ascender(px);
    const float blockH = lh * float(lines.size());
    const int a = int(text->alignment);
    const int col = a % 3, row = a / 3;  // 0 upper, 1 middle, 2 lower
    float top = row == 0 ? r.yMax() : (row == 1 ? r.y + (r.height + blockH) * 0.5f : r.y + blockH);
    for (size_t i = 0; i < lines.size(); ++i) {
      const TextLine& l = lines[i];
      float baseline = top - asc - lh * float(i);
      float x = col == 0 ? r.x : (col == 1 ? r.x + (r.width - l.width) * 0.5f : r.xMax() - l.width);
      for (const GlyphQuad& q : l.quads)
        Quad(std::round(x) + q.x0, std::round(baseline) + q.y0, std::round(x) + q.x1, std::round(baseline) + q.y1, q.u0,
             q.v1, q.u1, q.v0, c, 1, atlas_);
    }
  }
  turned_ = false;
}

void UiRenderer::Walk(GameObject* go) {
  if (go->IsDestroying() || !go->activeSelf()) return;
  if (auto* cv = go->GetComponent<Canvas>(); cv && !cv->enabled()) return;
  for (auto& comp : go->components())
    if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->enabled() && !g->IsDestroying()) DrawGraphic(g);
  // A slider built with no graphics of its own gets a plain bar.
  if (auto* s = go->GetComponent<Slider>(); s && s->enabled() && go->transform()->children().empty())
    if (auto* rt = go->GetComponent<RectTransform>()) {
      const float a = UI::GroupAlpha(go);
      if (a > 0.002f) {
        SetClip(nullptr);
        Rect r = rt->screenRect();
        const float back[4] = {0.1f, 0.1f, 0.1f, 0.6f * a}, fill[4] = {0.95f, 0.75f, 0.2f, a};
        Quad(r.x, r.y, r.xMax(), r.yMax(), 0, 0, 1, 1, back, 0, textures_->White());
        Quad(r.x, r.y, r.x + r.width * s->normalizedValue(), r.yMax(), 0, 0, 1, 1, fill, 0, textures_->White());
      }
    }
  for (Transform* t : go->transform()->children()) Walk(t->gameObject());
}

void UiRenderer::Render(int width, int height) {
  width_ = width;
  height_ = height;
  quads_ = 0;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniform2f(glGetUniformLocation(program_, "uScreen"), float(width), float(height));
  glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  boundTex_ = textures_->White();
  std::vector<Canvas*> roots;
  for (Canvas* cv : FindObjectsOfType<Canvas>())
    if (cv->enabled() && cv->isRootCanvas() && cv->renderMode != RenderMode::WorldSpace) roots.push_back(cv);
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* cv : roots) Walk(cv->gameObject());
  Flush();
  SetClip(nullptr);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace eng::win
