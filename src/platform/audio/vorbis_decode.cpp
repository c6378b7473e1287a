#include "platform/audio/vorbis_decode.h"

#include <cstdlib>
#include <cstring>

#include <stb/stb_vorbis.h>

namespace eng {

bool DecodeVorbis(const std::string& bytes, std::vector<int16_t>& out, int& rate, int& channels) {
  short* pcm = nullptr;
  channels = rate = 0;
  const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                                              &channels, &rate, &pcm);
  const bool ok = frames >= 0 && pcm && channels >= 1 && channels <= 2 && rate > 0;
  if (ok) out.assign(pcm, pcm + size_t(frames) * size_t(channels));
  std::free(pcm);
  return ok;
}

namespace {

uint64_t Le(const unsigned char* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// The identification header of the first page and the granule position of
// a last page that ends the file: all a clip's length needs, without the
// decoder's setup of its codebooks. False when the file is laid out any
// other way, for the decoder to judge.
bool ReadOggPages(const std::string& bytes, int& rate, int& channels, size_t& frames) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  if (n < 58 || std::memcmp(b, "OggS", 4) != 0 || b[4] != 0) return false;
  const size_t first = 27 + size_t(b[26]);
  if (first + 16 > n || b[first] != 1 || std::memcmp(b + first + 1, "vorbis", 6) != 0 || Le(b + first + 7, 4) != 0)
    return false;
  channels = b[first + 11];
  rate = int(Le(b + first + 12, 4) & 0x7fffffff);
  // The last page: the latest capture pattern whose page, as its segment
  // table gives it, ends exactly at the end of the file.
  for (size_t at = n - 27; at > first; --at) {
    if (b[at] != 'O' || std::memcmp(b + at, "OggS", 4) != 0) continue;
    const size_t segs = b[at + 26];
    if (at + 27 + segs > n) continue;
    size_t body = 0;
    for (size_t i = 0; i < segs; ++i) body += b[at + 27 + i];
    if (at + 27 + segs + body != n || !(b[at + 5] & 4)) return false;
    const uint64_t granule = Le(b + at + 6, 8);
    if (granule == ~uint64_t(0) || granule > 0xfffffffeu) return false;
    frames = size_t(granule);
    return true;
  }
  return false;
}

}  // namespace

bool ProbeVorbis(const std::string& bytes, int& rate, int& channels, size_t& frames) {
  channels = rate = 0;
  frames = 0;
  if (ReadOggPages(bytes, rate, channels, frames)) return channels >= 1 && channels <= 2 && rate > 0;
  int error = 0;
  stb_vorbis* v =
      stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), &error, nullptr);
  if (!v) return false;
  const stb_vorbis_info info = stb_vorbis_get_info(v);
  frames = stb_vorbis_stream_length_in_samples(v);
  stb_vorbis_close(v);
  channels = info.channels;
  rate = int(info.sample_rate);
  return channels >= 1 && channels <= 2 && rate > 0;
}

}  // namespace eng
