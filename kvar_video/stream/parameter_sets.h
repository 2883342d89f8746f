// The picture size that a key frame's parameter sets and first slice announce, read with
// libavcodec's parser before any decoder context is opened, so that a channel can choose the
// threads of its contexts for its very first picture. Called by the worker that holds a channel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "nal_sniff.h"

// Width times height of the pictures the access unit announces, 0 when it names none. data is
// padded as an FFmpeg packet's payload is.
int64_t AnnouncedPixels(StreamCodec codec, const uint8_t* data, size_t size);
