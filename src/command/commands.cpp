/*
 * Holds the table of the program's commands and answers what is asked of it: the whole list, the
 * command of a given name, and the names close to a mistyped one. A row ties the word a user types
 * to its help and to the function that carries it out, so a new command needs a row here and a
 * function from its own header. The table is constant, so the lookups need no set-up, can come in
 * any order and share no state that changes. FindCommand settles exact names; NearestCommandNames
 * serves text that matched none.
 */
#include "command/commands.h"

#include <array>

#include "command/diff_command.h"
#include "command/dos_player.h"
#include "command/entries_command.h"
#include "command/help.h"
#include "command/image_command.h"
#include "command/info_command.h"
#include "command/run_command.h"
#include "command/show_command.h"
#include "script/nearest_names.h"

namespace pc98drv::internal {
namespace {

// A row gives, in this order, the name, the usage line, a one-line summary, the full help and the
// function to run. The lines of a help text are adjacent literals that the compiler joins, so a
// comma belongs only after the last of them; one in between would start the next field. The texts
// are written by hand, so an option added to or dropped from a command's own reading has to be
// changed here as well. The array size must follow the number of rows: a row too many does not
// compile, while one too few leaves a default row at the end that the searches below still visit.
constexpr std::array<Command, 8> kCommands = {{
    {"image", "image [--trap] -o FILE", "write the driver image (a DOS MZ executable)",
     "Write the driver image that this build makes, a DOS MZ executable, to FILE: the\n"
     "driver as real-mode code, which a PC-98 with a 386 or later runs as it is.\n"
     "\n"
     "Options:\n"
     "  -o, --output FILE     the file to write; - is standard output\n"
     "  --trap                write the trap image instead, whose entries are int F1h\n"
     "                        for an emulator or embedder that runs the driver itself\n"
     "  -h, --help            print this help and exit\n",
     ImageMain},
    {"info", "info FILE", "print an image's head and entry table",
     "Print the head of the driver image in FILE (- reads standard input): its name,\n"
     "version and sign-on line, the resident size and the code offset and argument\n"
     "bytes of every entry. A file that is no image of this driver gets a one-line\n"
     "error and exit status 2.\n"
     "\n"
     "Options:\n"
     "  -h, --help            print this help and exit\n",
     InfoMain},
    {"run", "run SCRIPT [OPTION]...", "play a call script on a fresh machine",
     "Play the call script SCRIPT (- reads standard input) on a fresh machine with\n"
     "the driver image loaded, and write the log and the pictures and dumps asked\n"
     "for. The script, log and trace formats are described in docs/call-scripts.md.\n"
     "\n"
     "Options:\n"
     "  --png FILE            the screen as a 640 x 400 palette-indexed PNG\n"
     "  --png-zoom N          enlarge the pictures N times, nearest neighbour (1 to 8)\n"
     "  --png-planes PREFIX   one picture per plane: PREFIX-a800.png, PREFIX-b000.png,\n"
     "                        PREFIX-b800.png and PREFIX-e000.png\n"
     "  --planes FILE         the whole 32 KB window of each plane, 131,072 bytes\n"
     "  --workbuffer FILE     the 16,384 bytes of the work buffer (empty when none)\n"
     "  --log FILE            the log; without this option, on standard output\n"
     "  --trace FILE          the platform trace: display BIOS calls, DOS requests,\n"
     "                        port writes and interrupt-flag changes, each with its\n"
     "                        script line\n"
     "  --cpu                 make every call as 8086 guest code on the emulated CPU\n"
     "  --image FILE          play on the driver image in FILE, not the built-in one\n"
     "  --record FILE         the calls the driver received, written as a call script\n"
     "                        that replays them\n"
     "  --strict              make every warning an error: exit status 2, nothing\n"
     "                        written\n"
     "  --gif FILE            the script as an animated GIF, one frame for each call\n"
     "                        that changed the screen\n"
     "  --gif-delay CS        each frame's time in hundredths of a second (default 20)\n"
     "  --gif-mark            outline in orange the region each call changed\n"
     "  -h, --help            print this help and exit\n"
     "\n"
     "A FILE of - is standard output; only one output can go there, and the log goes\n"
     "there only when no other output does. Pictures and dumps are written only when\n"
     "every call succeeds, each to a temporary file that is then renamed. When a call\n"
     "fails, the log and the trace up to it are still written where --log and --trace\n"
     "say.\n"
     "\n"
     "A call that the driver takes but that draws or changes nothing, for a reason the\n"
     "script can fix (no clip window set, a colour above 15, a divisor above the\n"
     "maxScale given, the work buffer not yet allocated, an empty clip window, a\n"
     "figure wholly outside the window, a cursor taken away over a changed picture),\n"
     "gets a warning on standard error, FILE:LINE: warning: MESSAGE. Warnings change\n"
     "no output and no exit status (docs/common-mistakes.md).\n",
     RunMain},
    {"dos-player", "dos-player SCRIPT -o FILE [OPTION]...", "write a call script as a DOS program",
     "Write the call script SCRIPT (- reads standard input) as a real-mode DOS .COM\n"
     "program that plays it as run does, on a DOS whose int F1h reaches the driver\n"
     "(integrations/dosbox-x): it loads the image file beside it with EXEC \"load\n"
     "overlay\", makes the hand-shake and the calls, and writes LOG.TXT (the log),\n"
     "PLANES.DAT, WORKBUF.DAT and STATUS.TXT on its drive. A script the program\n"
     "cannot hold gets FILE:LINE: error: MESSAGE and exit status 2.\n"
     "\n"
     "Options:\n"
     "  -o, --output FILE     the program to write; - is standard output\n"
     "  --image-name NAME     the image file it loads (default PC98DRV.EXE)\n"
     "  --fill-memory N       first take all free memory but N paragraphs\n"
     "  --screenshot          end with a screenshot through DOSBox-X's integration\n"
     "                        device\n"
     "  -h, --help            print this help and exit\n",
     DosPlayerMain},
    {"entries", "entries [NAME] [--markdown]", "print the entry reference, or one entry",
     "Print the reference of the driver's entries, generated from its entry table:\n"
     "every entry in table order with its arguments and what it does, or, with NAME\n"
     "(in any case), that entry with the meaning of each argument and of its result.\n"
     "\n"
     "Options:\n"
     "  --markdown            print the whole reference as Markdown (docs/entries.md)\n"
     "  -h, --help            print this help and exit\n",
     EntriesMain},
    {"show", "show PLANES [OPTION]...", "turn a --planes dump into a picture or codes",
     "Read PLANES, a dump written by run --planes (- reads standard input), and write\n"
     "it as a picture with --png, or print a region of it, one line per row and one\n"
     "character per pixel, as the colour codes 0 to f.\n"
     "\n"
     "Options:\n"
     "  --png FILE            write the screen as run --png does; - is standard output\n"
     "  --png-zoom N          enlarge the picture N times, nearest neighbour (1 to 8)\n"
     "  --region X,Y,W,H      the region to print, in screen pixels (default\n"
     "                        0,0,80,25)\n"
     "  -h, --help            print this help and exit\n",
     ShowMain},
    {"diff", "diff A B [OPTION]...", "compare two screens, from plane dumps or scripts",
     "Compare the screens A and B pixel by pixel and print whether they differ, how\n"
     "many pixels do and the smallest rectangle that holds them, as X,Y,W,H. Each of\n"
     "A and B is a dump written by run --planes or a call script, played as run plays\n"
     "it; one of them may be - for standard input.\n"
     "\n"
     "Options:\n"
     "  --png FILE            a picture of the differences, in orange over B dimmed; -\n"
     "                        is standard output, in place of the report\n"
     "  --png-zoom N          enlarge the picture N times, nearest neighbour (1 to 8)\n"
     "  -h, --help            print this help and exit\n"
     "\n"
     "Exit status, as cmp's: 0 the same screen, 1 different screens, 2 trouble (a\n"
     "usage error, a file that cannot be read or written, a script that fails).\n",
     DiffMain},
    {"help", "help [COMMAND]", "print this help, or the help of COMMAND",
     "Print the overview of all commands, or the help of COMMAND.\n", HelpMain},
}};

}  // namespace

// The span refers to the table itself, which has static storage, so it stays valid for the whole
// run and a caller may keep it. Rows come in table order, which makes the order above visible to
// whoever lists them.
std::span<const Command> Commands() {
  return kCommands;
}

// Searches from the top, which is quick enough for a table this short. The pointer leads into the
// static table, so the caller does not own it and must not delete it.
const Command* FindCommand(std::string_view name) {
  for (const Command& c : kCommands) {
    // The whole name has to match, with case: "run" is found, but "Run" and "ru" are not, unlike
    // long options, where a unique beginning will do. If two rows had the same name, the later one
    // could never be reached.
    if (c.name == name) return &c;
  }
  // Null is the ordinary answer for a mistyped or empty name, so code that passes on a user's word
  // has to test for it before using the result.
  return nullptr;
}

// Collects the names from the table at each call instead of keeping a second list, so a new row
// becomes a possible suggestion without any change here. What counts as near is left to
// NearestNames, which OptionProblem also uses for long options, so both kinds of typing mistake
// are judged by the same measure.
std::vector<std::string_view> NearestCommandNames(std::string_view name) {
  std::vector<std::string_view> names;
  // These are views of the table's literals, not copies, and they outlive this local vector.
  for (const Command& c : kCommands) names.push_back(c.name);
  return NearestNames(name, names);
}

}  // namespace pc98drv::internal
