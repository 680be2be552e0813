// Warnings for calls the driver takes but that draw or change nothing, for a reason the script's
// author can fix: a colour index or divisor the driver ignores, an entry that needs graphics or
// the work buffer before they are open, a figure wholly outside the clip window (or a window
// never set), a cursor taken away over a picture that changed under it. The driver reports none
// of these (its entries have no errors to give); the watcher finds them by looking at the
// driver's state and planes on both sides of each call, so both call routes warn alike.
// docs/common-mistakes.md shows each with its picture.
//
//   ScriptWarnings     the watcher the runner tells of each call
//   WarningText        FILE:LINE: warning: MESSAGE
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "script/runner.h"
#include "script/script.h"

namespace pc98drv::internal {

class ScriptWarnings : public CallWatcher {
 public:
  // Watches `script` played on `driver`, whose planes it reads before and after every call.
  ScriptWarnings(const Script& script, const Driver& driver);

  void before(const Statement& call) override;
  void after(const Statement& call, bool completed) override;

  // In the order found, which is the order of the script's lines.
  const std::vector<Error>& warnings() const { return warnings_; }

 private:
  void warn(const Statement& call, std::string message);
  bool planesChanged() const;
  void checkState(const Statement& call);
  void checkNeeds(const Statement& call);
  void checkWindow(const Statement& call);
  void checkCursor(const Statement& call);

  const Script& script_;
  const Driver& driver_;
  std::vector<Error> warnings_;
  std::vector<u8> planesBefore_;  // the four 32 KB plane windows before the call
  GraphicsState stateBefore_;     // the state before the call
  bool bufferBefore_ = false;     // a work buffer was allocated before the call
  bool windowSet_ = false;        // SetClipWindow has been called
  bool windowWarned_ = false;     // the unset window has been reported
  bool emptyWarned_ = false;      // the window set last is empty and has been reported
  bool graphicsWarned_ = false;   // drawing without graphics mode has been reported
  int closedLine_ = 0;            // line of the last CloseGraphics; 0 none
  int openLine_ = 0;              // line of the last OpenGraphics or OpenBuffers; 0 none
  std::string openedBy_;          // which of the two it was
  u16 maxScale_ = 1;              // the maxScale it gave
  struct CursorByte {
    u32 at;   // plane << 15 | offset
    u8 bits;  // the bits of it the cursor's removal puts back or inverts
  };
  std::vector<CursorByte> cursorBytes_;  // what the cursor on the screen covers
  int changedUnderCursor_ = 0;           // line of the first call that changed them; 0 none
};

// FILE:LINE: warning: MESSAGE, as Error::text() writes errors.
std::string WarningText(const Error& warning);

}  // namespace pc98drv::internal
