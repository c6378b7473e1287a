#pragma once
// Developer restore: replaces the store with a save record kept as a data
// asset, keeping the played seconds, and switches the debug mode on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/resources.h"

namespace offroad {

// A stored save: the MS-NRBF bytes of a record, from
// assets/resources/<path>.save (the name is the file's stem).
class ByteSO final : public eng::Resource {
 public:
  std::vector<uint8_t> saveData;
  std::string savename;
};

class LoadByteSO : public eng::Behaviour {
 public:
  std::shared_ptr<ByteSO> byteSO;

  // Decodes first: a save that cannot be read changes nothing.
  void LoadByteSONow();

  template <class V>
  void Visit(V& v) {
    v.field("byteSO", byteSO);
    v.method("LoadByteSONow", &LoadByteSO::LoadByteSONow);
  }
};

}  // namespace offroad
