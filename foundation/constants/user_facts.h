#pragma once

// What the badge table needs to know of the signed-in user; the user information of the
// connection flow implements it.

namespace Util {

class IUserFacts {
 public:
  virtual ~IUserFacts() = default;
  virtual bool IsAdministrator() const = 0;
  // Whether the user linked the title (a value of the linked contents' title list).
  virtual bool HasLinkedTitle(int title) const = 0;
  // Whether the account was granted the 2023 badge item.
  virtual bool HasGrantedOrvex2023Badge() const = 0;
};

}  // namespace Util
