/*
 * Reads the world's JSON files into plain records and checks them, reporting a failure as false
 * plus a text that starts with the file name. Malformed JSON is detected without an exception,
 * while a value of the wrong type throws during reading and is caught in the same function. The
 * path check works on the text alone and does not touch the disk.
 */
#include "world/world_files.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/resources.h"

namespace offroad {

// Walks the path one segment at a time. "world/terrain" passes; "/a", "a//b", "a/" and "../a"
// fail, the third because a trailing slash leaves an empty last segment.
bool IsAssetRelativePath(const std::string& p) {
  if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos) return false;
  size_t start = 0;
  while (true) {
    size_t end = p.find('/', start);
    std::string seg = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// Fields are written as they are read, so after a false return out may be partly filled and must
// not be used.
bool ReadTerrainInfo(const std::string& file, TerrainInfo& out, std::string& error) {
  std::string text;
  // The comma expression sets error and then returns false; the other failures use the same form.
  if (!eng::ReadFileBytes(file, text)) return error = file + ": cannot read", false;
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return error = file + ": not a JSON object", false;
  try {
    // A missing key takes the default given here. For resolution and size that is 0, which the
    // range check below refuses, so both are required in practice.
    out.resolution = j.value("resolution", 0);
    out.size = j.value("size", 0.0f);
    out.minHeight = j.value("minHeight", 0.0f);
    out.maxHeight = j.value("maxHeight", 0.0f);
    out.seaLevel = j.value("seaLevel", 0.0f);
    out.groundTexture = j.value("groundTexture", std::string());
    out.surfaces.clear();
    if (auto it = j.find("surfaces"); it != j.end() && it->is_object())
      for (auto& [name, c] : it->items()) {
        // A malformed surface is skipped without failing the file: [0.2, 0.5, 1.5] loses only its
        // own entry.
        if (!c.is_array() || c.size() != 3) continue;
        float v[3];
        // Once a component fails, ok stays false and get is not called again; calling it on a
        // non-number would throw and reject the whole file.
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
          ok = ok && c[size_t(k)].is_number();
          v[k] = ok ? c[size_t(k)].get<float>() : 0;
          ok = ok && std::isfinite(v[k]) && v[k] >= 0 && v[k] <= 1;
        }
        if (ok) out.surfaces.push_back({name, eng::Color(v[0], v[1], v[2], 1)});
      }
  } catch (const std::exception& e) {
    return error = file + ": " + e.what(), false;
  }
  // A number too large for a float (1e39 parses as infinity) is no size.
  if (out.resolution < 2 || out.resolution > 8193 || !(out.size > 0) || !(out.maxHeight > out.minHeight) ||
      !std::isfinite(out.size) || !std::isfinite(out.minHeight) || !std::isfinite(out.maxHeight) ||
      !std::isfinite(out.seaLevel))
    return error = file + ": resolution, size or height range out of range", false;
  return true;
}

bool ReadRoadLines(const std::string& file, std::vector<RoadLine>& out, std::string& error) {
  std::string text;
  if (!eng::ReadFileBytes(file, text)) return error = file + ": cannot read", false;
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("roads") || !doc["roads"].is_array())
    return error = file + ": no roads list", false;
  // Roads are collected here and moved to out at the end, so a failure leaves the caller's list as
  // it was.
  std::vector<RoadLine> loaded;
  try {
    for (const auto& r : doc["roads"]) {
      RoadLine road;
      road.name = r.value("name", std::string());
      road.kind = r.value("kind", std::string());
      road.tag = r.value("tag", std::string());
      // This 0 replaces the record's own default of 6, so a road without a width is refused.
      road.width = r.value("width", 0.0f);
      if (road.name.empty() || road.tag.empty() || !(road.width > 0) || !std::isfinite(road.width) || !r.contains("points") ||
          !r["points"].is_array())
        return error = file + ": road '" + road.name + "' needs a name, tag, width and points", false;
      for (const auto& p : r["points"]) {
        if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number())
          return error = file + ": road '" + road.name + "': a point is not [x, y, z]", false;
        road.points.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
        const auto& q = road.points.back();
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
          return error = file + ": road '" + road.name + "': a point is out of range", false;
      }
      if (road.points.size() < 2) return error = file + ": road '" + road.name + "' has fewer than two points", false;
      loaded.push_back(std::move(road));
    }
  } catch (const std::exception& e) {
    return error = file + ": " + e.what(), false;
  }
  out = std::move(loaded);
  // An empty roads list also succeeds and leaves out empty.
  return true;
}

}  // namespace offroad
