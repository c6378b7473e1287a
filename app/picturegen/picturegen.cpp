#include "picturegen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "modelgen.h"
#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/light.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/settings.h"
#include "platform/window/window.h"

namespace offroad::picturegen {
namespace {
using namespace eng;
using eng::win::Window;

constexpr float kFov = 24;

// The model's box in the world, over every renderer below it.
Bounds BoundsOf(GameObject* root) {
  Bounds b;
  bool any = false;
  for (Renderer* r : root->GetComponentsInChildren<Renderer>(false)) {
    if (!r->GetComponent<MeshFilter>()) continue;
    const Bounds rb = r->bounds();
    if (!any) b = rb, any = true;
    else b.Encapsulate(rb);
  }
  return b;
}

// Looks at the box from the front right and a little above, from the
// distance at which its corners fill `fill` of the narrower side.
void Frame(Camera& cam, const Bounds& box, float fill) {
  const Vector3 dir = glm::normalize(Vector3(0.78f, 0.42f, 1.0f));
  Vector3 target = box.center;
  float dist = glm::length(box.extents) / std::sin(kFov * 0.5f * 3.14159265f / 180) + 0.01f;
  for (int pass = 0; pass < 6; ++pass) {
    cam.transform()->SetPosition(target + dir * dist);
    cam.transform()->LookAt(target);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (int i = 0; i < 8; ++i) {
      const Vector3 c = box.center + Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1) * box.extents;
      const Vector3 v = cam.WorldToViewportPoint(c);
      x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    // Centre the box on the picture, then scale the distance to the fill.
    const Vector3 right = cam.transform()->right(), up = cam.transform()->up();
    const float aspect = float(kWindowWidth) / float(kWindowHeight);
    const float halfH = dist * std::tan(kFov * 0.5f * 3.14159265f / 180), halfW = halfH * aspect;
    target += right * ((x0 + x1 - 1) * halfW) + up * ((y0 + y1 - 1) * halfH);
    const float span = std::max((x1 - x0) * aspect / std::min(aspect, 1.0f), (y1 - y0));
    dist *= span / fill;
  }
  cam.transform()->SetPosition(target + dir * dist);
  cam.transform()->LookAt(target);
}

bool Shot(Window& window, std::vector<uint8_t>& pixels, std::string& error) {
  window.PumpEvents();
  World::Get().Step(1.0 / 60.0);
  pixels = window.lastFrame();
  if (pixels.size() != size_t(kWindowWidth) * size_t(kWindowHeight) * 4 || window.frameWidth() != kWindowWidth) {
    error = "the window gave no frame of " + std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight);
    return false;
  }
  return true;
}

// The picture from a frame over black and one over white: what the white
// lets through is the background, so alpha is one less that difference and
// the frame over black is the colour already multiplied by it. Each output
// pixel averages a 2x2 block (the window draws at twice the size).
std::string Picture(const std::vector<uint8_t>& black, const std::vector<uint8_t>& white, int x0, int w, int h,
                    std::string& error) {
  std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float sum[3] = {0, 0, 0}, alpha = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const size_t i = (size_t(2 * y + dy) * size_t(kWindowWidth) + size_t(x0 + 2 * x + dx)) * 4;
          float a = 0;
          for (int c = 0; c < 3; ++c) a += 1 - (float(white[i + size_t(c)]) - float(black[i + size_t(c)])) / 255;
          a = std::clamp(a / 3, 0.0f, 1.0f);
          alpha += a;
          for (int c = 0; c < 3; ++c) sum[c] += float(black[i + size_t(c)]) / 255;
        }
      uint8_t* p = &out[(size_t(y) * size_t(w) + size_t(x)) * 4];
      for (int c = 0; c < 3; ++c)
        p[c] = alpha > 0.001f ? uint8_t(std::lround(std::clamp(sum[c] / alpha, 0.0f, 1.0f) * 255)) : 0;
      p[3] = uint8_t(std::lround(std::clamp(alpha / 4, 0.0f, 1.0f) * 255));
    }
  return EncodePng(w, h, 4, out.data(), &error);
}

}  // namespace

std::vector<Subject> Subjects() {
  std::vector<Subject> out;
  for (const auto& [dir, name] : modelgen::CarTemplates())
    out.push_back({dir + "/Models/" + name, "Pictures/Cars/" + name, false});
  for (const std::string& toy : modelgen::ToyNames()) out.push_back({"Toys/Previews/" + toy, "Pictures/Toys/" + toy, true});
  return out;
}

bool Draw(eng::win::Window& window, const std::vector<Subject>& subjects, Files& out, std::string& error) {
  // A showroom: no fog, no shadows, a bright sky light and a key light from
  // the front right, above the camera.
  RenderSettings::state = {};
  RenderSettings::ambientSkyColor = {0.62f, 0.64f, 0.68f, 1};
  RenderSettings::ambientEquatorColor = {0.5f, 0.5f, 0.5f, 1};
  RenderSettings::ambientGroundColor = {0.3f, 0.28f, 0.26f, 1};
  QualitySettings::renderPipelines.clear();
  GraphicsSettings::defaultRenderPipeline = nullptr;
  QualitySettings::shadowDistance = 0;
  GameObject* camGo = GameObject::Create("Picture Camera");
  camGo->tag = "MainCamera";
  Camera* cam = camGo->AddComponent<Camera>();
  cam->fieldOfView = kFov;
  cam->nearClipPlane = 0.02f;
  cam->farClipPlane = 200;
  cam->clearFlags = CameraClearFlags::SolidColor;
  GameObject* sunGo = GameObject::Create("Key Light");
  sunGo->transform()->SetRotation(Quat::Euler(40, -150, 0));
  Light* sun = sunGo->AddComponent<Light>();
  sun->type = LightType::Directional;
  sun->intensity = 1.0f;
  sun->shadows = LightShadows::None;
  RenderSettings::sun = sun;

  window.SetCaptureEveryFrame(true);
  bool ok = true;
  for (const Subject& s : subjects) {
    auto prefab = Resources::Load<Prefab>(s.model);
    if (!prefab) {
      error = "no model '" + s.model + "'";
      ok = false;
      break;
    }
    GameObject* model = Instantiate(*prefab);
    World::Get().Step(1.0 / 60.0);  // the model's first frame: every transform in place
    const float w = s.square ? float(kWindowHeight) : float(kWindowWidth);
    Frame(*cam, BoundsOf(model), s.square ? 0.95f * w / float(kWindowWidth) : 1.0f);
    std::vector<uint8_t> black, white;
    cam->backgroundColor = Color(0, 0, 0, 1);
    if (!(ok = Shot(window, black, error))) break;
    cam->backgroundColor = Color(1, 1, 1, 1);
    if (!(ok = Shot(window, white, error))) break;
    // A square picture is the middle of the frame.
    const int pw = s.square ? kWindowHeight / 2 : kWindowWidth / 2, ph = kWindowHeight / 2;
    const int x0 = s.square ? (kWindowWidth - kWindowHeight) / 2 : 0;
    std::string png = Picture(black, white, x0, pw, ph, error);
    if (png.empty()) {
      ok = false;
      break;
    }
    out["resources/" + s.picture + ".png"] = std::move(png);
    Destroy(model);
    World::Get().Step(1.0 / 60.0);
  }
  Destroy(camGo);
  Destroy(sunGo);
  World::Get().Step(1.0 / 60.0);
  return ok;
}

}  // namespace offroad::picturegen
