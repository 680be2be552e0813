// Save states and call recording as a host that embeds the driver uses them (docs/save-states.md).
// The tests build and run this program; it exits with 0 when the restored driver went on exactly
// as the saved one did, and prints the calls it made as a call script.
#include "frame/save_state.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "display/screen.h"
#include "host/recorder.h"
#include "host/session.h"

using namespace pc98drv;

namespace {

// One entry through the image's entry table, as a guest's far call reaches it.
void Call(Session& session, std::string_view entry, std::initializer_list<PushedArg> args) {
  session.call(FindEntry(entry)->index, args);
}
PushedArg Word(int value) {
  return {static_cast<u16>(value), false};
}
PushedArg Cell(Session& session) {
  const FarPtr p = session.hostAlloc(2);
  return {u32{p.segment} << 16 | p.offset, true};
}

// What the session goes on to draw after the save, once before and once after the load.
void DrawMore(Session& session) {
  Call(session, "FillRect", {Word(100), Word(100), Word(300), Word(200)});
  Call(session, "Line", {Word(0), Word(0), Word(639), Word(399)});
}

}  // namespace

int main() {
  auto session = Session::CreateBuiltIn();
  CallRecorder recorder;  // every call the dispatcher runs, as a line of a call script
  session->setCallObserver(&recorder);

  session->init(0xA55A);
  Call(*session, "OpenGraphics", {Cell(*session), Word(1), Cell(*session)});
  Call(*session, "SetClipWindow", {Word(0), Word(0), Word(639), Word(399)});
  Call(*session, "SetXorMode", {});
  Call(*session, "SetColor", {Word(12)});

  // Save: the guest's memory is the emulator's to keep; the driver's own state goes beside it.
  std::vector<u8> ram(session->memory().data(), session->memory().data() + Memory::size());
  std::vector<u8> state(DriverStateSize());
  SaveDriverState(session->driver(), state);

  DrawMore(*session);
  const std::vector<u8> expected = PlaneBytes(session->memory());
  Call(*session, "SetNormalMode", {});  // the driver moves on...
  Call(*session, "SetColor", {Word(3)});

  // A recording replays from a fresh machine and knows nothing of loads: it ends here.
  session->setCallObserver(nullptr);
  std::fputs(recorder.text().c_str(), stdout);

  // Load: both back, then the same calls draw the same picture, in XOR mode and colour 12.
  std::memcpy(session->memory().data(), ram.data(), ram.size());
  if (const StateError e = RestoreDriverState(session->driver(), state); e != StateError::None) {
    const std::string_view why = StateErrorText(e);
    std::fprintf(stderr, "restore: %.*s\n", static_cast<int>(why.size()), why.data());
    return 1;
  }
  DrawMore(*session);
  return PlaneBytes(session->memory()) == expected ? 0 : 1;
}
