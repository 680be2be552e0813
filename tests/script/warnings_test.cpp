// Calls that draw or change nothing for a reason the script can fix are warned of, naming the
// line; the same script warns alike on the native route and through the emulated CPU, and the
// examples, which make no such mistake, warn of nothing.
#include "script/warnings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "command/run_command.h"
#include "executable/loader.h"

namespace pc98drv::internal {
namespace {

namespace fs = std::filesystem;

const std::string kOpen = "OpenGraphics * 1 *\nSetClipWindow 0 0 639 399\n";

// One script with the complete list of warnings it must give; an empty list means the script has
// to stay silent. The first field only labels a failed comparison.
struct WarningCase {
  const char* what;
  std::string script;
  std::vector<std::string> warnings;  // FILE:LINE: warning: MESSAGE, in order
};

// Plays the script on the given route and returns its warnings as text, in the order they were
// recorded. The name "t.calls" is fixed, so messages start with it whatever the script's source.
std::vector<std::string> Warnings(const std::string& script, CallRoute route) {
  Result<PlayedScript> played = PlayScriptText(script, "t.calls", route);
  EXPECT_TRUE(played.ok()) << played.error().text();
  // EXPECT_TRUE records the failure but goes on, so this return keeps the code below from reading
  // a result that holds no played script.
  if (!played) return {};
  // A script can parse and still fail while playing; that is kept in failure, apart from
  // played.ok(). The text after << is evaluated only when the check fails, so failure is
  // dereferenced only when it is set.
  EXPECT_FALSE(played->failure) << played->failure->text();
  std::vector<std::string> texts;
  // Warnings share the Error type with errors; WarningText gives them the "warning:" wording,
  // where the error's own text() says "error:".
  for (const Error& w : played->warnings) texts.push_back(WarningText(w));
  return texts;
}

TEST(ScriptWarnings, each_silent_mistake_is_warned_of_on_its_line_on_both_routes) {
  const std::vector<WarningCase> cases = {
      {"no clip window: warned once, at the first drawing call",
       "OpenGraphics * 1 *\nSetColor 4\nFillRect 10 10 100 100\nLine 0 0 50 50\n",
       {"t.calls:3: warning: FillRect comes before any SetClipWindow: the clip window is still the "
        "single point (0, 0), so nothing outside that point is drawn"}},
      {"a colour index above 15",
       kOpen + "SetColor 99\n",
       {"t.calls:3: warning: colour index 99 is outside 0..15: SetColor ignores it and the colour "
        "stays 15"}},
      {"a colour index of 16, the first above 15",
       kOpen + "SetColor 16\n",
       {"t.calls:3: warning: colour index 16 is outside 0..15: SetColor ignores it and the colour "
        "stays 15"}},
      {"a divisor set again after ReleaseBuffers freed the table it was built in",
       "OpenGraphics * 4 *\nSetClipWindow 0 0 639 399\nSetScale 2\nSetScale 1\nReleaseBuffers\n"
       "SetScale 2\nGetScale\n",
       {"t.calls:6: warning: divisor 2 has no scale table: SetScale ignores it and the divisor "
        "stays 1"}},
      {"a divisor above maxScale",
       kOpen + "SetScale 3\n",
       {"t.calls:3: warning: divisor 3 is above the maxScale 1 given to OpenGraphics on line 1: "
        "SetScale ignores it and the divisor stays 1"}},
      {"a divisor within maxScale, and divisor 1, are taken",
       "OpenGraphics * 4 *\nSetClipWindow 0 0 639 399\nSetScale 3\nSetScale 1\n",
       {}},
      {"a divisor before OpenGraphics",
       "SetScale 2\n",
       {"t.calls:1: warning: divisor 2 needs the scale table, which OpenGraphics allocates: "
        "SetScale comes before it and is ignored"}},
      {"drawing before OpenGraphics and after CloseGraphics: warned once each time",
       "SetClipWindow 0 0 639 399\nFillRect 0 0 9 9\nLine 0 0 9 9\nOpenGraphics * 1 *\n"
       "Line 0 0 9 9\nCloseGraphics\nLine 0 0 9 9\nLine 0 0 9 9\n",
       {"t.calls:2: warning: FillRect draws before OpenGraphics has entered graphics mode: the "
        "display shows the text screen, and OpenGraphics clears the planes when it comes",
        "t.calls:7: warning: Line draws after CloseGraphics on line 6 has left graphics mode: the "
        "display shows the text screen"}},
      {"the work buffer before it is allocated, and after it is freed",
       "SaveRect 0 0 15 15\nOpenGraphics * 1 *\nSaveRect 0 0 15 15\nRestoreRect\n"
       "ReleaseBuffers\nDumpBand 0 8 *\n",
       {"t.calls:1: warning: SaveRect needs the work buffer, which OpenGraphics or OpenBuffers "
        "allocates and none is allocated now: nothing is saved",
        "t.calls:6: warning: DumpBand needs the work buffer, which OpenGraphics or OpenBuffers "
        "allocates and none is allocated now: no band is made"}},
      {"RestoreRect twice: the second has nothing to put back",
       kOpen + "SaveRect 0 0 15 15\nRestoreRect\nRestoreRect\n",
       {"t.calls:5: warning: RestoreRect has nothing to put back: no SaveRect since the last "
        "RestoreRect (or the rectangle saved was off the screen)"}},
      {"figures wholly outside the window; those that reach it are silent",
       "OpenGraphics * 1 *\nSetClipWindow 100 100 199 199\n"
       "Line 0 0 50 50\nFillRect 200 100 300 199\nLineRel 10 10\nDrawOval 300 150 99 20 1\n"
       "DrawText \"far\" 0 150\nFillRect 199 199 300 300\nDrawOval 300 150 101 20 1\n"
       "DrawArc 300 150 300 140 300 160 98 3\ndata escape 0 0xFF\nDrawTextSized @escape 0 0 1\n",
       {"t.calls:3: warning: Line lies wholly outside the clip window (100, 100) to (199, 199): "
        "nothing is drawn",
        "t.calls:4: warning: FillRect lies wholly outside the clip window (100, 100) to (199, "
        "199): nothing is drawn",
        "t.calls:5: warning: LineRel lies wholly outside the clip window (100, 100) to (199, 199): "
        "nothing is drawn",
        "t.calls:6: warning: DrawOval lies wholly outside the clip window (100, 100) to (199, "
        "199): "
        "nothing is drawn",
        "t.calls:7: warning: DrawText lies wholly outside the clip window (100, 100) to (199, "
        "199): nothing is drawn"}},
      {"an empty window, its corners swapped: warned once until the next SetClipWindow, and a "
       "window of one pixel is no empty one",
       "OpenGraphics * 1 *\nSetClipWindow 639 399 0 0\nLine 0 0 639 399\nFillRect 0 0 9 9\n"
       "SetClipWindow 5 5 5 5\nFillRect 0 0 9 9\nSetClipWindow 0 9 639 0\nDrawOval 20 20 5 5 1\n",
       {"t.calls:3: warning: Line draws nothing: the clip window (639, 399) to (0, 0) is empty, "
        "its minimum beyond its maximum (SetClipWindow takes xmin ymin xmax ymax)",
        "t.calls:8: warning: DrawOval draws nothing: the clip window (0, 9) to (639, 0) is empty, "
        "its minimum beyond its maximum (SetClipWindow takes xmin ymin xmax ymax)"}},
      {"the arrow hidden over what was drawn under it",
       kOpen + "SetCursor 1 20 20\nSetColor 4\nFillRect 0 0 100 100\nSetCursor 0 0 0\n",
       {"t.calls:6: warning: SetCursor takes the arrow away by putting back the bytes it covered "
        "when it was shown: what line 5 drew under it is undone there"}},
      {"the crosshair moved, then drawn over in white, which changes none of its lit bits; "
       "drawing beside a bar, even in the bytes that hold it, is silent",
       kOpen + "SetCursorStyle 1 10\nSetCursor 1 200 200\nFillRect 300 300 350 350\n"
               "SetCursor 1 100 100\nFillRect 102 92 103 98\nFillRect 95 95 105 105\n"
               "SetCursorStyle 0 10\n",
       {"t.calls:9: warning: SetCursorStyle takes the crosshair away by inverting its bars again: "
        "what line 8 drew under them is left inverted there"}},
  };
  // Comparing whole vectors checks number and order too, so a repeated or extra warning fails the
  // case. Both routes are held to the same expected list, and the suffix tells which one differed.
  for (const WarningCase& c : cases) {
    EXPECT_EQ(Warnings(c.script, CallRoute::Native), c.warnings) << c.what;
    EXPECT_EQ(Warnings(c.script, CallRoute::Cpu), c.warnings) << c.what << " (--cpu)";
  }
}

TEST(ScriptWarnings, examples_make_none_of_the_mistakes) {
  const fs::path dir = fs::path(PC98DRV_SOURCE_DIR) / "examples";
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".calls") continue;
    Result<std::vector<u8>> text = ReadFile(e.path().string());
    ASSERT_TRUE(text.ok()) << text.error().text();
    // The path is added to the message because Warnings names every script "t.calls", which would
    // not tell which example gave the warning.
    EXPECT_EQ(Warnings(std::string(text->begin(), text->end()), CallRoute::Native),
              std::vector<std::string>{})
        << e.path();
  }
}

TEST(ScriptWarnings, a_misspelt_entry_gets_the_nearest_names) {
  // Only parses, since an unknown name is refused before anything is played. A script that parses
  // yields "parsed", which matches none of the expected messages, so a name accepted by mistake
  // fails the comparison.
  const auto error = [](const char* text) {
    Result<Script> s = ParseScript(text, "t.calls");
    return s ? std::string("parsed") : s.error().text();
  };
  EXPECT_EQ(error("FilRect 0 0 1 1\n"),
            "t.calls:1: error: unknown entry or directive 'FilRect'; did you mean FillRect?");
  // Differs from LineRel in case as well as by an extra letter, and still gets just that one
  // suggestion.
  EXPECT_EQ(error("linerell 1 1\n"),
            "t.calls:1: error: unknown entry or directive 'linerell'; did you mean LineRel?");
  EXPECT_EQ(error("SetColour 4\n"),
            "t.calls:1: error: unknown entry or directive 'SetColour'; did you mean SetColor?");
  // With no name close enough, the message ends after the quoted word and offers nothing.
  EXPECT_EQ(error("Paint 1\n"), "t.calls:1: error: unknown entry or directive 'Paint'");
  // Words people use for a figure lead to the entry that draws it, in its relative form for Rel.
  const struct {
    const char* name;
    // The text exactly as it follows "did you mean", so two suggestions are already joined by
    // "or".
    const char* entries;
  } figures[] = {
      {"Circle", "DrawOval"},
      {"DrawCircle", "DrawOval"},
      {"fillellipse", "DrawOval"},
      {"FillRectangle", "FillRect"},
      {"DrawBox", "FillRect"},
      {"CircleRel", "DrawOvalRel"},
      {"DrawString", "DrawText or DrawCText"},
      {"PutPixel", "PlotPoints"},
  };
  for (const auto& f : figures) {
    // Each name stands alone without arguments, so the unknown name has to be reported rather than
    // a wrong argument count. The temporary string behind c_str() lives until the end of the full
    // expression, long enough for the parse.
    EXPECT_EQ(error((std::string(f.name) + "\n").c_str()),
              "t.calls:1: error: unknown entry or directive '" + std::string(f.name) +
                  "'; did you mean " + f.entries + "?");
  }
}

}  // namespace
}  // namespace pc98drv::internal
