#pragma once
// Built-in shapes, so scene data can give every car, venue and prop a body
// without a mesh file: "Primitives/<Name>" as a mesh resource path.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/mesh.h"

namespace eng {

struct Primitives {
  // Box (1 m cube), Sphere (1 m across), Cylinder (1 m across, 2 m tall, along
  // y), Capsule (the same), Cone (1 m across, 1 m tall, tip up), Wedge (1 m
  // cube cut from the top back edge to the bottom front edge: a ramp facing
  // forward), Plane (10 x 10 m, facing up), Quad (1 x 1 m, facing -z); all
  // centred on the origin except the Plane and the Quad, which lie in it.
  // Null for another name.
  static std::shared_ptr<Mesh> Create(std::string_view name);
  static const std::vector<const char*>& Names();
};

}  // namespace eng
