#pragma once
// Ogg Vorbis to 16-bit samples (Debian's compiled stb_vorbis), apart from
// other code since its header defines short macros.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Interleaved samples of a file of one or two channels; false for anything
// else.
bool DecodeVorbis(const std::string& bytes, std::vector<int16_t>& out, int& rate, int& channels);
// The same file's rate, channels and length in sample frames, from its
// headers and last page alone; false as DecodeVorbis would be.
bool ProbeVorbis(const std::string& bytes, int& rate, int& channels, size_t& frames);

}  // namespace eng
