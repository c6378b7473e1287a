/*
 * Turns UI components into coloured triangles through two paths. Render walks the enabled root
 * canvases that are not in world space, back to front, and Quad and Panel append to one batch,
 * which Flush draws whenever the texture or the clip changes or the glyph atlas must be uploaded.
 * CollectWorldTexts gathers texts for RenderWorld, which builds their quads in world space and
 * draws them depth-tested with a program of its own. Both paths share the text shaper and its
 * atlas texture, so SyncAtlas has to run between a layout and the drawing of its quads. Init comes
 * first, with the GL context current.
 */
#include "platform/window/ui_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/theme.h"
#include "platform/ui/ui.h"
#include "platform/window/gl_renderer.h"

namespace eng::win {
namespace {

// Modes: 0 a textured quad, 1 a glyph (coverage in the atlas's red), 2 a
// rounded panel (times its texture) with a soft bevel, 3 a panel's shadow.
// Panels carry their point relative to the centre, half size, corner radius
// and edge softness, so one signed distance draws corners and shadows.
const char* kUiVs = R"(#version 330 core
layout(location=0) in vec2 aPos;
layout(location=1) in vec2 aUv;
layout(location=2) in vec4 aColor;
layout(location=3) in float aMode;
layout(location=4) in vec4 aBox;    // point from the centre, half size
layout(location=5) in vec2 aShape;  // corner radius, softness
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vBox;
out vec2 vShape;
flat out int vMode;
void main() {
  vUv = aUv;
  vColor = aColor;
  vBox = aBox;
  vShape = aShape;
  vMode = int(aMode + 0.5);
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";
// RoundBox is negative inside the box, zero on its edge and positive outside. With half size (50,
// 20) and radius 5, the point (50, 0) gives q = (5, -15) and a distance of 5 + 0 - 5 = 0, where a
// soft edge has half its coverage. The bevel brightens a panel towards its top and darkens it
// towards its bottom, by uBevel at the edges.
const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec4 vBox;
in vec2 vShape;
flat in int vMode;
uniform sampler2D uTex;
uniform float uBevel;
out vec4 oColor;
float RoundBox(vec2 p, vec2 halfSize, float r) {
  vec2 q = abs(p) - halfSize + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
  vec4 t = texture(uTex, vUv);
  if (vMode == 1) {
    oColor = vec4(vColor.rgb, vColor.a * t.r);
  } else if (vMode >= 2) {
    float d = RoundBox(vBox.xy, vBox.zw, vShape.x);
    float cover = 1.0 - smoothstep(-vShape.y, vShape.y, d);
    if (vMode == 3) {
      oColor = vec4(vColor.rgb, vColor.a * cover);
    } else {
      float shade = 1.0 + uBevel * clamp(vBox.y / max(vBox.w, 1.0), -1.0, 1.0);
      vec4 c = vColor * t;
      oColor = vec4(c.rgb * shade, c.a * cover);
    }
  } else {
    oColor = vColor * t;
  }
}
)";

// Positions arrive already in world space, since RenderWorld applies each object's matrix itself;
// one draw call can therefore hold texts of many objects.
const char* kWorldTextVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=1) in vec2 aUv;
layout(location=2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
const char* kWorldTextFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
void main() { oColor = vec4(vColor.rgb, vColor.a * texture(uTex, vUv).r); }
)";

// Glyphs of world texts are drawn from this pixel size, whatever their size
// in the world.
constexpr int kWorldTextPx = 64;

// A text whose font names a monospace face gets DejaVu's, bold as its style
// says; every other text keeps the one sans face.
TextShaper::Face FaceOf(const Text& t) {
  // The search is case-sensitive and matches anywhere in the name, so a font called "mono" stays
  // sans. Italic alone does not count as bold.
  if (t.font.find("Mono") == std::string::npos) return TextShaper::Face::Sans;
  const bool bold = t.fontStyle == FontStyle::Bold || t.fontStyle == FontStyle::BoldAndItalic;
  return bold ? TextShaper::Face::MonoBold : TextShaper::Face::Mono;
}

// The scale of the outermost canvas above the object, or 1 when there is none.
float CanvasScale(const GameObject* go) {
  const Canvas* root = nullptr;
  // The loop runs on to the top instead of stopping at the first canvas, so a later, higher one
  // replaces a nested one.
  for (const Transform* t = go->transform(); t; t = t->parent())
    if (auto* cv = t->gameObject()->GetComponent<Canvas>()) root = cv;
  return root ? root->scaleFactor() : 1.0f;
}

}  // namespace

UiRenderer::UiRenderer() = default;

// Needs the GL context still current. Names that are still 0 because Init stopped early are
// ignored by the delete calls.
UiRenderer::~UiRenderer() {
  if (program_) glDeleteProgram(program_);
  if (worldProgram_) glDeleteProgram(worldProgram_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &worldVao_);
  glDeleteBuffers(1, &worldVbo_);
  glDeleteTextures(1, &atlas_);
}

// Returns false only when a shader program cannot be built. Missing fonts still return true but
// leave their message in error, so a caller that wants to report them must read error after
// success too.
bool UiRenderer::Init(GlTextures* textures, std::string& error) {
  textures_ = textures;
  if (!(program_ = CompileProgram(kUiVs, kUiFs, error))) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The offsets below count floats in Vertex's field order: position 0, texture 2, colour 4, mode
  // 8, box 9, shape 13, fifteen floats in all. A field added or moved in Vertex must be matched
  // here and in the vertex shader's locations.
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)(4 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, (void*)(8 * sizeof(float)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, (void*)(9 * sizeof(float)));
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, stride, (void*)(13 * sizeof(float)));
  glBindVertexArray(0);
  if (!(worldProgram_ = CompileProgram(kWorldTextVs, kWorldTextFs, error))) return false;
  glGenVertexArrays(1, &worldVao_);
  glGenBuffers(1, &worldVbo_);
  glBindVertexArray(worldVao_);
  glBindBuffer(GL_ARRAY_BUFFER, worldVbo_);
  {
    // The same contract for WorldVertex: position at float 0, texture at 3, colour at 5, nine
    // floats in all.
    const GLsizei ws = sizeof(WorldVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ws, (void*)0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ws, (void*)(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ws, (void*)(5 * sizeof(float)));
  }
  glBindVertexArray(0);
  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  // A null pointer reserves the storage without filling it; SyncAtlas uploads the texels later.
  // The single red channel is what both glyph shaders read as coverage.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, TextShaper::kAtlasSize, TextShaper::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  // GL's default minifying filter expects mipmaps, and without them the atlas would count as
  // incomplete and not sample properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  theme_ = UiTheme::LoadDefault();
  std::string fontError;
  textOk_ = text_.Init(fontError);
  if (!textOk_) error = fontError;  // texts are left out; the rest draws
  return true;
}

// Draws the batch with the texture, clip and program in force now. Code that changes any of these
// must flush first, or quads already queued would be drawn with the new state. An empty batch
// costs nothing.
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

// Null lifts the clip. The rectangle is in screen pixels from the bottom left, as glScissor takes
// it.
void UiRenderer::SetClip(const Rect* r) {
  const bool on = r != nullptr;
  // An unchanged clip returns early, so neighbouring graphics under the same mask stay in one
  // batch.
  if (on == clipOn_ && (!on || (clip_[0] == r->x && clip_[1] == r->y && clip_[2] == r->width && clip_[3] == r->height)))
    return;
  // The queued quads belong to the old clip and must be drawn before the scissor changes.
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
  // A batch has one texture. Flushing before boundTex_ changes draws the older quads with theirs
  // and keeps the painting order.
  if (tex != boundTex_) {
    Flush();
    boundTex_ = tex;
  }
  // Corners run bottom left, top left, top right, bottom right. The zeros are the panel fields,
  // which the shader does not use in modes 0 and 1.
  Vertex a{x0, y0, u0, v0, c[0], c[1], c[2], c[3], mode, 0, 0, 0, 0, 0, 0},
      b{x0, y1, u0, v1, c[0], c[1], c[2], c[3], mode, 0, 0, 0, 0, 0, 0},
      d{x1, y1, u1, v1, c[0], c[1], c[2], c[3], mode, 0, 0, 0, 0, 0, 0},
      e{x1, y0, u1, v0, c[0], c[1], c[2], c[3], mode, 0, 0, 0, 0, 0, 0};
  Turn({&a, &b, &d, &e});
  verts_.insert(verts_.end(), {a, b, d, a, d, e});
  ++quads_;
}

// Applies the affine map in place. With turn_ = {100, 0, 0, 1, -1, 0}, a quarter turn moved by
// 100, the point (10, 0) becomes (100, 10). Only x and y change, so a panel's px and py keep
// measuring the unturned box.
void UiRenderer::Turn(std::initializer_list<Vertex*> vs) const {
  if (!turned_) return;
  for (Vertex* v : vs) {
    const float x = v->x, y = v->y;
    v->x = turn_[0] + turn_[2] * x + turn_[4] * y;
    v->y = turn_[1] + turn_[3] * x + turn_[5] * y;
  }
}

void UiRenderer::Panel(const Rect& r, float grow, float u0, float v0, float u1, float v1, const float* c, float radius,
                       float soft, float mode, unsigned tex) {
  if (tex != boundTex_) {
    Flush();
    boundTex_ = tex;
  }
  const float hw = r.width * 0.5f, hh = r.height * 0.5f, cx = r.x + hw, cy = r.y + hh;
  // The quad reaches past the box by `grow` so a soft edge is not cut; a
  // turned panel turns its corners, its rounding stays in its own frame.
  auto V = [&](float sx, float sy) {
    // Texture coordinates are extrapolated into the grown margin so the image keeps its scale. A
    // box 100 wide with grow 1 has its left corner at px = -51, which gives fu = -0.01, and its
    // right one at 1.01. The lower bound on the size avoids dividing by zero.
    const float px = sx * (hw + grow), py = sy * (hh + grow);
    const float fu = (px + hw) / std::max(r.width, 1e-3f), fv = (py + hh) / std::max(r.height, 1e-3f);
    return Vertex{cx + px, cy + py, u0 + (u1 - u0) * fu, v0 + (v1 - v0) * fv, c[0], c[1], c[2], c[3], mode, px, py, hw,
                  hh, radius, soft};
  };
  Vertex a = V(-1, -1), b = V(-1, 1), d = V(1, 1), e = V(1, -1);
  Turn({&a, &b, &d, &e});
  verts_.insert(verts_.end(), {a, b, d, a, d, e});
  ++quads_;
}

// Uploads the whole atlas if glyphs were added since the last upload. Call it after a layout or an
// icon lookup and before queueing the quads: it flushes before it uploads, so quads queued earlier
// would be drawn without their new glyphs.
void UiRenderer::SyncAtlas() {
  if (!text_.dirty()) return;
  Flush();
  glBindTexture(GL_TEXTURE_2D, atlas_);
  // Rows are one byte per texel with no padding between them; alignment 1 tells GL so, whatever
  // the atlas width.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, TextShaper::kAtlasSize, TextShaper::kAtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                  text_.atlas().data());
  text_.Clean();
}

// Draws shadow, then panel, then icon, so each lies over the one before. The colour in c is
// changed in place by the control's state, and rect is the full rectangle before filling or
// fitting.
void UiRenderer::DrawImage(Image* img, const Rect& rect, float* c) {
  GameObject* go = img->gameObject();
  const UiTheme& th = *theme_;
  const float scale = CanvasScale(go);
  // A control shows its state: darker while held, greyed and faded when it
  // cannot be used.
  auto* sel = go->GetComponent<Selectable>();
  auto* trig = go->GetComponent<EventTrigger>();
  const bool control = sel || trig;
  if ((sel && sel->isPressed()) || (trig && trig->isPressed()))
    for (int i = 0; i < 3; ++i) c[i] *= 1 - th.pressedDarken;
  if (sel && !sel->IsInteractable()) {
    // A weighted brightness of the colour, already darkened if pressed. disabledGrey blends
    // towards it: 0 keeps the colour, 1 leaves pure grey.
    const float grey = 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
    for (int i = 0; i < 3; ++i) c[i] += (grey - c[i]) * th.disabledGrey;
    c[3] *= th.disabledAlpha;
  }
  Rect r = rect;
  // A filled image is cut from the right. The texture's u1 is shortened by the same share further
  // down, so at fill 0.25 a 200-pixel bar shows the left quarter of its sprite over 50 pixels
  // instead of the whole sprite squeezed.
  if (img->type == ImageType::Filled) r.width *= img->fill();
  const Sprite* sp = img->sprite.get();
  const bool icon = sp && sp->glyph;
  // An icon alone (a coin beside a count) is its glyph in the image's
  // colour; on a control it sits on a plate of that colour.
  const bool plate = !icon || control;
  // Slivers of half a pixel or less are dropped, such as a bar that is nearly empty.
  if (plate && r.width > 0.5f && r.height > 0.5f) {
    // Full-screen covers stay square; everything else is a rounded panel.
    const bool cover = r.width >= float(width_) - 1 && r.height >= float(height_) - 1;
    // Half the shorter side is the largest radius a box can hold: with a scaled radius of 8, a 100
    // by 10 bar gets 5, which makes round ends.
    const float radius = cover ? 0.0f : std::min(th.cornerRadius * scale, 0.5f * std::min(r.width, r.height));
    // Full-screen covers, faint images and small ones go without a shadow. Its alpha follows the
    // image's, so a fading panel takes its shadow with it.
    if (!cover && c[3] > 0.3f && std::min(r.width, r.height) >= th.shadowMinSize * scale && th.shadowAlpha > 0) {
      const float blur = std::max(1.0f, th.shadowBlur * scale);
      const Rect sh(r.x + th.shadowOffset.x * scale, r.y + th.shadowOffset.y * scale, r.width, r.height);
      const float sc[4] = {0, 0, 0, c[3] * th.shadowAlpha};
      // The soft edge ends at a distance of blur outside the box, and growing the quad by twice
      // that leaves room for it.
      Panel(sh, blur * 2, 0, 0, 1, 1, sc, radius + blur * 0.5f, blur, 3, textures_->White());
    }
    unsigned tex = textures_->White();
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    // An icon's plate stays plain. A texture for which Get returns 0 leaves the white one in
    // place, so the image still shows as a tinted panel.
    if (!icon && sp && sp->texture)
      if (unsigned t = textures_->Get(sp->texture.get())) {
        const auto& tx = *sp->texture;
        const Rect& sr = sp->rect;
        tex = t;
        // Sprite rectangles are in texels: x 64 and width 32 in a texture 256 wide give u from
        // 0.25 to 0.375.
        u0 = sr.x / float(tx.width());
        v0 = sr.y / float(tx.height());
        u1 = u0 + (sr.width / float(tx.width())) * (img->type == ImageType::Filled ? img->fill() : 1.0f);
        v1 = (sr.y + sr.height) / float(tx.height());
        // The smaller ratio wins, so neither side overflows: a 100 by 50 sprite in a 200 by 200
        // rectangle has k = 2, becomes 200 by 100 and sits 50 above the bottom.
        if (img->preserveAspect && sr.width > 0 && sr.height > 0) {
          // Fitted inside the rectangle, centred.
          const float k = std::min(r.width / sr.width, r.height / sr.height);
          const float w = sr.width * k, h = sr.height * k;
          r = Rect(r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h);
        }
      }
    // Texture rows run bottom up, as the screen does.
    Panel(r, 1, u0, v0, u1, v1, c, radius, cover ? 0.0f : 0.75f, 2, tex);
  }
  if (icon && textOk_) {
    // The glyph is sized from rect, not from the filled or fitted r, so it keeps its size and
    // place whatever the fill.
    const float side = std::min(rect.width, rect.height);
    const float inset = control ? th.iconInset : 0.0f;
    // With a side of 40 and an inset of 0.25, the size asked for is 40 * 0.5 * 1.2 = 24 pixels. At
    // least 1 is requested, even for an empty rectangle.
    const int px = std::max(1, int(std::lround(side * (1 - 2 * inset) * 1.2f)));
    GlyphQuad q;
    if (text_.Icon(sp->glyph, px, q)) {
      SyncAtlas();
      float ic[4] = {c[0], c[1], c[2], c[3]};
      // On a control the theme's colour stands out from the plate, while the image's alpha still
      // applies, so fading and the disabled look reach the icon.
      if (control) ic[0] = th.iconColor.r, ic[1] = th.iconColor.g, ic[2] = th.iconColor.b, ic[3] = th.iconColor.a * c[3];
      // Centred on the rectangle by the glyph's own box.
      const float w = q.x1 - q.x0, h = q.y1 - q.y0;
      const float x0 = std::round(rect.x + (rect.width - w) * 0.5f), y0 = std::round(rect.y + (rect.height - h) * 0.5f);
      // v0 and v1 are swapped because the atlas has its first row at the glyph's top, while y0 is
      // the bottom on screen.
      Quad(x0, y0, x0 + w, y0 + h, q.u0, q.v1, q.u1, q.v0, ic, 1, atlas_);
    }
  }
}

// Sets up clip, colour and turn for one graphic, then draws by its type. Without a RectTransform,
// or when its own and its groups' alpha leave next to nothing, it draws nothing and leaves the
// clip as it was.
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
  float c[4] = {g->color.r, g->color.g, g->color.b, alpha};
  // A turned rectangle (the steering wheel): its quads go through the same
  // turn the hit test undoes, taken as one affine map.
  {
    // The images of the origin and of the two unit points define the whole affine map: subtracting
    // o leaves the pure x and y directions.
    const Vector2 o = rt->ToDrawn({0, 0}), ex = rt->ToDrawn({1, 0}) - o, ey = rt->ToDrawn({0, 1}) - o;
    // Compared with the identity under small tolerances, so rounding noise does not send every
    // upright graphic through Turn.
    turned_ = std::fabs(ex.x - 1) > 1e-6f || std::fabs(ex.y) > 1e-6f || std::fabs(ey.x) > 1e-6f || std::fabs(ey.y - 1) > 1e-6f ||
              std::fabs(o.x) > 1e-3f || std::fabs(o.y) > 1e-3f;
    const float m[6] = {o.x, o.y, ex.x, ex.y, ey.x, ey.y};
    std::copy(m, m + 6, turn_);
  }
  if (auto* img = dynamic_cast<Image*>(g)) {
    DrawImage(img, r, c);
  } else if (auto* raw = dynamic_cast<RawImage*>(g)) {
    unsigned tex = raw->texture ? textures_->Get(raw->texture.get()) : 0;
    const Rect& uv = raw->uvRect;
    // A uvRect reaching beyond 0 to 1 stretches the edge texels, since Flush clamps. A missing
    // texture gives a plain rectangle in the graphic's colour.
    Quad(r.x, r.y, r.xMax(), r.yMax(), uv.x, uv.y, uv.xMax(), uv.yMax(), c, 0, tex ? tex : textures_->White());
  } else if (auto* text = dynamic_cast<Text*>(g); text && textOk_) {
    // The font size is scaled to real pixels before layout, so glyphs are rasterised at the size
    // they are shown instead of being stretched.
    const int px = std::max(1, int(std::lround(float(text->fontSize) * CanvasScale(go))));
    std::vector<TextLine> lines;
    // Screen texts wrap at their rectangle's width, as labels are laid out.
    text_.LayoutWrapped(text->richText ? StripRichText(text->text) : text->text, px, r.width, lines, FaceOf(*text));
    SyncAtlas();
    const float lh = text_.LineHeight(px), asc = text_.Ascender(px);
    const float blockH = lh * float(lines.size());
    // The arithmetic relies on alignment values running in rows of three, left to right and top to
    // bottom: 4 gives column 1 and row 1, the middle centre. Reordering that enum would break both
    // this and RenderWorld.
    const int a = int(text->alignment);
    const int col = a % 3, row = a / 3;  // 0 upper, 1 middle, 2 lower
    // For the middle row, a 30-pixel block in a rectangle at y 100 and 50 high gets top = 100 + 40
    // = 140, leaving 10 above and 10 below. A block taller than its rectangle overflows equally on
    // both sides.
    float top = row == 0 ? r.yMax() : (row == 1 ? r.y + (r.height + blockH) * 0.5f : r.y + blockH);
    for (size_t i = 0; i < lines.size(); ++i) {
      const TextLine& l = lines[i];
      float baseline = top - asc - lh * float(i);
      float x = col == 0 ? r.x : (col == 1 ? r.x + (r.width - l.width) * 0.5f : r.xMax() - l.width);
      // The pen origin is rounded, not each glyph, so texels meet whole pixels while the shaped
      // spacing within the line is kept.
      for (const GlyphQuad& q : l.quads)
        Quad(std::round(x) + q.x0, std::round(baseline) + q.y0, std::round(x) + q.x1, std::round(baseline) + q.y1, q.u0,
             q.v1, q.u1, q.v0, c, 1, atlas_);
    }
  }
  // Must be reset, because Walk draws slider bars through Panel without setting a turn of its own.
  turned_ = false;
}

// Paints depth first: an object's own graphics, then its children in order, so children cover
// their parent and later siblings cover earlier ones. An inactive object or a disabled canvas
// hides everything beneath it.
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
        // The bar does not ask for a clip rectangle, so one left by the previous graphic has to be
        // lifted.
        SetClip(nullptr);
        Rect r = rt->screenRect();
        const float back[4] = {0.1f, 0.1f, 0.1f, 0.6f * a}, fill[4] = {0.95f, 0.75f, 0.2f, a};
        const float radius = r.height * 0.5f;
        Panel(r, 1, 0, 0, 1, 1, back, radius, 0.75f, 2, textures_->White());
        Rect f = r;
        // At a normalised value of 0.3, a bar 200 wide is filled over 60 pixels from the left. The
        // radius is capped again below, because a short fill can be narrower than the bar's round
        // ends.
        f.width *= s->normalizedValue();
        if (f.width > 0.5f) Panel(f, 1, 0, 0, 1, 1, fill, std::min(radius, f.width * 0.5f), 0.75f, 2, textures_->White());
      }
    }
  for (Transform* t : go->transform()->children()) Walk(t->gameObject());
}

// Keeps bare pointers to the texts until the next call, and RenderWorld follows them. Collect
// again once texts may have been destroyed, before drawing another view.
void UiRenderer::CollectWorldTexts() {
  worldTexts_.clear();
  if (!textOk_) return;
  for (Text* t : FindObjectsOfType<Text>()) {
    if (!t->enabled() || t->IsDestroying() || t->text.empty()) continue;
    const Canvas* root = nullptr;
    // The outermost canvas decides, as in CanvasScale, so a text in a nested canvas follows its
    // root's render mode.
    for (const Transform* p = t->transform(); p; p = p->parent())
      if (auto* cv = p->gameObject()->GetComponent<Canvas>()) root = cv;
    if (root && (root->renderMode != RenderMode::WorldSpace || !root->enabled())) continue;
    worldTexts_.push_back(t);
  }
}

// Can run for several cameras on one collected list, since the vertices are rebuilt for each. It
// skips layers the camera does not show, and returns without touching the blend or depth state
// when nothing is left to draw.
void UiRenderer::RenderWorld(const Camera& camera, const Matrix4x4& viewProj) {
  if (worldTexts_.empty()) return;
  worldVerts_.clear();
  const Vector3 eye = camera.transform()->position();
  std::vector<TextLine> lines;
  for (Text* text : worldTexts_) {
    GameObject* go = text->gameObject();
    if (!camera.cullingMask.Contains(go->layer())) continue;
    const Transform* tr = text->transform();
    // Read from in front only: from behind it would show mirrored.
    if (Vec3::Dot(eye - tr->position(), tr->forward()) <= 0) continue;
    const float alpha = text->color.a * UI::GroupAlpha(go);
    if (alpha <= 0.002f) continue;
    auto* rt = go->GetComponent<RectTransform>();
    const bool onCanvas = rt && go->GetComponentInParent<Canvas>();
    // Layout units per glyph pixel, and the text's rectangle in layout units.
    const float unit = float(text->fontSize) * (onCanvas ? 1.0f : 0.01f) / float(kWorldTextPx);
    // An empty rectangle at the origin makes the alignment act around the object itself: middle
    // centre straddles it, upper left starts there and runs right and down.
    Rect r = onCanvas ? rt->rect() : Rect(0, 0, 0, 0);
    float zFront = 0;
    if (!onCanvas)
      if (auto* mf = go->GetComponent<MeshFilter>(); mf && mf->sharedMesh)
        zFront = mf->sharedMesh->bounds().max().z + 0.002f;
    text_.Layout(text->richText ? StripRichText(text->text) : text->text, kWorldTextPx, lines);
    // The quads of this pass are drawn only after the loop, so the atlas then holds the glyphs of
    // all the texts, including those added by later ones.
    SyncAtlas();
    const float lh = text_.LineHeight(kWorldTextPx) * unit, asc = text_.Ascender(kWorldTextPx) * unit;
    const float blockH = lh * float(lines.size());
    const int a = int(text->alignment);
    const int col = a % 3, row = a / 3;
    const float top = row == 0 ? r.yMax() : (row == 1 ? r.y + (r.height + blockH) * 0.5f : r.y + blockH);
    const Matrix4x4 m = tr->localToWorldMatrix();
    // Facing forward, the reader's right is the object's left.
    auto P = [&](float x, float y) {
      const Vector4 w = m * Vector4(-x, y, zFront, 1);
      return Vector3(w);
    };
    for (size_t i = 0; i < lines.size(); ++i) {
      const TextLine& l = lines[i];
      const float baseline = top - asc - lh * float(i);
      const float w = l.width * unit;
      const float x = col == 0 ? r.x : (col == 1 ? r.x + (r.width - w) * 0.5f : r.xMax() - w);
      for (const GlyphQuad& q : l.quads) {
        const float x0 = x + q.x0 * unit, x1 = x + q.x1 * unit, y0 = baseline + q.y0 * unit, y1 = baseline + q.y1 * unit;
        const Vector3 p00 = P(x0, y0), p01 = P(x0, y1), p11 = P(x1, y1), p10 = P(x1, y0);
        const Color& c = text->color;
        const WorldVertex v00{p00.x, p00.y, p00.z, q.u0, q.v1, c.r, c.g, c.b, alpha},
            v01{p01.x, p01.y, p01.z, q.u0, q.v0, c.r, c.g, c.b, alpha},
            v11{p11.x, p11.y, p11.z, q.u1, q.v0, c.r, c.g, c.b, alpha},
            v10{p10.x, p10.y, p10.z, q.u1, q.v1, c.r, c.g, c.b, alpha};
        worldVerts_.insert(worldVerts_.end(), {v00, v01, v11, v00, v11, v10});
      }
    }
  }
  if (worldVerts_.empty()) return;
  glUseProgram(worldProgram_);
  // Passed without transposing, so the matrix has to be stored column by column.
  glUniformMatrix4fv(glGetUniformLocation(worldProgram_, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
  glUniform1i(glGetUniformLocation(worldProgram_, "uTex"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glBindVertexArray(worldVao_);
  glBindBuffer(GL_ARRAY_BUFFER, worldVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(worldVerts_.size() * sizeof(WorldVertex)), worldVerts_.data(), GL_STREAM_DRAW);
  // The depth test lets nearer objects hide the text. Depth writes are off because the quads'
  // transparent parts would otherwise block what is drawn behind them later.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has factors of its own so an opaque target stays opaque: a half-transparent texel over
  // alpha 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(worldVerts_.size()));
  glDisable(GL_BLEND);
  // Must be turned on again, as a depth clear writes nothing while the mask is off.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  // Six vertices make one glyph quad. Render sets the count to zero, so these add to what was
  // counted since then.
  quads_ += int(worldVerts_.size() / 6);
}

// Draws in pixels over whatever the target holds, with y up from the bottom left. Depth testing is
// off, so order alone decides what covers what.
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
  glUniform1f(glGetUniformLocation(program_, "uBevel"), theme_ ? theme_->bevel : 0.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  boundTex_ = textures_->White();
  std::vector<Canvas*> roots;
  // Only roots are listed. Walk reaches nested canvases through their parents, and listing them
  // here would draw them twice.
  for (Canvas* cv : FindObjectsOfType<Canvas>())
    if (cv->enabled() && cv->isRootCanvas() && cv->renderMode != RenderMode::WorldSpace) roots.push_back(cv);
  // Stable, so canvases with equal sortingOrder keep the order in which they were found and do not
  // swap because of the sort.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* cv : roots) Walk(cv->gameObject());
  // Draws the last batch while its clip still holds; SetClip alone would not do it when no clip is
  // on.
  Flush();
  // A scissor left on would cut later passes, and even clears, to the last graphic's mask.
  SetClip(nullptr);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace eng::win
