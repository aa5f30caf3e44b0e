#include "text_checks.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <optional>

#include "format/page_fonts.h"
#include "window_text.h"

namespace carrow_driver {

namespace {

constexpr char kDoesNotFit[] = "does not fit";
constexpr char kRawVariable[] = "raw variable";
constexpr char kFolderToken[] = "folder token";
constexpr int kDesignDpi = 96;
constexpr long kMostPoints = 1000;  // far beyond any page's font
// What a button keeps for itself beside its text, at 96 dpi: the push
// button's frame on each side (its focus rectangle may run over a text
// that is still drawn whole), the gap between a check box's square and its
// text, a group box's indent on each side of its title.
constexpr int kPushButtonMargin = 2;
constexpr int kCheckBoxGap = 4;
constexpr int kGroupBoxMargin = 8;

// A pair of markers around a name of letters, digits and underscores.
bool holds_marked_name(const std::string& text, char opening, char closing) {
    for (std::size_t start = text.find(opening); start != std::string::npos; start = text.find(opening, start + 1)) {
        std::size_t end = start + 1;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
            ++end;
        if (end > start + 1 && end < text.size() && text[end] == closing)
            return true;
    }
    return false;
}

// How a control lays its text out: DrawText flags, and the pixels at its
// sides that the text may not use. Empty for controls whose text scrolls,
// is shortened on purpose, or is no text (lines, pictures).
struct TextLayout {
    UINT format = 0;
    int reserved_width = 0;
};

std::optional<TextLayout> static_layout(LONG style) {
    if (style & SS_ELLIPSISMASK)
        return std::nullopt;
    const UINT prefix = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    switch (style & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
        return TextLayout{DT_WORDBREAK | DT_EXPANDTABS | prefix, 0};
    case SS_SIMPLE:
        return TextLayout{DT_SINGLELINE | prefix, 0};
    case SS_LEFTNOWORDWRAP:
        return TextLayout{DT_EXPANDTABS | prefix, 0};
    default:
        return std::nullopt;
    }
}

std::optional<TextLayout> button_layout(LONG style, int dpi) {
    const UINT lines = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    const int scale_gap = MulDiv(kCheckBoxGap, dpi, kDesignDpi);
    switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        return TextLayout{lines, 2 * MulDiv(kPushButtonMargin, dpi, kDesignDpi)};
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return TextLayout{lines, GetSystemMetrics(SM_CXMENUCHECK) + scale_gap};
    case BS_GROUPBOX:
        return TextLayout{DT_SINGLELINE, 2 * MulDiv(kGroupBoxMargin, dpi, kDesignDpi)};
    default:
        return std::nullopt;
    }
}

std::optional<TextLayout> text_layout(HWND control, int dpi) {
    const std::string class_name = window_class_name(control);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    if (lstrcmpiA(class_name.c_str(), "Static") == 0)
        return static_layout(style);
    if (lstrcmpiA(class_name.c_str(), "Button") == 0)
        return button_layout(style, dpi);
    return std::nullopt;
}

// The dialog manager makes a template's font at the screen's resolution.
constexpr char kTemplateFace[] = "MS Sans Serif";
constexpr int kTemplatePoints = 8;
constexpr int kFirstItemControl = 1000;

LOGFONTA template_font(int dpi) {
    LOGFONTA font{};
    font.lfHeight = -MulDiv(kTemplatePoints, dpi, format::kPointsPerInch);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(font.lfFaceName, kTemplateFace, LF_FACESIZE);
    return font;
}

// The program's font for the control, as it assigns them by id; null for a
// control that keeps its template's.
const FontDescription* program_font(int id, const PageFonts& fonts, FontOwner owner) {
    if (owner == FontOwner::frame) {
        const auto& controls = format::kFrameTextFontControls;
        return std::find(std::begin(controls), std::end(controls), id) != std::end(controls) ? &fonts.text : nullptr;
    }
    const int item = id - kFirstItemControl;
    if (item == format::kTitleItem)
        return &fonts.title;
    return format::takes_text_font(item) ? &fonts.text : nullptr;
}

// Made as the program makes it, at the screen's dots per inch.
HFONT make_control_font(HWND control, const PageFonts& fonts, FontOwner owner, int dpi) {
    const FontDescription* description = program_font(GetDlgCtrlID(control), fonts, owner);
    LOGFONTA font = template_font(dpi);
    if (description != nullptr) {
        font = LOGFONTA{};
        format::describe_page_font(font, description->points, description->weight, dpi);
        lstrcpynA(font.lfFaceName, description->face.c_str(), LF_FACESIZE);
    }
    return CreateFontIndirectA(&font);
}

// Whether the text, laid out as the control lays it out, stays inside its
// client area; true when it cannot be measured (no finding on a guess).
bool text_fits(HWND control, const std::string& text, const PageFonts& fonts, FontOwner owner) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    const std::optional<TextLayout> layout = text_layout(control, dpi);
    HFONT font = layout ? make_control_font(control, fonts, owner, dpi) : nullptr;
    bool fits = true;
    if (font != nullptr) {
        RECT client{};
        GetClientRect(control, &client);
        const int width = client.right - layout->reserved_width;
        RECT needed{0, 0, width, 0};
        HGDIOBJ previous = SelectObject(screen, font);
        DrawTextA(screen, text.c_str(), -1, &needed, layout->format | DT_CALCRECT);
        SelectObject(screen, previous);
        DeleteObject(font);
        fits = needed.right <= width && needed.bottom <= client.bottom;
    }
    ReleaseDC(nullptr, screen);
    return fits;
}

bool is_scrolling_text(HWND control) {
    const std::string class_name = window_class_name(control);
    return lstrcmpiA(class_name.c_str(), "RichEdit") == 0 || lstrcmpiA(class_name.c_str(), "RichEdit20A") == 0 ||
           lstrcmpiA(class_name.c_str(), "#32770") == 0;
}

void check_control(HWND control, const PageFonts& fonts, FontOwner owner, std::vector<TextFinding>& findings) {
    if (!IsWindowVisible(control) || is_scrolling_text(control))
        return;
    const std::optional<std::string> text = ask_window_text(control);
    if (!text || text->empty())
        return;
    const int id = GetDlgCtrlID(control);
    if (holds_marked_name(*text, '%', '%'))
        findings.push_back({kRawVariable, id, *text});
    if (holds_marked_name(*text, '<', '>'))
        findings.push_back({kFolderToken, id, *text});
    if (!text_fits(control, *text, fonts, owner))
        findings.push_back({kDoesNotFit, id, *text});
}

}  // namespace

std::optional<FontDescription> parse_font_description(const std::string& description) {
    const std::size_t first = description.find(',');
    const std::size_t second = first == std::string::npos ? first : description.find(',', first + 1);
    if (second == std::string::npos || first == 0 || first >= LF_FACESIZE)
        return std::nullopt;
    char* end = nullptr;
    const long points = std::strtol(description.c_str() + first + 1, &end, 10);
    if (end != description.c_str() + second || points <= 0 || points > kMostPoints)
        return std::nullopt;
    const long weight = std::strtol(description.c_str() + second + 1, &end, 10);
    if (*end != '\0')
        return std::nullopt;
    return FontDescription{description.substr(0, first), static_cast<int>(points), weight};
}

std::vector<TextFinding> find_text_faults(HWND window, const PageFonts& fonts, FontOwner owner) {
    std::vector<TextFinding> findings;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        check_control(child, fonts, owner, findings);
    return findings;
}

}  // namespace carrow_driver
