#pragma once
// CSerialize: the symmetric binary archive. A record describes its fields
// once, as ReadWriteValue calls in a fixed order; the same code reads in read
// mode and writes otherwise. Values are stored little-endian with no tags;
// reading short or damaged data never fails: a scalar that does not fit
// leaves the variable unchanged, a text reads empty, a typed array absent,
// and collection counts outside [0, 1048576] read as 0.
//
// Absent values are std::optional (see serialization/absent.h).
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "serialization/collection_io.h"
#include "serialization/serialize_stream.h"
#include "serialization/value_types.h"

class CSerialize;

// A self-describing record.
class ISerializable {
 public:
  virtual ~ISerializable() = default;
  virtual void Serialize(CSerialize& ar) = 0;
};

// Callbacks of the collection helpers; each reads or writes one item in the
// archive's mode. Any callable with these parameters serves.
template <class T>
using SerializeValue = std::function<void(CSerialize&, T&)>;
template <class T>
using SerializeArrayNode = std::function<void(CSerialize&, std::optional<T>&)>;
template <class K, class V>
using SerializeIterator = std::function<void(CSerialize&, std::optional<K>&, std::optional<V>&)>;

class CSerialize {
 public:
  using Bytes = std::vector<uint8_t>;
  template <class T>
  using Array = std::optional<std::vector<T>>;

  explicit CSerialize(SerializeType mode = SerializeType::read);
  CSerialize(SerializeType mode, const void* buffer, int32_t n);
  CSerialize(SerializeType mode, const std::string& filePath);
  ~CSerialize();
  CSerialize(const CSerialize&) = delete;
  CSerialize& operator=(const CSerialize&) = delete;

  // The program's shared archives; each call resets and invalidates what
  // the previous call returned.
  static CSerialize& ReadStream(const void* buffer, int32_t n);
  static CSerialize& WriteStream();

  void ResetStream(SerializeType mode);
  void ResetStream(SerializeType mode, const void* buffer, int32_t n);

  void SetVersion(int32_t version) { m_nVersion = version; }
  int32_t GetVersion() const { return m_nVersion; }
  bool IsLoading() const { return m_arType == SerializeType::read; }
  // The storage, at its full capacity.
  std::span<const uint8_t> GetBuffer() const { return m_arFile.GetBuffer(); }
  // Bytes written so far by sequential writing (the cursor).
  int32_t GetBufferSize() const { return m_arFile.GetBufferSize(); }

  void Flush();
  void Close();

  // --- value kinds -------------------------------------------------------
  void Write(bool v) { m_arFile.WriteLE<uint8_t>(v ? 1 : 0); }
  void Read(bool& v) {
    uint8_t b;
    if (m_arFile.ReadLE(b)) v = b != 0;
  }
  template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
             !std::is_same_v<T, long double>)
  void Write(T v) {
    m_arFile.WriteLE(v);
  }
  template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
             !std::is_same_v<T, long double>)
  void Read(T& v) {
    m_arFile.ReadLE(v);
  }

  void Write(std::string_view text);
  // Without this a literal would convert to bool rather than to a text.
  void Write(const char* text) { Write(std::string_view(text ? text : "")); }
  void Read(std::string& text);

  void Write(const engine::Vec3& v);
  void Read(engine::Vec3& v);
  void Write(const engine::Quat& v);
  void Read(engine::Quat& v);
  void Write(const engine::RectF& v);
  void Read(engine::RectF& v);
  void Write(const engine::Box3& v);
  void Read(engine::Box3& v);
  void Write(const engine::Rgba32& v);
  void Read(engine::Rgba32& v);

  // Typed arrays: int32 count, then the elements. Absent and empty both
  // write count 0, and count 0 reads back absent.
  void Write(const Array<uint8_t>& v);
  void Read(Array<uint8_t>& v);
  void Write(const Array<int32_t>& v);
  void Read(Array<int32_t>& v);
  void Write(const Array<uint32_t>& v);
  void Read(Array<uint32_t>& v);
  void Write(const Array<float>& v);
  void Read(Array<float>& v);
  void Write(const Array<std::string>& v);
  void Read(Array<std::string>& v);
  void Write(const Array<engine::Vec3>& v);
  void Read(Array<engine::Vec3>& v);
  void Write(const Array<engine::Rgba32>& v);
  void Read(Array<engine::Rgba32>& v);

  template <class T, class Ar = CSerialize>
    requires requires(Ar& ar, T& v) {
      ar.Read(v);
      ar.Write(std::as_const(v));
    }
  void ReadWriteValue(T& v) {
    if (IsLoading()) {
      Read(v);
    } else {
      Write(std::as_const(v));
    }
  }

  // Records.
  template <std::derived_from<ISerializable> T>
  void ReadWriteValue(T& record) {
    record.Serialize(*this);
  }
  template <std::derived_from<ISerializable> T>
  void ReadWriteValue(std::optional<T>& record) {
    AutoNewValue(record);
    record->Serialize(*this);
  }
  template <class T, class F>
    requires std::invocable<F&, CSerialize&, T&>
  void ReadWriteValue(std::optional<T>& item, F callback) {
    AutoNewValue(item);
    callback(*this, *item);
  }
  template <class T>
  static void AutoNewValue(std::optional<T>& item) {
    if (!item) item.emplace();
  }

  // --- fixed-width fields ------------------------------------------------
  void WriteStringUTF8(std::string_view text, int32_t width);
  std::string ReadStringUTF8(int32_t width);
  void WriteStringUTF32(std::string_view text, int32_t width);
  std::string ReadStringUTF32(int32_t width);
  // An absent array writes width zero bytes.
  void WriteArray(const Array<uint8_t>& bytes, int32_t width);
  // Fills (creating it when absent, enlarging it when shorter than width) up
  // to width bytes, fewer when the data ends first.
  void ReadArray(Array<uint8_t>& bytes, int32_t width);
  void ReadWriteStringUTF8(std::string& text, int32_t width);
  void ReadWriteStringUTF32(std::string& text, int32_t width);
  void ReadWriteArray(Array<uint8_t>& bytes, int32_t width);

  // Raw bytes with no count; nothing for an empty argument.
  void PushTextString(std::string_view text) { m_arFile.WriteBytes(text.data(), ClampSize(text.size())); }
  void PushTextString(std::span<const uint8_t> bytes) {
    m_arFile.WriteBytes(bytes.data(), ClampSize(bytes.size()));
  }

  // --- reads with a default ----------------------------------------------
  uint8_t ReadByte(uint8_t def) { return ReadOr(def); }
  bool ReadBool(bool def) {
    uint8_t b;
    return m_arFile.ReadLE(b) ? b != 0 : def;
  }
  int16_t ReadInt16(int16_t def) { return ReadOr(def); }
  int32_t ReadInt32(int32_t def) { return ReadOr(def); }
  float ReadFloat(float def) { return ReadOr(def); }
  // The default when no text can be read; a stored empty text gives "".
  std::string ReadString(std::string_view def);

  // --- collections -------------------------------------------------------
  template <class T, class Node>
    requires std::invocable<Node&, CSerialize&, std::optional<T>&>
  void SerializeArray(std::vector<T>& list, Node node) {
    serialization_detail::SerializeList(*this, [this](int32_t n) { return CountIO(n); }, list, node);
  }
  template <class T, class Node>
    requires std::invocable<Node&, CSerialize&, std::optional<T>&>
  void SerializeArray(std::optional<std::vector<std::optional<T>>>& array, Node node) {
    serialization_detail::SerializeSlots(*this, [this](int32_t n) { return CountIO(n); }, array, node);
  }
  // Elements may be records or optional records; an absent element is
  // written as a default record in its place.
  template <class E>
  void SerializeObjectArray(Array<E>& array) {
    int32_t n = CountIO(array ? static_cast<int32_t>(array->size()) : 0);
    if (IsLoading()) {
      if (n == 0) {
        array.reset();
        return;
      }
      array.emplace(static_cast<size_t>(n));
      for (auto& e : *array) SerializeElement(e);
      return;
    }
    if (!array) return;
    for (auto& e : *array) SerializeElement(e);
  }
  template <std::derived_from<ISerializable> T>
  void SerializeStructArray(std::vector<T>& list) {
    int32_t n = CountIO(static_cast<int32_t>(list.size()));
    if (IsLoading()) {
      list.clear();
      list.resize(static_cast<size_t>(n));
    }
    for (auto& record : list) record.Serialize(*this);
  }
  template <class Map, class Iter>
  void SerializeDictionary(Map& map, Iter iter) {
    serialization_detail::SerializeMap(*this, [this](int32_t n) { return CountIO(n); }, map, iter);
  }
  void SerializeBaseArray(std::vector<std::string>& list) { SerializeBase(list); }
  void SerializeBaseArray(std::vector<int32_t>& list) { SerializeBase(list); }

 private:
  static int32_t ClampSize(size_t n);
  template <class T>
  T ReadOr(T def) {
    T v;
    return m_arFile.ReadLE(v) ? v : def;
  }
  bool TryReadText(std::string& text);
  // Count 0 when 4 bytes do not remain.
  int32_t ReadCount() {
    int32_t n = 0;
    m_arFile.ReadLE(n);
    return n;
  }
  // Writes a collection's size and returns it, or returns the stored count, capped.
  int32_t CountIO(int32_t size);
  template <class E>
  void SerializeElement(E& e) {
    if constexpr (serialization_detail::IsOptional<E>::value) {
      if (IsLoading()) e.emplace();
      if (e) {
        e->Serialize(*this);
      } else {
        typename E::value_type placeholder{};
        placeholder.Serialize(*this);
      }
    } else {
      e.Serialize(*this);
    }
  }
  template <class T>
  void SerializeBase(std::vector<T>& list) {
    int32_t n = CountIO(static_cast<int32_t>(list.size()));
    if (IsLoading()) {
      list.clear();
      for (int32_t i = 0; i < n; ++i) {
        T v{};
        Read(v);
        list.push_back(std::move(v));
      }
      return;
    }
    for (const T& v : list) Write(v);
  }
  template <class T>
  void WriteScalars(const Array<T>& v);
  template <class T>
  void ReadScalars(Array<T>& v);

  CSerialzieStream m_arFile;
  SerializeType m_arType;
  std::string m_szFileName;
  int32_t m_nVersion = 0;
  bool m_bCreate = false;
};
