#include "platform/audio/vorbis_decode.h"

#include <cstdlib>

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

}  // namespace eng
