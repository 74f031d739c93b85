/*
 * Keeps a run of indexed pictures in an unnamed temporary file and hands them back in order. For
 * each picture, add writes a fixed header, then the 256 colours only when they differ from the
 * last ones written, then the deflated pixels. The pixels are XORed with the previous picture's
 * whenever the size matches. The previous pixels, size and colours stay in members so the next add
 * can make these choices. replay reads the file from offset zero with pread and rebuilds the same
 * running state, so it leaves alone the file position that add appends at.
 */
#include "record/spool.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostio/hostio.hpp"

namespace record {
namespace {

constexpr std::uint32_t kColoursFollow = 1;  // the colours changed: 256 of them follow
constexpr std::uint32_t kDifference = 2;     // the pixels are XORed with the previous picture's

// Written and read back as raw host-order bytes: four 4-byte fields, 16 bytes. packed_size tells
// replay how many bytes to read before the next header.
struct Header {
    std::int32_t width, height;
    std::uint32_t flags;
    std::uint32_t packed_size;  // deflated pixels that follow the colours
};

// O_TMPFILE on the directory makes a file with no name at all. If that fails, mkostemp makes a
// named file and the name is unlinked at once, so in both cases the file goes away when the
// descriptor is closed.
int open_temporary() {
    const char* dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = std::string(dir) + "/recording-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    // Only the fallback's failure is reported; the O_TMPFILE error is dropped.
    if (fd < 0) throw Error{std::string("no temporary file in ") + dir + ": " + std::strerror(errno)};
    ::unlink(name.c_str());
    return fd;
}

// Loops because pread may return fewer bytes than asked for. EINTR retries, and a zero return
// means the file ended before n bytes were read.
void read_at(int fd, std::int64_t offset, void* out, std::size_t n) {
    auto* p = static_cast<std::uint8_t*>(out);
    while (n > 0) {
        const ssize_t got = ::pread(fd, p, n, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw Error{std::string("the recording's temporary file cannot be read: ") +
                                  (got < 0 ? std::strerror(errno) : "it ended early")};
        p += got;
        offset += got;
        n -= static_cast<std::size_t>(got);
    }
}

} // namespace

// The file is opened in the initializer, so a failure throws out of the constructor and no Spool
// exists.
Spool::Spool() : fd_(open_temporary()) {}

Spool::~Spool() {
    if (fd_ >= 0) ::close(fd_);
}

void Spool::add(const IndexedPicture& picture) {
    // Multiplied in size_t so that large sizes do not overflow int.
    const std::size_t count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    Header header{picture.width, picture.height, 0, 0};
    // previous_ is empty before the first add, so a first picture with any pixels is stored whole.
    const bool same_size = picture.width == width_ && picture.height == height_ && previous_.size() == count;
    // colours_ is empty before the first add, so the first record always carries its colours. This
    // is why replay may start from zeroed colours.
    const bool same_colours = colours_.size() == 256 &&
                              std::memcmp(colours_.data(), picture.colours, 256 * sizeof(std::uint32_t)) == 0;
    const std::uint8_t* source = picture.pixels;
    if (same_size) {
        header.flags |= kDifference;
        difference_.resize(count);
        // Unchanged pixels become 0, which deflates to almost nothing. For example, 5 before and 5
        // now gives 0, and replay's 0 ^ 5 gives 5 back.
        for (std::size_t i = 0; i < count; ++i) difference_[i] = picture.pixels[i] ^ previous_[i];
        source = difference_.data();
    }
    if (!same_colours) {
        header.flags |= kColoursFollow;
        colours_.assign(picture.colours, picture.colours + 256);
    }
    // compressBound sizes the buffer for the worst case; compress2 then shrinks packed_size to the
    // real length. Level 1 is zlib's fastest.
    uLongf packed_size = compressBound(static_cast<uLong>(count));
    packed_.resize(packed_size);
    if (compress2(packed_.data(), &packed_size, source, static_cast<uLong>(count), 1) != Z_OK)
        throw Error{"the recording could not be packed"};
    header.packed_size = static_cast<std::uint32_t>(packed_size);

    int err = 0;
    // Each write runs only if the one before succeeded, so err holds the code from the first write
    // that failed.
    bool ok = hostio::write_all(fd_, reinterpret_cast<const std::uint8_t*>(&header), sizeof header, err);
    if (ok && (header.flags & kColoursFollow))
        ok = hostio::write_all(fd_, reinterpret_cast<const std::uint8_t*>(colours_.data()), 256 * sizeof(std::uint32_t), err);
    if (ok) ok = hostio::write_all(fd_, packed_.data(), packed_size, err);
    if (!ok) throw Error{std::string("the recording's temporary file cannot be written: ") + std::strerror(err)};

    // previous_ keeps the real pixels, not the difference, because the next difference is taken
    // against them. Nothing here changes unless every write succeeded.
    previous_.assign(picture.pixels, picture.pixels + count);
    width_ = picture.width;
    height_ = picture.height;
    ++frames_;
}

void Spool::replay(const std::function<void(const IndexedPicture&)>& each) const {
    std::vector<std::uint8_t> pixels, packed;
    std::vector<std::uint32_t> colours(256, 0);
    std::int64_t offset = 0;
    // Reads exactly frames_ records, which lie back to back from offset 0.
    for (std::int64_t frame = 0; frame < frames_; ++frame) {
        Header header{};
        read_at(fd_, offset, &header, sizeof header);
        offset += sizeof header;
        if (header.flags & kColoursFollow) {
            read_at(fd_, offset, colours.data(), 256 * sizeof(std::uint32_t));
            offset += 256 * sizeof(std::uint32_t);
        }
        packed.resize(header.packed_size);
        read_at(fd_, offset, packed.data(), packed.size());
        offset += header.packed_size;

        // count is passed in and out: uncompress replaces it with the bytes produced, which must
        // equal width times height.
        uLongf count = static_cast<uLongf>(header.width) * static_cast<uLongf>(header.height);
        std::vector<std::uint8_t> unpacked(count);
        if (uncompress(unpacked.data(), &count, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
            count != unpacked.size())
            throw Error{"the recording's temporary file is damaged"};
        if (header.flags & kDifference) {
            // A difference record only follows a picture of the same size, so pixels already holds
            // that many bytes.
            for (std::size_t i = 0; i < unpacked.size(); ++i) pixels[i] ^= unpacked[i];
        } else {
            pixels = std::move(unpacked);
        }
        // The picture points into replay's locals: the next frame overwrites pixels, and colours
        // can change.
        each(IndexedPicture{header.width, header.height, pixels.data(), colours.data()});
    }
}

} // namespace record
