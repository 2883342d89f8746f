// One 1920 x 1080 picture into a texture of this GL, in each layout a decoder could hand over,
// against memcpy of the same bytes (the floor: an upload can be no cheaper than a copy). Each
// upload waits for glFinish, so a GL that defers the copy pays for it here. The second argument
// is how many different pictures take turns: 1 stays in the CPU's cache, 16 (a 16-view wall of
// 1080p) does not, as on the wall where a decoder worker wrote the picture last. Also asks the GL
// which layout it takes for an RGBA8 texture without conversion, where it can say, and times
// the colour conversions the decoder's worker would make for each layout, and what drawing a
// picture costs from packed pixels and from planes converted by a shader.
// Needs DISPLAY (an Xvfb is enough).
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "bench_screen.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

BenchScreen& Screen() {
  static BenchScreen screen(320, 240);
  return screen;
}

// One texture (or, for planes, one per plane) and what is uploaded into it.
struct Layout {
  const char* what;
  GLenum internalFormat, format, type;
  int planes;  // 1: packed pixels of bytesPerPixel; 3: Y, U and V of 4:2:0 as 8-bit planes
  int bytesPerPixel;
};

const Layout kLayouts[] = {
    {"RGB8 from BGR", GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 1, 3},
    {"RGB8 from RGB", GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 1, 3},
    {"RGBA8 from BGRA", GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 1, 4},
    {"RGBA8 from BGRA 8888_REV", GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 1, 4},
    {"RGBA8 from RGBA", GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1, 4},
    {"RGBA8 from RGBA 8888_REV", GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, 1, 4},
    {"three R8 planes (4:2:0)", GL_R8, GL_RED, GL_UNSIGNED_BYTE, 3, 1},
};

struct Plane {
  int w, h;
};

std::vector<Plane> PlanesOf(const Layout& l) {
  if (l.planes == 1) return {{kWidth, kHeight}};
  return {{kWidth, kHeight}, {kWidth / 2, kHeight / 2}, {kWidth / 2, kHeight / 2}};
}

size_t BytesOf(const Layout& l) {
  size_t bytes = 0;
  for (const Plane& p : PlanesOf(l)) bytes += static_cast<size_t>(p.w) * p.h * l.bytesPerPixel;
  return bytes;
}

void BM_TexSubImage(benchmark::State& state) {
  const Layout& l = kLayouts[state.range(0)];
  const int pictures = static_cast<int>(state.range(1));
  state.SetLabel(l.what);
  if (!Screen().ok) {
    state.SkipWithError("no GL context");
    return;
  }
  const std::vector<Plane> planes = PlanesOf(l);
  std::vector<GLuint> textures(planes.size());
  glGenTextures(static_cast<GLsizei>(textures.size()), textures.data());
  // bytes[picture][plane]
  std::vector<std::vector<std::vector<uint8_t>>> bytes(pictures);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (size_t i = 0; i < planes.size(); ++i) {
    for (auto& picture : bytes)
      picture.emplace_back(static_cast<size_t>(planes[i].w) * planes[i].h * l.bytesPerPixel, 0x5a);
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, l.internalFormat, planes[i].w, planes[i].h, 0, l.format, l.type,
                 nullptr);
  }
  int turn = 0;
  for (auto _ : state) {
    const auto& picture = bytes[turn++ % pictures];
    for (size_t i = 0; i < planes.size(); ++i) {
      glBindTexture(GL_TEXTURE_2D, textures[i]);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, planes[i].w, planes[i].h, l.format, l.type,
                      picture[i].data());
    }
    glFinish();
  }
  if (glGetError() != GL_NO_ERROR) state.SkipWithError("GL error");
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BytesOf(l)));
}
BENCHMARK(BM_TexSubImage)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 6, 1), {1, 16}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The baseline: a plain copy of as many bytes as each layout uploads.
void BM_Memcpy(benchmark::State& state) {
  const Layout& l = kLayouts[state.range(0)];
  const int pictures = static_cast<int>(state.range(1));
  state.SetLabel(l.what);
  const size_t n = BytesOf(l);
  std::vector<std::vector<uint8_t>> from(pictures, std::vector<uint8_t>(n, 0x5a));
  std::vector<uint8_t> to(n);
  int turn = 0;
  for (auto _ : state) {
    std::memcpy(to.data(), from[turn++ % pictures].data(), n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_Memcpy)->ArgsProduct({{0, 4, 6}, {1, 16}})->Unit(benchmark::kMillisecond);

std::string FormatName(GLint v) {
  switch (v) {
    case GL_RGBA:
      return "GL_RGBA";
    case GL_BGRA:
      return "GL_BGRA";
    case GL_RGB:
      return "GL_RGB";
    case GL_BGR:
      return "GL_BGR";
    case GL_UNSIGNED_BYTE:
      return "GL_UNSIGNED_BYTE";
    case GL_UNSIGNED_INT_8_8_8_8_REV:
      return "GL_UNSIGNED_INT_8_8_8_8_REV";
    case GL_UNSIGNED_INT_8_8_8_8:
      return "GL_UNSIGNED_INT_8_8_8_8";
    case GL_FLOAT:
      return "GL_FLOAT";
    default:
      return std::to_string(v);
  }
}

// What the GL says it takes without conversion for each texture format; the figure is the
// cost of asking.
void BM_AskTheGl(benchmark::State& state) {
  if (!Screen().ok) {
    state.SkipWithError("no GL context");
    return;
  }
  if (!GLEW_ARB_internalformat_query2) {
    state.SetLabel(std::string("no GL_ARB_internalformat_query2 on ") +
                   reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    for (auto _ : state) {
    }
    return;
  }
  std::string label;
  for (GLenum internal : {GL_RGBA8, GL_RGB8}) {
    GLint format = 0, type = 0;
    glGetInternalformativ(GL_TEXTURE_2D, internal, GL_TEXTURE_IMAGE_FORMAT, 1, &format);
    glGetInternalformativ(GL_TEXTURE_2D, internal, GL_TEXTURE_IMAGE_TYPE, 1, &type);
    label += std::string(internal == GL_RGBA8 ? "RGBA8" : "RGB8") + " takes " + FormatName(format) +
             "/" + FormatName(type) + "; ";
  }
  label += reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  state.SetLabel(label);
  for (auto _ : state) {
    GLint format = 0;
    glGetInternalformativ(GL_TEXTURE_2D, GL_RGBA8, GL_TEXTURE_IMAGE_FORMAT, 1, &format);
    benchmark::DoNotOptimize(format);
  }
}
BENCHMARK(BM_AskTheGl)->Iterations(1);

// Drawing one 1080p picture over a 1920 x 1080 target (the wall's pixels, whatever its grid):
// from an RGBA8 texture by the fixed-function pipeline as the wall does, against from the three
// decoded planes through a fragment shader that converts 4:2:0 to RGB (limited-range BT.601).
const char* const kPlanesShader = R"(
#version 120
uniform sampler2D y, u, v;
void main() {
  vec2 t = gl_TexCoord[0].st;
  float Y = 1.164 * (texture2D(y, t).r - 0.0627);
  float U = texture2D(u, t).r - 0.502;
  float V = texture2D(v, t).r - 0.502;
  gl_FragColor = vec4(Y + 1.596 * V, Y - 0.392 * U - 0.813 * V, Y + 2.017 * U, 1.0);
}
)";

GLuint PlanesProgram() {
  const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(shader, 1, &kPlanesShader, nullptr);
  glCompileShader(shader);
  const GLuint program = glCreateProgram();
  glAttachShader(program, shader);
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  return linked ? program : 0;
}

void BM_DrawPicture(benchmark::State& state) {
  const bool planes = state.range(0) == 1;
  state.SetLabel(planes ? "three R8 planes, shader" : "RGBA8, fixed function");
  if (!Screen().ok) {
    state.SkipWithError("no GL context");
    return;
  }
  GLuint target = 0, fbo = 0;
  glGenTextures(1, &target);
  glBindTexture(GL_TEXTURE_2D, target);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);

  const Layout& l = kLayouts[planes ? 6 : 4];
  const std::vector<Plane> sizes = PlanesOf(l);
  std::vector<GLuint> textures(sizes.size());
  glGenTextures(static_cast<GLsizei>(textures.size()), textures.data());
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::vector<uint8_t> bytes(static_cast<size_t>(sizes[i].w) * sizes[i].h * l.bytesPerPixel,
                               0x80);
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, l.internalFormat, sizes[i].w, sizes[i].h, 0, l.format, l.type,
                 bytes.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  glActiveTexture(GL_TEXTURE0);
  const GLuint program = planes ? PlanesProgram() : 0;
  if (planes && !program) {
    state.SkipWithError("shader did not link");
    return;
  }
  if (program) {
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "y"), 0);
    glUniform1i(glGetUniformLocation(program, "u"), 1);
    glUniform1i(glGetUniformLocation(program, "v"), 2);
  } else {
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
  }
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  for (auto _ : state) {
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2d(0, 1);
    glTexCoord2d(1, 0);
    glVertex2d(1, 1);
    glTexCoord2d(1, 1);
    glVertex2d(1, 0);
    glTexCoord2d(0, 1);
    glVertex2d(0, 0);
    glEnd();
    glFinish();
  }
  if (glGetError() != GL_NO_ERROR) state.SkipWithError("GL error");
  glUseProgram(0);
  glDisable(GL_TEXTURE_2D);
  if (program) glDeleteProgram(program);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
  glDeleteTextures(1, &target);
}
BENCHMARK(BM_DrawPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decoder's worker converts each 4:2:0 picture into the stored layout; what each costs, and
// how far its colours lie from a conversion to 24-bit BGR of the same picture (in levels, 0-255).
struct Converted {
  uint8_t* data[4] = {};
  int stride[4] = {};
};

Converted Convert(uint8_t* const src[4], const int srcStride[4], AVPixelFormat to,
                  benchmark::State* timed) {
  SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, to,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
  Converted out;
  av_image_alloc(out.data, out.stride, kWidth, kHeight, to, 1);
  if (timed) {
    for (auto _ : *timed) {
      sws_scale(sws, src, srcStride, 0, kHeight, out.data, out.stride);
      benchmark::ClobberMemory();
    }
  } else {
    sws_scale(sws, src, srcStride, 0, kHeight, out.data, out.stride);
  }
  sws_freeContext(sws);
  return out;
}

// Offsets of red, green and blue in a pixel of each format.
struct Channels {
  int r, g, b, bytes;
};

Channels ChannelsOf(AVPixelFormat f) {
  switch (f) {
    case AV_PIX_FMT_BGR24:
      return {2, 1, 0, 3};
    case AV_PIX_FMT_BGRA:
      return {2, 1, 0, 4};
    default:
      return {0, 1, 2, 4};  // RGBA, RGB0
  }
}

void BM_ConvertFrom420(benchmark::State& state) {
  const AVPixelFormat to = static_cast<AVPixelFormat>(state.range(0));
  state.SetLabel(av_get_pix_fmt_name(to));
  uint8_t* src[4];
  int srcStride[4];
  av_image_alloc(src, srcStride, kWidth, kHeight, AV_PIX_FMT_YUV420P, 32);
  // Every luma level and a sweep of both chroma planes, so all colours of a camera occur.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) src[0][y * srcStride[0] + x] = static_cast<uint8_t>(x + y);
  for (int y = 0; y < kHeight / 2; ++y) {
    for (int x = 0; x < kWidth / 2; ++x) {
      src[1][y * srcStride[1] + x] = static_cast<uint8_t>(x);
      src[2][y * srcStride[2] + x] = static_cast<uint8_t>(y + x / 4);
    }
  }
  Converted timed = Convert(src, srcStride, to, &state);
  Converted reference = Convert(src, srcStride, AV_PIX_FMT_BGR24, nullptr);
  const Channels c = ChannelsOf(to);
  const Channels rc = ChannelsOf(AV_PIX_FMT_BGR24);
  int worst = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = timed.data[0] + y * timed.stride[0] + x * c.bytes;
      const uint8_t* q = reference.data[0] + y * reference.stride[0] + x * rc.bytes;
      worst = std::max({worst, std::abs(p[c.r] - q[rc.r]), std::abs(p[c.g] - q[rc.g]),
                        std::abs(p[c.b] - q[rc.b])});
    }
  }
  state.counters["max_levels_from_bgr24"] = worst;
  av_freep(&timed.data[0]);
  av_freep(&reference.data[0]);
  av_freep(&src[0]);
}
BENCHMARK(BM_ConvertFrom420)
    ->Arg(AV_PIX_FMT_BGR24)
    ->Arg(AV_PIX_FMT_RGBA)
    ->Arg(AV_PIX_FMT_RGB0)
    ->Arg(AV_PIX_FMT_BGRA)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
