/*
 * Plays calls with a CallRecorder attached and checks that the text it writes is a script that
 * replays to the same run. The example tests go from the CPU route to a recording and from there
 * to the native route, then compare planes, work buffers, results and a second recording. The
 * fixture tests push hand-built arguments into a session and compare the recording letter by
 * letter. The command test runs the built tool as a separate process and judges its exit status
 * and files.
 */
#include "script/recorder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "command/run_command.h"
#include "display/screen.h"
#include "support/step_player.h"

namespace pc98drv::internal {
namespace {

namespace fs = std::filesystem;

// The log without its script line numbers: a recording has lines of its own.
std::vector<std::string> Results(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  // The cut is at the first colon, so "12: GetColor = 2" becomes ": GetColor = 2". A line without
  // a colon would make substr throw.
  for (const std::string& line : log) out.push_back(line.substr(line.find(':')));
  return out;
}

// Init and block statements are left out because the recorder's own count covers calls alone.
std::size_t CallStatements(const Script& script) {
  std::size_t n = 0;
  for (const Statement& s : script.statements) n += s.kind == Statement::Kind::Call ? 1 : 0;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Every example recorded as the emulated processor plays it, and the recording played natively.

class RecordExampleTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RecordExampleTest, recording_through_the_cpu_replays_natively_to_the_same_run) {
  const std::string path = test::ExamplePath(GetParam());
  // Declared before the played script, so it outlives the session that was handed its address.
  CallRecorder recorder;
  Result<PlayedScript> original =
      PlayScriptText(test::ReadText(path), path, CallRoute::Cpu, {}, &recorder);
  ASSERT_TRUE(original.ok()) << original.error().text();
  // A script can come back as played and still carry a failure from partway through, so both are
  // checked before the session is read.
  ASSERT_FALSE(original->failure) << original->failure->text();
  EXPECT_EQ(recorder.calls(), CallStatements(test::ParseExample(GetParam())));

  CallRecorder again;
  Result<PlayedScript> replay =
      PlayScriptText(recorder.text(), "recording", CallRoute::Native, {}, &again);
  // The recording is printed with the error because its line numbers refer to generated text that
  // exists in no file.
  ASSERT_TRUE(replay.ok()) << replay.error().text() << "\n" << recorder.text();
  ASSERT_FALSE(replay->failure) << replay->failure->text();
  // Comparing inside EXPECT_TRUE keeps a failure from printing both buffers in full.
  EXPECT_TRUE(PlaneBytes(replay->session->video()) == PlaneBytes(original->session->video()))
      << "planes differ";
  EXPECT_TRUE(WorkBufferBytes(replay->session->driver()) ==
              WorkBufferBytes(original->session->driver()))
      << "work buffers differ";
  EXPECT_EQ(Results(replay->log), Results(original->log));
  // Recording the replay gives the recording: nothing was lost on the way.
  EXPECT_EQ(again.text(), recorder.text());
}

// The example names become test names, so each must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Examples, RecordExampleTest, ::testing::ValuesIn(test::ExampleNames()),
                         [](const auto& info) { return info.param; });

// ---------------------------------------------------------------------------------------------
// The forms of the arguments.

std::string Address(FarPtr p) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", p.segment, p.offset);
  return text;
}

// Each test starts with an initialized session, so every expected recording opens with the line
// "init 0xA55A".
class RecorderTest : public ::testing::Test {
 protected:
  RecorderTest() : session(Session::CreateBuiltIn()) {
    // The observer must be attached before init runs, or the init line would be absent from the
    // recording.
    session->setCallObserver(&recorder);
    EXPECT_TRUE(session->init(0xA55A).ok());
  }
  // The cast keeps the low 16 bits, so Word(-3) pushes 0xFFFD and Word(0xFFFF) pushes the same
  // word as Word(-1).
  static PushedArg Word(int v) { return {static_cast<u16>(v), false}; }
  // The segment goes in the high half: 2000:0010 becomes 0x20000010.
  static PushedArg Far(FarPtr p) { return {u32{p.segment} << 16 | p.offset, true}; }
  // The name must be one the entry table holds, since the lookup is dereferenced unchecked. A
  // failed ASSERT leaves only this helper, and the test body goes on.
  void Call(std::string_view name, std::initializer_list<PushedArg> args) {
    ASSERT_TRUE(session->call(FindEntry(name)->index, args).ok());
  }
  FarPtr Bytes(std::vector<u8> bytes) { return session->callerBytes(bytes); }

  std::unique_ptr<Session> session;
  CallRecorder recorder;
};

TEST_F(RecorderTest, recorder_writes_words_strings_and_cells) {
  // A pushed word carries no sign, and here it is written as a signed decimal: 0xFFFF comes back
  // as -1.
  Call("MoveRel", {Word(-3), Word(0xFFFF)});
  Call("SetColor", {Word(0x010C)});
  // The length byte 7 covers everything up to the backslash. It is dropped from the literal, since
  // parsing puts it back, while the quotes and the backslash gain escapes.
  Call("DrawText", {Far(Bytes({7, 'H', 'i', ' ', '"', 'x', '"', '\\'})), Word(16), Word(32)});
  // The text ends at its zero byte, so the 'z' behind it must not appear. 0xE9 is written as a
  // hexadecimal escape.
  Call("DrawCText", {Word(10), Far(Bytes({'c', 'a', 'f', 0xE9, 0, 'z'})), Word(1), Word(2)});
  Call("GetScreenLimits", {Far(Bytes({0, 0})), Far(Bytes({0, 0}))});
  EXPECT_EQ(recorder.text(),
            "init 0xA55A\n"
            "MoveRel -3 -1\n"
            "SetColor 268\n"
            "DrawText \"Hi \\\"x\\\"\\\\\" 16 32\n"
            "DrawCText 10 \"caf\\xE9\" 1 2\n"
            "GetScreenLimits * *\n");
  EXPECT_EQ(recorder.calls(), 5u);
}

TEST_F(RecorderTest, recorder_writes_images_and_point_lists_as_blocks_once) {
  // Two rows of one byte read only 0x81 0x42. The third byte shows that the block stops where the
  // entry's reading does.
  const FarPtr image = Bytes({0x81, 0x42, 0x99});
  // Equal in content to what is read of the first image but at another address, so the second call
  // reuses image1: blocks are matched by their bytes.
  const FarPtr copy = Bytes({0x81, 0x42});
  // Points: the base pair, one offset, the (0, 0) that ends the list; the pair after it is unread.
  const FarPtr points = Bytes({10, 0, 20, 0, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 7, 0, 7, 0});
  const FarPtr escape = Bytes({0, 0xFF});
  Call("PutImageRel", {Far(image), Word(2), Word(1), Word(0), Word(0), Word(0), Word(0), Word(0)});
  Call("PutImageRel", {Far(copy), Word(2), Word(1), Word(5), Word(0), Word(0), Word(0), Word(0)});
  // The count says 5, but the recorded block stops with the pair that ends the list. Block numbers
  // run on across kinds: image1, points2, text3, image4.
  Call("PlotPoints", {Word(5), Far(points)});
  // A literal would carry only the length byte and the bytes it counts, losing the 0xFF after a
  // length of 0, so the recorder writes a data block.
  Call("DrawTextSized", {Far(escape), Word(0), Word(0), Word(1)});
  // Oriented: (lastRow + 1) rows of (lastColumn / 8 + 1) bytes, whatever rows and bytes say.
  Call("PutImageRel", {Far(image), Word(1), Word(1), Word(0), Word(0), Word(16), Word(0), Word(1)});
  // Nothing read, and more than a replay's scratch memory holds: the address as it is.
  Call("PutImageRel", {Far(image), Word(0), Word(1), Word(0), Word(0), Word(0), Word(0), Word(0)});
  // 30,000 rows of 80 bytes come to 2,400,000 bytes.
  Call("PutImageRel",
       {Far(image), Word(30000), Word(80), Word(0), Word(0), Word(0), Word(0), Word(0)});
  // The session chooses where the bytes lie, so the expected text is built from the address it
  // gave.
  const std::string at = Address(image);
  EXPECT_EQ(recorder.text(),
            "init 0xA55A\n"
            "data image1 0x81 0x42\n"
            "PutImageRel @image1 2 1 0 0 0 0 0\n"
            "PutImageRel @image1 2 1 5 0 0 0 0\n"
            "words points2 10 20 -1 1 0 0\n"
            "PlotPoints 5 @points2\n"
            "data text3 0x00 0xFF\n"
            "DrawTextSized @text3 0 0 1\n"
            "data image4 0x81 0x42 0x99\n"
            "PutImageRel @image4 1 1 0 0 16 0 1\n"
            "PutImageRel " +
                at + " 0 1 0 0 0 0 0\nPutImageRel " + at + " 30000 80 0 0 0 0 0\n");
}

// An image 8,193 bytes wide at divisor 7FFFh reaches past 2^31 logical units: its extent is no
// reason for a warning, so the recording replays under --strict as the recorder promises. The
// image is blank, so the planes do not change and only the extent could tell it from one that
// lies outside the window.
TEST_F(RecorderTest, recording_of_an_image_wider_than_32_bits_of_caller_units_replays_strictly) {
  Call("OpenGraphics", {Far(Bytes({0, 0})), Word(0), Far(Bytes({0, 0}))});
  Call("SetClipWindow", {Word(0), Word(0), Word(639), Word(399)});
  Call("SetScale", {Word(0x7FFF)});
  // 8,193 bytes are 65,544 pixels, and times 32,767 that is 2,147,680,248, just above 2^31 =
  // 2,147,483,648. One byte less gives 2,147,418,112, which still fits.
  Call("PutImageRel", {Far(Bytes(std::vector<u8>(8193, 0))), Word(1), Word(8193), Word(100),
                       Word(100), Word(0), Word(0), Word(0)});
  const fs::path dir = fs::path(PC98DRV_BINARY_DIR) / "test-output" / "record_wide_image";
  // Files left by an earlier run are removed so that they cannot decide the result.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string record = (dir / "wide.rec").string();
  std::FILE* f = std::fopen(record.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(recorder.text().c_str(), f);
  // Closing flushes the buffered text, which the tool must find complete because it opens the file
  // by name.
  std::fclose(f);
  const std::string err = (dir / "err.txt").string();
  const std::string command =
      std::string(PC98DRV_TOOL) + " run " + record + " --strict >/dev/null 2>" + err;
  const int status = std::system(command.c_str());
  // The exit status has a meaning only if the process ended normally and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(test::ReadText(err), "");
}

TEST(ScriptLiteralTest, script_literal_parses_back_to_every_byte) {
  std::vector<u8> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<u8>(i);
  // An image argument takes the literal's bytes as they are, with no length byte and no closing
  // zero, so all 256 fit and can be compared directly. The comment behind it would be swallowed if
  // a quote in the literal went unescaped.
  Result<Script> script =
      ParseScript("PutImageRel " + ScriptLiteral(all) + " 1 1 0 0 0 0 0  # after it\n", "t");
  ASSERT_TRUE(script.ok()) << script.error().text();
  EXPECT_EQ(script->statements.at(0).args.at(0).bytes, all);
}

// ---------------------------------------------------------------------------------------------
// pc98drv run --record FILE.

TEST(RecordCommandTest, run_record_writes_the_recording_and_nothing_on_a_script_error) {
  const fs::path dir = fs::path(PC98DRV_BINARY_DIR) / "test-output" / "run_record";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string script = test::ExamplePath("shapes");
  const std::string record = (dir / "shapes.rec").string();
  // The tool plays on the CPU route and the comparison below on the native one, so this also
  // requires both routes to give the same recording.
  const std::string command = std::string(PC98DRV_TOOL) + " run " + script + " --cpu --record " +
                              record + " --log " + (dir / "log").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  CallRecorder recorder;
  Result<PlayedScript> played =
      PlayScriptText(test::ReadText(script), script, CallRoute::Native, {}, &recorder);
  ASSERT_TRUE(played.ok());
  EXPECT_EQ(test::ReadText(record), recorder.text());

  const std::string bad = (dir / "bad.calls").string();
  std::FILE* f = std::fopen(bad.c_str(), "w");
  // The first line is valid and the second is not, so a tool that recorded as it parsed would
  // leave a file behind.
  std::fputs("SetColor 1\nNoSuchEntry\n", f);
  std::fclose(f);
  const std::string refused = std::string(PC98DRV_TOOL) + " run " + bad + " --record " +
                              (dir / "bad.rec").string() + " >/dev/null 2>&1";
  const int status = std::system(refused.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_FALSE(fs::exists(dir / "bad.rec"));
}

}  // namespace
}  // namespace pc98drv::internal
