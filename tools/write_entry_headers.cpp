// write_entry_headers: writes the entry table's part of the public headers again, the C
// interface's entry constants in pc98drv.h and the C++ interface's entry methods in pc98drv.hpp,
// between their marker lines, and the whole include file of nasm programs. `make docs` runs it on
// include/pc98drv/ and src/entries/entries.inc.
//
//   write_entry_headers INCLUDE_DIR ASM_INCLUDE
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "script/entry_surface.h"

namespace {

using pc98drv::internal::HeaderLanguage;

bool Rewrite(const std::filesystem::path& path, HeaderLanguage language, const std::string& body) {
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "%s:1: error: cannot read it\n", path.c_str());
    return false;
  }
  const std::optional<std::string> written =
      pc98drv::internal::WithGeneratedPart(text, language, body);
  if (!written) {
    std::fprintf(stderr, "%s:1: error: no marker lines of the entry table's part\n", path.c_str());
    return false;
  }
  if (*written == text) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << *written;
  if (!out.flush()) {
    std::fprintf(stderr, "%s:1: error: cannot write it\n", path.c_str());
    return false;
  }
  return true;
}

bool Write(const std::filesystem::path& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (in &&
      std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()} == text) {
    return true;
  }
  in.close();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) {
    std::fprintf(stderr, "%s:1: error: cannot write it\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write_entry_headers INCLUDE_DIR ASM_INCLUDE\n");
    return 1;
  }
  const std::filesystem::path dir = argv[1];
  const bool c =
      Rewrite(dir / "pc98drv.h", HeaderLanguage::C, pc98drv::internal::EntryConstantsC());
  const bool cpp =
      Rewrite(dir / "pc98drv.hpp", HeaderLanguage::Cpp, pc98drv::internal::EntryMethodsCpp());
  const bool asm_ = Write(argv[2], pc98drv::internal::EntryConstantsAsm());
  return c && cpp && asm_ ? 0 : 2;
}
