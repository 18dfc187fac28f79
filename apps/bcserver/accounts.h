#pragma once
// The development server's in-memory accounts, sessions and roles.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace bcserver {

struct Role {
  int32_t RoleID = 0;
  std::string RoleName;
  std::string HeadImg;
  uint8_t Sex = 0;
  int32_t LvNum = 1;
  int32_t ExperienceNum = 0;
  int32_t LifeNum = 100;
  int32_t LifeMaxNum = 100;
};

struct Account {
  std::string passportId;
  std::string password;
  int32_t userId = 0;
  std::optional<Role> role;
};

class AccountTable {
 public:
  AccountTable();
  // A new passport with a generated id and password.
  Account& Register();
  // An account with a given id and password (from the rules file).
  Account& Add(const std::string& passportId, const std::string& password);
  Account* Find(const std::string& passportId);
  Account* FindBySession(const std::string& sessionId);
  // A new session id for the account.
  std::string OpenSession(Account& account);
  Role& CreateRole(Account& account, Role role);

  // Whether the login's Pwd field, the password enciphered with the client's
  // password cipher under `passwordKey`, proves the account's password.
  static bool CheckPassword(const Account& account, const std::string& pwdField, const std::string& passwordKey);

 private:
  std::string RandomText(size_t length, const char* alphabet);

  std::map<std::string, std::unique_ptr<Account>> accounts_;
  std::map<std::string, Account*> sessions_;
  std::mt19937_64 random_;
  int32_t nextUserId_ = 10001;
  int32_t nextRoleId_ = 1;
  int32_t nextPassport_ = 100001;
};

}  // namespace bcserver
