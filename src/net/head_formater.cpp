#include "net/head_formater.h"

#include <cstring>

#include "net/net_writer.h"
#include "net/response_body.h"

namespace {

// Reads the little-endian header fields; false when one runs past the end.
class HeadCursor {
 public:
  HeadCursor(const Bytes& data) : data_(data) {}
  bool Int(int32_t& out) {
    if (data_.size() - pos_ < 4) return false;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t(data_[pos_ + i]) << (8 * i);
    out = static_cast<int32_t>(u);
    pos_ += 4;
    return true;
  }
  bool String(std::string& out) {
    int32_t n = 0;
    if (!Int(n)) return false;
    if (n < 1) {
      out.clear();
      return true;
    }
    if (data_.size() - pos_ < size_t(n)) return false;
    out.assign(reinterpret_cast<const char*>(data_.data() + pos_), size_t(n));
    pos_ += size_t(n);
    return true;
  }
  size_t pos() const { return pos_; }

 private:
  const Bytes& data_;
  size_t pos_ = 0;
};

}  // namespace

bool DefaultHeadFormater::TryParse(const std::string& text, NetworkType, std::optional<PackageHead>& head,
                                   std::optional<std::string>& body) {
  head.reset();
  body.reset();
  std::optional<ResponseBody> parsed = ResponseBody::Deserialize(text);
  if (!parsed) return false;
  PackageHead h;
  h.StatusCode = parsed->StateCode;
  h.Description = parsed->StateDescription;
  head = std::move(h);
  body = std::move(parsed->Data);
  return true;
}

DefaultHeadFormater::BinaryHead DefaultHeadFormater::ParseBinary(const Bytes& data, std::optional<PackageHead>& head,
                                                                 std::optional<Bytes>& body) {
  head.reset();
  body.reset();
  HeadCursor c(data);
  int32_t total = 0;
  if (data.empty() || !c.Int(total) || total < 0 || size_t(total) != data.size()) return BinaryHead::NotAPackage;
  PackageHead h;
  if (!c.Int(h.StatusCode) || !c.Int(h.MsgId) || !c.String(h.Description) || !c.Int(h.ActionId) ||
      !c.String(h.StrTime))
    return BinaryHead::Truncated;
  head = std::move(h);
  body = Bytes(data.begin() + static_cast<std::ptrdiff_t>(c.pos()), data.end());
  return BinaryHead::Ok;
}

bool DefaultHeadFormater::TryParse(const Bytes& data, std::optional<PackageHead>& head, std::optional<Bytes>& body) {
  // A truncated header fails the parse rather than raising: a package from
  // the peer is then reported like any other that has no header. Scripts
  // calling PushNetStream themselves get the error (see the script binding).
  return ParseBinary(data, head, body) == BinaryHead::Ok;
}

Bytes DefaultHeadFormater::BuildHearbeatPackage(NetWriter& writer) {
  writer.WriteInt32("actionId", 1);
  Bytes bytes = writer.PostData();
  writer.ResetData();
  return bytes;
}
