#pragma once
// Where the cameras draw before the HUD: an offscreen target of the render
// scale's size, multisampled as the pipeline asks (never on a software
// rasteriser) and in half floats while it
// supports HDR; resolved and scaled up onto the window, with the bloom of
// the enabled global volumes. Internal to the window library.
#include <string>

namespace eng::win {

class FrameTarget {
 public:
  ~FrameTarget();
  bool Init(std::string& error);
  // Binds the target for a window of dw x dh pixels; the size the cameras
  // draw at comes back in w, h. False (and the window's own framebuffer
  // bound) when the target cannot be made.
  bool Begin(int dw, int dh, int& w, int& h);
  // Puts the picture onto the window's framebuffer.
  void End(int dw, int dh);

 private:
  void Release();
  bool Make(int w, int h, int samples, bool hdr);
  unsigned msFbo_ = 0, msColor_ = 0, msDepth_ = 0;  // multisampled, when asked
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;        // resolved (or drawn into)
  unsigned bright_[2] = {0, 0}, brightFbo_[2] = {0, 0};
  unsigned brightProg_ = 0, blurProg_ = 0, compositeProg_ = 0, vao_ = 0;
  int w_ = 0, h_ = 0, samples_ = 0;
  bool hdr_ = false, failed_ = false;
};

}  // namespace eng::win
