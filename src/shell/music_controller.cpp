/*
 * Plays one track at a time through a single audio source. OnEnable picks the opening track and
 * sets the stored volume; Update then watches for the source to stop and draws the next regular
 * track.
 */
#include "shell/music_controller.h"

#include "platform/audio/audio.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/math/random.h"
#include "platform/store/player_prefs.h"
#include "shell/core/keys.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(MusicController);
ENG_STATIC_RESET([] { MusicController::obj = nullptr; });

void MusicController::Awake() { obj = this; }

void MusicController::PlayTrack(size_t index) {
  AudioSource* s = musicAudioSource.get();
  // A missing source or an index past the list leaves the current sound untouched.
  if (!s || index >= musicAudioClipsNames.size()) return;
  s->clip = Resources::Load<AudioClip>("Music/" + musicAudioClipsNames[index]);
  s->Play();
}

void MusicController::OnEnable() {
  if (musicAudioClipsNames.empty()) return;
  const bool resumed = keys::TutorialPassed.IsSet() && keys::GasStationPassed.IsSet();
  currentClip = resumed ? Random::Range(0, 4) : 0;  // the tutorial opens with the first track
  if (AudioSource* s = musicAudioSource.get()) s->volume = keys::MusicVolume.Get();
  PlayTrack(size_t(currentClip));
  playbackStarted = true;
}

void MusicController::Update() {
  AudioSource* s = musicAudioSource.get();
  if (!s || s->isPlaying() || !playbackStarted) return;
  // A draw that repeats the last track waits for the next frame's.
  const int next = Random::Range(0, 4);
  if (next == currentClip) return;
  currentClip = next;
  PlayTrack(size_t(next));
}

// Leaves currentClip alone, so the draw after the pursuit avoids the regular track that played
// before it.
void MusicController::PursuitClip() { PlayTrack(4); }

}  // namespace offroad
