#pragma once
// PNG files in and out. Rows are top row first, as the file stores them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// Not "Image": that is the UI component, and two classes of one name break
// the program (the linker keeps one set of their inline members).
struct PngImage {
  int width = 0, height = 0, channels = 0;
  int bitDepth = 8;             // 8: data8 holds the samples; 16: data16 does
  std::vector<uint8_t> data8;   // width * height * channels
  std::vector<uint16_t> data16;
};

// Decodes a PNG to 8 bits per sample. `desiredChannels` 1..4 converts to that
// many channels; 0 keeps the file's own. Empty with `error` set on failure.
std::optional<PngImage> LoadPng(const std::string& path, int desiredChannels, std::string* error);
// The same from bytes already in memory.
std::optional<PngImage> DecodePng(const std::string& bytes, int desiredChannels, std::string* error);
// Decodes to 16 bits per sample (heightfields are 16-bit greyscale); 8-bit
// files are widened.
std::optional<PngImage> LoadPng16(const std::string& path, int desiredChannels, std::string* error);

// The PNG file bytes for 8-bit or 16-bit (host order) samples, top row first;
// empty with `error` set on failure. The same pixels always give the same bytes.
std::string EncodePng(int w, int h, int channels, const uint8_t* pixels, std::string* error);
std::string EncodePng16(int w, int h, int channels, const uint16_t* pixels, std::string* error);

// Writes 8-bit samples, top row first. False with `error` set on failure.
bool SavePng(const std::string& path, int w, int h, int channels, const uint8_t* pixels, std::string* error);
// Writes 16-bit samples (host order), top row first.
bool SavePng16(const std::string& path, int w, int h, int channels, const uint16_t* pixels, std::string* error);

}  // namespace eng
