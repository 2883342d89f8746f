#include "parameter_sets.h"

#include <climits>

extern "C" {
#include <libavcodec/avcodec.h>
}

int64_t AnnouncedPixels(StreamCodec codec, const uint8_t* data, size_t size) {
  if (codec == StreamCodec::Unknown || !data || size == 0 || size > INT_MAX) return 0;
  AVCodecParserContext* parser =
      av_parser_init(codec == StreamCodec::Hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
  if (!parser) return 0;
  // The parser writes what it learns into a context; one that is never opened will do.
  AVCodecContext* ctx = avcodec_alloc_context3(nullptr);
  int64_t pixels = 0;
  if (ctx) {
    // One whole access unit: no search for where the next picture begins.
    parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    uint8_t* out = nullptr;
    int outSize = 0;
    av_parser_parse2(parser, ctx, &out, &outSize, data, static_cast<int>(size), AV_NOPTS_VALUE,
                     AV_NOPTS_VALUE, 0);
    if (parser->width > 0 && parser->height > 0) {
      pixels = static_cast<int64_t>(parser->width) * parser->height;
    }
  }
  avcodec_free_context(&ctx);
  av_parser_close(parser);
  return pixels;
}
