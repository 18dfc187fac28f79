/*
 * Keeps a whole text archive in one in-memory stream and moves it to or from a file. The path
 * constructor loads the file up front, while written text gathers in the stream until Flush. Close
 * flushes, then clears the name and switches to read mode, so the destructor does not save a
 * second time.
 */
#include "serialization/serialize_text.h"

#include "serialization/archive_file.h"

SerializeText::SerializeText(SerializeType mode) : m_arFile(mode), m_arType(mode) {}

SerializeText::SerializeText(SerializeType mode, const void* bytes, int32_t n)
    : m_arFile(mode, bytes, n), m_arType(mode) {}

SerializeText::SerializeText(SerializeType mode, const std::string& filePath)
    : m_arFile(mode), m_arType(mode), m_szFileName(filePath) {
  if (mode != SerializeType::read) return;
  // When no bytes come back the stream stays empty, and later reads give zeros and empty strings.
  if (auto bytes = serialization_detail::ReadWholeFile(filePath)) {
    m_arFile = CSerialzieTextStream(mode, bytes->data(), static_cast<int32_t>(bytes->size()));
  }
}

SerializeText::~SerializeText() {
  if (m_arType != SerializeType::read && !m_szFileName.empty()) Close();
}

void SerializeText::Flush() {
  // The buffer is as long as its capacity, so the used size is passed too. The text is dropped
  // only when this call reports success.
  if (serialization_detail::FlushArchiveToFile(m_szFileName, m_arType, m_bCreate, m_arFile.GetBuffer().data(),
                                               m_arFile.Size())) {
    m_arFile.Flush();
  }
}

void SerializeText::Close() {
  Flush();
  m_bCreate = false;
  m_arType = SerializeType::read;
  m_szFileName.clear();
}

int32_t SerializeText::CountIO(std::string_view name, int32_t size) {
  if (!IsLoading()) {
    m_arFile.WriteValue(name, size);
    return size;
  }
  int32_t n = 0;
  m_arFile.ReadValue(name, n);
  return serialization_detail::CapCount(n);
}

void SerializeText::SerializeArray(std::string_view name, std::vector<std::string>& list,
                                   std::string_view elementKey) {
  int32_t n = CountIO(name, static_cast<int32_t>(list.size()));
  if (!IsLoading()) {
    for (const std::string& text : list) m_arFile.WriteValue(elementKey, text);
    return;
  }
  // Old elements go only when loading. If the text ends early, the list still gets n strings, the
  // last ones empty.
  list.clear();
  for (int32_t i = 0; i < n; ++i) m_arFile.ReadValue(elementKey, list.emplace_back());
}
