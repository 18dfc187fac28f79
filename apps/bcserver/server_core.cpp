/*
 * Answers one request text with one response package, without touching a connection. Handle parses
 * the text, checks the signature, then picks a built-in action or a rule from the rules file by
 * action number. Each action returns an Answer, and Handle alone turns it into the package, so
 * refusals and successes have the same header. Accounts, sessions and roles live in the
 * AccountTable and carry over from one request to the next: a login opens the session that
 * entering the world looks up.
 */
#include "bcserver/server_core.h"

#include <ctime>

#include "bcserver/request_text.h"
#include "bcserver/response_writer.h"
#include "net/zlib_gzip.h"

namespace bcserver {
namespace {

// What an action hands back to Handle. Left untouched, it is a success with no description and an
// empty body.
struct Answer {
  int32_t status = kStatusOk;
  std::string description;
  ResponseWriter body;
  bool close = false;
};

Answer Refuse(int32_t status, std::string description) {
  Answer a;
  a.status = status;
  a.description = std::move(description);
  return a;
}

Answer Login(AccountTable& accounts, const RequestText& req, const std::string& passwordKey) {
  Account* account = accounts.Find(req.Get("Pid").value_or(""));
  if (!account) return Refuse(kStatusNoAccount, "account not found");
  if (!AccountTable::CheckPassword(*account, req.Get("Pwd").value_or(""), passwordKey)) {
    return Refuse(kStatusWrongPassword, "wrong password");
  }
  Answer a;
  // The order and widths of these writes are the reply format: session text, user id as text, one
  // byte that is 1 when the account has a role, then an int32 zero.
  a.body.WriteString(accounts.OpenSession(*account))
      .WriteString(std::to_string(account->userId))
      .Write<uint8_t>(account->role ? 1 : 0)
      .Write<int32_t>(0);
  return a;
}

Answer Register(AccountTable& accounts) {
  Account& account = accounts.Register();
  Answer a;
  a.body.WriteString(account.passportId).WriteString(account.password);
  return a;
}

// The account a role action is for: the session's, else the passport named.
Account* ActionAccount(AccountTable& accounts, const RequestText& req) {
  if (Account* a = accounts.FindBySession(req.Get("Sid").value_or(""))) return a;
  if (auto pid = req.Get("Pid")) return accounts.Find(*pid);
  return nullptr;
}

Answer CreateRole(AccountTable& accounts, const RequestText& req) {
  Account* account = ActionAccount(accounts, req);
  if (!account) return Refuse(kStatusNotLoggedIn, "not logged in");
  // An absent name and an empty one are refused alike, before the account is changed.
  std::optional<std::string> name = req.Get("UserName");
  if (!name || name->empty()) return Refuse(kStatusBadParameter, "role name required");
  Role role;
  role.RoleName = *name;
  role.HeadImg = req.Get("HeadID").value_or("");
  role.Sex = static_cast<uint8_t>(req.GetInt("Sex", 0));
  accounts.CreateRole(*account, std::move(role));
  return Answer{};
}

Answer EnterWorld(AccountTable& accounts, const RequestText& req) {
  Account* account = accounts.FindBySession(req.Get("Sid").value_or(""));
  if (!account) return Refuse(kStatusNotLoggedIn, "not logged in");
  // The role is optional and is dereferenced on the next line, so this test has to come first.
  if (!account->role) return Refuse(kStatusNoRole, "no role");
  const Role& r = *account->role;
  Answer a;
  a.body.Write(r.RoleID)
      .WriteString(r.RoleName)
      .WriteString(r.HeadImg)
      .Write(r.Sex)
      .Write(r.LvNum)
      .Write(r.ExperienceNum)
      .Write(r.LifeNum)
      .Write(r.LifeMaxNum);
  return a;
}

// The fallback for action numbers without built-in code. The rule's status is copied as it is, so
// a rules file can also play a failing answer, with a body if it has one.
Answer FromRule(const Rules& rules, int32_t actionId) {
  auto it = rules.actions.find(actionId);
  if (it == rules.actions.end()) return Refuse(kStatusUnknownAction, "no rule for action " + std::to_string(actionId));
  Answer a;
  a.status = it->second.status;
  a.description = it->second.description;
  a.close = it->second.close;
  WriteBody(a.body, it->second.body);
  return a;
}

}  // namespace

ServerCore::ServerCore(ServerOptions options) : options_(std::move(options)) {
  // The accounts of the rules file are added once, at construction.
  for (const auto& [pid, pwd] : options_.rules.accounts) accounts_.Add(pid, pwd);
}

std::string ServerCore::ServerTime() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // Fills a local struct instead of the library's shared one. The text is local time and 19
  // characters long, which fits the buffer with its terminator.
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

Reply ServerCore::Handle(std::string_view wire) {
  std::optional<RequestText> req = RequestText::Parse(wire);
  Reply reply;
  Answer answer;
  if (!req) {
    answer = Refuse(kStatusBadRequest, "request has no sign");
  } else {
    // The ids are read before the signature check so that a "sign error" reply still carries them.
    // A request without a sign has no parameters to read, and its reply carries 0 for both.
    reply.actionId = req->GetInt("actionId");
    reply.msgId = req->GetInt("MsgId");
    if (!req->SignatureMatches(options_.key)) {
      answer = Refuse(kStatusBadSign, "sign error");
    } else {
      switch (reply.actionId) {
        // The default Answer is the whole reply: status 0 and an empty body. Six 4-byte numbers
        // and the 19 characters of the time make a package of 43 bytes.
        case 1: break;  // heartbeat
        case 1001: answer = Login(accounts_, *req, options_.passwordKey); break;
        case 1002: answer = Register(accounts_); break;
        case 1005: answer = CreateRole(accounts_, *req); break;
        case 1008: answer = EnterWorld(accounts_, *req); break;
        default: answer = FromRule(options_.rules, reply.actionId); break;
      }
    }
  }
  reply.status = answer.status;
  reply.close = answer.close;
  reply.package = answer.body.Package(answer.status, reply.msgId, answer.description, reply.actionId, ServerTime());
  // Compression comes last and covers the header as well, so the length inside the package counts
  // the uncompressed bytes.
  if (options_.gzip) reply.package = net_gzip::Gzip(reply.package.data(), reply.package.size());
  return reply;
}

}  // namespace bcserver
