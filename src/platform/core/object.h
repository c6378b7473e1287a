#pragma once
// Base of everything a scene holds, and the handle that points at it.
#include <cstdint>
#include <type_traits>

namespace eng {

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Unique for the process; never reused.
  uint64_t GetInstanceID() const { return (uint64_t(serial_) << 32) | slot_; }
  // Destroy() was called: the object still exists until the end of the frame
  // but receives no more hooks.
  bool IsDestroying() const { return destroying_; }

  // Bumped when any object is made or freed, and by every change a cache of
  // what the scene holds must see (activity, enabling, parents, sibling
  // order, layers, destruction); such a cache is good while it stays put.
  static uint64_t structureVersion() { return structureClock_; }
  static void TouchStructure() { ++structureClock_; }

 protected:
  Object();

 private:
  friend class World;
  template <class T>
  friend class Ref;
  uint32_t slot_ = 0;
  uint32_t serial_ = 0;
  bool destroying_ = false;
  static inline uint64_t structureClock_ = 1;
};

namespace detail {
struct HandleSlot {
  Object* ptr = nullptr;
  uint32_t serial = 0;
};
// Slot table shared by all handles. Serial numbers only grow, so a stale
// handle can never see a newer object in its old slot.
struct HandleTable {
  static HandleSlot* slots;
  static uint32_t capacity;
  static Object* Lookup(uint32_t slot, uint32_t serial) {
    if (slot >= capacity) return nullptr;
    const HandleSlot& s = slots[slot];
    return s.serial == serial ? s.ptr : nullptr;
  }
};
}  // namespace detail

// A handle that reads as null once its target has been freed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {  // NOLINT: implicit on purpose, a Ref stands in for a pointer
    if (p) {
      const Object* o = p;
      slot_ = o->slot_;
      serial_ = o->serial_;
    }
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    if (serial_ == 0) return nullptr;
    return static_cast<T*>(detail::HandleTable::Lookup(slot_, serial_));
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }  // NOLINT

  template <class U>
  bool operator==(const Ref<U>& o) const {
    return get() == o.get();
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  // T*, not const T*: an exact match beats the built-in comparison through
  // the conversion to T*, which clang otherwise finds equally good.
  bool operator==(T* p) const { return get() == p; }
  void reset() { slot_ = serial_ = 0; }

 private:
  uint32_t slot_ = 0;
  uint32_t serial_ = 0;
};

}  // namespace eng
