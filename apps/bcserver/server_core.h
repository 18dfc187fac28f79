#pragma once
// The protocol logic of the development server, free of any transport: a
// request text in, a response package out.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/game_setting.h"
#include "bcserver/accounts.h"
#include "bcserver/rules.h"
#include "net/net_types.h"

namespace bcserver {

struct ServerOptions {
  std::string key;  // the signing key requests are checked against
  // The key of the login password cipher: the client's default unless deployed otherwise.
  std::string passwordKey = GameSetting::DefaultClientPasswordKey;
  bool gzip = false;  // gzip every reply
  Rules rules;
};

struct Reply {
  Bytes package;  // the response package, gzipped when the option is on
  int32_t actionId = 0;
  int32_t msgId = 0;
  int32_t status = 0;
  bool close = false;  // the connection should be dropped after this reply
};

// Status codes of the server's own refusals.
enum ServerStatus : int32_t {
  kStatusOk = 0,
  kStatusNoAccount = 1,
  kStatusWrongPassword = 2,
  kStatusNotLoggedIn = 3,
  kStatusBadParameter = 4,
  kStatusNoRole = 7,
  kStatusBadRequest = 400,
  kStatusBadSign = 403,
  kStatusUnknownAction = 404,
};

class ServerCore {
 public:
  explicit ServerCore(ServerOptions options);

  // `wire` is the request as sent: "?d=" or "d=" and the escaped signed text.
  Reply Handle(std::string_view wire);
  AccountTable& accounts() { return accounts_; }
  const ServerOptions& options() const { return options_; }
  static std::string ServerTime();

 private:
  ServerOptions options_;
  AccountTable accounts_;
};

}  // namespace bcserver
