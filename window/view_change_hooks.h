#pragma once
// How Issues windows tell each other that views changed. A window that
// changed views calls the session's change hooks with the change kind and a
// user key; the host then delivers the change to every Issues window
// concerned (this one included) through CKXTaskManager::DatabaseChanged.

#include <cstdint>

// The change kind of a change of views.
inline constexpr int kViewsChangeKind = 65;

// Flags of a change the host delivers.
inline constexpr int kChangeUsersOrTypes = 0x8;     // users or issue types changed
inline constexpr int kChangeIgnore = 0x800;         // not for the Issues windows
inline constexpr int kChangeNotification = 0x8000;  // a change notification; its kind in the upper 16 bits

// The record of a delivered change: the user key it was raised with (0: every user).
struct D4CHANGE {
  std::uint32_t key = 0;
};

class ViewChangeHooks {
 public:
  virtual ~ViewChangeHooks() = default;
  // Raised with kViewsChangeKind; `userKey` 0 reaches every Issues window,
  // another key only those of the user with that key.
  virtual void RaiseChange(int kind, std::uint32_t userKey) = 0;
  // Users or issue types changed in one window (a user added from an
  // assignee list, the types customised): the host reports it to every
  // Issues window with kChangeUsersOrTypes.
  virtual void RaiseUsersOrTypesChanged() {}
};
