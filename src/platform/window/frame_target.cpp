/*
 * Draws the cameras' picture into an offscreen target and then puts it on the window with bloom
 * and vignette added. Begin works out the size, sample count and colour format from the pipeline
 * settings, has Make rebuild the GL objects when one of these changed, and binds the result. The
 * cameras draw, and then End resolves the samples, blurs the bright parts at half size and
 * composites everything onto framebuffer 0. End belongs only after a Begin that returned true,
 * because it reads the textures that Begin left ready. Init must have compiled the three programs
 * first, and all of it needs the GL context current.
 */
#include "platform/window/frame_target.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/render/settings.h"
#include "platform/render/volume.h"
#include "platform/window/gl_renderer.h"

namespace eng::win {
namespace {

// One triangle covers the screen with no vertex buffer: ids 0, 1 and 2 give p = (0,0), (2,0) and
// (0,2), so the corners lie at (-1,-1), (3,-1) and (-1,3) and vUv runs 0 to 1 over the visible
// part.
const char* kQuadVs = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Only what stands out above the threshold glows.
const char* kBrightFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform float uThreshold;
out vec4 oColor;
void main() {
  vec3 c = texture(uScene, vUv).rgb;
  float l = max(c.r, max(c.g, c.b));
  oColor = vec4(c * max(l - uThreshold, 0.0) / max(l, 1e-4), 1.0);
}
)";

// A blur along one axis, chosen by uStep. The weights add up to 0.227 + 2 x 0.316 + 2 x 0.070 =
// 0.999, so the glow keeps its brightness; change one and the others must make up for it.
const char* kBlurFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSrc;
uniform vec2 uStep;
out vec4 oColor;
void main() {
  vec3 c = texture(uSrc, vUv).rgb * 0.227;
  c += (texture(uSrc, vUv + uStep * 1.385).rgb + texture(uSrc, vUv - uStep * 1.385).rgb) * 0.316;
  c += (texture(uSrc, vUv + uStep * 3.231).rgb + texture(uSrc, vUv - uStep * 3.231).rgb) * 0.070;
  oColor = vec4(c, 1.0);
}
)";

// The vignette leaves the middle alone and is full in the corners, where d is (0.5, 0.5) and
// dot(d, d) * 2 is 1. The sum is clipped to 1 because the window cannot show more.
const char* kCompositeFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform float uBloomIntensity;
uniform float uVignette;
out vec4 oColor;
void main() {
  vec3 c = texture(uScene, vUv).rgb + texture(uBloom, vUv).rgb * uBloomIntensity;
  vec2 d = vUv - 0.5;
  c *= 1.0 - uVignette * smoothstep(0.2, 0.75, dot(d, d) * 2.0);
  oColor = vec4(min(c, vec3(1.0)), 1.0);
}
)";

// The strongest bloom and vignette of the enabled global volumes.
struct Effects {
  // With no volume enabled these defaults mean no effect at all, which is what lets Begin skip the
  // target.
  float bloomIntensity = 0, bloomThreshold = 1, vignette = 0;
};
// Begin and End both call this, so each works from the volumes as they stand at its own call.
Effects GatherEffects() {
  Effects e;
  for (Volume* v : Volume::Enabled()) {
    if (!v->isGlobal || v->weight <= 0) continue;
    // Volumes compete rather than add up: intensity 2 at weight 0.3 counts as 0.6 and beats 0.5 at
    // weight 1. The winner brings its own threshold, unweighted; on a tie the earlier one stays.
    if (Bloom* b = v->profile.TryGetBloom(); b && b->active && b->intensity * v->weight > e.bloomIntensity) {
      e.bloomIntensity = b->intensity * v->weight;
      e.bloomThreshold = b->threshold;
    }
    if (Vignette* g = v->profile.TryGetVignette(); g && g->active)
      e.vignette = std::max(e.vignette, std::clamp(g->intensity * v->weight, 0.0f, 1.0f));
  }
  return e;
}

// Leaves the new texture bound to the active unit. It has no mip levels, so the minifying filter
// must be one that needs none, or the texture would be incomplete.
GLuint ColorTexture(int w, int h, bool hdr) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, hdr ? GL_RGBA16F : GL_RGBA8, w, h, 0, GL_RGBA, hdr ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Without clamping, blur taps past the border would wrap and bring glow in from the opposite
  // edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

}  // namespace

// The GL context must still be current here.
FrameTarget::~FrameTarget() {
  Release();
  for (GLuint p : {brightProg_, blurProg_, compositeProg_})
    if (p) glDeleteProgram(p);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Stops at the first program that fails, with the reason in error. The targets themselves wait for
// Begin, which knows their size.
bool FrameTarget::Init(std::string& error) {
  if (!(brightProg_ = CompileProgram(kQuadVs, kBrightFs, error))) return false;
  if (!(blurProg_ = CompileProgram(kQuadVs, kBlurFs, error))) return false;
  if (!(compositeProg_ = CompileProgram(kQuadVs, kCompositeFs, error))) return false;
  glGenVertexArrays(1, &vao_);
  return true;
}

// Can be called on an empty or half-built target, since GL ignores the name 0 when deleting.
// Zeroing the names and sizes makes the next Begin build afresh.
void FrameTarget::Release() {
  if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
  if (msColor_) glDeleteRenderbuffers(1, &msColor_);
  if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  glDeleteFramebuffers(2, brightFbo_);
  glDeleteTextures(2, bright_);
  msFbo_ = msColor_ = msDepth_ = fbo_ = color_ = depth_ = 0;
  bright_[0] = bright_[1] = brightFbo_[0] = brightFbo_[1] = 0;
  w_ = h_ = samples_ = 0;
}

bool FrameTarget::Make(int w, int h, int samples, bool hdr) {
  Release();
  w_ = w;
  h_ = h;
  samples_ = samples;
  hdr_ = hdr;
  // The multisampled buffer and the texture share this format, because GL resolves samples only
  // between matching colour formats.
  const GLenum format = hdr ? GL_RGBA16F : GL_RGBA8;
  color_ = ColorTexture(w, h, hdr);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  // With MSAA the depth buffer belongs to the multisampled framebuffer; this one then only
  // receives resolved colour.
  if (samples <= 1) {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (samples > 1) {
    glGenRenderbuffers(1, &msColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    glGenRenderbuffers(1, &msDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &msFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  // Bloom works at half size: softer and cheaper.
  for (int i = 0; i < 2; ++i) {
    bright_[i] = ColorTexture(std::max(1, w / 2), std::max(1, h / 2), hdr);
    glGenFramebuffers(1, &brightFbo_[i]);
    glBindFramebuffer(GL_FRAMEBUFFER, brightFbo_[i]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, bright_[i], 0);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // A partly built target is never kept: one incomplete framebuffer releases them all.
  if (!ok) Release();
  return ok;
}

// Returns true when the cameras should draw into the target, and End must then follow. On false, w
// and h hold the window's size.
bool FrameTarget::Begin(int dw, int dh, int& w, int& h) {
  w = dw;
  h = dh;
  if (failed_ || dw <= 0 || dh <= 0) return false;
  auto pipe = QualitySettings::renderPipeline();
  const float scale = pipe ? std::clamp(pipe->renderScale, 0.1f, 2.0f) : 1.0f;
  const int samples = pipe && !SoftwareRasteriser() ? std::clamp(pipe->msaaSampleCount, 1, 8) : 1;
  const bool hdr = pipe ? pipe->supportsHDR : false;
  // Rounded to whole pixels and at least 1: a 1920 x 1080 window at scale 0.5 gives 960 x 540.
  const int tw = std::max(1, int(std::lround(float(dw) * scale))), th = std::max(1, int(std::lround(float(dh) * scale)));
  // Without a smaller scale, MSAA or an effect to add, the window's own
  // framebuffer serves and costs nothing more.
  const Effects fx = GatherEffects();
  // HDR alone does not call for a target, only HDR together with bloom; a vignette does so by
  // itself.
  if (tw == dw && th == dh && samples <= 1 && !(hdr && fx.bloomIntensity > 0) && fx.vignette <= 0) return false;
  // Rebuilding is costly, so it happens only when the size, samples or format differ from the last
  // build, or nothing is built yet.
  if (tw != w_ || th != h_ || samples != samples_ || hdr != hdr_ || !fbo_) {
    if (!Make(tw, th, samples, hdr)) {
      failed_ = true;  // drawn straight onto the window from now on, and said once
      Log::Warning("window: no offscreen target; render scale, MSAA and bloom are off");
      return false;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo_ ? msFbo_ : fbo_);
  glViewport(0, 0, w_, h_);
  // A scissor box left on would limit the clear to part of the target.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.05f, 0.05f, 0.06f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  w = w_;
  h = h_;
  return true;
}

// Leaves depth testing, blending and culling off, and framebuffer 0 bound, so later drawing must
// set the state it needs.
void FrameTarget::End(int dw, int dh) {
  if (msFbo_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    // Averages the samples into the plain texture, since the shaders here read ordinary 2D
    // textures. Both rectangles must be the same size for a multisampled source.
    glBlitFramebuffer(0, 0, w_, h_, 0, 0, w_, h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(vao_);
  glActiveTexture(GL_TEXTURE0);
  // Bloom needs the HDR target the pipeline gives it.
  const Effects fx = GatherEffects();
  const bool bloom = hdr_ && fx.bloomIntensity > 0;
  // The glow goes from the scene to bright_[0], across into bright_[1] and down back into
  // bright_[0]. A pass must not read the texture it draws into, hence the two.
  if (bloom) {
    const int bw = std::max(1, w_ / 2), bh = std::max(1, h_ / 2);
    glViewport(0, 0, bw, bh);
    glBindFramebuffer(GL_FRAMEBUFFER, brightFbo_[0]);
    glUseProgram(brightProg_);
    glUniform1i(glGetUniformLocation(brightProg_, "uScene"), 0);
    glUniform1f(glGetUniformLocation(brightProg_, "uThreshold"), fx.bloomThreshold);
    glBindTexture(GL_TEXTURE_2D, color_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glUseProgram(blurProg_);
    glUniform1i(glGetUniformLocation(blurProg_, "uSrc"), 0);
    // One blur across and one down, with taps two texels apart: soft enough at half size.
    glBindFramebuffer(GL_FRAMEBUFFER, brightFbo_[1]);
    glUniform2f(glGetUniformLocation(blurProg_, "uStep"), 2.0f / float(bw), 0);
    glBindTexture(GL_TEXTURE_2D, bright_[0]);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_FRAMEBUFFER, brightFbo_[0]);
    glUniform2f(glGetUniformLocation(blurProg_, "uStep"), 0, 2.0f / float(bh));
    glBindTexture(GL_TEXTURE_2D, bright_[1]);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, dw, dh);
  glUseProgram(compositeProg_);
  glUniform1i(glGetUniformLocation(compositeProg_, "uScene"), 0);
  glUniform1i(glGetUniformLocation(compositeProg_, "uBloom"), 1);
  // The programs keep their uniforms between frames, so the intensity is set to 0 when bloom is
  // off; otherwise an old glow would be added from bright_[0].
  glUniform1f(glGetUniformLocation(compositeProg_, "uBloomIntensity"), bloom ? fx.bloomIntensity : 0.0f);
  glUniform1f(glGetUniformLocation(compositeProg_, "uVignette"), fx.vignette);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, bright_[0]);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace eng::win
