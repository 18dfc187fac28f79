#pragma once
// SerializeText: the readable twin of CSerialize. A record calls
// ReadWriteValue with a key for each field, in the order of its binary
// description; values are read back strictly in order and keys are only
// skipped, so one description serves both directions.
//
// Absent values are std::optional (see serialization/absent.h).
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "serialization/collection_io.h"
#include "serialization/serialize_text_stream.h"

class SerializeText;

// The kinds of value a text line can hold.
template <class T>
concept TextValue = requires(CSerialzieTextStream& s, std::string_view k, T& v) { s.ReadValue(k, v); } ||
                    requires(CSerialzieTextStream& s, std::string_view k, T& v) { s.ReadArray(k, v); };

template <class T>
using SerializeTextArrayNode = std::function<void(SerializeText&, std::optional<T>&)>;
template <class K, class V>
using SerializeTextIterator = std::function<void(SerializeText&, std::optional<K>&, std::optional<V>&)>;

class SerializeText {
 public:
  explicit SerializeText(SerializeType mode = SerializeType::read);
  SerializeText(SerializeType mode, const void* bytes, int32_t n);
  SerializeText(SerializeType mode, const std::string& filePath);
  ~SerializeText();
  SerializeText(const SerializeText&) = delete;
  SerializeText& operator=(const SerializeText&) = delete;

  void SetVersion(int32_t version) { m_nVersion = version; }
  int32_t GetVersion() const { return m_nVersion; }
  bool IsLoading() const { return m_arType == SerializeType::read; }
  const std::vector<uint8_t>& GetBuffer() const { return m_arFile.GetBuffer(); }
  // The text's size.
  int32_t GetBufferSize() const { return m_arFile.Size(); }
  // The text written so far.
  std::string_view Text() const {
    return {reinterpret_cast<const char*>(GetBuffer().data()), static_cast<size_t>(GetBufferSize())};
  }

  void Flush();
  void Close();

  template <class T>
  void Write(std::string_view key, const T& v) {
    if constexpr (requires { m_arFile.WriteArray(key, v); }) {
      m_arFile.WriteArray(key, v);
    } else {
      m_arFile.WriteValue(key, v);
    }
  }
  template <class T>
  void Read(std::string_view key, T& v) {
    if constexpr (requires { m_arFile.ReadArray(key, v); }) {
      m_arFile.ReadArray(key, v);
    } else {
      m_arFile.ReadValue(key, v);
    }
  }
  template <TextValue T>
  void ReadWriteValue(std::string_view key, T& v) {
    if (IsLoading()) {
      Read(key, v);
    } else {
      Write(key, std::as_const(v));
    }
  }

  // `name:count`, then one `elementKey:text` line per element.
  void SerializeArray(std::string_view name, std::vector<std::string>& list, std::string_view elementKey);
  template <class T, class Node>
    requires std::invocable<Node&, SerializeText&, std::optional<T>&>
  void SerializeArray(std::string_view name, std::vector<T>& list, Node node) {
    serialization_detail::SerializeList(*this, [this, name](int32_t n) { return CountIO(name, n); }, list, node);
  }
  template <class T, class Node>
    requires std::invocable<Node&, SerializeText&, std::optional<T>&>
  void SerializeArray(std::string_view name, std::optional<std::vector<std::optional<T>>>& array, Node node) {
    serialization_detail::SerializeSlots(*this, [this, name](int32_t n) { return CountIO(name, n); }, array, node);
  }
  template <class Map, class Iter>
  void SerializeDictionary(std::string_view name, Map& map, Iter iter) {
    serialization_detail::SerializeMap(*this, [this, name](int32_t n) { return CountIO(name, n); }, map, iter);
  }

 private:
  // Writes a `name:count` line and returns the count, or returns the stored count, capped.
  int32_t CountIO(std::string_view name, int32_t size);

  CSerialzieTextStream m_arFile;
  SerializeType m_arType;
  std::string m_szFileName;
  int32_t m_nVersion = 0;
  bool m_bCreate = false;
};
