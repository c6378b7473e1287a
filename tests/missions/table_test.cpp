// The authored mission table of the game scene, walked row by row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "missions/box_controller.h"
#include "missions/mission_garage_entry_point.h"
#include "missions/mission_start_point.h"
#include "missions/mission_check_point.h"
#include "missions/mission_destination.h"
#include "missions/missions_controller.h"
#include "missions/story.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/install.h"
#include "platform/testing/scoped_world.h"
#include "shell/content_manager.h"
#include "world/world_terrain.h"

namespace offroad {
namespace {

std::string Root() { return std::string(OFFROAD_SOURCE_DIR) + "/assets"; }

bool TemplateExists(const std::string& path) {
  return std::filesystem::exists(Root() + "/resources/" + path + ".json");
}

std::map<std::string, nlohmann::json> Tables() {
  std::map<std::string, nlohmann::json> out;
  for (const auto& e : std::filesystem::directory_iterator(Root() + "/localization")) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    out[e.path().stem().string()] = nlohmann::json::parse(in);
  }
  return out;
}

class MissionTable : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Assets::SetRoot(Root());
    std::string err;
    ASSERT_TRUE(eng::World::Get().LoadSceneList(&err)) << err;
    ASSERT_TRUE(eng::World::Get().LoadSceneNow("Game", &err)) << err;
    mc = MissionsController::obj.get();
    ASSERT_NE(mc, nullptr);
  }
  eng::testing::ScopedWorld world{eng::InstallPhysics};
  MissionsController* mc = nullptr;
  const Mission& M(int id) { return mc->missions[size_t(id)]; }
};

TEST_F(MissionTable, EveryRowHasItsPointsTemplatesAndTerms) {
  ASSERT_GE(mc->missions.size(), 69u);
  const auto tables = Tables();
  ASSERT_FALSE(tables.empty());
  for (size_t i = 0; i < mc->missions.size(); ++i) {
    const Mission& m = mc->missions[i];
    const int id = int(i);
    SCOPED_TRACE("mission " + std::to_string(id));
    for (const auto& [lang, table] : tables) {
      EXPECT_TRUE(table.contains(m.missionTitle)) << lang << " lacks " << m.missionTitle;
      EXPECT_TRUE(table.contains(m.missionDescription)) << lang << " lacks " << m.missionDescription;
    }
    // Missions 0 to 2 are started by the tutorial, not offered.
    if (id <= 2) EXPECT_FALSE(m.startPoint);
    else ASSERT_TRUE(m.startPoint && m.startPoint->GetComponent<MissionStartPoint>());
    // The race is run in its own scene; every other mission ends somewhere.
    if (id != 20) EXPECT_TRUE(m.destinationPoint);
    if (id > 1 && id != 20) EXPECT_TRUE(m.destinationPoint && m.destinationPoint->GetComponent<MissionDestination>());
    for (const auto& cp : m.checkPoints) EXPECT_TRUE(cp && cp->GetComponent<MissionCheckPoint>());
    if (m.missionToActivate != 0) {
      ASSERT_TRUE(mc->IsValidMission(m.missionToActivate));
      EXPECT_TRUE(M(m.missionToActivate).startPoint) << "chain target without a start point";
    }
    if (m.hasPassenger) EXPECT_TRUE(TemplateExists("MissionsCharacters/" + m.passengerTemplateName));
    if (m.BoxNeed() > 0) {
      EXPECT_TRUE(TemplateExists("Boxes/" + BoxController::GetResolvedBoxResourceName(m.boxToActivateName, m.employer, nullptr)));
      EXPECT_LE(m.BoxNeed(), 4) << "more cargo than any car carries";
    }
    if (m.toyId != 0) EXPECT_TRUE(ContentManager::obj->ToyAt(m.toyId));
    auto character = [&](const std::string& name) {
      if (!name.empty()) EXPECT_TRUE(TemplateExists("Characters/" + name)) << name;
    };
    if (auto* s = m.startPoint ? m.startPoint->GetComponent<MissionStartPoint>() : nullptr) character(s->characterName);
    for (const auto& cp : m.checkPoints)
      if (auto* c = cp ? cp->GetComponent<MissionCheckPoint>() : nullptr) character(c->characterName);
    if (auto* d = m.destinationPoint ? m.destinationPoint->GetComponent<MissionDestination>() : nullptr)
      character(d->characterName);
  }
}

TEST_F(MissionTable, TheIdsKeepTheRolesTheEngineGivesThem) {
  EXPECT_EQ(M(0).employer, Employer::Tutorial);
  EXPECT_EQ(M(20).employer, Employer::Racing);
  ASSERT_TRUE(M(20).startPoint);
  // Mission 3 is offered right after the tutorial: its cargo fits car 0.
  EXPECT_LE(M(3).BoxNeed(), ContentManager::obj->cars[0].numberOfBoxes);
  // The police story.
  ASSERT_EQ(M(64).checkPoints.size(), 3u);
  auto* ufo = M(64).checkPoints[1]->GetComponent<MissionCheckPoint>();
  EXPECT_EQ(ufo->characterName, "UFO");
  EXPECT_TRUE(ufo->needCharacterParent);
  EXPECT_TRUE(M(64).startPoint->GetComponent<MissionGarageEntryPoint>());
  ASSERT_FALSE(M(65).checkPoints.empty());
  EXPECT_TRUE(M(65).checkPoints[0]->GetComponent<MissionGarageEntryPoint>());
  for (int id = 64; id <= 68; ++id) EXPECT_EQ(M(id).employer, Employer::Police) << id;
  // Mission 15 hands its destination's character to the racing entry.
  EXPECT_EQ(M(15).destinationPoint->GetComponent<MissionDestination>()->characterName,
            M(20).startPoint->GetComponent<MissionStartPoint>()->characterName);
  // A Vinnie job ends in the empty-tank panel.
  bool fuelRun = false;
  for (const Mission& m : mc->missions)
    fuelRun = fuelRun || (m.employer == Employer::Vinnie && m.startPoint && m.startPoint->name.find("Fuel") != std::string::npos);
  EXPECT_TRUE(fuelRun);
}

TEST_F(MissionTable, TheChainFromTheTutorialReachesEveryUnlockAndEveryTownJob) {
  std::set<int> reached;
  for (int id = 2; id != 0 && !reached.count(id); id = M(id).missionToActivate) reached.insert(id);
  for (int unlock : {6, 8, 10, 12, 15}) EXPECT_TRUE(reached.count(unlock)) << unlock;
  // Office and Citizen jobs are only ever offered down the chain; presents too.
  for (size_t i = 3; i < mc->missions.size(); ++i) {
    const Employer e = mc->missions[i].employer;
    if (e == Employer::Office || e == Employer::Citizen || e == Employer::SantaClaus)
      EXPECT_TRUE(reached.count(int(i))) << "mission " << i << " is never offered";
  }
  // Every location and story employer has work once it opens.
  for (Employer e : {Employer::Harbor, Employer::WaterDelivery, Employer::Farmer, Employer::CarService, Employer::Vinnie}) {
    bool any = false;
    for (const Mission& m : mc->missions) any = any || m.employer == e;
    EXPECT_TRUE(any) << int(e);
  }
}

// Each point of the world belongs to one row: a point no row names would
// carry mission 0 into an offer, one shared by two rows the other's id.
TEST_F(MissionTable, EveryPointInTheWorldIsOneMissionsAndNamesIt) {
  std::map<eng::GameObject*, std::string> owner;
  auto claim = [&](eng::GameObject* p, int id, const std::string& role) {
    if (!p) return;
    const std::string who = "mission " + std::to_string(id) + " " + role;
    auto [it, fresh] = owner.emplace(p, who);
    EXPECT_TRUE(fresh) << p->name << " is both " << it->second << " and " << who;
  };
  for (size_t i = 0; i < mc->missions.size(); ++i) {
    const Mission& m = mc->missions[i];
    claim(m.startPoint.get(), int(i), "start");
    for (size_t c = 0; c < m.checkPoints.size(); ++c) claim(m.checkPoints[c].get(), int(i), "checkpoint " + std::to_string(c));
    claim(m.destinationPoint.get(), int(i), "destination");
  }
  for (auto* p : eng::FindObjectsOfType<MissionStartPoint>(true))
    EXPECT_TRUE(owner.count(p->gameObject())) << p->gameObject()->name << " is no mission's start";
  for (auto* p : eng::FindObjectsOfType<MissionCheckPoint>(true))
    EXPECT_TRUE(owner.count(p->gameObject())) << p->gameObject()->name << " is no mission's checkpoint";
  for (auto* p : eng::FindObjectsOfType<MissionDestination>(true))
    EXPECT_TRUE(owner.count(p->gameObject())) << p->gameObject()->name << " is no mission's destination";
  // Offered and started, every point carries its own row's id.
  for (size_t i = 3; i < mc->missions.size(); ++i) {
    const int id = int(i);
    mc->AssignMissionStartPoint(id);
    auto* s = M(id).startPoint->GetComponent<MissionStartPoint>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->missionId, id);
    EXPECT_TRUE(mc->IsValidMission(s->missionId));
  }
}

// A new player starts with the tutorial's three missions; from there the
// chain, the locations its missions open and the stories must reach every row.
TEST_F(MissionTable, EveryMissionIsReachedFromANewPlayersStart) {
  // The map's unlocks: the mission whose destination opens each location.
  const std::map<int, Employer> opens = {{6, Employer::Harbor}, {8, Employer::WaterDelivery}, {10, Employer::CarService},
                                         {12, Employer::Farmer}, {story::kRacingUnlock, Employer::Racing}};
  std::set<int> reached = {0, 1, 2};
  std::set<Employer> open;
  for (bool grew = true; grew;) {
    grew = false;
    auto reach = [&](int id) {
      if (id != 0 && mc->IsValidMission(id) && reached.insert(id).second) grew = true;
    };
    for (int id : std::set<int>(reached)) {
      reach(M(id).missionToActivate);
      if (auto it = opens.find(id); it != opens.end()) open.insert(it->second);
      // The harbour opens the police story; its end opens Vinnie's garage.
      if (id == 6) reach(story::kPoliceStory);
      if (id == story::kStoryFinale) open.insert(Employer::Vinnie);
      if (id == story::kPoliceStory) open.insert(Employer::Police);
    }
    if (open.count(Employer::Racing)) reach(story::kRacingOffer);
    // An open location offers its missions one after another.
    for (size_t i = 0; i < mc->missions.size(); ++i)
      if (open.count(mc->missions[i].employer) && mc->missions[i].employer != Employer::Racing) reach(int(i));
  }
  for (size_t i = 0; i < mc->missions.size(); ++i) EXPECT_TRUE(reached.count(int(i))) << "mission " << i << " is never offered";
}

// What the car's cargo restore takes for granted of the story rows.
TEST_F(MissionTable, TheStoryCargoIsWhereItsRestoreLooksForIt) {
  auto cargo = [&](int id) {
    std::vector<std::string> out;
    for (const auto& cp : M(id).checkPoints) {
      auto* c = cp->GetComponent<MissionCheckPoint>();
      out.push_back(c && c->numberOfBoxes > 0 ? c->boxToActivateName : "");
    }
    return out;
  };
  // The UFO is loaded once, at the haul's third checkpoint.
  EXPECT_EQ(cargo(story::kUfoHaul), (std::vector<std::string>{"", "", "UFO"}));
  // One wreck piece at each of the errand's three checkpoints, so every
  // stored progress, the third piece's too, is one a player can be at.
  EXPECT_EQ(cargo(story::kScientistErrand),
            (std::vector<std::string>{"UfoWreckPiece0", "UfoWreckPiece1", "UfoWreckPiece2"}));
}

TEST_F(MissionTable, EveryPointStandsOnTheGroundInsideTheMap) {
  ASSERT_TRUE(WorldTerrain::obj && WorldTerrain::obj->loaded());
  const WorldTerrain& t = *WorldTerrain::obj;
  const float lo = t.minCorner().x, hi = lo + t.size();
  for (size_t i = 0; i < mc->missions.size(); ++i) {
    const Mission& m = mc->missions[i];
    std::vector<eng::GameObject*> points;
    if (m.startPoint) points.push_back(m.startPoint.get());
    for (const auto& cp : m.checkPoints) points.push_back(cp.get());
    if (m.destinationPoint) points.push_back(m.destinationPoint.get());
    for (eng::GameObject* p : points) {
      const eng::Vector3 at = p->transform()->position();
      SCOPED_TRACE(p->name);
      EXPECT_GT(at.x, lo + 50);
      EXPECT_LT(at.x, hi - 50);
      EXPECT_GT(at.z, lo + 50);
      EXPECT_LT(at.z, hi - 50);
      EXPECT_NEAR(at.y, t.HeightAt(at.x, at.z), 0.5) << "the point floats or is buried";
      EXPECT_GT(at.y, t.seaLevel()) << "under water";
    }
  }
}

TEST_F(MissionTable, RewardsFitThePrices) {
  int cheapest = 1 << 30;
  for (const Cars& c : ContentManager::obj->cars)
    if (!c.gemsCar && c.needPointsForCar > 0) cheapest = std::min(cheapest, c.needPointsForCar);
  for (size_t i = 0; i < mc->missions.size(); ++i) {
    const Mission& m = mc->missions[i];
    SCOPED_TRACE("mission " + std::to_string(i));
    // Paid doubled: one job never buys the cheapest car.
    EXPECT_LT(2 * m.coinsReward, cheapest);
    EXPECT_LE(m.gemsReward, 10);
    EXPECT_GE(m.coinsReward, 0);
    if (m.collectibleMission) EXPECT_EQ(m.coinsReward + m.gemsReward + m.xpReward, 0);
  }
}

}  // namespace
}  // namespace offroad
