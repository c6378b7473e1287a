#pragma once
// MS-NRBF (.NET binary formatter) building blocks shared by the two binary
// codecs. Internal to the persistence library.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <type_traits>
#include <utility>
#include <vector>

namespace offroad::nrbf {

enum class RecordType : uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
};

enum class BinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

// Type names as the formatter writes them for the core library's generics.
inline constexpr std::string_view kInt32TypeArg =
    "System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
std::string GenericTypeName(std::string_view type, int arity);
const std::string& DictionaryTypeName();
const std::string& ComparerTypeName();
const std::string& KeyValuePairTypeName();
const std::string& KeyValuePairArrayTypeName();
const std::string& ListTypeName();
const std::string& LibraryFullName();

// ---------------------------------------------------------------- writing

// Names and type names are views: they must outlive the writer (literals and
// the type names above do).
struct MemberSpec {
  std::string_view name;
  BinaryType type = BinaryType::Primitive;
  PrimitiveType primitive = PrimitiveType::Int32;  // Primitive, PrimitiveArray
  std::string_view typeName;                       // SystemClass, Class
  int32_t libraryId = 0;                           // Class
  friend bool operator==(const MemberSpec&, const MemberSpec&) = default;
};

class Writer {
 public:
  Writer() {
    out_.reserve(8192);
    pending_.reserve(64);
    layouts_.reserve(8);
    layoutMembers_.reserve(80);
  }

  std::vector<uint8_t> Take() { return std::move(out_); }

  // Ids come from one counter, as the formatter hands them out: when an
  // object is first met, not when it is written.
  int32_t NewId() { return nextId_++; }

  void U8(uint8_t v) { out_.push_back(v); }
  void I32(int32_t v);
  void F32(float v);
  void String(std::string_view s);  // length-prefixed
  void Record(RecordType t) { U8(static_cast<uint8_t>(t)); }

  void Header(int32_t rootId);
  void Library(int32_t id, std::string_view name);
  void Reference(int32_t id);
  void Null() { Record(RecordType::ObjectNull); }
  void NullRun(int32_t count);  // the shortest null record for `count` array holes
  void End() { Record(RecordType::MessageEnd); }

  // A string member: written once, then referenced. Null is a null record.
  // The text must outlive the writer.
  void StringMember(const std::string* s);

  // Class record: full the first time a class name is met with this member
  // layout, ClassWithId afterwards. libraryId 0 marks a core-library class.
  void ClassHeader(int32_t id, std::string_view name, std::span<const MemberSpec> members, int32_t libraryId);
  void ClassHeader(int32_t id, std::string_view name, std::initializer_list<MemberSpec> members,
                   int32_t libraryId) {
    ClassHeader(id, name, std::span<const MemberSpec>(members.begin(), members.size()), libraryId);
  }

  void Int32Array(int32_t id, std::span<const int32_t> values, std::size_t zeroPadTo = 0);
  void BoolArray(int32_t id, const std::vector<bool>& values);

  // Objects referenced by a member are written after the current one, in
  // order of first reference. The writes capture a few pointers and ids;
  // they are kept inline so queuing one costs no allocation.
  template <class F>
  void Defer(F write) {
    pending_.emplace_back(write);
  }
  void Flush();

 private:
  class Job {
   public:
    template <class F>
    explicit Job(F f) : call_([](void* p) { (*static_cast<F*>(p))(); }) {
      static_assert(sizeof(F) <= sizeof(buf_) && alignof(F) <= alignof(void*));
      static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>);
      std::memcpy(buf_, &f, sizeof(F));
    }
    void operator()() { call_(buf_); }

   private:
    alignas(void*) unsigned char buf_[32];
    void (*call_)(void*);
  };
  struct Layout {
    std::string_view name;
    int32_t id;
    std::size_t first, count;  // into layoutMembers_
  };
  std::vector<uint8_t> out_;
  int32_t nextId_ = 1;
  std::vector<Job> pending_;
  std::size_t nextJob_ = 0;
  std::vector<Layout> layouts_;
  std::vector<MemberSpec> layoutMembers_;
  std::vector<std::pair<std::string_view, int32_t>> strings_;
};

// ---------------------------------------------------------------- reading

struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Trivial, so the reader's value chunks need no initialising; `Value{}` is null.
struct Value {
  enum class Kind : uint8_t { Null, Primitive, Reference };
  Kind kind;
  PrimitiveType type;
  int32_t ref;
  uint64_t bits;
};

struct MemberInfo {
  uint32_t nameOffset = 0, nameLength = 0;  // into the input
  BinaryType type = BinaryType::Primitive;
  PrimitiveType primitive = PrimitiveType::Null;
};

struct ClassMeta {
  uint32_t nameOffset = 0, nameLength = 0;  // into the input
  bool system = false;
  bool typed = false;
  uint32_t firstMember = 0, memberCount = 0;  // into the reader's member table
};

// Names, text and array data are views into the input: nothing is copied.
struct Object {
  enum class Kind : uint8_t { Class, String, PrimitiveArray, ObjectArray };
  Kind kind = Kind::Class;
  PrimitiveType elementType = PrimitiveType::Null;  // PrimitiveArray
  bool definesMeta = false;                         // a full class record, which ClassWithId may name
  int32_t length = 0;                               // arrays
  uint32_t meta = 0;                                // Class
  uint32_t firstValue = 0, valueCount = 0;          // Class members, ObjectArray elements
  uint32_t dataOffset = 0, dataLength = 0;          // String text, PrimitiveArray data
};

// Only these classes may appear; nothing else is ever instantiated.
struct AllowList {
  std::vector<std::string> gameClasses;
  std::vector<std::string> systemClasses;
};

class Reader {
 public:
  // Streams beyond this are refused before parsing; a save record is a few KiB.
  static constexpr std::size_t kMaxInputBytes = 1 << 20;
  static constexpr int kMaxDepth = 32;
  static constexpr std::size_t kMaxObjects = 1 << 16;

  // `allow` and `data` must outlive the reader.
  Reader(std::span<const uint8_t> data, const AllowList& allow);

  // Parses the whole stream up to the message end; throws DecodeError.
  void Parse();

  const Object& Root() const;
  // A reference to an existing object; throws on null, a primitive or a
  // dangling id. `what` and `whatSuffix` name the place for the message.
  const Object& Deref(const Value& v, std::string_view what, std::string_view whatSuffix = {}) const;
  // As Deref, but null gives nullptr.
  const Object* DerefOrNull(const Value& v, std::string_view what, std::string_view whatSuffix = {}) const;

  std::string_view ClassName(const Object& o) const;
  std::string_view Text(const Object& string) const;
  const Value& ValueAt(const Object& o, uint32_t i) const { return values_[o.firstValue + i]; }
  // A class member by name, or nullptr. Members are usually read in the order
  // they were written: `hint` is where the caller expects it.
  const Value* Member(const Object& o, std::string_view name, uint32_t* hint = nullptr) const;
  // As Member, the member's index, or -1.
  int32_t MemberIndex(const Object& o, std::string_view name, uint32_t* hint = nullptr) const;

  int32_t Int32At(const Object& array, int32_t i) const;
  bool BoolAt(const Object& array, int32_t i) const;

 private:
  // Values live in fixed chunks so a hostile stream can grow them without
  // one huge allocation.
  class ValuePool {
   public:
    static constexpr std::size_t kChunk = 512;
    std::size_t size() const { return size_; }
    void Grow(std::size_t n);  // appends n values, not yet set
    Value& operator[](std::size_t i) { return chunks_[i / kChunk][i % kChunk]; }
    const Value& operator[](std::size_t i) const { return chunks_[i / kChunk][i % kChunk]; }

   private:
    std::vector<std::unique_ptr<Value[]>> chunks_;
    std::size_t size_ = 0;
  };

  uint8_t U8();
  int32_t I32();
  uint64_t Raw(std::size_t n);
  // Returns the string's offset; its length goes to *length.
  uint32_t String(uint32_t* length);
  void SkipString() {
    uint32_t n;
    String(&n);
  }
  void Need(std::size_t n) const;
  std::string_view View(uint32_t offset, uint32_t length) const {
    return {reinterpret_cast<const char*>(data_.data()) + offset, length};
  }

  void ReadLibrary();
  int32_t ReadObject(RecordType t, int depth);  // registers and returns the id
  Value ReadValue(int depth, int32_t* nullRun);
  Value ReadPrimitive(PrimitiveType t);
  void ReadMembers(uint32_t object, uint32_t meta, int depth);
  void ReadElements(uint32_t object, int depth);
  void ReadPrimitiveArrayData(uint32_t object, PrimitiveType t);
  PrimitiveType ReadPrimitiveType(bool forArray);
  // The extra information a member or array element type carries: the
  // primitive type of a primitive (`forArray` as above) or of a primitive
  // array's elements, else skipped and Null.
  PrimitiveType ReadTypeInfo(BinaryType t, bool forArray);
  void ReadClassMeta(ClassMeta& meta, std::size_t at);
  void CheckMemberNamesUnique(const ClassMeta& meta, std::size_t at);
  uint32_t Register(int32_t id);  // index of the new object
  const Object* Find(int32_t id) const;
  void CheckAllowed(const ClassMeta& meta) const;

  std::span<const uint8_t> data_;
  std::size_t pos_ = 0;
  const AllowList& allow_;
  int32_t rootId_ = 0;
  std::size_t elementBudget_ = 0;
  std::unordered_set<int32_t> libraries_;
  std::vector<ClassMeta> metas_;
  std::vector<MemberInfo> members_;
  std::vector<Object> objects_;
  ValuePool values_;
  // Object ids as a formatter hands them out are small, positive for objects
  // and negative for inline value types: they index these tables directly
  // (object index + 1, 0 when free). Other ids go to the map.
  std::vector<uint32_t> byId_, byNegativeId_;
  std::unordered_map<int32_t, uint32_t> byFarId_;
  std::size_t denseIds_ = 0;
};

}  // namespace offroad::nrbf
