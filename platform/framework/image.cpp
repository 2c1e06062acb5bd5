/*
 * Decodes the 16-colour text images of module resources into RGBA pixel images, and turns an image
 * into the UI service's icon form. An Image keeps width times height pixels, row after row. Decode
 * builds one transparent image and fills it through Set. It moves that image into *out only when
 * every row passes, so a failed decode leaves *out as it was.
 */
#include "platform/framework/image.h"

#include <cstring>

namespace framework {
namespace {

// The 16 colours of the classic 4-bit palette.
const COLORREF kPalette16[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

// Maps '0'-'9' to 0-9 and uppercase 'A'-'F' to 10-15, so 'C' gives 12. Lowercase letters and every
// other character give -1, which Decode treats as a failure.
int PaletteIndex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Negative sizes clamp to zero, so width -3 gives an empty image. Casting width to size_t before
// multiplying keeps the pixel count out of int arithmetic.
Image::Image(int width, int height, Pixel fill)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      pixels_(static_cast<std::size_t>(width_) * height_, fill) {}

const COLORREF* Palette16() { return kPalette16; }

bool Decode(const ImageResource& resource, Image* out) {
    Image image(resource.width, resource.height);
    for (int y = 0; y < resource.height; ++y) {
        const char* row = resource.rows[y];
        // A null row, or a row of length 7 in a resource of width 8, fails the whole decode.
        if (row == nullptr || std::strlen(row) != static_cast<std::size_t>(resource.width)) return false;
        for (int x = 0; x < resource.width; ++x) {
            // Leaves the kTransparent fill from the constructor in place.
            if (row[x] == '.') continue;
            const int index = PaletteIndex(row[x]);
            if (index < 0) return false;
            image.Set(x, y, ToPixel(kPalette16[index]));
        }
    }
    *out = std::move(image);
    return true;
}

std::shared_ptr<const ui::IconImage> ToIconImage(const Image& image) {
    auto out = std::make_shared<ui::IconImage>();
    out->width = image.Width();
    out->height = image.Height();
    out->rgba.reserve(image.Pixels().size() * 4);
    // Four bytes per pixel, in r, g, b, a order and row by row, so a 2x1 image gives 8 bytes.
    for (const Pixel& p : image.Pixels()) out->rgba.insert(out->rgba.end(), {p.r, p.g, p.b, p.a});
    return out;
}

}  // namespace framework
