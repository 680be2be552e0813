#include "script/entry_surface.h"

#include <cctype>
#include <vector>

#include "driver/image_head.h"
#include "entries/init_driver.h"
#include "machine/hex.h"

namespace pc98drv::internal {
namespace {

constexpr std::size_t kColumns = 100;

constexpr std::string_view kCBegin =
    "/* ---- entry constants, written from the entry table by `make docs`: do not edit ---- */\n";
constexpr std::string_view kCEnd = "/* ---- end of the entry constants ---- */\n";
constexpr std::string_view kCppBegin =
    "  // ---- the entries, written from the entry table by `make docs`: do not edit ----\n";
constexpr std::string_view kCppEnd = "  // ---- end of the entries ----\n";

// `text` after `lead` on the first line and `indent` on the others, broken at spaces.
std::string Wrapped(std::string_view lead, std::string_view indent, std::string_view text) {
  std::string out;
  std::string line(lead);
  std::size_t start = line.size();
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    if (line.size() > start && line.size() + 1 + word.size() > kColumns) {
      out.append(line).push_back('\n');
      line = indent;
      start = line.size();
    }
    if (line.size() > start) line.push_back(' ');
    line.append(word);
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
  }
  return out.append(line).append("\n");
}

std::string_view ParameterType(const EntryInfo& e, int i) {
  if (IsFar(e.args[i])) return "FarPtr";
  return (e.signedWords >> i & 1) != 0 ? "std::int16_t" : "std::uint16_t";
}

// `head(` then the parameters, broken after a comma where a line would pass the limit, the
// continuations under the first parameter; then `tail`.
std::string Signature(const std::string& head, const std::vector<std::string>& parameters,
                      std::string_view tail) {
  std::string line = head + "(";
  const std::string indent(line.size(), ' ');
  std::string out;
  bool fresh = true;  // nothing on the line after its head or indent yet
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const bool last = i + 1 == parameters.size();
    std::string piece = parameters[i];
    if (last) {
      piece.push_back(')');
      piece.append(tail);
    } else {
      piece.push_back(',');
    }
    if (!fresh && line.size() + 1 + piece.size() > kColumns) {
      out.append(line).push_back('\n');
      line = indent;
      fresh = true;
    }
    if (!fresh) line.push_back(' ');
    line.append(piece);
    fresh = false;
  }
  if (parameters.empty()) line.append(")").append(tail);
  return out.append(line);
}

}  // namespace

std::string EntryConstantName(const EntryInfo& entry) {
  std::string out = "PC98DRV_ENTRY_";
  for (std::size_t i = 0; i < entry.name.size(); ++i) {
    const char c = entry.name[i];
    if (i > 0 && std::isupper(static_cast<unsigned char>(c))) out.push_back('_');
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}

namespace {

// The hook markers under their C and assembly names.
struct Marker {
  std::string_view name;
  u16 value;
  std::string_view meaning;
};
constexpr Marker kMarkers[] = {
    {"PC98DRV_MARKER_LINE", kMarkerLine, "BX = the script line about to run"},
    {"PC98DRV_MARKER_TIME", kMarkerTime, "BX = a time mark's number"},
    {"PC98DRV_MARKER_SAVE", kMarkerSave, "save the emulator's state into slot BX"},
    {"PC98DRV_MARKER_LOAD", kMarkerLoad, "load it from slot BX"}};

std::string BytesName(const EntryInfo& e) {
  std::string name = EntryConstantName(e);
  return name.replace(0, std::string_view("PC98DRV_ENTRY").size(), "PC98DRV_BYTES");
}

}  // namespace

std::string EntryConstantsC() {
  std::string out = "typedef enum pc98drv_entry {\n";
  for (const EntryInfo& e : Entries())
    out += "  " + EntryConstantName(e) + " = " + std::to_string(e.index) + ",\n";
  out += "} pc98drv_entry;\n";
  out += "#define PC98DRV_ENTRY_COUNT " + std::to_string(Entries().size()) + "\n";
  out +=
      "/* int F1h from a guest program outside the image with AX = a marker: a request to an\n"
      " * emulator's hook (the DOSBox-X hook answers them). */\n";
  for (const Marker& m : kMarkers) {
    out += "#define " + std::string(m.name) + " 0x" + Hex4(m.value) + " /* " +
           std::string(m.meaning) + " */\n";
  }
  return out;
}

std::string EntryConstantsAsm() {
  std::string out =
      "; The driver's entries for nasm programs, written from the entry table by `make docs`: do\n"
      "; not edit. Entry N is called far through word N of the entry table InitDriver hands out,\n"
      "; its arguments pushed first to last (a far address: segment, then offset); it removes\n"
      "; PC98DRV_BYTES_* bytes of them.\n\n";
  for (const EntryInfo& e : Entries()) {
    out += EntryConstantName(e) + " equ " + std::to_string(e.index) + "\n";
    out += BytesName(e) + " equ " + std::to_string(e.bytes) + "\n";
  }
  out += "PC98DRV_ENTRY_COUNT equ " + std::to_string(Entries().size()) + "\n\n";
  out += "; The result kinds: where an entry's value is returned (AX, AL, DX:AX).\n";
  for (const ResultKind k :
       {ResultKind::None, ResultKind::Word, ResultKind::Byte, ResultKind::Far}) {
    out += std::string(NamesOf(k).constant) + " equ " + std::to_string(static_cast<int>(k)) + "\n";
  }
  out +=
      "\n; InitDriver: offset 0 of the image, called far with the far address of its parameter\n"
      "; block, which it removes; it returns the resident paragraphs in AX.\n";
  out += "PC98DRV_INIT_DRIVER_BYTES equ " + std::to_string(kInitDriverBytes) + "\n";
  out += "PC98DRV_PARAM_DRIVER_CODE equ " + std::to_string(kParamDriverCode) +
         "      ; word written: " + std::to_string(kDriverCode) + "\n";
  out += "PC98DRV_PARAM_ENTRY_TABLE equ " + std::to_string(kParamEntryTableOff) +
         "      ; far address written: offset, then segment\n";
  out += "PC98DRV_PARAM_CALLER_MAGIC equ " + std::to_string(kParamCallerMagic) +
         "     ; word read: 0" + Hex4(kMagicQuiet) + "h quiet, 0" + Hex4(kMagicLoud) +
         "h with the sign-on\n";
  out += "PC98DRV_PARAM_COLOR_COUNT equ " + std::to_string(kParamColorCount) + "\n";
  out += "\n; The image's return stubs: PC98DRV_RETURN_STUB_n removes n argument bytes.\n";
  for (int bytes = 0; bytes <= kMaxEntryBytes; bytes += 2) {
    out += "PC98DRV_RETURN_STUB_" + std::to_string(bytes) + " equ 0" +
           Hex(ReturnStubOffset(bytes), 2) + "h\n";
  }
  out +=
      "\n; The trap vector, and the markers a guest program gives an emulator's hook through it\n"
      "; from outside the image (AX = the marker).\n";
  out += "PC98DRV_TRAP_VECTOR equ 0" + Hex(kTrapVector, 2) + "h\n";
  for (const Marker& m : kMarkers) {
    out += std::string(m.name) + " equ " + Hex4(m.value) + "h ; " + std::string(m.meaning) + "\n";
  }
  return out;
}

std::string EntryMethodsCpp() {
  std::string out;
  for (const EntryInfo& e : Entries()) {
    out += "\n";
    out += Wrapped("  // " + std::string(e.name) + " (entry " + std::to_string(e.index) + "): ",
                   "  // ", e.summary);
    for (int i = 0; i < e.argCount; ++i) {
      out += Wrapped("  //   " + std::string(e.argInfo[i].name) + ": ", "  //       ",
                     e.argInfo[i].meaning);
    }
    if (!e.resultMeaning.empty())
      out += Wrapped("  //   returns: ", "  //       ", e.resultMeaning);
    std::vector<std::string> parameters;
    std::string arguments;
    for (int i = 0; i < e.argCount; ++i) {
      parameters.push_back(std::string(ParameterType(e, i)) + " " + std::string(e.argInfo[i].name));
      arguments += (i > 0 ? ", " : "") + std::string(e.argInfo[i].name);
    }
    const std::string_view result = NamesOf(e.result).cppType;
    out +=
        Signature("  " + std::string(result) + " " + std::string(e.name), parameters, " {") + "\n";
    const std::string call = std::string(e.result == ResultKind::None ? "Entry<" : "EntryResult<") +
                             EntryConstantName(e) + ">(" + arguments + ")";
    std::string body;
    switch (e.result) {
      case ResultKind::None:
        body = call + ";";
        break;
      case ResultKind::Far:
        body = "return ToFar(" + call + ");";
        break;
      default:
        body = "return static_cast<" + std::string(result) + ">(" + call + ");";
        break;
    }
    out += Wrapped("    " + body.substr(0, body.find('(') + 1), "        ",
                   body.substr(body.find('(') + 1));
    out += "  }\n";
  }
  return out;
}

std::optional<std::string> WithGeneratedPart(std::string_view header, HeaderLanguage language,
                                             std::string_view body) {
  const std::string_view begin = language == HeaderLanguage::C ? kCBegin : kCppBegin;
  const std::string_view end = language == HeaderLanguage::C ? kCEnd : kCppEnd;
  const std::size_t from = header.find(begin);
  const std::size_t to = header.find(end);
  if (from == std::string_view::npos || to == std::string_view::npos || to < from)
    return std::nullopt;
  std::string out(header.substr(0, from + begin.size()));
  out.append(body);
  out.append(header.substr(to));
  return out;
}

}  // namespace pc98drv::internal
