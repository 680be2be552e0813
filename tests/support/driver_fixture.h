// A session with the built-in image loaded and the hand-shake done, for tests that call the
// driver's typed entries or go through the image.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "display/mode_switch.h"
#include "host/session.h"
#include "state/state_entries.h"

namespace pc98drv::test {

class DriverTest : public ::testing::Test {
 protected:
  DriverTest() : session(Session::CreateBuiltIn()), d(session->driver()) {
    EXPECT_TRUE(session->init(0xA55A).ok());
  }

  // OpenGraphics with host cells for the segment word and the status byte; returns the status.
  u8 Open(u16 maxScale = 1) {
    const FarPtr word = session->hostAlloc(2), status = session->hostAlloc(2);
    session->memory().store8(status, 0xEE);
    OpenGraphics(d, word, maxScale, status);
    return session->memory().load8(status);
  }
  // The whole screen as the clip window, mapped 1:1.
  void FullScreen() {
    SetClipWindow(d, 0, 0, 639, 399);
    SetOrigin(d, 0, 0);
  }

  std::unique_ptr<Session> session;
  Driver& d;
};

}  // namespace pc98drv::test
