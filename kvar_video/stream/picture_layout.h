// How a decoded picture lies in memory from the decoder's colour conversion, through the channel
// slot, to the wall's texture: four bytes a pixel in the order R, G, B, A (A opaque), rows from
// the top of the image down, no padding between rows. A GL copies this layout into an RGBA8
// texture as it stands; three-byte pixels, and on software GL even BGRA, it converts pixel by
// pixel, seven to thirteen times slower there (bench_gl_upload measures each).
#pragma once

#include <cstddef>

extern "C" {
#include <libavutil/pixfmt.h>
}

inline constexpr int kPictureBytesPerPixel = 4;
// The colour conversion's target format, which writes exactly the layout above.
inline constexpr AVPixelFormat kPicturePixelFormat = AV_PIX_FMT_RGBA;

// Bytes of a picture of rows x cols in this layout.
inline constexpr size_t PictureBytes(int rows, int cols) {
  return static_cast<size_t>(rows) * static_cast<size_t>(cols) * kPictureBytesPerPixel;
}
