#pragma once
// Response header parsers. DefaultHeadFormater is the one every client uses.
#include <optional>
#include <string>

#include "net/net_types.h"
#include "net/package_head.h"

class NetWriter;

class IHeadFormater {
 public:
  virtual ~IHeadFormater() = default;
  // JSON form: `body` receives the JSON text of the response's Data member.
  virtual bool TryParse(const std::string& text, NetworkType type, std::optional<PackageHead>& head,
                        std::optional<std::string>& body) = 0;
  // Binary form: the length-checked header, then every remaining byte as body.
  virtual bool TryParse(const Bytes& data, std::optional<PackageHead>& head, std::optional<Bytes>& body) = 0;
  virtual Bytes BuildHearbeatPackage(NetWriter& writer) = 0;
};

class DefaultHeadFormater : public IHeadFormater {
 public:
  enum class BinaryHead { Ok, NotAPackage, Truncated };
  // What the binary TryParse finds: a header, a payload whose length field is
  // not its length, or a header field that runs past the end.
  static BinaryHead ParseBinary(const Bytes& data, std::optional<PackageHead>& head, std::optional<Bytes>& body);

  bool TryParse(const std::string& text, NetworkType type, std::optional<PackageHead>& head,
                std::optional<std::string>& body) override;
  bool TryParse(const Bytes& data, std::optional<PackageHead>& head, std::optional<Bytes>& body) override;
  Bytes BuildHearbeatPackage(NetWriter& writer) override;
};
