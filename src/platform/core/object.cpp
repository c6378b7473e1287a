/*
 * Gives each Object a slot and a serial number in a shared table, through which Ref finds out
 * whether its target still exists. Construction takes a freed slot or appends one; destruction
 * empties the slot and offers it for reuse.
 */
#include "platform/core/object.h"

#include <vector>

namespace eng {
namespace detail {
HandleSlot* HandleTable::slots = nullptr;
uint32_t HandleTable::capacity = 0;

namespace {
std::vector<HandleSlot>& Storage() {
  static std::vector<HandleSlot> s(1);  // slot 0 stays empty
  return s;
}
std::vector<uint32_t>& FreeSlots() {
  static std::vector<uint32_t> f;
  return f;
}
uint32_t g_serial = 0;
}  // namespace
}  // namespace detail

Object::Object() {
  TouchStructure();
  using namespace detail;
  auto& st = Storage();
  auto& fr = FreeSlots();
  if (!fr.empty()) {
    slot_ = fr.back();
    fr.pop_back();
  } else {
    slot_ = uint32_t(st.size());
    st.push_back({});
  }
  // A fresh serial for each object is what makes handles to the slot's former occupant read as
  // null.
  serial_ = ++g_serial;
  st[slot_] = {this, serial_};
  // push_back may have moved the storage, so the pointer and size that Lookup() reads are
  // published again.
  HandleTable::slots = st.data();
  HandleTable::capacity = uint32_t(st.size());
}

Object::~Object() {
  TouchStructure();
  using namespace detail;
  auto& st = Storage();
  st[slot_] = {nullptr, 0};
  FreeSlots().push_back(slot_);
}

}  // namespace eng
