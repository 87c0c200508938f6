#pragma once
// Ogg Vorbis files of the generator's buffers: a tenth of the size of 16-bit WAV. The encoder
// draws nothing at random and the stream's serial number is given, so the same buffer always
// makes the same bytes; the last page's position tells the decoder the exact length, so a loop
// decodes to as many frames as were made and wraps where it was cut.
#include <string>

#include "dsp.h"

namespace wz::sound {

// Frames of a loop's start encoded once more after its end, for the player to blend the wrap.
constexpr size_t LOOP_BLEND = 4096;

// Quality -0.1 .. 1 (libvorbis's scale: 0.4 is about 128 kbit/s for stereo music). A loop
// (`loop` true) is written with its first LOOP_BLEND frames once more after its end and the
// comment LOOPLENGTH with its length, which the client's player reads. False when the encoder
// refuses the settings or the file cannot be written.
bool write_ogg(const std::string& path, const Buffer& b, float quality, int serial, bool loop);

}  // namespace wz::sound
