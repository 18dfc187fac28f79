/*
 * Keeps accounts by passport id and maps session ids to them. Accounts live behind unique_ptr, so
 * the references handed out and the pointers in the session map stay valid as the table grows.
 */
#include "bcserver/accounts.h"

#include <cstring>

#include "net/crypto/des_algorithm_new.h"

namespace bcserver {

AccountTable::AccountTable() : random_(std::random_device{}()) {}

std::string AccountTable::RandomText(size_t length, const char* alphabet) {
  // The distribution includes both ends, hence the -1; the alphabet must not be empty.
  std::uniform_int_distribution<size_t> pick(0, std::strlen(alphabet) - 1);
  std::string out;
  for (size_t i = 0; i < length; ++i) out += alphabet[pick(random_)];
  return out;
}

Account& AccountTable::Register() {
  std::string id;
  do {
    // Skips ids that Add has already taken: with bc100001 present, the first generated id is
    // bc100002.
    id = "bc" + std::to_string(nextPassport_++);
  } while (accounts_.count(id));
  return Add(id, RandomText(8, "abcdefghijkmnpqrstuvwxyz23456789"));
}

Account& AccountTable::Add(const std::string& passportId, const std::string& password) {
  auto& slot = accounts_[passportId];
  // A known id keeps its userId and role, and only its password is replaced.
  if (!slot) {
    slot = std::make_unique<Account>();
    slot->userId = nextUserId_++;
  }
  slot->passportId = passportId;
  slot->password = password;
  return *slot;
}

Account* AccountTable::Find(const std::string& passportId) {
  auto it = accounts_.find(passportId);
  return it == accounts_.end() ? nullptr : it->second.get();
}

Account* AccountTable::FindBySession(const std::string& sessionId) {
  auto it = sessions_.find(sessionId);
  return it == sessions_.end() ? nullptr : it->second;
}

std::string AccountTable::OpenSession(Account& account) {
  std::string id = RandomText(24, "0123456789abcdef");
  // Earlier sessions of the account stay valid beside the new one.
  sessions_[id] = &account;
  return id;
}

Role& AccountTable::CreateRole(Account& account, Role role) {
  // Overwrites any RoleID the caller set; an existing role of the account is replaced.
  role.RoleID = nextRoleId_++;
  account.role = std::move(role);
  return *account.role;
}

bool AccountTable::CheckPassword(const Account& account, const std::string& pwdField,
                                 const std::string& passwordKey) {
  // An empty field would decode to the empty password: never accept it.
  if (pwdField.empty()) return false;
  return DESAlgorithmNew().DecodePwd(pwdField, passwordKey) == account.password;
}

}  // namespace bcserver
