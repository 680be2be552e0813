// A bridge for tests of the public interfaces, whose translation units see only the public
// headers: the examples' call scripts played one statement at a time through the C interface
// (pc98drv_init_driver and pc98drv_call), their strings, blocks and output cells placed by the
// command's script runner in a host block of the driver's guest memory, and logged as it logs
// them. A test can stop between two calls to save a state or to switch to another driver.
#pragma once

#include <pc98drv/pc98drv.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pc98drv::internal::test {

// The names of examples/*.calls without the extension, sorted, and the text of one.
std::vector<std::string> CallExamples();
std::string CallExampleText(const std::string& name);

// Where the player keeps its data in the driver's guest memory: a block of this many paragraphs
// with the parameter block at 0010h and the runner's scratch from 0100h to E000h.
inline constexpr std::uint16_t kPlayerHostParagraphs = 0x1000;

class PublicPlayer {
 public:
  // Plays `script` on `driver` from statement `from`, its data in the block at `hostSegment`.
  // A player that starts after the hand-shake (`initialised`) never makes the runner's default
  // one. A script that does not parse, or a call that fails, is a test failure.
  PublicPlayer(const std::string& script, pc98drv_driver* driver, std::uint16_t hostSegment,
               std::size_t from = 0, bool initialised = false);
  ~PublicPlayer();
  PublicPlayer(const PublicPlayer&) = delete;
  PublicPlayer& operator=(const PublicPlayer&) = delete;

  bool done() const;
  std::size_t position() const;     // the next statement
  std::size_t callsPlayed() const;  // entry calls, the hand-shake not counted
  const std::vector<std::string>& log() const;

  // `*flag` is true while the player makes a call the script does not hold (GetWorkBuffer, to
  // resolve `@workbuffer`), so that a recorder can leave it out as the command's does.
  void setOwnCallFlag(bool* flag);

  void step();  // the next statement; a block definition places nothing by itself
  void playCalls(std::size_t calls);  // until `calls` entry calls are played in all, or the end
  void playToEnd();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pc98drv::internal::test
