/*
 * Writes the small test videos with libavformat and libavcodec. WriteVideo opens a NUT output and
 * adds an FFV1 video stream, plus a PCM stream when the recipe asks for sound; each stream gets
 * its encoder through OpenEncoder before the header is written. Each recipe colour becomes one
 * frame. After each frame comes the audio up to that frame's end time, so the two streams advance
 * together. Encode is the only way packets reach the muxer. Passing it null drains an encoder,
 * which is done for both encoders before the trailer.
 */
#include "video_util.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstring>

namespace test_video {

namespace {

// Sends `frame` (or the end, when null) to the encoder and writes every
// packet that comes out.
bool Encode(AVFormatContext* out, AVCodecContext* enc, AVStream* stream, AVFrame* frame) {
  // A refused frame returns false at once, before the packet is allocated.
  if (avcodec_send_frame(enc, frame) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  bool ok = true;
  for (;;) {
    const int r = avcodec_receive_packet(enc, packet);
    // EAGAIN means the encoder wants more input, and EOF means it is fully drained after a null
    // frame; neither counts as a failure.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
    if (r < 0) {
      ok = false;
      break;
    }
    // Packets come out in the encoder's time base, but the muxer expects the stream's time base,
    // which it may change while writing the header.
    av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // A failed write does not leave the loop, so the encoder is still emptied; the result stays
    // false.
    if (av_interleaved_write_frame(out, packet) < 0) ok = false;
  }
  av_packet_free(&packet);
  return ok;
}

// Returns null if the encoder is missing, fails to open or cannot describe the stream; on an open
// or copy failure the context is freed first.
AVCodecContext* OpenEncoder(AVCodecID id, AVFormatContext* out, AVStream* stream,
                            void (*configure)(AVCodecContext*, const Recipe&), const Recipe& recipe) {
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec) return nullptr;
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  configure(enc, recipe);
  // This flag must be set before avcodec_open2 so that formats wanting global headers get them in
  // the extradata.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(enc, codec, nullptr) < 0 || avcodec_parameters_from_context(stream->codecpar, enc) < 0) {
    avcodec_free_context(&enc);
    return nullptr;
  }
  stream->time_base = enc->time_base;
  return enc;
}

}  // namespace

bool WriteVideo(const std::string& path, const Recipe& recipe) {
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "nut", path.c_str()) < 0) return false;
  AVStream* vs = avformat_new_stream(out, nullptr);
  // With 0RGB32 each 0xRRGGBB colour fits one uint32_t. One time-base tick is one frame, so at 25
  // fps frame i has pts i.
  AVCodecContext* venc = OpenEncoder(AV_CODEC_ID_FFV1, out, vs, [](AVCodecContext* c, const Recipe& s) {
    c->width = s.width;
    c->height = s.height;
    c->pix_fmt = AV_PIX_FMT_0RGB32;
    c->time_base = AVRational{1, s.fps};
    c->framerate = AVRational{s.fps, 1};
  }, recipe);
  AVStream* as = nullptr;
  AVCodecContext* aenc = nullptr;
  if (recipe.sound) {
    as = avformat_new_stream(out, nullptr);
    // With one tick per sample, an audio frame's pts is the number of samples written before it.
    aenc = OpenEncoder(AV_CODEC_ID_PCM_S16LE, out, as, [](AVCodecContext* c, const Recipe&) {
      c->sample_fmt = AV_SAMPLE_FMT_S16;
      c->sample_rate = 44100;
      av_channel_layout_default(&c->ch_layout, 2);
      c->time_base = AVRational{1, 44100};
    }, recipe);
  }
  // Frames are written only if every encoder opened, the file opened and the header was written;
  // otherwise only the cleanup below runs.
  bool ok = venc && (!recipe.sound || aenc) && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
            avformat_write_header(out, nullptr) >= 0;
  AVFrame* frame = av_frame_alloc();
  int64_t samplesWritten = 0;
  for (size_t i = 0; ok && i < recipe.colors.size(); ++i) {
    // One AVFrame serves every picture and sound block. Unreferencing resets it so that
    // av_frame_get_buffer makes a fresh, writable buffer.
    av_frame_unref(frame);
    frame->format = AV_PIX_FMT_0RGB32;
    frame->width = recipe.width;
    frame->height = recipe.height;
    if (av_frame_get_buffer(frame, 0) < 0) {
      ok = false;
      break;
    }
    for (int y = 0; y < recipe.height; ++y) {
      // Rows are linesize bytes apart, which may be more than width * 4.
      auto* row = reinterpret_cast<uint32_t*>(frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0]);
      // With width 64, columns 0..31 get the colour and 32..63 its complement.
      for (int x = 0; x < recipe.width; ++x) row[x] = x < recipe.width / 2 ? recipe.colors[i] : Complement(recipe.colors[i]);
    }
    frame->pts = static_cast<int64_t>(i);
    ok = Encode(out, venc, vs, frame);
    if (!aenc) continue;
    // The sound up to the end of this frame, in blocks of 1024 samples.
    const int64_t until = static_cast<int64_t>(i + 1) * 44100 / recipe.fps;
    while (ok && samplesWritten < until) {
      av_frame_unref(frame);
      frame->format = AV_SAMPLE_FMT_S16;
      frame->sample_rate = 44100;
      av_channel_layout_default(&frame->ch_layout, 2);
      frame->nb_samples = static_cast<int>(std::min<int64_t>(1024, until - samplesWritten));
      if (av_frame_get_buffer(frame, 0) < 0) {
        ok = false;
        break;
      }
      auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
      for (int n = 0; n < frame->nb_samples; ++n) {
        // The time comes from the running sample count, so the tone continues without a jump
        // across blocks.
        const double t = static_cast<double>(samplesWritten + n) / 44100.0;
        const auto v = static_cast<int16_t>(std::lrint(std::sin(2 * M_PI * 440 * t) * 16000));
        samples[2 * n] = samples[2 * n + 1] = v;
      }
      frame->pts = samplesWritten;
      samplesWritten += frame->nb_samples;
      ok = Encode(out, aenc, as, frame);
    }
  }
  // Both encoders are flushed; the audio flush is skipped if the video flush fails.
  if (ok) ok = Encode(out, venc, vs, nullptr) && (!aenc || Encode(out, aenc, as, nullptr));
  if (ok) ok = av_write_trailer(out) >= 0;
  av_frame_free(&frame);
  avcodec_free_context(&venc);
  avcodec_free_context(&aenc);
  // pb is set only after avio_open succeeded.
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

}  // namespace test_video
