/*
 * Reads PNG data into a PngImage and writes sample arrays out as PNG bytes. Loading goes from the
 * path through LoadFile to Decode, which checks the header and size before stb expands any pixels;
 * in-memory bytes enter at Decode directly. Saving encodes the whole image to a string first and
 * opens the target file only once that has succeeded. 8-bit output comes from stb, while 16-bit
 * output is filtered and assembled by Encode16. Failures return an empty result and pass their
 * text through SetError.
 */
#include "platform/render/image.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/core/crc32.h"
#include "platform/core/resources.h"

// Part of the compiled stb library but not declared in its header.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);
extern "C" unsigned char* stbi_write_png_to_mem(const unsigned char* pixels, int stride_bytes, int x, int y, int n,
                                                int* out_len);

namespace eng {

namespace {

// Callers may pass a null `error` when they don't want the text.
void SetError(std::string* error, std::string msg) {
  if (error) *error = std::move(msg);
}

// The largest texture the game draws is 2049 texels a side (the terrain):
// a header asking for more is refused before any pixel is allocated, so a
// small corrupt file cannot ask for gigabytes.
constexpr int kMaxImageSide = 4096;

// Guards the encoders only. The bounds keep w * channels small enough for int: 16384 * 4 is 65536
// bytes per 8-bit row.
bool ValidSize(int w, int h, int channels) {
  return w > 0 && h > 0 && w <= 16384 && h <= 16384 && channels >= 1 && channels <= 4;
}

// `where` is the path or a fixed label, and starts each message. `sixteen` decides whether data16
// or data8 is filled; the other stays empty.
std::optional<PngImage> Decode(const std::string& bytes, int desiredChannels, bool sixteen, const std::string& where,
                            std::string* error) {
  if (desiredChannels < 0 || desiredChannels > 4) {
    SetError(error, where + ": channels must be 0..4");
    return std::nullopt;
  }
  // stb takes the length as an int, so a longer buffer must be refused before the cast below.
  if (bytes.size() > size_t(std::numeric_limits<int>::max())) {
    SetError(error, where + ": file too large");
    return std::nullopt;
  }
  const auto* p = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = int(bytes.size());
  int w = 0, h = 0, n = 0;
  // Parses the header alone, so the side limit can be applied before the pixel buffer exists. The
  // failure reason may be null when the size checks are what failed, hence the fallback text.
  if (!stbi_info_from_memory(p, len, &w, &h, &n) || w <= 0 || h <= 0 || n < 1 || n > 4) {
    SetError(error, where + ": not a readable PNG (" + std::string(stbi_failure_reason() ? stbi_failure_reason() : "bad size") + ")");
    return std::nullopt;
  }
  if (w > kMaxImageSide || h > kMaxImageSide) {
    SetError(error, where + ": " + std::to_string(w) + " x " + std::to_string(h) + " is larger than a texture may be (" +
                        std::to_string(kMaxImageSide) + " a side)");
    return std::nullopt;
  }
  PngImage img;
  void* pixels = sixteen ? static_cast<void*>(stbi_load_16_from_memory(p, len, &w, &h, &n, desiredChannels))
                         : static_cast<void*>(stbi_load_from_memory(p, len, &w, &h, &n, desiredChannels));
  if (!pixels) {
    SetError(error, where + ": cannot decode PNG (" + std::string(stbi_failure_reason()) + ")");
    return std::nullopt;
  }
  img.width = w;
  img.height = h;
  // stb reports the file's own channel count in n even when it converts. A 3-channel file loaded
  // with desiredChannels 4 gives n = 3 but four samples per pixel.
  img.channels = desiredChannels ? desiredChannels : n;
  const size_t count = size_t(w) * size_t(h) * size_t(img.channels);
  if (sixteen) {
    img.bitDepth = 16;
    const auto* s = static_cast<const uint16_t*>(pixels);
    img.data16.assign(s, s + count);
  } else {
    const auto* s = static_cast<const uint8_t*>(pixels);
    img.data8.assign(s, s + count);
  }
  // The samples were copied into img above, so stb's buffer is released here.
  stbi_image_free(pixels);
  return img;
}

std::optional<PngImage> LoadFile(const std::string& path, int desiredChannels, bool sixteen, std::string* error) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) {
    SetError(error, path + ": cannot read");
    return std::nullopt;
  }
  return Decode(bytes, desiredChannels, sixteen, path, error);
}

// Appends v with the high byte first, as PNG requires: 258 becomes 0, 0, 1, 2.
void Put32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(char((v >> s) & 0xFF));
}

// Writes length, type, body and checksum. The length counts the body alone, but the CRC also
// covers the four type bytes, which is why both are joined in `typed` first.
void Chunk(std::string& out, const char* type, const std::string& body) {
  Put32(out, uint32_t(body.size()));
  std::string typed(type, 4);
  typed += body;
  out += typed;
  Put32(out, Crc32(reinterpret_cast<const uint8_t*>(typed.data()), typed.size()));
}

// Picks whichever of left (a), up (b) and upper left (c) is closest to a + b - c. Ties must go to
// a, then b, as decoders repeat the same choice. With a = 50, b = 60, c = 50 the estimate is 60,
// so b is returned.
uint8_t Paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// stb writes only 8-bit files; heightfields need 16 bits, so this writes the
// chunks itself and borrows stb's deflate. Each row takes the filter with the
// smallest sum of magnitudes, as stb does for its own files.
std::string Encode16(int w, int h, int channels, const uint16_t* px, std::string* error) {
  // bpp is the distance in bytes to the same byte of the pixel on the left. A row of 3 one-channel
  // pixels has bpp 2 and stride 6.
  const size_t bpp = size_t(channels) * 2, stride = size_t(w) * bpp;
  std::vector<uint8_t> raw(stride * size_t(h));
  for (size_t i = 0, n = size_t(w) * size_t(h) * size_t(channels); i < n; ++i) {
    raw[2 * i] = uint8_t(px[i] >> 8);  // PNG samples are big-endian
    raw[2 * i + 1] = uint8_t(px[i] & 0xFF);
  }
  // Each row gets one extra leading byte holding its filter number.
  std::vector<uint8_t> filtered((stride + 1) * size_t(h));
  std::vector<uint8_t> line(stride);
  for (int y = 0; y < h; ++y) {
    // Prediction reads the unfiltered rows in `raw`, so the filter chosen for one row has no
    // effect on the next.
    const uint8_t* cur = &raw[size_t(y) * stride];
    const uint8_t* up = y > 0 ? &raw[size_t(y - 1) * stride] : nullptr;
    int best = 0;
    long bestSum = std::numeric_limits<long>::max();
    for (int f = 0; f < 5; ++f) {
      long sum = 0;
      for (size_t i = 0; i < stride; ++i) {
        // Neighbours outside the image count as 0, which a decoder assumes too.
        int a = i >= bpp ? cur[i - bpp] : 0, b = up ? up[i] : 0, c = (up && i >= bpp) ? up[i - bpp] : 0;
        uint8_t v = cur[i];
        switch (f) {
          case 1: v = uint8_t(v - a); break;
          case 2: v = uint8_t(v - b); break;
          case 3: v = uint8_t(v - ((a + b) >> 1)); break;
          case 4: v = uint8_t(v - Paeth(a, b, c)); break;
          default: break;
        }
        // Differences wrap modulo 256, so they are weighed as signed: 5 - 10 is stored as 251 and
        // counts as 5, not 251.
        sum += std::abs(int(int8_t(v)));
      }
      // Strict comparison keeps the lowest filter number on a tie, so the choice is repeatable.
      if (sum < bestSum) {
        bestSum = sum;
        best = f;
      }
    }
    uint8_t* dst = &filtered[size_t(y) * (stride + 1)];
    dst[0] = uint8_t(best);
    // Must compute the same predictions as the trial loop above, since dst[0] tells the decoder
    // which one to undo.
    for (size_t i = 0; i < stride; ++i) {
      int a = i >= bpp ? cur[i - bpp] : 0, b = up ? up[i] : 0, c = (up && i >= bpp) ? up[i - bpp] : 0;
      uint8_t v = cur[i];
      switch (best) {
        case 1: v = uint8_t(v - a); break;
        case 2: v = uint8_t(v - b); break;
        case 3: v = uint8_t(v - ((a + b) >> 1)); break;
        case 4: v = uint8_t(v - Paeth(a, b, c)); break;
        default: break;
      }
      dst[1 + i] = v;
    }
  }
  // ValidSize alone doesn't ensure this: 16384 x 16384 with 4 channels needs 2^31 bytes before the
  // filter bytes, more than the int length can hold.
  if (filtered.size() > size_t(std::numeric_limits<int>::max())) {
    SetError(error, "image too large");
    return {};
  }
  int zlen = 0;
  unsigned char* z = stbi_zlib_compress(filtered.data(), int(filtered.size()), &zlen, 8);
  if (!z) {
    SetError(error, "cannot compress");
    return {};
  }
  // Indexed by channel count: grey, grey with alpha, RGB, RGBA. Entry 0 is never used, as
  // ValidSize demands at least one channel.
  static const uint8_t kColourType[5] = {0, 0, 4, 2, 6};
  std::string out("\x89PNG\r\n\x1a\n", 8), ihdr;
  Put32(ihdr, uint32_t(w));
  Put32(ihdr, uint32_t(h));
  ihdr += char(16);
  ihdr += char(kColourType[channels]);
  // Compression, filter and interlace methods, all 0. They bring the header body to its fixed 13
  // bytes: 4 + 4 + 1 + 1 + 3.
  ihdr += std::string(3, '\0');
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", std::string(reinterpret_cast<char*>(z), size_t(zlen)));
  // Chunk has already copied the compressed bytes into `out`.
  std::free(z);
  Chunk(out, "IEND", "");
  return out;
}

// Truncates an existing file. A failed open leaves the stream in a failed state, so the single
// test after the write catches that too.
bool WriteBytes(const std::string& path, const std::string& bytes, std::string* error) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  if (!f) {
    SetError(error, path + ": cannot write");
    return false;
  }
  return true;
}

}  // namespace

std::optional<PngImage> LoadPng(const std::string& path, int desiredChannels, std::string* error) {
  return LoadFile(path, desiredChannels, false, error);
}

std::optional<PngImage> DecodePng(const std::string& bytes, int desiredChannels, std::string* error) {
  return Decode(bytes, desiredChannels, false, "PNG data", error);
}

std::optional<PngImage> LoadPng16(const std::string& path, int desiredChannels, std::string* error) {
  return LoadFile(path, desiredChannels, true, error);
}

std::string EncodePng(int w, int h, int channels, const uint8_t* pixels, std::string* error) {
  if (!ValidSize(w, h, channels) || !pixels) {
    SetError(error, "bad image size or no pixels");
    return {};
  }
  int len = 0;
  // The second argument is the row stride in bytes; rows are tightly packed.
  unsigned char* mem = stbi_write_png_to_mem(pixels, w * channels, w, h, channels, &len);
  if (!mem) {
    SetError(error, "cannot encode PNG");
    return {};
  }
  std::string out(reinterpret_cast<char*>(mem), size_t(len));
  std::free(mem);
  return out;
}

std::string EncodePng16(int w, int h, int channels, const uint16_t* pixels, std::string* error) {
  if (!ValidSize(w, h, channels) || !pixels) {
    SetError(error, "bad image size or no pixels");
    return {};
  }
  return Encode16(w, h, channels, pixels, error);
}

bool SavePng(const std::string& path, int w, int h, int channels, const uint8_t* pixels, std::string* error) {
  std::string bytes = EncodePng(w, h, channels, pixels, error);
  // An encoded PNG always holds at least its signature, so empty can only mean failure. `error`,
  // if given, was then set by EncodePng, and the path is put in front.
  if (bytes.empty()) {
    if (error) *error = path + ": " + *error;
    return false;
  }
  return WriteBytes(path, bytes, error);
}

bool SavePng16(const std::string& path, int w, int h, int channels, const uint16_t* pixels, std::string* error) {
  std::string bytes = EncodePng16(w, h, channels, pixels, error);
  if (bytes.empty()) {
    if (error) *error = path + ": " + *error;
    return false;
  }
  return WriteBytes(path, bytes, error);
}

}  // namespace eng
