// Scene and template files: loading, references, overrides, bindings, errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/reflect_json.h"
#include "platform/core/world.h"
#include "platform/testing/scoped_world.h"

namespace eng {
namespace {

// Writes small JSON scene and template files to a temporary folder, loads them into a world and
// checks the resulting objects or the error text. Holder and Roster describe their fields and
// methods to a visitor through Visit, and registration lets a file name them as component types.
// SceneFiles points Assets at the folder before a test writes and loads its files. Loading builds
// the whole file and resolves its references before Awake runs, so a file that fails leaves no
// objects and calls no hooks. Hooks report into g_calls, which is cleared before each test.
enum class Drive { AllWheel, Front, Rear };
}  // namespace
}  // namespace eng
// The strings pair with the enumerators by position, so a new enumerator needs its string at the
// same place. The macro takes the qualified name at global scope, which is why the namespaces
// close before it and reopen after.
ENG_ENUM_NAMES(eng::Drive, "AllWheel", "Front", "Rear");

namespace eng {
namespace {

// A plain record without registration: Visit alone lets it load as an element of a list. A key may
// be left out, as the "truck" entry does with its price.
struct Entry {
  std::string name;
  int price = 0;
  template <class V>
  void Visit(V& v) {
    v.field("name", name);
    v.field("price", price);
  }
};

// Global because the loader creates the components itself, so a test has no pointer to them before
// their Awake has run.
std::vector<std::string> g_calls;

class Holder : public Behaviour {
 public:
  int count = 0;
  float ratio = 0;
  Drive drive = Drive::AllWheel;
  Vector3 offset{0, 0, 0};
  std::vector<Entry> entries;
  Ref<GameObject> other;
  Ref<Holder> peer;
  Ref<Transform> spot;
  AnimationCurve curve;
  LayerMask mask;
  EventList<> onFire;
  void Awake() override { g_calls.push_back(name() + ".Awake"); }
  void Start() override { g_calls.push_back(name() + ".Start"); }
  void Add(int n) { count += n; }
  void Ping() { g_calls.push_back(name() + ".Ping"); }
  template <class V>
  void Visit(V& v) {
    // The strings given to the visitor are the JSON keys. A key in the file that matches none of
    // them fails the load, as the "cnt" case shows.
    v.field("count", count);
    v.field("ratio", ratio);
    v.field("drive", drive);
    v.field("offset", offset);
    v.field("entries", entries);
    v.field("other", other);
    v.field("peer", peer);
    v.field("spot", spot);
    v.field("curve", curve);
    v.field("mask", mask);
    v.field("onFire", onFire);
    // Registering a method under a name is what lets an event binding in a file call it. A name
    // that is not listed here fails the load.
    v.method("Add", &Holder::Add);
    v.method("Ping", &Holder::Ping);
  }
};
// Makes the class known under "type": "Holder". The behaviours declared inside tests lack this and
// are added through AddComponent instead.
ENG_REGISTER_COMPONENT(Holder);

class Roster : public Behaviour {
 public:
  // The references are elements of a vector, so replacing the list moves the storage that a
  // pending reference would be written to. The test of a field set twice depends on this.
  std::vector<Ref<GameObject>> members;
  Color tint{1, 1, 1, 1};
  template <class V>
  void Visit(V& v) {
    v.field("members", members);
    v.field("tint", tint);
  }
};
ENG_REGISTER_COMPONENT(Roster);

class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    // The process id and test name give each test its own folder, so neither another test nor a
    // parallel run of the program can change its files.
    root_ = std::filesystem::temp_directory_path() /
            ("offroad-scene-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_ / "scenes");
    std::filesystem::create_directories(root_ / "resources" / "Things");
    // Must come before the first load, since scene, template and layer files are looked up under
    // this root. The files themselves may be written later.
    Assets::SetRoot(root_.string());
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // The temporary stream closes at the end of the statement, so the text is on disk before a load
  // reads it. An existing file is replaced. Folders are not created, so rel must lie in one that
  // SetUp made.
  void Write(const std::string& rel, const std::string& text) {
    std::ofstream(root_ / rel) << text;
  }
  // Loads at once, unlike SceneManager::LoadScene, which waits for the end of the frame. The
  // caller's err is overwritten on success too, so a string used for several loads holds no old
  // message.
  bool Load(const std::string& name, std::string* err = nullptr) {
    std::string e;
    bool ok = World::Get().LoadSceneNow(name, &e);
    if (err) *err = e;
    return ok;
  }
  testing::ScopedWorld sw;
  std::filesystem::path root_;
};

// Object 1 refers to object 2, which comes later in the file, so references are resolved after the
// objects exist. The field's type decides what "@2" means: the object itself for other, its Holder
// for peer. A path after the id, as in "@2/Spot", leads to a child.
TEST_F(SceneFiles, FieldsReferencesAndRecordsLoad) {
  Write("scenes/A.json", R"({"objects": [
    {"id": 1, "name": "First", "components": [{"type": "Holder", "count": 3, "ratio": 0.5, "drive": "Rear",
       "offset": [1, 2, 3], "entries": [{"name": "jeep", "price": 100}, {"name": "truck"}],
       "other": "@2", "peer": "@2", "spot": "@2/Spot", "curve": [[0, 0], [1, 10]], "mask": ["Default", "UI"]}]},
    {"id": 2, "name": "Second", "transform": {"position": [0, 1, 0], "rotation": [0, 90, 0]},
     "components": [{"type": "Holder"}],
     "children": [{"name": "Spot", "transform": {"position": [0, 0, 2]}}]}
  ]})");
  ASSERT_TRUE(Load("A"));
  auto* h = GameObject::Find("First")->GetComponent<Holder>();
  GameObject* second = GameObject::Find("Second");
  EXPECT_EQ(h->count, 3);
  EXPECT_FLOAT_EQ(h->ratio, 0.5f);
  EXPECT_EQ(h->drive, Drive::Rear);
  EXPECT_EQ(h->offset, Vector3(1, 2, 3));
  ASSERT_EQ(h->entries.size(), 2u);
  EXPECT_EQ(h->entries[1].name, "truck");
  EXPECT_EQ(h->entries[0].price, 100);
  EXPECT_EQ(h->other.get(), second);
  EXPECT_EQ(h->peer.get(), second->GetComponent<Holder>());
  EXPECT_EQ(h->spot.get(), second->transform()->Find("Spot"));
  // The curve has keys at (0, 0) and (1, 10), so halfway it gives 5.
  EXPECT_FLOAT_EQ(h->curve.Evaluate(0.5f), 5.0f);
  // Names become bits by layer number: Default is 0 and UI is 5, so the mask is 1 + 32 = 33.
  EXPECT_EQ(h->mask.value, (1 << 0) | (1 << 5));
  // Spot sits 2 m ahead of Second, which faces +x after its 90 degree turn.
  Vector3 p = h->spot->position();
  // The turn about y takes Spot's local (0, 0, 2) to (2, 0, 0), and Second's own (0, 1, 0) is
  // added. A tolerance is needed because the rotation is computed in floating point.
  EXPECT_NEAR(p.x, 2, 1e-5);
  EXPECT_NEAR(p.y, 1, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  EXPECT_EQ(World::Get().activeScene().name, "A");
}

TEST_F(SceneFiles, LayerNamesComeFromTheAssetsFolder) {
  // A layer's number is its index in the list, and null keeps an unnamed place. Props is the ninth
  // entry, so it is layer 8, and the mask of Props and Default is 256 + 1.
  Write("layers.json", R"({"layers": ["Default", null, "Ignore Raycast", null, null, null, null, null, "Props"]})");
  Write("scenes/A.json", R"({"objects": [{"name": "Crate", "layer": "Props",
    "components": [{"type": "Holder", "mask": ["Props", "Default"]}]}]})");
  ASSERT_TRUE(Load("A"));
  GameObject* crate = GameObject::Find("Crate");
  EXPECT_EQ(crate->layer(), 8);
  EXPECT_EQ(crate->GetComponent<Holder>()->mask.value, (1 << 8) | 1);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), -1) << "the file's table replaces the built-in names";
  Write("scenes/B.json", R"({"objects": [{"name": "X", "layer": "Nope"}]})");
  std::string err;
  EXPECT_FALSE(Load("B", &err));
  EXPECT_NE(err.find("unknown layer 'Nope'"), std::string::npos) << err;
}

TEST_F(SceneFiles, AwakeRunsInFileOrderAfterTheWholeFileIsBuilt) {
  // Late comes first in the file but is the child of Early, so the expected order tells file order
  // apart from parent-before-child order.
  Write("scenes/A.json", R"({"objects": [
    {"id": 5, "name": "Late", "parent": 6, "components": [{"type": "Holder", "peer": "@6"}]},
    {"id": 6, "name": "Early", "components": [{"type": "Holder"}]}
  ]})");
  ASSERT_TRUE(Load("A"));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Late.Awake", "Early.Awake"}));
  sw.Frames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Late.Awake", "Early.Awake", "Late.Start", "Early.Start"}))
      << "every Awake of the file before any Start";
  EXPECT_EQ(GameObject::Find("Late")->transform()->parent(), GameObject::Find("Early")->transform());
}

TEST_F(SceneFiles, ErrorsNameFileObjectAndFieldAndLeaveNothing) {
  struct Case {
    const char* json;
    const char* expect;
  };
  // Each text is wrong in one place, and expect is the part of the message that names it.
  // 18446744073709551615 is 2^64 - 1, which parses as an integer but does not fit the int field;
  // 1e300 is a valid double that does not fit either.
  const Case cases[] = {
      {R"({"objects": [{"id": 1, "name": "X", "components": [{"type": "Nope"}]}]})", "object 'X' (id 1): component 'Nope': unknown component type"},
      {R"({"objects": [{"id": 1, "name": "X", "components": [{"type": "Holder", "cnt": 1}]}]})", "component 'Holder': unknown field 'cnt'"},
      {R"({"objects": [{"id": 1, "name": "X", "components": [{"type": "Holder", "count": "3"}]}]})", "field 'count': expected a whole number"},
      {R"({"objects": [{"id": 1, "name": "X", "components": [{"type": "Holder", "count": 18446744073709551615}]}]})", "field 'count': value 18446744073709551615 is out of range"},
      {R"({"objects": [{"id": 1, "name": "X", "components": [{"type": "Holder", "count": 1e300}]}]})", "field 'count': value 1e+300 is out of range"},
      {R"({"objects": [{"id": 1, "name": "X", "components": [{"type": "Holder", "entries": [{"price": 1.5}]}]}]})", "field 'entries[0].price'"},
      {R"({"objects": [{"id": 1, "name": "X", "components": [{"type": "Holder", "drive": "Sideways"}]}]})", "unknown value \"Sideways\""},
      {R"({"objects": [{"id": 1, "name": "X", "components": [{"type": "Holder", "other": "@9"}]}]})", "field 'other': no object with id 9"},
      {R"({"objects": [{"id": 1, "name": "X", "components": [{"type": "Holder", "onFire": [{"target": "@1", "component": "Holder", "method": "Jump"}]}]}]})", "has no method 'Jump'"},
      {R"({"objects": [{"id": 1, "name": "X"}, {"id": 1, "name": "Y"}]})", "duplicate id 1"},
      {R"({"objects": [{"id": 1, "name": "X", "components": [{"type": "Holder", "offset": {"x": 1, "q": 2}}]}]})", "field 'offset': unknown component 'q'"},
      // Too large for a double: the parser's own range error, not an abort.
      {R"({"objects": [{"id": 1, "name": "X", "components": [{"type": "Holder", "ratio": 1e400}]}]})", "number overflow"},
  };
  for (const Case& c : cases) {
    Write("scenes/Bad.json", c.json);
    std::string err;
    EXPECT_FALSE(Load("Bad", &err)) << c.json;
    EXPECT_NE(err.find("Bad.json"), std::string::npos) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    // The world was empty before the loop and every load in it fails, so a single object here
    // would be a leftover of a half-built file.
    EXPECT_TRUE(World::Get().objects().empty()) << "a failed load leaves no object behind";
    EXPECT_TRUE(g_calls.empty()) << "no hook ran";
  }
}

TEST_F(SceneFiles, TemplatesInstantiateWithOverrides) {
  // Ids are local to their file: "@2" here means the Lid, while the scene below has its own
  // numbers from 10 on. The overrides in the scene change count from 1 to 4 on the root and,
  // through the path, from 7 to 8 on the Lid.
  Write("resources/Things/Crate.json", R"({"objects": [
    {"id": 1, "name": "Crate", "components": [{"type": "Holder", "count": 1, "peer": "@2"}],
     "children": [{"id": 2, "name": "Lid", "components": [{"type": "Holder", "count": 7}]}]}
  ]})");
  Write("scenes/A.json", R"({"objects": [
    {"id": 10, "name": "Target"},
    {"id": 11, "name": "MyCrate", "template": "Things/Crate", "transform": {"position": [5, 0, 0]},
     "overrides": [{"component": "Holder", "fields": {"count": 4, "other": "@10"}},
                   {"path": "Lid", "component": "Holder", "fields": {"count": 8}}]},
    {"id": 12, "template": "Things/Crate"}
  ]})");
  ASSERT_TRUE(Load("A"));
  GameObject* crate = GameObject::Find("MyCrate");
  ASSERT_NE(crate, nullptr);
  auto* h = crate->GetComponent<Holder>();
  EXPECT_EQ(h->count, 4);
  EXPECT_EQ(h->other.get(), GameObject::Find("Target")) << "override references resolve in the scene";
  EXPECT_EQ(h->peer.get(), crate->transform()->Find("Lid")->gameObject()->GetComponent<Holder>())
      << "template references resolve in the template";
  EXPECT_EQ(h->peer->count, 8);
  EXPECT_EQ(crate->transform()->position(), Vector3(5, 0, 0));
  // MyCrate took the name given in the scene, so the object found under the template's name must
  // be instance 12.
  GameObject* unnamed = GameObject::Find("Crate");
  ASSERT_NE(unnamed, nullptr) << "an instance written without a name keeps the template's";
  EXPECT_NE(unnamed, crate);

  auto prefab = Resources::Load<Prefab>("Things/Crate");
  ASSERT_TRUE(prefab);
  GameObject* copy = Instantiate(prefab);
  ASSERT_NE(copy, nullptr);
  // The count is the template's own 1 and not 4, so overriding an instance did not change the
  // template.
  EXPECT_EQ(copy->GetComponent<Holder>()->count, 1);
  EXPECT_EQ(Resources::Load<Prefab>("Things/Missing"), nullptr);
  // scenes/A.json does exist at that relative place, so the null comes from refusing the path and
  // not from a missing file.
  EXPECT_EQ(Resources::Load<Prefab>("../scenes/A"), nullptr) << "paths stay inside the resources folder";
}

TEST_F(SceneFiles, BindingsCallRegisteredMethods) {
  Write("scenes/A.json", R"({"objects": [
    {"id": 1, "name": "Wallet", "components": [{"type": "Holder"}]},
    {"id": 2, "name": "Btn", "components": [{"type": "Holder", "onFire": [
       {"target": "@1", "component": "Holder", "method": "Add", "arg": 100},
       {"target": "@1", "component": "Holder", "method": "Ping"}]}]}
  ]})");
  ASSERT_TRUE(Load("A"));
  auto* btn = GameObject::Find("Btn")->GetComponent<Holder>();
  // Runs both bindings on Wallet, not on Btn which owns the event. The "arg" of 100 becomes the
  // int parameter of Add, and Ping takes none.
  btn->onFire.Invoke();
  EXPECT_EQ(GameObject::Find("Wallet")->GetComponent<Holder>()->count, 100);
  EXPECT_EQ(g_calls.back(), "Wallet.Ping");
}

TEST_F(SceneFiles, SceneLoadKeepsDontDestroyOnLoadAndRunsAtFrameEnd) {
  Write("scenes/index.json", R"({"scenes": ["A", "B"]})");
  Write("scenes/A.json", R"({"objects": [{"name": "Keeper", "components": [{"type": "Holder"}]}, {"name": "Gone"}]})");
  Write("scenes/B.json", R"({"objects": [{"name": "Fresh"}]})");
  ASSERT_TRUE(World::Get().LoadSceneList(nullptr));
  ASSERT_TRUE(Load("A"));
  DontDestroyOnLoad(GameObject::Find("Keeper"));
  Ref<GameObject> gone = GameObject::Find("Gone");
  // The number is an index into the scene list, so 1 means "B". Nothing is unloaded until the
  // frame ends, so code later in the frame can still use the old objects.
  SceneManager::LoadScene(1);
  EXPECT_TRUE(gone) << "a load takes effect at the end of the frame";
  sw.Frames(1);
  EXPECT_FALSE(gone);
  EXPECT_NE(GameObject::Find("Keeper"), nullptr);
  EXPECT_NE(GameObject::Find("Fresh"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "B");
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);

  // A number beyond a double in the list is a clear error, not an abort.
  Write("scenes/index.json", R"({"scenes": ["A", 1e400]})");
  std::string err;
  EXPECT_FALSE(World::Get().LoadSceneList(&err));
  EXPECT_NE(err.find("index.json"), std::string::npos) << err;
  // The list loaded first had two scenes, and it stays in use when its replacement cannot be read.
  EXPECT_EQ(World::Get().sceneList().size(), 2u) << "a bad list keeps the one loaded";
}


TEST_F(SceneFiles, FailedInstantiateFreesOnlyWhatItBuilt) {
  struct Mark : Behaviour {
    bool* destroyed = nullptr;
    void OnDestroy() override { *destroyed = true; }
  };
  Write("resources/Things/Broken.json", R"({"objects": [{"name": "B", "components": [{"type": "Nope"}]}]})");
  bool destroyed = false;
  GameObject* a = GameObject::Create("a");
  a->AddComponent<Mark>()->destroyed = &destroyed;
  Ref<GameObject> ref = a;
  // Only marks the object: OnDestroy runs at the end of the frame. The failed Instantiate below
  // has to remove its own objects without also finishing this pending destruction.
  Destroy(a);
  // The unknown component type does not stop the template from loading. It comes to light when the
  // objects are built, so Instantiate is the call that returns null.
  auto prefab = Resources::Load<Prefab>("Things/Broken");
  ASSERT_TRUE(prefab);
  EXPECT_EQ(Instantiate(prefab), nullptr);
  EXPECT_FALSE(destroyed) << "an object destroyed earlier in the frame waits for the frame's end";
  EXPECT_TRUE(ref);
  sw.Frames(1);
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(ref);
}

TEST_F(SceneFiles, ObjectsSpawnedWhileASceneUnloadsGoWithIt) {
  struct Spawner : Behaviour {
    // Runs while scene A is being unloaded, so it adds an object to the world in the middle of the
    // removal. That object belongs to the old scene and must not turn up in B.
    void OnDisable() override { GameObject::Create("Debris"); }
  };
  Write("scenes/A.json", R"({"objects": [{"name": "Crate"}]})");
  Write("scenes/B.json", R"({"objects": [{"name": "Fresh"}]})");
  ASSERT_TRUE(Load("A"));
  GameObject::Find("Crate")->AddComponent<Spawner>();
  ASSERT_TRUE(Load("B"));
  EXPECT_EQ(GameObject::Find("Crate"), nullptr);
  EXPECT_EQ(GameObject::Find("Debris"), nullptr);
  EXPECT_NE(GameObject::Find("Fresh"), nullptr);
}

TEST_F(SceneFiles, DeepHierarchiesFailWithAMessage) {
  // Nested "children" and a "parent" chain alike.
  auto nested = [](int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
      open += R"({"name": "N", "children": [)";
      close += "]}";
    }
    return R"({"objects": [)" + open + R"({"name": "Leaf"})" + close + "]}";
  };
  // The objects lie side by side in the JSON and the depth comes from the "parent" ids alone, so a
  // limit on nested text would not notice it. chain(2) makes C0, C1 under C0, and C2 under C1.
  auto chain = [](int depth) {
    std::string s = R"({"objects": [{"id": 0, "name": "C0"})";
    for (int i = 1; i <= depth; ++i)
      s += R"(, {"id": )" + std::to_string(i) + R"(, "name": "C)" + std::to_string(i) + R"(", "parent": )" +
           std::to_string(i - 1) + "}";
    return s + "]}";
  };
  // 40 nested objects with the Leaf inside make 41 levels, which must stay within the limit.
  Write("scenes/Ok.json", nested(40));
  EXPECT_TRUE(Load("Ok"));
  const size_t okObjects = World::Get().objects().size();
  // Following either text by plain recursion could exhaust the stack, so the depth has to be
  // refused with a message before that happens.
  for (const std::string& text : {nested(200000), chain(50000)}) {
    Write("scenes/Deep.json", text);
    std::string err;
    EXPECT_FALSE(Load("Deep", &err));
    EXPECT_NE(err.find("Deep.json"), std::string::npos) << err;
    EXPECT_NE(err.find("nest deeper than"), std::string::npos) << err;
    EXPECT_EQ(World::Get().objects().size(), okObjects) << "nothing of the failed file is left, the current scene stays";
    EXPECT_EQ(World::Get().activeScene().name, "Ok");
  }
}

TEST_F(SceneFiles, AFieldOverriddenTwiceFailsTheLoad) {
  // The second list would replace the storage the first list's references
  // are still waiting to be written into.
  Write("resources/Things/Team.json", R"({"objects": [{"id": 1, "name": "Team", "components": [{"type": "Roster"}]}]})");
  Write("scenes/A.json", R"({"objects": [
    {"id": 1, "name": "A"}, {"id": 2, "name": "B"},
    {"id": 3, "name": "MyTeam", "template": "Things/Team", "overrides": [
      {"component": "Roster", "fields": {"members": ["@1"]}},
      {"component": "Roster", "fields": {"members": ["@1", "@2", "@3"]}}]}
  ]})");
  std::string err;
  EXPECT_FALSE(Load("A", &err));
  EXPECT_NE(err.find("A.json: object 'MyTeam' (id 3): component 'Roster': field 'members': set twice"),
            std::string::npos)
      << err;
  EXPECT_TRUE(World::Get().objects().empty());
  // Two overrides may name the same component as long as they do not set the same field: one fills
  // members, the other switches the component off.
  Write("scenes/B.json", R"({"objects": [
    {"id": 1, "name": "A"},
    {"id": 3, "name": "MyTeam", "template": "Things/Team", "overrides": [
      {"component": "Roster", "fields": {"members": ["@1", "@3"]}},
      {"component": "Roster", "enabled": false}]}
  ]})");
  ASSERT_TRUE(Load("B", &err)) << err;
  auto* r = GameObject::Find("MyTeam")->GetComponent<Roster>();
  ASSERT_EQ(r->members.size(), 2u);
  // "@3" is the id of the instance being overridden, so an override can refer to its own object.
  EXPECT_EQ(r->members[1].get(), r->gameObject());
  EXPECT_FALSE(r->enabled());
}

TEST_F(SceneFiles, AnOverrideAddsComponentsToATemplatesChild) {
  // A scene puts its own behaviour on a generated template's trigger; the
  // added component's references resolve in the scene file.
  Write("resources/Things/Venue.json", R"({"objects": [{"id": 1, "name": "Venue", "children": [{"id": 2, "name": "Door"}]}]})");
  Write("scenes/A.json", R"({"objects": [
    {"id": 5, "name": "Keeper"},
    {"id": 3, "name": "MyVenue", "template": "Things/Venue", "overrides": [
      {"path": "Door", "add": [{"type": "Holder", "count": 7, "other": "@5"}]}]}
  ]})");
  std::string err;
  ASSERT_TRUE(Load("A", &err)) << err;
  auto* h = GameObject::Find("Door")->GetComponent<Holder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->count, 7);
  EXPECT_EQ(h->other.get(), GameObject::Find("Keeper"));
  // One override must not carry both "component" and "add", since the first changes a component
  // that exists and the second creates one.
  Write("scenes/B.json", R"({"objects": [
    {"id": 3, "name": "MyVenue", "template": "Things/Venue", "overrides": [
      {"path": "Door", "component": "Holder", "add": [{"type": "Holder"}]}]}
  ]})");
  EXPECT_FALSE(Load("B", &err));
  EXPECT_NE(err.find("either adds components or changes one"), std::string::npos) << err;
}

TEST_F(SceneFiles, AMissingSceneLeavesTheCurrentOneRunning) {
  Write("scenes/A.json", R"({"objects": [{"name": "Keeper"}]})");
  ASSERT_TRUE(Load("A"));
  std::string err;
  EXPECT_FALSE(Load("Nope", &err));
  EXPECT_NE(err.find("Nope.json: no such scene"), std::string::npos) << err;
  EXPECT_NE(GameObject::Find("Keeper"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "A");
  // The load happens at the end of the frame, too late for a return value, so its message is kept
  // in lastLoadError.
  SceneManager::LoadScene("Typo");
  sw.Frames(1);
  EXPECT_NE(GameObject::Find("Keeper"), nullptr);
  EXPECT_NE(World::Get().lastLoadError().find("Typo.json"), std::string::npos);
  // A file that is there but fails to load changes nothing either.
  Write("scenes/Broken.json", R"({"objects": [{"name": "Half"}, {"name": "Bad", "components": [{"type": "Nope"}]}]})");
  EXPECT_FALSE(Load("Broken", &err));
  EXPECT_NE(GameObject::Find("Keeper"), nullptr);
  // Half is valid and stands before the bad object, so finding it would mean that the file was
  // taken over in part.
  EXPECT_EQ(GameObject::Find("Half"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "A");
}

TEST_F(SceneFiles, ColourStringsTakeOnlyHexDigits) {
  // Eight digits give red, green, blue and alpha: FF is 1, 00 is 0, and 80 is 128 of 255, about
  // 0.502.
  Write("scenes/A.json", R"({"objects": [{"name": "A", "components": [{"type": "Roster", "tint": "#FF000080"}]}]})");
  ASSERT_TRUE(Load("A"));
  Color c = GameObject::Find("A")->GetComponent<Roster>()->tint;
  EXPECT_FLOAT_EQ(c.r, 1);
  EXPECT_FLOAT_EQ(c.g, 0);
  EXPECT_NEAR(c.a, 128 / 255.f, 1e-6);
  // A sign, a 0x prefix or blanks passed the number parser as a colour.
  for (const char* bad : {"#-FFFFF", "#0xFFFF", "# FFFFF", "#+FFFFF"}) {
    // Each bad string has six characters after the '#', as long as an RRGGBB colour, so a check of
    // the length alone would let it through.
    Write("scenes/B.json", std::string(R"({"objects": [{"name": "B", "components": [{"type": "Roster", "tint": ")") + bad +
                               R"("}]}]})");
    std::string err;
    EXPECT_FALSE(Load("B", &err)) << bad;
    EXPECT_NE(err.find("field 'tint': bad colour"), std::string::npos) << err;
  }
}
}  // namespace
}  // namespace eng
