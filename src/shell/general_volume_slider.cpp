/*
 * Links the slider to the stored volume: enabling loads the key into the slider, ApplyVolume
 * writes the slider's value to the key and the listener, and disabling may pass the stored volume
 * on to the ads.
 */
#include "shell/general_volume_slider.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/core/reflect_json.h"
#include "platform/services/ads.h"
#include "platform/ui/controls.h"
#include "services/ads_manager.h"
#include "shell/core/keys.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(GeneralVolumeSlider);

void GeneralVolumeSlider::OnEnable() {
  // Set without notification, so that loading the value does not count as a change by the player.
  if (generalVolumeSlider) generalVolumeSlider->SetValueWithoutNotify(keys::GeneralVolume.Get());
}

void GeneralVolumeSlider::ApplyVolume() {
  if (!generalVolumeSlider) return;
  const float v = generalVolumeSlider->value();
  keys::GeneralVolume.Set(v);
  AudioListener::volume = v;
}

void GeneralVolumeSlider::OnDisable() {
  // The ads play at the game's volume when the remote configuration says so.
  if (AdsManager::ads_volume_mode == 1) IAds::Get().SetAppVolume(std::clamp(keys::GeneralVolume.Get(), 0.0f, 1.0f));
}

}  // namespace offroad
