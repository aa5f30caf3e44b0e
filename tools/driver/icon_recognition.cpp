#include "icon_recognition.h"

#include <array>
#include <cstdlib>

#include "gdi_pixels.h"

namespace carrow_driver {

namespace {

struct NamedIcon {
    SystemIcon icon;
    std::string_view name;
    LPCSTR resource;  // null for entries that are not a standard icon
};

const std::array<NamedIcon, 6> kIcons{{
    {SystemIcon::none, "none", nullptr},
    {SystemIcon::stop, "stop", IDI_HAND},
    {SystemIcon::question, "question", IDI_QUESTION},
    {SystemIcon::exclamation, "exclamation", IDI_EXCLAMATION},
    {SystemIcon::information, "information", IDI_ASTERISK},
    {SystemIcon::unrecognised, "unrecognised", nullptr},
}};

// Channel difference still taken as the same colour, for display rounding.
constexpr int kColourTolerance = 8;
// Share of the icon's opaque pixels that must match to name the icon. The
// question and information icons share a round speech-bubble shape (about
// 85% of their pixels under Wine), while the shown icon itself matches fully.
constexpr double kRequiredMatch = 0.97;
constexpr UINT kReplyTimeoutMs = 3000;

bool same_colour(const RgbImage& a, const RgbImage& b, std::size_t pixel) {
    for (std::size_t channel = pixel * 3; channel < pixel * 3 + 3; ++channel)
        if (std::abs(int{a.pixels[channel]} - int{b.pixels[channel]}) > kColourTolerance)
            return false;
    return true;
}

// Share of the candidate's opaque pixels that look the same on screen.
// Pixels that come out differently on black and on white are transparent
// or blended, so they depend on the background and are left out.
double match_share(const RgbImage& on_screen, HICON candidate) {
    const RgbImage on_black = render_icon(candidate, on_screen.width, on_screen.height, RGB(0, 0, 0));
    const RgbImage on_white = render_icon(candidate, on_screen.width, on_screen.height, RGB(255, 255, 255));
    if (on_black.pixels.size() != on_screen.pixels.size() || on_white.pixels.size() != on_screen.pixels.size())
        return 0.0;
    std::size_t opaque = 0;
    std::size_t matching = 0;
    for (std::size_t pixel = 0; pixel < on_screen.pixels.size() / 3; ++pixel) {
        if (!same_colour(on_black, on_white, pixel))
            continue;
        ++opaque;
        if (same_colour(on_black, on_screen, pixel))
            ++matching;
    }
    return opaque == 0 ? 0.0 : static_cast<double>(matching) / static_cast<double>(opaque);
}

RgbImage capture_client_area(HWND control) {
    RECT client{};
    GetClientRect(control, &client);
    POINT top_left{0, 0};
    ClientToScreen(control, &top_left);
    const RECT on_screen{top_left.x, top_left.y, top_left.x + client.right, top_left.y + client.bottom};
    return capture_screen_area(on_screen);
}

}  // namespace

std::string_view system_icon_name(SystemIcon icon) {
    for (const NamedIcon& entry : kIcons)
        if (entry.icon == icon)
            return entry.name;
    return "unrecognised";
}

std::optional<SystemIcon> system_icon_from_name(std::string_view name) {
    for (const NamedIcon& entry : kIcons)
        if (entry.name == name && entry.icon != SystemIcon::unrecognised)
            return entry.icon;
    return std::nullopt;
}

SystemIcon recognise_static_icon(HWND icon_control) {
    DWORD_PTR shown_icon = 0;
    if (!SendMessageTimeoutA(icon_control, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kReplyTimeoutMs, &shown_icon))
        return SystemIcon::unrecognised;
    if (shown_icon == 0 || !IsWindowVisible(icon_control))
        return SystemIcon::none;

    const RgbImage on_screen = capture_client_area(icon_control);
    SystemIcon best = SystemIcon::unrecognised;
    double best_share = kRequiredMatch;
    for (const NamedIcon& entry : kIcons) {
        if (entry.resource == nullptr)
            continue;
        const double share = match_share(on_screen, LoadIconA(nullptr, entry.resource));
        if (share >= best_share) {
            best = entry.icon;
            best_share = share;
        }
    }
    return best;
}

}  // namespace carrow_driver
