#pragma once
// The audio model played for real through OpenAL Soft: the default device
// for a window, or a loopback device that renders the same mix on the frame
// clock into a WAV file, so a headless run can be listened to and measured.
// Nothing is opened unless asked: tests and plain headless runs stay silent.
#include <string>

namespace eng {

class AudioClip;
class AudioSource;

class AudioOut {
 public:
  // The default playback device. False with `error`; the game then plays
  // silently.
  static bool OpenDevice(std::string& error);
  // The mix as 16-bit PCM, `channels` 1 or 2, at `rate` Hz, written to
  // `wavPath` as the frames run (the header is finished by Close).
  static bool OpenLoopback(const std::string& wavPath, int rate, int channels, std::string& error);
  static void Close();
  static bool IsOpen();
  // The frame's sources, listener and mixer effects to the device; a
  // loopback renders `dt` seconds of the mix.
  static void Update(float dt);
  // Sample frames rendered so far by a loopback.
  static long long renderedFrames();

  // From the destructors of the model.
  static void ForgetSource(const AudioSource* s);
  static void ForgetClip(const AudioClip* c);
};

}  // namespace eng
