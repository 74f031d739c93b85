// MP4 (H.264 by libx264) and WebM (VP9 by libvpx) through FFmpeg's libraries. Each picture
// is scaled as the window shows it, converted to BT.601 limited-range YUV 4:2:0 and sent as
// one frame: frame k has pts k in a time base of one VGA frame.
#include "record/encoder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frontends/sdl/scaler.hpp"
#include "frontends/sdl/scaling.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace record {
namespace {

std::string av_error_text(int err) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(err, buf, sizeof buf) < 0) std::snprintf(buf, sizeof buf, "error %d", err);
    return buf;
}

// A hidden name beside path that nothing else uses; the file is created empty so that
// the name stays ours until the muxer opens it.
std::string reserve_temporary(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = dir + "." + base + "." + std::to_string(::getpid()) + "." +
                                 std::to_string(counter.fetch_add(1)) + ".part";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) throw Error{path + ": " + std::strerror(errno)};
    }
    throw Error{path + ": no free temporary name"};
}

class VideoEncoder final : public Encoder {
public:
    VideoEncoder(const std::string& path, Format format, int width, int height);
    ~VideoEncoder() override;
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    void add(const Picture& picture) override;
    void finish() override;

private:
    [[noreturn]] void fail(const std::string& reason);
    void check(int ret, const char* what);
    void send(const AVFrame* frame);
    void release();

    std::string path_;
    std::string temp_;
    int width_;
    int height_;
    bool done_ = false;    // finished, or failed: no more frames
    bool failed_ = false;

    AVFormatContext* fmt_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* sws_ = nullptr;
    std::int64_t next_pts_ = 0;

    frontends::sdl::SharpScaler scaler_;
    std::vector<std::uint32_t> source_;     // the previous picture, to tell changed rows
    std::vector<bool> changed_;
    int source_w_ = 0, source_h_ = 0;
    std::vector<std::uint32_t> scaled_;
};

VideoEncoder::VideoEncoder(const std::string& path, Format format, int width, int height)
    : path_(path), width_(width), height_(height) {
    if (format != Format::Mp4 && format != Format::WebM) throw Error{path + ": not a video format"};
    // 4:2:0 halves both directions, so the sizes must be even.
    if (width < 2 || height < 2 || width % 2 != 0 || height % 2 != 0 || width > 8192 || height > 8192)
        throw Error{path + ": video size " + std::to_string(width) + "x" + std::to_string(height) +
                    " is not an even size up to 8192x8192"};
    temp_ = reserve_temporary(path);
    try {
        const bool mp4 = format == Format::Mp4;
        check(avformat_alloc_output_context2(&fmt_, nullptr, mp4 ? "mp4" : "webm", temp_.c_str()), "muxer");
        const AVCodec* codec = avcodec_find_encoder_by_name(mp4 ? "libx264" : "libvpx-vp9");
        if (!codec) fail(std::string("encoder ") + (mp4 ? "libx264" : "libvpx-vp9") + " is not available");
        stream_ = avformat_new_stream(fmt_, nullptr);
        codec_ = avcodec_alloc_context3(codec);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!stream_ || !codec_ || !frame_ || !packet_) fail("out of memory");

        const AVRational frame_time{static_cast<int>(kFrameNum), static_cast<int>(kFrameDen)};
        const AVRational frame_rate{static_cast<int>(kFrameDen), static_cast<int>(kFrameNum)};
        codec_->width = width;
        codec_->height = height;
        codec_->pix_fmt = AV_PIX_FMT_YUV420P;
        codec_->time_base = frame_time;
        codec_->framerate = frame_rate;
        codec_->sample_aspect_ratio = AVRational{1, 1};
        codec_->color_range = AVCOL_RANGE_MPEG;
        codec_->colorspace = AVCOL_SPC_SMPTE170M;
        codec_->color_primaries = AVCOL_PRI_SMPTE170M;
        codec_->color_trc = AVCOL_TRC_SMPTE170M;
        codec_->gop_size = 10 * 70;  // a key frame every 10 s at most, for seeking
        codec_->thread_count = 0;    // as many as there are cores
        if (fmt_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

        AVDictionary* opts = nullptr;
        if (mp4) {
            av_dict_set(&opts, "preset", "veryfast", 0);
            av_dict_set(&opts, "crf", "19", 0);
        } else {
            codec_->bit_rate = 0;  // constant quality
            av_dict_set(&opts, "crf", "32", 0);
            av_dict_set(&opts, "deadline", "realtime", 0);
            av_dict_set(&opts, "cpu-used", "8", 0);
            av_dict_set(&opts, "row-mt", "1", 0);
        }
        const int opened = avcodec_open2(codec_, codec, &opts);
        av_dict_free(&opts);
        check(opened, "opening the encoder");
        check(avcodec_parameters_from_context(stream_->codecpar, codec_), "stream parameters");
        stream_->time_base = frame_time;
        stream_->avg_frame_rate = frame_rate;
        stream_->r_frame_rate = frame_rate;

        check(avio_open(&fmt_->pb, temp_.c_str(), AVIO_FLAG_WRITE), "opening the file");
        AVDictionary* mux_opts = nullptr;
        // The index at the front, so that players can start before the whole file is read.
        if (mp4) av_dict_set(&mux_opts, "movflags", "+faststart", 0);
        const int header = avformat_write_header(fmt_, &mux_opts);
        av_dict_free(&mux_opts);
        check(header, "writing the header");

        frame_->format = AV_PIX_FMT_YUV420P;
        frame_->width = width;
        frame_->height = height;
        frame_->color_range = codec_->color_range;
        frame_->colorspace = codec_->colorspace;
        frame_->color_primaries = codec_->color_primaries;
        frame_->color_trc = codec_->color_trc;
        check(av_frame_get_buffer(frame_, 0), "frame buffer");

        // 0x00RRGGBB words as they lie in memory, to limited-range BT.601.
        sws_ = sws_getContext(width, height, AV_PIX_FMT_0RGB32, width, height, AV_PIX_FMT_YUV420P, SWS_POINT,
                              nullptr, nullptr, nullptr);
        if (!sws_) fail("no colour conversion to YUV 4:2:0");
        const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
        sws_setColorspaceDetails(sws_, bt601, 1, bt601, 0, 0, 1 << 16, 1 << 16);
    } catch (...) {
        release();
        ::unlink(temp_.c_str());
        throw;
    }
}

VideoEncoder::~VideoEncoder() {
    release();
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

void VideoEncoder::release() {
    if (fmt_ && fmt_->pb) avio_closep(&fmt_->pb);
    avformat_free_context(fmt_);
    fmt_ = nullptr;
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    sws_freeContext(sws_);
    sws_ = nullptr;
}

void VideoEncoder::fail(const std::string& reason) {
    done_ = true;
    failed_ = true;
    throw Error{path_ + ": " + reason};
}

void VideoEncoder::check(int ret, const char* what) {
    if (ret < 0) fail(std::string(what) + ": " + av_error_text(ret));
}

// Encodes frame (null: drains the encoder) and writes every packet it gives.
void VideoEncoder::send(const AVFrame* frame) {
    check(avcodec_send_frame(codec_, frame), "encoding");
    for (;;) {
        const int ret = avcodec_receive_packet(codec_, packet_);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) break;
        check(ret, "encoding");
        av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        const int written = av_interleaved_write_frame(fmt_, packet_);  // takes the packet
        check(written, "writing");
        // A write error (a full disk) is kept by the I/O context.
        check(fmt_->pb->error, "writing");
    }
}

void VideoEncoder::add(const Picture& picture) {
    if (failed_) throw Error{path_ + ": an earlier error stopped the recording"};
    if (done_) throw Error{path_ + ": the recording is finished"};
    if (picture.width <= 0 || picture.height <= 0 || !picture.pixels) fail("a picture without pixels");

    const std::size_t n = static_cast<std::size_t>(picture.width) * picture.height;
    const bool same_size = picture.width == source_w_ && picture.height == source_h_;
    changed_.assign(static_cast<std::size_t>(picture.height), true);
    if (same_size) {
        const std::size_t row = static_cast<std::size_t>(picture.width);
        for (int y = 0; y < picture.height; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * row;
            changed_[static_cast<std::size_t>(y)] =
                std::memcmp(&source_[at], picture.pixels + at, row * sizeof(std::uint32_t)) != 0;
        }
    }
    // The encoder may still hold the previous frame's buffer; a copy keeps its content.
    check(av_frame_make_writable(frame_), "frame buffer");
    const bool unchanged = same_size && std::find(changed_.begin(), changed_.end(), true) == changed_.end();
    if (!unchanged) {  // else the frame holds this picture already
        source_.assign(picture.pixels, picture.pixels + n);
        source_w_ = picture.width;
        source_h_ = picture.height;
        const auto plan = frontends::sdl::plan_scale(frontends::sdl::ScaleMode::Aspect, picture.width,
                                                     picture.height, width_, height_);
        scaler_.scale(source_, same_size ? &changed_ : nullptr, picture.width, picture.height, plan, scaled_,
                      width_, height_);
        const std::uint8_t* const src[1] = {reinterpret_cast<const std::uint8_t*>(scaled_.data())};
        const int src_stride[1] = {width_ * 4};
        sws_scale(sws_, src, src_stride, 0, height_, frame_->data, frame_->linesize);
    }
    frame_->pts = next_pts_++;
    send(frame_);
}

void VideoEncoder::finish() {
    if (failed_) throw Error{path_ + ": an earlier error stopped the recording"};
    if (done_) return;
    send(nullptr);
    check(av_write_trailer(fmt_), "writing the end of the file");
    check(fmt_->pb->error, "writing");
    check(avio_closep(&fmt_->pb), "closing the file");
    done_ = true;
    if (::rename(temp_.c_str(), path_.c_str()) != 0) fail(std::string("renaming the file: ") + std::strerror(errno));
    temp_.clear();
}

} // namespace

std::unique_ptr<Encoder> make_video(const std::string& path, Format format, int width, int height) {
    // The libraries' own messages (x264's statistics among them) would land in the terminal
    // front end's screen; failures reach the caller as Error.
    av_log_set_level(AV_LOG_QUIET);
    return std::make_unique<VideoEncoder>(path, format, width, height);
}

} // namespace record
