// A small PNG writer: 8-bit RGBA, no filtering, the image data in stored (uncompressed) deflate
// blocks. Images drawn here are small, so size does not matter and no library is needed.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/framework/image.h"

namespace framework {
namespace {

// The CRC-32 that PNG chunks use, with the reflected polynomial 0xEDB88320 and inversion before
// and after; a crc of 0 starts a new checksum.
std::uint32_t Crc32(const BYTE* data, std::size_t size, std::uint32_t crc = 0) {
    // The 256-entry table is a function-local static, built once on the first call.
    static const auto table = [] {
        std::unique_ptr<std::uint32_t[]> t(new std::uint32_t[256]);
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Both sums run modulo 65521, with a starting at 1; for the single byte 0x01, a and b both become
// 2, giving 0x00020002.
std::uint32_t Adler32(const std::vector<BYTE>& data) {
    std::uint32_t a = 1, b = 0;
    for (BYTE byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void PutBig32(std::vector<BYTE>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<BYTE>(v >> shift));
}

// The length counts only the data, while the CRC covers the type and the data; start marks where
// the type begins, so the length bytes are left out.
void Chunk(std::vector<BYTE>& out, const char* type, const std::vector<BYTE>& data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

// The zlib stream of the bytes, in stored blocks.
std::vector<BYTE> Stored(const std::vector<BYTE>& raw) {
    // A zlib header for deflate with a 32K window; 0x7801 is 30721, which is 31 × 991, as the
    // header check requires.
    std::vector<BYTE> out{0x78, 0x01};
    std::size_t done = 0;
    // A do-while loop, so empty input still emits one final stored block of length 0 and the
    // stream stays valid.
    do {
        // A stored block holds at most 65535 bytes: 70000 raw bytes give a 65535-byte block, then
        // a final block of 4465 bytes.
        const std::size_t n = std::min<std::size_t>(raw.size() - done, 65535);
        const bool last = done + n == raw.size();
        // The header byte sets BFINAL on the last block and BTYPE 00 (stored); LEN and then its
        // ones' complement NLEN follow, both little-endian.
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<BYTE>(n & 0xFF));
        out.push_back(static_cast<BYTE>(n >> 8));
        out.push_back(static_cast<BYTE>(~n & 0xFF));
        out.push_back(static_cast<BYTE>((~n >> 8) & 0xFF));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(done),
                   raw.begin() + static_cast<std::ptrdiff_t>(done + n));
        done += n;
    } while (done < raw.size());
    // The Adler-32 of the uncompressed bytes ends the zlib stream, big-endian.
    PutBig32(out, Adler32(raw));
    return out;
}

}  // namespace

std::vector<BYTE> EncodePng(const Image& image) {
    std::vector<BYTE> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<BYTE> header;
    PutBig32(header, static_cast<std::uint32_t>(image.Width()));
    PutBig32(header, static_cast<std::uint32_t>(image.Height()));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    Chunk(out, "IHDR", header);
    std::vector<BYTE> raw;
    // Each row is one filter byte plus 4 bytes per pixel, so a 10×2 image needs 2 × (1 + 40) = 82
    // bytes.
    raw.reserve(static_cast<std::size_t>(image.Height()) * (1 + 4 * static_cast<std::size_t>(image.Width())));
    for (int y = 0; y < image.Height(); ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < image.Width(); ++x) {
            const Pixel p = image.At(x, y);
            raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
        }
    }
    // The whole zlib stream goes into a single IDAT chunk; IEND carries no data.
    Chunk(out, "IDAT", Stored(raw));
    Chunk(out, "IEND", {});
    return out;
}

bool WritePng(const Image& image, const std::string& path) {
    const std::vector<BYTE> bytes = EncodePng(image);
    // An explicit mode, so that a permissive umask does not make the file writable by others.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // After fdopen succeeds, the FILE owns the descriptor and fclose closes it; only when fdopen
    // fails is the descriptor closed by hand.
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose flushes buffered bytes and can fail, so the file counts as written only when both
    // fwrite's count and fclose succeed.
    return std::fclose(file) == 0 && written;
}

}  // namespace framework
