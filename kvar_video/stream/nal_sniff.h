// Reads the leading NAL unit headers of an Annex B access unit: which codec its parameter sets
// belong to, and whether it starts a picture that decodes on its own.
#pragma once

#include <cstddef>
#include <cstdint>

enum class StreamCodec { Unknown, H264, Hevc };

// The codec named by a sequence-level parameter set (H.264 SPS 7; HEVC VPS 32 or SPS 33) among
// the leading NAL units; Unknown when the unit carries none or is not Annex B.
StreamCodec SniffCodec(const uint8_t* data, size_t size);

// True when the leading NAL units hold a sequence parameter set or an IDR / IRAP slice of either
// codec.
bool SniffKeyFrame(const uint8_t* data, size_t size);
