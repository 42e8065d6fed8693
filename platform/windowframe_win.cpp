/*
 * Gives a frameless Qt window the native Windows behaviour of a framed one. applyNativeFrame sets
 * the styles and DWM attributes, then makes Windows recalculate the frame; handleNativeEvent
 * answers that calculation so that the frame takes no space, and answers mouse hit tests with the
 * band found by hitTest.
 */
#include "platform/windowframe.h"

#include <QByteArray>
#include <QWidget>

#include <dwmapi.h>
#include <windows.h>
#include <windowsx.h>

namespace {

constexpr DWORD kCornerPreference = 33; // DWMWA_WINDOW_CORNER_PREFERENCE
constexpr DWORD kBorderColor = 34;      // DWMWA_BORDER_COLOR
constexpr DWORD kCaptionColor = 35;     // DWMWA_CAPTION_COLOR
constexpr DWORD kRoundCorners = 2;      // DWMWCP_ROUND
constexpr DWORD kColorNone = 0xFFFFFFFE;
// Blue is the high byte: 0xF6 blue, 0x5C green, 0x7C red.
constexpr DWORD kCaption = 0x00F65C7C; // 0x00BBGGRR

} // namespace

void WindowFrame::applyNativeFrame(QWidget *window)
{
    const HWND hwnd = reinterpret_cast<HWND>(window->winId());
    if (!hwnd)
        return;
    // Keep resizing, snapping, minimise and maximise for the frameless window.
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    SetWindowLongPtrW(hwnd, GWL_STYLE, style | WS_OVERLAPPEDWINDOW);
    DwmSetWindowAttribute(hwnd, kCornerPreference, &kRoundCorners, sizeof(kRoundCorners));
    DwmSetWindowAttribute(hwnd, kBorderColor, &kColorNone, sizeof(kColorNone));
    DwmSetWindowAttribute(hwnd, kCaptionColor, &kCaption, sizeof(kCaption));
    const MARGINS margins = {1, 1, 1, 1};
    DwmExtendFrameIntoClientArea(hwnd, &margins);
    // Changed styles take effect on the frame only after SWP_FRAMECHANGED, which makes Windows
    // send WM_NCCALCSIZE. The zero position and size are ignored because of the other flags.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
}

bool WindowFrame::handleNativeEvent(QWidget *window, const QByteArray &eventType, void *message,
                                    qintptr *result)
{
    if ((eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG") || !message)
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    if (msg->message == WM_NCCALCSIZE) {
        if (msg->wParam == 0)
            return false;
        *result = 0; // the whole window rectangle is client area
        return true;
    }
    if (msg->message != WM_NCHITTEST)
        return false;
    RECT rect;
    if (window->isMaximized() || window->isFullScreen() || !GetWindowRect(msg->hwnd, &rect))
        return false;
    // Both the message and GetWindowRect use screen coordinates. The macros keep the sign, which
    // matters on a monitor left of or above the primary one, where coordinates are negative.
    const QPoint cursor(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
    const QRect windowRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    const Region region =
        hitTest(windowRect, cursor, static_cast<int>(GetDpiForWindow(msg->hwnd)), false, false);
    // Points outside the bands go to the default handling, so hitTestCode is not called with None
    // here.
    if (region == Region::None)
        return false;
    *result = hitTestCode(region);
    return true;
}
