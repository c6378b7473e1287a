#include "missions/mission_garage.h"

#include "platform/anim/animator.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/core/statics.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MissionGarageEntryPoint);
ENG_REGISTER_COMPONENT(MissionGarageCameraTrigger);
ENG_REGISTER_COMPONENT(MissionGarageDoorPolice);
ENG_REGISTER_COMPONENT(MissionGarageDoorVinnie);
ENG_STATIC_RESET([] {
  MissionGarageCameraTrigger::obj = nullptr;
  MissionGarageDoorPolice::obj = nullptr;
  MissionGarageDoorVinnie::obj = nullptr;
  FinishPanel::needReward = false;
});

void MissionGarageEntryPoint::OpenGarage(bool) {
  garageOpened = true;
  ++openCount;
}
void MissionGarageEntryPoint::CloseGarage(bool) { ++closeCount; }

void MissionGarageCameraTrigger::Awake() { obj = this; }
void MissionGarageDoorPolice::Awake() { obj = this; }
void MissionGarageDoorVinnie::Awake() { obj = this; }

}  // namespace offroad
