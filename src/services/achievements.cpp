/*
 * Adds one step to an achievement through the games service, ignoring the result.
 */
#include "services/achievements.h"

#include "platform/services/games_service.h"

namespace offroad {

void Achievements::Increment(const std::string& id) {
  eng::IGamesService::Get().IncrementAchievement(id, 1, [](bool) {});
}

}  // namespace offroad
