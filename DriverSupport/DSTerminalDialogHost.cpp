/*
 * Shows dialog forms and message boxes as text on a terminal and feeds the user's keys back into
 * them. RunModal draws the form, waits in ReadKey for one key and passes the resulting action to
 * the form, round after round, until the form reports that it has ended. ShowMessage, Confirm and
 * AskPath run smaller loops of the same shape over a box from DrawBox. They all share one terminal
 * descriptor, which the constructor switches to unbuffered input without echo and the destructor
 * restores, so the object must outlive everything it shows.
 */
#include "DriverSupport/DSTerminalDialogHost.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "DriverSupport/DSDialogForm.h"

namespace Orvel {
namespace DriverSupport {

using Support::orvel_wstring;

namespace {

// Keys that are not characters have negative codes, so they cannot clash with the code points that
// ReadKey returns, and a test for key >= 0x20 leaves them out.
constexpr int32_t KEY_NONE = -1;
constexpr int32_t KEY_ESCAPE = -2;
constexpr int32_t KEY_UP = -3;
constexpr int32_t KEY_DOWN = -4;
constexpr int32_t KEY_LEFT = -5;
constexpr int32_t KEY_RIGHT = -6;
constexpr int32_t KEY_BACK_TAB = -7;
constexpr int32_t KEY_ENTER = '\r';
constexpr int32_t KEY_TAB = '\t';
// This code lies above 0x20 and would pass for a printable character, so the input loops must test
// for it before they append.
constexpr int32_t KEY_BACKSPACE = 0x7F;
constexpr int32_t KEY_CONTROL_H = 0x08;
constexpr int32_t KEY_CONTROL_C = 0x03;
constexpr int32_t KEY_CONTROL_U = 0x15;
// Milliseconds to wait for the rest of an escape sequence.
constexpr int ESCAPE_WAIT = 50;

std::string Utf8(const orvel_wstring& text)
{
    return text.IsNull() ? std::string() : text.ToUtf8String();
}

// Tells where the focus may stop: labels, groups and results take no input and are passed over,
// like hidden and disabled controls.
bool IsFocusable(const DSDialogControl& control)
{
    return control.m_isVisible && control.m_isEnabled && (DS_CONTROL_LABEL != control.m_kind) &&
           (DS_CONTROL_GROUP != control.m_kind) && (DS_CONTROL_RESULTS != control.m_kind);
}

bool IsButton(const DSDialogControl& control)
{
    return (DS_CONTROL_BUTTON == control.m_kind) || (DS_CONTROL_DEFAULT_BUTTON == control.m_kind);
}

bool IsTextField(const DSDialogControl& control)
{
    return (DS_CONTROL_EDIT == control.m_kind) || (DS_CONTROL_DIGITS == control.m_kind) ||
           (DS_CONTROL_PASSWORD == control.m_kind) || (DS_CONTROL_FILE == control.m_kind) ||
           (DS_CONTROL_DIRECTORY == control.m_kind);
}

// Gives the control without its focus mark, which Draw puts in front. A negative list selection
// has to be caught before it is used as an index into the choices.
std::string FieldText(const DSDialogControl& control)
{
    switch (control.m_kind)
    {
    case DS_CONTROL_PASSWORD:
        return "[" + std::string(static_cast<size_t>(control.m_text.GetLength()), '*') + "]";
    case DS_CONTROL_LIST:
        if (control.m_selection < 0)
        {
            // A stored value the list cannot show stays as it is.
            return "< (" + Utf8(control.m_text) + ") >";
        }
        return "< " + Utf8(control.m_choices[static_cast<size_t>(control.m_selection)]) + " >";
    case DS_CONTROL_CHECK:
        return std::string(control.m_isChecked ? "[x] " : "[ ] ") + Utf8(control.m_text);
    case DS_CONTROL_RADIO:
        return std::string(control.m_isChecked ? "(*) " : "( ) ") + Utf8(control.m_text);
    case DS_CONTROL_BUTTON:
    case DS_CONTROL_DEFAULT_BUTTON:
        return "[ " + Utf8(control.m_text) + " ]";
    default:
        return "[" + Utf8(control.m_text) + "]";
    }
}

// Splits a text at its line feeds, dropping carriage returns.
std::vector<std::string> Lines(const std::string& text)
{
    // Starting with one empty line means that an empty text still gives one line, and that a final
    // line feed gives an empty last line.
    std::vector<std::string> lines(1);
    for (char c : text)
    {
        if ('\n' == c)
        {
            lines.emplace_back();
        }
        else if ('\r' != c)
        {
            lines.back().push_back(c);
        }
    }
    return lines;
}

// The first width columns of a UTF-8 line (a character a column).
std::string Cut(const std::string& line, size_t width)
{
    size_t columns = 0;
    for (size_t i = 0; i < line.size(); ++i)
    {
        // Bytes of the form 10xxxxxx continue a character, all others start one. The cut falls
        // just before the start byte that would exceed the width, so no character is split: a
        // two-byte letter between "a" and "b", cut at width 2, leaves three bytes.
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
        {
            if (columns == width)
            {
                return line.substr(0, i);
            }
            ++columns;
        }
    }
    return line;
}

size_t Columns(const std::string& line)
{
    size_t columns = 0;
    for (char c : line)
    {
        columns += ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ? 1 : 0;
    }
    return columns;
}

// A line in pieces of at most width columns, broken after the last blank
// that fits (within a word when none does).
std::vector<std::string> Wrapped(const std::string& line, size_t width)
{
    std::vector<std::string> pieces;
    std::string rest = line;
    // A width of 0 must not enter the loop: Cut would return nothing, the rest would never get
    // shorter and the loop would not end.
    while ((width > 0) && (Columns(rest) > width))
    {
        std::string piece = Cut(rest, width);
        const size_t blank = piece.rfind(' ');
        // With width 8, "one two three" is first cut to "one two ", shortened at the blank to "one
        // two", and "three" remains once its leading blank is erased. A blank in first place is
        // not used, as it would give an empty piece.
        if ((std::string::npos != blank) && (blank > 0))
        {
            piece.resize(blank);
        }
        rest = rest.substr(piece.size());
        rest.erase(0, rest.find_first_not_of(' '));
        pieces.push_back(piece);
    }
    pieces.push_back(rest);
    return pieces;
}

std::string Padded(const std::string& line, size_t width)
{
    const std::string cut = Cut(line, width);
    // Cutting first keeps the subtraction from going below zero, so the result has exactly width
    // columns for a longer line too.
    return cut + std::string(width - Columns(cut), ' ');
}

std::string MoveTo(int32_t row, int32_t column)
{
    // Callers count rows and columns from 0, the terminal's cursor sequence from 1.
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

void AppendCharacter(std::u16string& text, int32_t key)
{
    if (key > 0xFFFF)
    {
        // A code point above 0xFFFF takes two UTF-16 units: 0x1F600 less 0x10000 is 0xF600, whose
        // upper bits give 0xD83D and whose lower ten bits give 0xDE00.
        const uint32_t value = static_cast<uint32_t>(key) - 0x10000;
        text.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    }
    else
    {
        text.push_back(static_cast<char16_t>(key));
    }
}

void RemoveLastCharacter(std::u16string& text)
{
    if (text.empty())
    {
        return;
    }
    // A low surrogate at the end belongs to the unit before it. Both must go together, or half a
    // character would stay in the text.
    const bool isPair = (text.size() >= 2) && (text.back() >= 0xDC00) && (text.back() <= 0xDFFF);
    text.resize(text.size() - (isPair ? 2 : 1));
}

} // namespace

// Returns null when the terminal cannot be opened or the path is not a terminal, so the caller
// must check. On success the new host owns the descriptor and closes it in its destructor.
std::unique_ptr<DSTerminalDialogHost> DSTerminalDialogHost::Open()
{
    const int descriptor =
        open(orvel_wstring(TERMINAL_PATH).ToUtf8String().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
    {
        return std::unique_ptr<DSTerminalDialogHost>();
    }
    if (!isatty(descriptor))
    {
        close(descriptor);
        return std::unique_ptr<DSTerminalDialogHost>();
    }
    return std::unique_ptr<DSTerminalDialogHost>(new DSTerminalDialogHost(descriptor));
}

DSTerminalDialogHost::DSTerminalDialogHost(int descriptor) : m_descriptor(descriptor)
{
    tcgetattr(m_descriptor, &m_saved);
    struct termios raw = m_saved;
    // Without ICRNL the Enter key arrives as a carriage return, which is KEY_ENTER; without IXON,
    // Ctrl+S and Ctrl+Q no longer stop and restart the output.
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    // Without ICANON keys arrive one at a time and not line by line, and without ECHO they do not
    // spoil the drawing. Without ISIG Ctrl+C comes in as byte 3, which the loops treat as cancel,
    // and does not raise a signal that could end the process with the terminal still in this mode.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    // A read waits for one byte, however long that takes; time limits come from poll in ReadKey.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(m_descriptor, TCSAFLUSH, &raw);
    // The alternate screen, the cursor hidden.
    Write("\x1b[?1049h\x1b[?25l");
}

DSTerminalDialogHost::~DSTerminalDialogHost()
{
    // Undoes the constructor: attributes reset, cursor shown, normal screen back. The descriptor
    // is needed for this and for restoring the settings, so it is closed last.
    Write("\x1b[0m\x1b[?25h\x1b[?1049l");
    tcsetattr(m_descriptor, TCSAFLUSH, &m_saved);
    close(m_descriptor);
}

void DSTerminalDialogHost::Write(const std::string& text)
{
    size_t written = 0;
    while (written < text.size())
    {
        // The terminal may take only part of the text, so writing goes on from where it stopped.
        // An interrupted call is repeated; on another error the rest of the text is dropped.
        const ssize_t count = write(m_descriptor, text.data() + written, text.size() - written);
        if (count > 0)
        {
            written += static_cast<size_t>(count);
        }
        else if ((count < 0) && (EINTR != errno))
        {
            return;
        }
    }
}

// Waits without limit for the first byte of a key, then at most ESCAPE_WAIT for each byte that
// belongs to it. Returns a code point, a control code or one of the negative key codes; KEY_NONE
// stands for input that is incomplete or has no meaning here.
int32_t DSTerminalDialogHost::ReadKey()
{
    auto readByte = [this](int waitMilliseconds) -> int32_t {
        // A negative wait skips poll, and the read below then blocks until a byte comes.
        if (waitMilliseconds >= 0)
        {
            struct pollfd ready = {m_descriptor, POLLIN, 0};
            if (poll(&ready, 1, waitMilliseconds) <= 0)
            {
                return KEY_NONE;
            }
        }
        for (;;)
        {
            unsigned char byte = 0;
            const ssize_t count = read(m_descriptor, &byte, 1);
            if (1 == count)
            {
                return byte;
            }
            if ((count < 0) && (EINTR == errno))
            {
                continue;
            }
            // The terminal is gone: as if the user cancelled.
            return KEY_CONTROL_C;
        }
    };
    const int32_t first = readByte(-1);
    if (0x1B == first)
    {
        const int32_t second = readByte(ESCAPE_WAIT);
        // The Escape key and the arrow keys both begin with byte 0x1B. If nothing follows in time,
        // readByte gives KEY_NONE, which is neither of the two characters, and the key was Escape
        // itself.
        if (('[' != second) && ('O' != second))
        {
            return KEY_ESCAPE;
        }
        int32_t last = readByte(ESCAPE_WAIT);
        // Parameters of a longer sequence come before its final byte.
        while ((last >= '0') && (last <= ';'))
        {
            last = readByte(ESCAPE_WAIT);
        }
        // Ctrl+Right, for example, commonly sends ESC [ 1 ; 5 C: the loop above passes over "1;5"
        // and the C makes it KEY_RIGHT. The modifier is thus ignored.
        switch (last)
        {
        case 'A':
            return KEY_UP;
        case 'B':
            return KEY_DOWN;
        case 'C':
            return KEY_RIGHT;
        case 'D':
            return KEY_LEFT;
        case 'Z':
            return KEY_BACK_TAB;
        default:
            return KEY_NONE;
        }
    }
    if (first < 0x80)
    {
        // Both line ends count as Enter; other control codes pass through unchanged.
        return ('\n' == first) ? KEY_ENTER : first;
    }
    // A UTF-8 sequence: its lead byte gives its length.
    const int32_t length = (first >= 0xF0) ? 4 : ((first >= 0xE0) ? 3 : 2);
    std::string bytes(1, static_cast<char>(first));
    for (int32_t i = 1; i < length; ++i)
    {
        const int32_t next = readByte(ESCAPE_WAIT);
        // The rest of the sequence did not come in time, so the partial character is dropped and
        // not decoded.
        if (next < 0)
        {
            return KEY_NONE;
        }
        bytes.push_back(static_cast<char>(next));
    }
    const std::u16string text = orvel_wstring::FromUtf8(bytes).ToStdWString();
    if (text.empty())
    {
        return KEY_NONE;
    }
    // Joins a surrogate pair into one code point, the reverse of AppendCharacter: 0xD83D and
    // 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if ((text.size() == 2) && (text[0] >= 0xD800) && (text[0] <= 0xDBFF))
    {
        return 0x10000 + ((static_cast<int32_t>(text[0]) - 0xD800) << 10) +
               (static_cast<int32_t>(text[1]) - 0xDC00);
    }
    return text[0];
}

void DSTerminalDialogHost::GetScreenSize(int32_t& width, int32_t& height)
{
    struct winsize size = {};
    // Some terminals report a size of zero without an error; that case also falls back to 80 by
    // 24.
    if ((0 == ioctl(m_descriptor, TIOCGWINSZ, &size)) && (size.ws_col > 0) && (size.ws_row > 0))
    {
        width = size.ws_col;
        height = size.ws_row;
        return;
    }
    width = 80;
    height = 24;
}

// Lays all visible controls out as text lines first, then picks the part that fits the screen and
// sends it in one write. A null focus draws the form with no control marked.
void DSTerminalDialogHost::Draw(DSDialogForm& form, const DSDialogControl* focus)
{
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    GetScreenSize(screenWidth, screenHeight);
    // The frame takes four columns, two on each side. This is the smallest inner width; longer
    // lines widen it further down.
    size_t inner = static_cast<size_t>((form.m_width > 4) ? form.m_width - 4 : 60);
    // One line per control; a label and the field after it share a line, and
    // buttons that follow each other share one.
    std::vector<std::string> lines;
    size_t focusLine = 0;
    const std::deque<DSDialogControl>& controls = form.GetControls();
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const DSDialogControl& control = controls[i];
        if (!control.m_isVisible)
        {
            continue;
        }
        // Must be called before the control's line is added, because it takes lines.size() as the
        // number of the focused line. The mark is ">" for the focus and "~" for a disabled
        // control.
        auto mark = [&](const DSDialogControl& shown) {
            if (&shown == focus)
            {
                focusLine = lines.size();
                return std::string(">");
            }
            return std::string(shown.m_isEnabled ? " " : "~");
        };
        if (DS_CONTROL_GROUP == control.m_kind)
        {
            lines.push_back("-- " + Utf8(control.m_text) + " --");
        }
        else if (DS_CONTROL_RESULTS == control.m_kind)
        {
            // Wrapped within the widest box the screen holds: a long
            // diagnostic is read whole.
            const size_t wrapWidth = static_cast<size_t>((screenWidth > 9) ? screenWidth - 5 : 4);
            // The wrap width is one less than the widest inner width, to leave room for the
            // leading blank: on 80 columns, 75 and the blank make 76.
            for (const std::string& line : Lines(Utf8(control.m_text)))
            {
                for (const std::string& piece : Wrapped(line, wrapWidth))
                {
                    lines.push_back(" " + piece);
                }
            }
        }
        else if (DS_CONTROL_LABEL == control.m_kind)
        {
            // A label followed by a hidden control, a button, another label or a group stands on a
            // line of its own.
            const bool hasField =
                (i + 1 < controls.size()) && controls[i + 1].m_isVisible && !IsButton(controls[i + 1]) &&
                (DS_CONTROL_LABEL != controls[i + 1].m_kind) && (DS_CONTROL_GROUP != controls[i + 1].m_kind);
            if (!hasField)
            {
                lines.push_back(" " + Utf8(control.m_text));
                continue;
            }
            // Advancing i here uses up the field, so the outer loop does not draw it a second
            // time. The mark comes from the field, as a label cannot have the focus.
            const DSDialogControl& field = controls[++i];
            const std::string prefix = mark(field);
            lines.push_back(prefix + Padded(Utf8(control.m_text), 30) + FieldText(field));
        }
        else if (IsButton(control))
        {
            // Buttons that follow each other share lines, as many as fit.
            std::string line;
            for (; (i < controls.size()) && IsButton(controls[i]); ++i)
            {
                if (!controls[i].m_isVisible)
                {
                    continue;
                }
                const std::string prefix =
                    (&controls[i] == focus) ? ">" : (controls[i].m_isEnabled ? " " : "~");
                const std::string button = prefix + FieldText(controls[i]) + " ";
                if (!line.empty() && (Columns(line) + Columns(button) > inner))
                {
                    lines.push_back(line);
                    line.clear();
                }
                // Set only after a full line has been moved to lines, so that the number is that
                // of the line this button really ends up on.
                if (&controls[i] == focus)
                {
                    focusLine = lines.size();
                }
                line += button;
            }
            // The inner loop stopped at the first control that is not a button, or at the end;
            // stepping back lets the outer loop's increment reach it.
            --i;
            if (!line.empty())
            {
                lines.push_back(line);
            }
        }
        else
        {
            const std::string prefix = mark(control);
            lines.push_back(prefix + FieldText(control));
        }
    }
    // Rows for the title and the frame; the rest scrolls with the focus.
    const size_t rows = static_cast<size_t>((screenHeight > 4) ? screenHeight - 3 : 1);
    size_t first = 0;
    if (lines.size() > rows)
    {
        first = (focusLine >= rows / 2) ? focusLine - rows / 2 : 0;
        if (first + rows > lines.size())
        {
            first = lines.size() - rows;
        }
    }
    const size_t shown = (lines.size() < rows) ? lines.size() : rows;
    // Wide enough for the longest line (a long path), within the screen.
    for (const std::string& line : lines)
    {
        inner = (Columns(line) > inner) ? Columns(line) : inner;
    }
    const size_t widest = static_cast<size_t>((screenWidth > 8) ? screenWidth - 4 : 4);
    inner = (inner > widest) ? widest : inner;
    int32_t left = (form.m_x < 0) ? 0 : form.m_x;
    // A box that would pass the right edge is moved left: at column 20 with an inner width of 60
    // it needs 84 of 80 columns, so it starts at 16.
    if (left + static_cast<int32_t>(inner) + 4 > screenWidth)
    {
        left = screenWidth - static_cast<int32_t>(inner) - 4;
        left = (left < 0) ? 0 : left;
    }
    int32_t top = (form.m_y < 0) ? 0 : form.m_y;
    if (top + static_cast<int32_t>(shown) + 2 > screenHeight)
    {
        top = 0;
    }
    // The old picture is cleared in the same write that draws the new one, which keeps flicker
    // low.
    std::string screen = "\x1b[0m\x1b[2J";
    screen += MoveTo(top, left) + "+" + Padded("= " + Utf8(form.GetTitle()) + " ", inner + 2) + "+";
    for (size_t row = 0; row < shown; ++row)
    {
        screen += MoveTo(top + 1 + static_cast<int32_t>(row), left) + "| " +
                  Padded(lines[first + row], inner) + " |";
    }
    screen += MoveTo(top + 1 + static_cast<int32_t>(shown), left) + "+" + std::string(inner + 2, '-') + "+";
    Write(screen);
}

void DSTerminalDialogHost::Refresh(DSDialogForm& form)
{
    // No control is marked here, so a form too long for the screen is shown from its first line.
    Draw(form, nullptr);
}

int32_t DSTerminalDialogHost::RunModal(DSDialogForm& form)
{
    // The form's procedure sets up the controls first, because the initial focus depends on which
    // of them are visible and enabled. The value controls.size() means that no control has the
    // focus.
    form.Command(DS_ID_INITIALIZE, 0);
    std::deque<DSDialogControl>& controls = form.GetControls();
    size_t focus = controls.size();
    auto moveFocus = [&](bool isForward) {
        const size_t count = controls.size();
        for (size_t step = 1; step <= count; ++step)
        {
            // Without a focus the search starts one step outside the range: forward from the last
            // index, so that step 1 gives 0, and backward from 0, so that it gives the last. A
            // full round of count steps comes back to the present control if no other can take the
            // focus.
            const size_t start = (focus < count) ? focus : (isForward ? count - 1 : 0);
            const size_t index = isForward ? (start + step) % count : (start + count - step) % count;
            if (IsFocusable(controls[index]))
            {
                focus = index;
                return;
            }
        }
        focus = count;
    };
    moveFocus(true);
    while (!form.IsEnded())
    {
        // The last action may have hidden or disabled the focused control, so the focus moves on
        // before anything is drawn or typed.
        if ((focus < controls.size()) && !IsFocusable(controls[focus]))
        {
            moveFocus(true);
        }
        DSDialogControl* current = (focus < controls.size()) ? &controls[focus] : nullptr;
        Draw(form, current);
        const int32_t key = ReadKey();
        if ((KEY_ESCAPE == key) || (KEY_CONTROL_C == key))
        {
            // Cancelling does not leave the loop by itself; that happens only once the form
            // reports that it has ended.
            form.Command(DS_ID_CANCEL, DS_NOTIFY_CLICKED);
        }
        else if ((KEY_TAB == key) || (KEY_DOWN == key))
        {
            moveFocus(true);
        }
        else if ((KEY_BACK_TAB == key) || (KEY_UP == key))
        {
            moveFocus(false);
        }
        else if (KEY_ENTER == key)
        {
            // On a button Enter presses that button; anywhere else it presses the first default
            // button that is visible and enabled, if there is one.
            if ((nullptr != current) && IsButton(*current))
            {
                form.Press(current->m_id);
            }
            else
            {
                for (const DSDialogControl& control : controls)
                {
                    if ((DS_CONTROL_DEFAULT_BUTTON == control.m_kind) && control.m_isEnabled &&
                        control.m_isVisible)
                    {
                        form.Press(control.m_id);
                        break;
                    }
                }
            }
        }
        else if (nullptr == current)
        {
            // With no control to act on, only the keys tested above have an effect.
            continue;
        }
        else if (IsTextField(*current))
        {
            std::u16string text = current->m_text.ToStdWString();
            if ((KEY_BACKSPACE == key) || (KEY_CONTROL_H == key))
            {
                RemoveLastCharacter(text);
            }
            else if (KEY_CONTROL_U == key)
            {
                text.clear();
            }
            else if (key >= 0x20)
            {
                AppendCharacter(text, key);
            }
            else
            {
                continue;
            }
            // The form gets the whole new text, not the single key, and may turn it down; the bell
            // then tells the user that nothing was accepted.
            if (!form.Type(current->m_id, orvel_wstring(text)))
            {
                Write("\a");
            }
        }
        else if (DS_CONTROL_LIST == current->m_kind)
        {
            const int32_t count = static_cast<int32_t>(current->m_choices.size());
            if ((' ' == key) || (KEY_RIGHT == key) || (KEY_LEFT == key))
            {
                // A step of count - 1 is one step back under the modulo, without negative numbers:
                // of 6 choices, Left from 0 gives (0 + 5) % 6 = 5. With nothing selected, Left
                // goes to the last choice and Right or the space bar to the first.
                const int32_t step = (KEY_LEFT == key) ? count - 1 : 1;
                const int32_t from =
                    (current->m_selection < 0) ? ((KEY_LEFT == key) ? 0 : count - 1) : current->m_selection;
                form.Select(current->m_id, (from + step) % count);
            }
        }
        else if (' ' == key)
        {
            if (IsButton(*current))
            {
                form.Press(current->m_id);
            }
            else
            {
                form.Click(current->m_id);
            }
        }
    }
    return form.GetEndCode();
}

// Draws a centred box over what is on the screen, without clearing it, so the form stays visible
// around it. Lines wider than the screen allows are cut, not wrapped.
void DSTerminalDialogHost::DrawBox(const std::string& caption, const std::vector<std::string>& lines)
{
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    GetScreenSize(screenWidth, screenHeight);
    // Leaves room for the "= " before the caption and the blank after it.
    size_t inner = Columns(caption) + 4;
    for (const std::string& line : lines)
    {
        inner = (Columns(line) > inner) ? Columns(line) : inner;
    }
    const size_t widest = static_cast<size_t>((screenWidth > 8) ? screenWidth - 4 : 4);
    inner = (inner > widest) ? widest : inner;
    const int32_t left = (screenWidth - static_cast<int32_t>(inner) - 4) / 2;
    int32_t top = (screenHeight - static_cast<int32_t>(lines.size()) - 2) / 2;
    top = (top < 0) ? 0 : top;
    std::string screen = "\x1b[0m";
    screen += MoveTo(top, (left < 0) ? 0 : left) + "+" + Padded("= " + caption + " ", inner + 2) + "+";
    for (size_t row = 0; row < lines.size(); ++row)
    {
        screen += MoveTo(top + 1 + static_cast<int32_t>(row), (left < 0) ? 0 : left) + "| " +
                  Padded(lines[row], inner) + " |";
    }
    screen += MoveTo(top + 1 + static_cast<int32_t>(lines.size()), (left < 0) ? 0 : left) + "+" +
              std::string(inner + 2, '-') + "+";
    Write(screen);
}

void DSTerminalDialogHost::ShowMessage(const orvel_wstring& caption, const orvel_wstring& text)
{
    std::vector<std::string> lines = Lines(Utf8(text));
    lines.push_back("");
    lines.push_back(">[ OK ]");
    DrawBox(Utf8(caption), lines);
    // Other keys are ignored. A lost terminal reads as Ctrl+C, so this loop ends then too.
    for (;;)
    {
        const int32_t key = ReadKey();
        if ((KEY_ENTER == key) || (' ' == key) || (KEY_ESCAPE == key) || (KEY_CONTROL_C == key))
        {
            return;
        }
    }
}

bool DSTerminalDialogHost::Confirm(const orvel_wstring& caption, const orvel_wstring& text)
{
    std::vector<std::string> lines = Lines(Utf8(text));
    lines.push_back("");
    lines.push_back("[ Yes: y ] [ No: n ]");
    DrawBox(Utf8(caption), lines);
    for (;;)
    {
        const int32_t key = ReadKey();
        if (('y' == key) || ('Y' == key))
        {
            return true;
        }
        // Enter is not an answer here, so a habitual key press cannot confirm by mistake. Escape,
        // Ctrl+C and a lost terminal count as No.
        if (('n' == key) || ('N' == key) || (KEY_ESCAPE == key) || (KEY_CONTROL_C == key))
        {
            return false;
        }
    }
}

// Edits at the end of the text only, and redraws the box for each key. The caller's text is
// changed as the user types, even if the result is false in the end.
bool DSTerminalDialogHost::EditLine(const std::string& caption, const std::string& prompt,
                                    std::u16string& text)
{
    for (;;)
    {
        DrawBox(caption, {prompt, "[" + orvel_wstring(text).ToUtf8String() + "]", "",
                          "Enter accepts, Escape cancels"});
        const int32_t key = ReadKey();
        if (KEY_ENTER == key)
        {
            return true;
        }
        if ((KEY_ESCAPE == key) || (KEY_CONTROL_C == key))
        {
            return false;
        }
        if ((KEY_BACKSPACE == key) || (KEY_CONTROL_H == key))
        {
            RemoveLastCharacter(text);
        }
        else if (KEY_CONTROL_U == key)
        {
            text.clear();
        }
        else if (key >= 0x20)
        {
            AppendCharacter(text, key);
        }
    }
}

bool DSTerminalDialogHost::AskPath(const orvel_wstring& title, orvel_wstring& path)
{
    // Works on a copy, so that path keeps its old value when the user cancels. A null path starts
    // as an empty line.
    std::u16string text = path.IsNull() ? std::u16string() : path.ToStdWString();
    if (!EditLine(Utf8(title), "Path:", text))
    {
        return false;
    }
    path = orvel_wstring(text);
    return true;
}

} // namespace DriverSupport
} // namespace Orvel
