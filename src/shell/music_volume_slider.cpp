/*
 * Keeps the slider, the stored volume and the playing source in step.
 */
#include "shell/music_volume_slider.h"

#include "platform/audio/audio.h"
#include "platform/core/reflect_json.h"
#include "platform/ui/controls.h"
#include "shell/core/keys.h"
#include "shell/music_controller.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(MusicVolumeSlider);

void MusicVolumeSlider::OnEnable() {
  // Set without notifying, so that displaying the stored value doesn't count as a change by the
  // player.
  if (musicVolumeSlider) musicVolumeSlider->SetValueWithoutNotify(keys::MusicVolume.Get());
}

void MusicVolumeSlider::ApplyVolume() {
  if (!musicVolumeSlider) return;
  const float v = musicVolumeSlider->value();
  keys::MusicVolume.Set(v);
  // The volume is already stored, so a missing controller loses nothing.
  if (MusicController* m = MusicController::obj.get())
    if (AudioSource* s = m->musicAudioSource.get()) s->volume = v;
}

}  // namespace offroad
