// libpng reports failures by longjmp to the setjmp in the function that set up its structures.
// So those functions hold only plain locals (pointers into storage owned by their callers): a
// longjmp then skips no destructor.
#include "command/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace pc98drv::internal {
namespace {

// libpng's message of the last failure, kept instead of printed.
struct PngMessage {
  // Stays empty until OnPngError fills it; a longer message is cut to 127 characters.
  char text[128] = "";
};

// libpng requires that an error handler never return, so this one copies the message and jumps to
// the setjmp of the running job. The error pointer is the PngMessage given when the png structure
// was created.
void OnPngError(png_structp png, png_const_charp message) {
  if (auto* m = static_cast<PngMessage*>(png_get_error_ptr(png))) {
    std::snprintf(m->text, sizeof m->text, "%s", message);
  }
  png_longjmp(png, 1);
}
// An empty handler is installed because libpng's default one prints warnings to standard error.
void OnPngWarning(png_structp, png_const_charp) {}

// libpng hands the encoded bytes here; the vector belongs to the caller of WriteWithLibpng.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  // libpng calls this repeatedly with consecutive pieces of the file, so appending them in order
  // yields the complete PNG.
  auto* out = static_cast<std::vector<u8>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Memory needs no flushing, but passing null instead would select libpng's default flush, which
// takes the I/O pointer for a FILE.
void FlushNothing(png_structp) {}

// Borrows everything it points to: the output vector, palette and rows must outlive the
// WriteWithLibpng call.
struct WriteJob {
  std::vector<u8>* out;
  png_uint_32 width, height;
  int bitDepth;
  const png_color* palette;
  int paletteSize;
  png_bytepp rows;  // packed rows at bitDepth
};

bool WriteWithLibpng(const WriteJob& job, PngMessage& message) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp returns 0 at first, and nonzero when OnPngError jumps back, so this one branch cleans
  // up after a failed info allocation and after an error in any libpng call below it.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // The output function must be set before png_write_info, which already emits the signature and
  // header chunks.
  png_set_write_fn(png, job.out, AppendBytes, FlushNothing);
  png_set_IHDR(png, info, job.width, job.height, job.bitDepth, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, job.palette, job.paletteSize);
  png_write_info(png, info);
  png_write_image(png, job.rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

struct ReadJob {
  std::FILE* file;
  // Filled by the first pass: the header and the palette.
  png_uint_32 width = 0, height = 0;
  int colorType = 0;
  // A copy rather than libpng's pointer, because the palette it hands out is freed with the read
  // structures.
  png_color palette[256] = {};
  int paletteSize = 0;
};

// Reads the header and palette, then asks `rowsFor` for the row storage and reads the rows into
// it as one byte per pixel. A header that is not palette-indexed stops before the rows.
bool ReadWithLibpng(ReadJob& job, png_bytepp (*rowsFor)(void*, const ReadJob&), void* owner,
                    PngMessage& message) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, job.file);
  png_read_info(png, info);
  job.width = png_get_image_width(png, info);
  job.height = png_get_image_height(png, info);
  job.colorType = png_get_color_type(png, info);
  // Stays null for other colour types or when rowsFor refuses the size. The function still returns
  // true then, so its caller must look at colorType and at the storage to tell these cases from a
  // picture that was read.
  png_bytepp rows = nullptr;
  if (job.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp plte = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &plte, &count) != 0) {
      job.paletteSize = count;
      for (int i = 0; i < count && i < 256; ++i) job.palette[i] = plte[i];
    }
    // Codes of 1, 2 or 4 bits are unpacked to a byte each, which the row storage of width bytes
    // relies on. The request must precede png_read_update_info, which puts the transformations
    // into effect.
    if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
    png_read_update_info(png, info);
    // Storage is requested only now because its size comes from the header.
    rows = rowsFor(owner, job);
    if (rows != nullptr) {
      png_read_image(png, rows);
      png_read_end(png, nullptr);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Pictures larger than this are refused instead of allocated.
constexpr png_uint_32 kMaxSide = 16384;

}  // namespace

// Encodes before opening, because opening with "wb" empties an existing file: a picture that
// cannot be encoded leaves the old file as it was.
Result<Ok> WritePng(const std::string& path, const IndexedImage& image) {
  Result<std::vector<u8>> bytes = EncodePng(image);
  if (!bytes) return Error{bytes.error().message, path};
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return Error{"cannot create file", path};
  // The flush brings out errors in buffered data here, since the closer discards the result of
  // fclose.
  if (std::fwrite(bytes->data(), 1, bytes->size(), file.get()) != bytes->size() ||
      std::fflush(file.get()) != 0) {
    return Error{"cannot write file", path};
  }
  return Ok{};
}

Result<std::vector<u8>> EncodePng(const IndexedImage& image) {
  // The loops below read width x height pixels, and libpng accepts at most 256 palette entries, so
  // both are settled before any buffer is sized.
  if (image.width <= 0 || image.height <= 0 || image.palette.empty() ||
      image.palette.size() > 256 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    return Error{"picture has no pixels or no palette"};
  }
  const int depth = image.palette.size() <= 16 ? 4 : 8;
  // At depth 4 two pixels share a byte and an odd width rounds up: 5 pixels take 3 bytes.
  const std::size_t pitch =
      depth == 4 ? (static_cast<std::size_t>(image.width) + 1) / 2 : image.width;
  std::vector<png_byte> packed(pitch * image.height, 0);
  std::vector<png_bytep> rows(image.height);
  for (int y = 0; y < image.height; ++y) {
    png_bytep row = packed.data() + pitch * y;
    rows[y] = row;
    for (int x = 0; x < image.width; ++x) {
      const u8 code = image.at(x, y);
      if (depth == 8) {
        row[x] = code;
      } else {
        // PNG puts the left pixel in the high half of the byte: codes 3 and 10 pack to 3Ah. The OR
        // relies on the buffer starting at zero.
        row[x / 2] = static_cast<png_byte>(row[x / 2] | (code & 15) << (x % 2 == 0 ? 4 : 0));
      }
    }
  }
  std::vector<png_color> palette;
  for (const Rgb& c : image.palette) palette.push_back({c.r, c.g, c.b});
  std::vector<u8> encoded;
  const WriteJob job{&encoded,
                     static_cast<png_uint_32>(image.width),
                     static_cast<png_uint_32>(image.height),
                     depth,
                     palette.data(),
                     static_cast<int>(palette.size()),
                     rows.data()};
  PngMessage message;
  if (!WriteWithLibpng(job, message))
    return Error{std::string("cannot encode the picture: ") + message.text};
  return encoded;
}

Result<IndexedImage> ReadPng(const std::string& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return Error{"cannot open file", path};
  struct Storage {
    IndexedImage image;
    std::vector<png_bytep> rows;
  } storage;
  ReadJob job{file.get()};
  // Without captures the lambda converts to the plain function pointer ReadWithLibpng takes; the
  // storage therefore travels through `owner`.
  const auto rowsFor = [](void* owner, const ReadJob& j) -> png_bytepp {
    auto& s = *static_cast<Storage*>(owner);
    if (j.width == 0 || j.height == 0 || j.width > kMaxSide || j.height > kMaxSide) return nullptr;
    s.image.width = static_cast<int>(j.width);
    s.image.height = static_cast<int>(j.height);
    // The row pointers set below point into this vector, so it must not be resized while libpng
    // reads.
    s.image.pixels.assign(std::size_t{j.width} * j.height, 0);
    s.rows.resize(j.height);
    for (png_uint_32 y = 0; y < j.height; ++y)
      s.rows[y] = s.image.pixels.data() + std::size_t{j.width} * y;
    return s.rows.data();
  };
  PngMessage message;
  if (!ReadWithLibpng(job, rowsFor, &storage, message)) {
    return Error{std::string("not a readable PNG picture: ") + message.text, path};
  }
  if (job.colorType != PNG_COLOR_TYPE_PALETTE) return Error{"not a palette-indexed picture", path};
  // Pixels are still empty here only if rowsFor refused the size; a side of exactly 16384 is
  // accepted.
  if (storage.image.pixels.empty()) return Error{"picture too large or empty", path};
  for (int i = 0; i < job.paletteSize; ++i) {
    storage.image.palette.push_back(
        {job.palette[i].red, job.palette[i].green, job.palette[i].blue});
  }
  // A member of a local is not moved implicitly on return, so the explicit move spares copying the
  // pixels.
  return std::move(storage.image);
}

}  // namespace pc98drv::internal
