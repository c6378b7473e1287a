// The ten drivers (two skin tones each), the cabin arms and the mission
// passengers: seated figures of rigid parts hung on a skeleton whose bones
// carry the names the animator's limbs look for.
#include <cmath>

#include "modelgen.h"
#include "parts.h"

namespace modelgen {
namespace {

// Picks the headwear branch in SeatedPerson. Headwear is built into the head mesh, so it has no
// bone of its own and follows the head.
enum class Hat { None, Headband, Straw, Cap, Pilot, Bun, Antenna };

// Describes one figure's look before any mesh exists. The passengers fill it by position with
// three colours, so shirt, trousers and hair must stay the first members in that order. The
// members after them keep their defaults unless set by name.
struct Person {
  Color shirt, trousers, hair, shoes{0.15f, 0.12f, 0.1f, 1};
  Hat hat = Hat::None;
  bool woman = false, longHair = false, alien = false, grey = false;
  Color hatColor{1, 1, 1, 1};
  // Alpha doubles as the on switch: at 0 SeatedPerson draws no band, above 0 it does.
  Color stripe{0, 0, 0, 0};  // a band across the chest (a number, a cross)
};

// Material indices handed out by one ModelBuilder. They mean nothing to another builder, so a
// fresh set is made for each model.
struct Mats {
  int skin, shirt, trousers, hair, shoes, hat, stripe, eye;
};

// Registers the outfit and returns its indices. The skin comes in ready-made because callers name
// it differently for drivers, human passengers and the alien. Every slot gets a valid index even
// when the figure has no hat or hair to draw with it.
Mats PersonMaterials(ModelBuilder& mb, const std::string& tag, const Person& p, int skin) {
  Mats m{};
  m.skin = skin;
  m.shirt = mb.Material("Shirt" + tag, p.shirt);
  m.trousers = mb.Material("Trousers" + tag, p.trousers);
  m.hair = mb.Material("Hair" + tag, p.hair);
  m.shoes = mb.Material("Shoes", p.shoes);
  m.hat = mb.Material("Hat" + tag, p.hatColor);
  // Without a band the slot takes the shirt colour, so it holds a sensible material although no
  // geometry uses it.
  m.stripe = mb.Material("Stripe" + tag, p.stripe.a > 0 ? p.stripe : p.shirt);
  m.eye = mb.Material("Eyes", Color(0.08f, 0.08f, 0.1f, 1));
  return m;
}

// A seated figure below `parent`: hips at the parent's origin, facing +z.
void SeatedPerson(ModelBuilder& mb, int parent, const Person& p, const Mats& m) {
  // Torso widths and the arm position are multiples or offsets of this value, so the build changes
  // in one place. For a man, 0.19 gives a shoulder box 0.19 * 2.05 = 0.39 wide with arms at 0.21;
  // each arm cylinder of radius 0.048 therefore overlaps the box and leaves no gap.
  const float sh = p.woman ? 0.17f : 0.19f;  // half shoulder width
  const int hips = mb.Node("Hips", parent, Vector3(0));
  MeshBuilder b;
  b.BevelBox(Vector3(0, 0.03f, 0), Vector3(sh * 1.8f, 0.16f, 0.22f), 0.04f, m.trousers);
  mb.SetMesh(hips, b);
  // Positions are relative to the parent bone, so the chest ends up 0.28 above the hips. The spine
  // carries no mesh; the torso hangs on the chest and reaches down to 0.03 above the hips' origin,
  // overlapping the hip box to hide the joint.
  const int spine = mb.Node("Spine", hips, Vector3(0, 0.1f, 0));
  const int chest = mb.Node("Chest", spine, Vector3(0, 0.18f, 0));
  {
    MeshBuilder t;
    t.BevelBox(Vector3(0, -0.1f, 0), Vector3(sh * 1.7f, 0.3f, 0.2f), 0.05f, m.shirt);
    t.BevelBox(Vector3(0, 0.07f, 0), Vector3(sh * 2.05f, 0.1f, 0.2f), 0.045f, m.shirt);
    // The chest's front face is at z = 0.1. The band spans 0.096 to 0.106, sunk in at the back and
    // proud at the front, so the two surfaces don't coincide and flicker.
    if (p.stripe.a > 0) t.Box(Vector3(0, -0.05f, 0.101f), Vector3(sh * 1.2f, 0.08f, 0.01f), m.stripe);
    mb.SetMesh(chest, t);
  }
  const int neck = mb.Node("Neck", chest, Vector3(0, 0.13f, 0));
  const int head = mb.Node("Head", neck, Vector3(0, 0.07f, 0));
  {
    MeshBuilder n;
    n.Cylinder(Vector3(0, -0.06f, 0), Vector3(0, 0.03f, 0), 0.045f, 6, m.skin);
    mb.SetMesh(neck, n);
    MeshBuilder h;
    // Radii of the skull. Eyes and nose are placed by a fraction of the depth radius, so they stay
    // on the face when the head is larger: the eyes sit at 0.093 for a human and 0.102 for the
    // alien.
    const Vector3 hr = p.alien ? Vector3(0.11f, 0.14f, 0.11f) : Vector3(0.095f, 0.115f, 0.1f);
    h.Sphere(Vector3(0, 0.1f, 0), hr, 8, 6, m.skin);
    h.Box(Vector3(-0.035f, 0.11f, hr.z * 0.93f), Vector3(p.alien ? 0.05f : 0.02f, p.alien ? 0.03f : 0.025f, 0.01f), m.eye);
    h.Box(Vector3(0.035f, 0.11f, hr.z * 0.93f), Vector3(p.alien ? 0.05f : 0.02f, p.alien ? 0.03f : 0.025f, 0.01f), m.eye);
    h.Box(Vector3(0, 0.075f, hr.z * 0.98f), Vector3(0.025f, 0.035f, 0.03f), m.skin);  // nose
    if (!p.alien) {
      // Hair: a cap over the top and back of the head, longer for long hair.
      h.Sphere(Vector3(0, 0.135f, -0.012f), Vector3(0.1f, 0.09f, 0.1f), 8, 4, m.hair);
      // The panel hangs behind the skull from y = 0.14 down to -0.06, which is below the chin.
      if (p.longHair) h.BevelBox(Vector3(0, 0.04f, -0.07f), Vector3(0.19f, 0.2f, 0.06f), 0.03f, m.hair);
      // The flag adds just this shape; the colour still comes from the hair material.
      if (p.grey) h.Sphere(Vector3(0, 0.2f, -0.07f), Vector3(0.05f), 6, 4, m.hair);  // a bun
    }
    // Headwear goes over the hair, whose radius is 0.1, so the band (0.102), cap (0.105) and
    // pilot's helmet (0.108) are each slightly wider. Going below 0.1 would let hair poke through.
    switch (p.hat) {
      case Hat::Headband: h.Cylinder(Vector3(0, 0.14f, 0), Vector3(0, 0.17f, 0), 0.102f, 10, m.hat); break;
      case Hat::Straw:
        h.Cylinder(Vector3(0, 0.17f, 0), Vector3(0, 0.18f, 0), 0.2f, 12, m.hat);
        h.Cylinder(Vector3(0, 0.18f, 0), Vector3(0, 0.26f, 0), 0.1f, 10, m.hat);
        break;
      case Hat::Cap:
        h.Sphere(Vector3(0, 0.16f, 0), Vector3(0.105f, 0.07f, 0.105f), 8, 4, m.hat);
        h.Box(Vector3(0, 0.165f, 0.12f), Vector3(0.16f, 0.012f, 0.1f), m.hat);
        break;
      case Hat::Pilot:
        h.Sphere(Vector3(0, 0.14f, -0.005f), Vector3(0.108f, 0.1f, 0.108f), 8, 5, m.hat);
        // Reuses the dark eye material. The box starts at y = 0.14, above the eyes, so the goggles
        // rest on the brow.
        h.Box(Vector3(0, 0.16f, 0.095f), Vector3(0.16f, 0.04f, 0.03f), m.eye);  // goggles
        break;
      case Hat::Antenna:
        // The stalks start at y = 0.22, just inside the taller alien skull, and lean outward; the
        // balls at 0.34 cover their open ends.
        h.Cylinder(Vector3(-0.05f, 0.22f, 0), Vector3(-0.08f, 0.33f, 0), 0.008f, 4, m.skin);
        h.Cylinder(Vector3(0.05f, 0.22f, 0), Vector3(0.08f, 0.33f, 0), 0.008f, 4, m.skin);
        h.Sphere(Vector3(-0.08f, 0.34f, 0), Vector3(0.02f), 5, 3, m.eye);
        h.Sphere(Vector3(0.08f, 0.34f, 0), Vector3(0.02f), 5, 3, m.eye);
        break;
      default: break;
    }
    mb.SetMesh(head, h);
  }
  // Arms hang at rest with a little bend; the hands' targets pull them up.
  for (int s = -1; s <= 1; s += 2) {
    // Left is negative x, since the figure faces +z. The side becomes the prefix of each limb
    // bone's name.
    const std::string side = s < 0 ? "Left" : "Right";
    const int upper = mb.Node(side + "UpperArm", chest, Vector3(float(s) * (sh + 0.02f), 0.05f, 0));
    // Each bone's offset equals the far end of its parent's cylinder below, here (0, -0.26, 0.04).
    // Change both together or the limb comes apart at the joint.
    const int lower = mb.Node(side + "LowerArm", upper, Vector3(0, -0.26f, 0.04f));
    const int hand = mb.Node(side + "Hand", lower, Vector3(0, -0.24f, 0.04f));
    MeshBuilder u, l, h;
    u.Cylinder(Vector3(0, 0.02f, 0), Vector3(0, -0.26f, 0.04f), 0.048f, 6, m.shirt);
    l.Cylinder(Vector3(0), Vector3(0, -0.24f, 0.04f), 0.038f, 6, p.woman ? m.skin : m.skin);
    h.BevelBox(Vector3(0, -0.04f, 0.01f), Vector3(0.06f, 0.09f, 0.035f), 0.012f, m.skin);
    mb.SetMesh(upper, u);
    mb.SetMesh(lower, l);
    mb.SetMesh(hand, h);
    // Legs: thighs forward along the seat, shins down to the feet.
    const int thigh = mb.Node(side + "UpperLeg", hips, Vector3(float(s) * 0.1f, -0.02f, 0.02f));
    // The thigh runs 0.42 forward and the shin 0.42 down, which puts the soles about 0.485 below
    // the hips. Whatever seat the figure is placed in needs that much legroom.
    const int shin = mb.Node(side + "LowerLeg", thigh, Vector3(0, 0.02f, 0.42f));
    const int foot = mb.Node(side + "Foot", shin, Vector3(0, -0.42f, 0.03f));
    MeshBuilder t, k, f;
    t.Cylinder(Vector3(0), Vector3(0, 0.02f, 0.42f), 0.07f, 6, m.trousers);
    k.Cylinder(Vector3(0), Vector3(0, -0.42f, 0.03f), 0.055f, 6, m.trousers);
    f.BevelBox(Vector3(0, -0.03f, 0.06f), Vector3(0.09f, 0.07f, 0.22f), 0.02f, m.shoes);
    mb.SetMesh(thigh, t);
    mb.SetMesh(shin, k);
    mb.SetMesh(foot, f);
  }
}

// Maps a job and sex to an outfit. Casual and basketball shirts differ by sex; the other jobs
// dress both alike. A job that matches no branch gets the pilot's outfit.
Person DriverLook(const std::string& job, bool woman) {
  Person p;
  p.woman = woman;
  p.longHair = woman;
  p.hair = woman ? Color(0.45f, 0.25f, 0.12f, 1) : Color(0.2f, 0.14f, 0.08f, 1);
  if (job == "casual") {
    p.shirt = woman ? Color(0.85f, 0.35f, 0.45f, 1) : Color(0.2f, 0.55f, 0.6f, 1);
    p.trousers = Color(0.2f, 0.28f, 0.5f, 1);
  } else if (job == "basketball_player") {
    p.shirt = woman ? Color(0.55f, 0.2f, 0.75f, 1) : Color(0.95f, 0.5f, 0.1f, 1);
    p.trousers = Color(0.15f, 0.15f, 0.18f, 1);
    p.hat = Hat::Headband;
    p.hatColor = Color(0.95f, 0.95f, 0.95f, 1);
    p.stripe = Color(1, 1, 1, 1);
  } else if (job == "farm") {
    p.shirt = Color(0.7f, 0.15f, 0.1f, 1);
    p.trousers = Color(0.25f, 0.35f, 0.6f, 1);
    p.hat = Hat::Straw;
    p.hatColor = Color(0.88f, 0.76f, 0.42f, 1);
  } else if (job == "paramedic") {
    p.shirt = Color(0.2f, 0.55f, 0.3f, 1);
    p.trousers = Color(0.16f, 0.3f, 0.2f, 1);
    p.hat = Hat::Cap;
    p.hatColor = Color(0.2f, 0.55f, 0.3f, 1);
    p.stripe = Color(0.95f, 0.95f, 0.95f, 1);
  } else {  // pilot
    p.shirt = Color(0.45f, 0.3f, 0.18f, 1);
    p.trousers = Color(0.3f, 0.32f, 0.28f, 1);
    p.hat = Hat::Pilot;
    p.hatColor = Color(0.4f, 0.26f, 0.15f, 1);
  }
  return p;
}

}  // namespace

// The driver models' names, by the stored avatar index.
const char* const kDrivers[10] = {"man_casual_driver",         "man_basketball_player_driver", "man_farm_driver",
                                  "man_paramedic_driver",      "man_pilot_driver",             "woman_casual_driver",
                                  "woman_basketball_player_driver", "woman_farm_driver",       "woman_paramedic_driver",
                                  "woman_pilot_driver"};

// Builds everything in memory and returns it as path and content pairs: a model and a JSON profile
// for each driver and passenger, and a model alone for the arms.
std::vector<GeneratedFile> GenerateCharacters() {
  std::vector<GeneratedFile> out;
  const Color skins[2] = {Color(0.93f, 0.76f, 0.62f, 1), Color(0.52f, 0.34f, 0.22f, 1)};
  for (const char* driver : kDrivers) {
    const std::string name = driver;
    const bool woman = name.rfind("woman_", 0) == 0;
    // Cuts the job out from between the prefix and the seven characters of "_driver". For
    // "woman_farm_driver", 17 - 6 - 7 = 4 characters from position 6 give "farm". A name lacking
    // either part would yield a wrong job or wrap the unsigned length, so new entries in kDrivers
    // must keep this pattern.
    const std::string job = name.substr(woman ? 6 : 4, name.size() - (woman ? 6 : 4) - 7);
    ModelBuilder mb;
    const Person p = DriverLook(job, woman);
    // Both skin variants share one outfit; the profile shows one of them.
    for (int s = 0; s < 2; ++s) {
      const int skin = mb.Material("PlayerCharacters/Skin" + std::to_string(s), skins[s]);
      const Mats m = PersonMaterials(mb, "", p, skin);
      // The two variants are complete figures standing in the same spot under separate roots. The
      // JSON below refers to these root names and switches Skin1 off, so renaming them here means
      // changing it there too.
      const int root = mb.Node("Skin" + std::to_string(s), -1, Vector3(0));
      SeatedPerson(mb, root, p, m);
    }
    out.push_back({"PlayerCharacters/Models/" + name + ".glb", mb.Glb()});
    // The template path is the model's path without ".glb". Names are pasted into the JSON
    // unescaped, so they must not contain quotes or backslashes.
    out.push_back({"PlayerCharacters/" + name + ".json",
                   "{\"objects\": [\n  {\"id\": 1, \"name\": \"" + name + "\", \"template\": \"PlayerCharacters/Models/" +
                       name + "\",\n   \"overrides\": [{\"path\": \"\", \"add\": [\n"
                       // The profile's preview waves at the player.
                       "     {\"type\": \"Animator\", \"ikPass\": true, \"parameters\": [{\"name\": \"isWaving\", "
                       "\"type\": \"Trigger\"}]},\n"
                       "     {\"type\": \"AvatarsHandsController\", \"anim\": \"@1\"},\n"
                       "     {\"type\": \"CharacterParameters\", \"characterSkins\": [\"@1/Skin0\", \"@1/Skin1\"]}]},\n"
                       "    {\"path\": \"Skin1\", \"active\": false}]}\n]}\n"});
  }
  // The cabin arms: shoulders at the origin, hands reaching forward.
  {
    // There is no body here, so each upper arm is a root of its own, but the bone names match
    // those of the seated figures.
    ModelBuilder mb;
    const int skin = mb.Material("PlayerCharacters/Skin0", skins[0]);
    const int sleeve = mb.Material("Sleeve", Color(0.2f, 0.55f, 0.6f, 1));
    for (int s = -1; s <= 1; s += 2) {
      const std::string side = s < 0 ? "Left" : "Right";
      const int upper = mb.Node(side + "UpperArm", -1, Vector3(float(s) * 0.2f, 0, 0));
      // More bent than the seated figures' arms: the two offsets add up to a hand 0.29 below and
      // 0.43 ahead of the shoulder.
      const int lower = mb.Node(side + "LowerArm", upper, Vector3(0, -0.24f, 0.16f));
      const int hand = mb.Node(side + "Hand", lower, Vector3(0, -0.05f, 0.27f));
      MeshBuilder u, l, h;
      u.Cylinder(Vector3(0), Vector3(0, -0.24f, 0.16f), 0.05f, 6, sleeve);
      l.Cylinder(Vector3(0), Vector3(0, -0.05f, 0.27f), 0.038f, 6, skin);
      h.BevelBox(Vector3(0, 0, 0.04f), Vector3(0.065f, 0.035f, 0.1f), 0.012f, skin);
      // The sign is flipped so that both thumbs point inward, at +0.035 on the left hand and
      // -0.035 on the right.
      h.BevelBox(Vector3(float(-s) * 0.035f, 0.005f, 0.02f), Vector3(0.02f, 0.025f, 0.06f), 0.006f, skin);  // thumb
      mb.SetMesh(upper, u);
      mb.SetMesh(lower, l);
      mb.SetMesh(hand, h);
    }
    out.push_back({"PlayerCharacters/Models/Arms.glb", mb.Glb()});
  }
  // Mission passengers sit in the seat they are placed under.
  struct Passenger {
    const char* name;
    Person look;
  };
  Person student{Color(0.3f, 0.6f, 0.85f, 1), Color(0.2f, 0.2f, 0.25f, 1), Color(0.1f, 0.08f, 0.06f, 1)};
  student.hat = Hat::Cap;
  student.hatColor = Color(0.9f, 0.25f, 0.2f, 1);
  Person grandma{Color(0.65f, 0.45f, 0.65f, 1), Color(0.45f, 0.35f, 0.4f, 1), Color(0.85f, 0.85f, 0.85f, 1)};
  grandma.woman = true;
  grandma.grey = true;
  Person tourist{Color(0.95f, 0.8f, 0.25f, 1), Color(0.85f, 0.8f, 0.65f, 1), Color(0.7f, 0.5f, 0.25f, 1)};
  tourist.hat = Hat::Straw;
  tourist.hatColor = Color(0.95f, 0.92f, 0.8f, 1);
  // The black hair colour just fills the third position; SeatedPerson draws no hair on an alien.
  Person alien{Color(0.5f, 0.5f, 0.6f, 1), Color(0.4f, 0.4f, 0.5f, 1), Color(0, 0, 0, 1)};
  alien.alien = true;
  alien.hat = Hat::Antenna;
  // These names become the file names and the JSON object names as written, including the
  // lower-case "alien".
  const Passenger passengers[4] = {{"Student", student}, {"Grandma", grandma}, {"Tourist", tourist}, {"alien", alien}};
  for (const auto& pass : passengers) {
    ModelBuilder mb;
    const int skin = pass.look.alien ? mb.Material("AlienSkin", Color(0.45f, 0.8f, 0.4f, 1))
                                     : mb.Material("PlayerCharacters/Skin0", skins[0]);
    const Mats m = PersonMaterials(mb, "", pass.look, skin);
    // With one skin there is no wrapper node: Hips is the root, so bone paths lack the "Skin0/"
    // level that drivers have.
    SeatedPerson(mb, -1, pass.look, m);
    const std::string name = pass.name;
    out.push_back({"MissionsCharacters/Models/" + name + ".glb", mb.Glb()});
    out.push_back({"MissionsCharacters/" + name + ".json",
                   "{\"objects\": [\n  {\"id\": 1, \"name\": \"" + name + "\", \"template\": \"MissionsCharacters/Models/" +
                       name + "\",\n   \"overrides\": [{\"path\": \"\", \"add\": [\n"
                       "     {\"type\": \"Animator\", \"ikPass\": true},\n"
                       "     {\"type\": \"PassengerController\", \"anim\": \"@1\"}]}]}\n]}\n"});
  }
  return out;
}

}  // namespace modelgen
