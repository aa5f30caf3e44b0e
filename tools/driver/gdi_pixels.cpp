/*
 * Produces RgbImage pixels from GDI drawing, either a copy of a screen rectangle or an icon on a
 * plain background. Both public functions pass a drawing callback to one helper, which owns the
 * bitmap and device context and converts the result.
 */
#include "gdi_pixels.h"

#include <cstdint>
#include <functional>

namespace carrow_driver {

namespace {

constexpr int kBytesPerDibPixel = 4;  // blue, green, red, unused

// Runs the drawing on a 32-bit top-down DIB of the given size and returns
// what ended up in it; a DIB is used so the pixel layout is known exactly.
RgbImage draw_into_dib(int width, int height, const std::function<void(HDC)>& draw) {
    // An empty or negative size, or a failed bitmap, returns this image with its width and height
    // set but no pixels, so callers have to check pixels.size().
    RgbImage image{width, height, {}};
    if (width <= 0 || height <= 0)
        return image;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // negative: rows run top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    HDC memory_dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        DeleteDC(memory_dc);
        return image;
    }
    HGDIOBJ previous = SelectObject(memory_dc, bitmap);
    draw(memory_dc);
    // GDI may batch drawing calls; without the flush the bits read below could miss some of them.
    GdiFlush();

    const auto* source = static_cast<const std::uint8_t*>(bits);
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // Rows of 32-bit pixels need no padding, so one running index covers the whole bitmap.
    for (std::size_t pixel = 0; pixel < image.pixels.size() / 3; ++pixel) {
        const std::uint8_t* bgrx = source + pixel * kBytesPerDibPixel;
        image.pixels[pixel * 3 + 0] = bgrx[2];
        image.pixels[pixel * 3 + 1] = bgrx[1];
        image.pixels[pixel * 3 + 2] = bgrx[0];
    }

    // A bitmap cannot be deleted properly while it is selected into a device context, so the old
    // one goes back first.
    SelectObject(memory_dc, previous);
    DeleteObject(bitmap);
    DeleteDC(memory_dc);
    return image;
}

}  // namespace

RgbImage capture_screen_area(const RECT& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    return draw_into_dib(width, height, [&](HDC target) {
        HDC screen = GetDC(nullptr);
        BitBlt(target, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
        ReleaseDC(nullptr, screen);
    });
}

RgbImage render_icon(HICON icon, int width, int height, COLORREF background) {
    return draw_into_dib(width, height, [&](HDC target) {
        HBRUSH brush = CreateSolidBrush(background);
        const RECT canvas{0, 0, width, height};
        FillRect(target, &canvas, brush);
        DeleteObject(brush);
        // Zero sizes without DI_DEFAULTSIZE draw the icon at its own size, unstretched; whatever
        // exceeds the canvas is clipped.
        DrawIconEx(target, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    });
}

}  // namespace carrow_driver
