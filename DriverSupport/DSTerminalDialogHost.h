#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DriverSupport/DSDialogHost.h"

namespace Orvel {
namespace DriverSupport {

struct DSDialogControl;

// The set-up dialogs drawn on the process's controlling terminal (/dev/tty,
// never the standard streams, which belong to the host program), in raw mode
// with ANSI escapes on the alternate screen.
//
// Keys: Tab or Down to the next control, Shift-Tab or Up to the previous;
// typing edits a text field (Backspace, Ctrl-U clears); Space toggles a check
// box, picks a radio button, steps a list (Left and Right too) or presses a
// button; Enter presses the focused button or else the default one; Escape
// (or Ctrl-C) cancels. A disabled control is marked "~", the focused one ">".
// File and folder choosers ask for a typed path.
class DSTerminalDialogHost : public DSDialogHost
{
public:
    static constexpr const char16_t* TERMINAL_PATH = u"/dev/tty";

    // The terminal host, or none when the process has no terminal.
    static std::unique_ptr<DSTerminalDialogHost> Open();
    ~DSTerminalDialogHost() override;

    DSTerminalDialogHost(const DSTerminalDialogHost&) = delete;
    DSTerminalDialogHost& operator=(const DSTerminalDialogHost&) = delete;

    int32_t RunModal(DSDialogForm& form) override;
    void Refresh(DSDialogForm& form) override;
    void ShowMessage(const Support::orvel_wstring& caption, const Support::orvel_wstring& text) override;
    bool Confirm(const Support::orvel_wstring& caption, const Support::orvel_wstring& text) override;
    bool AskPath(const Support::orvel_wstring& title, Support::orvel_wstring& path) override;
    void GetScreenSize(int32_t& width, int32_t& height) override;

private:
    explicit DSTerminalDialogHost(int descriptor);

    // A key: a Unicode character, or one of the KEY_ codes below.
    int32_t ReadKey();
    void Write(const std::string& text);
    void Draw(DSDialogForm& form, const DSDialogControl* focus);
    // Draws a box of lines at the middle of the screen.
    void DrawBox(const std::string& caption, const std::vector<std::string>& lines);
    // Edits a line of text below a box; false when cancelled.
    bool EditLine(const std::string& caption, const std::string& prompt, std::u16string& text);

    int m_descriptor;
    struct termios m_saved;
};

} // namespace DriverSupport
} // namespace Orvel
