#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DriverSupport {

class DSDialogHost;

// What a control of a set-up dialog is.
enum DSControlKind : int32_t
{
    DS_CONTROL_LABEL = 0,
    DS_CONTROL_GROUP = 1,
    DS_CONTROL_EDIT = 2,
    // An edit that takes decimal digits only.
    DS_CONTROL_DIGITS = 3,
    // An edit whose text is never shown.
    DS_CONTROL_PASSWORD = 4,
    // An edit that holds the path of an existing file (a browse button fills it).
    DS_CONTROL_FILE = 5,
    // An edit that holds the path of a folder.
    DS_CONTROL_DIRECTORY = 6,
    // A drop-down list: one of the choices, or no selection.
    DS_CONTROL_LIST = 7,
    DS_CONTROL_CHECK = 8,
    // A radio button: choosing one clears the others of its group.
    DS_CONTROL_RADIO = 9,
    DS_CONTROL_BUTTON = 10,
    DS_CONTROL_DEFAULT_BUTTON = 11,
    // A read-only text of several lines (a report).
    DS_CONTROL_RESULTS = 12
};

// Notifications a dialog procedure receives with a command, as the
// controls send them.
constexpr int32_t DS_NOTIFY_CLICKED = 0;
constexpr int32_t DS_NOTIFY_SELECTION_CHANGED = 1;
constexpr int32_t DS_NOTIFY_TEXT_CHANGED = 0x0300;

// The end codes of a dialog.
constexpr int32_t DS_END_OK = 1;
constexpr int32_t DS_END_CANCEL = 0;

// The command ids that every dialog shares.
constexpr int32_t DS_ID_OK = 1;
constexpr int32_t DS_ID_CANCEL = 2;

// One control of a dialog. Edits hold their text in m_text; lists their
// choices (with the stored code of each when it is not the index) and the
// selected index (-1 for none); check and radio buttons m_isChecked.
struct DSDialogControl
{
    int32_t m_id = 0;
    DSControlKind m_kind = DS_CONTROL_LABEL;
    // The data-source key the control edits; empty for the others.
    Support::orvel_wstring m_key;
    Support::orvel_wstring m_text;
    // Longest text the user can type (UTF-16 units); 0 for no limit.
    int32_t m_limit = 0;
    std::vector<Support::orvel_wstring> m_choices;
    std::vector<Support::orvel_wstring> m_codes;
    int32_t m_selection = -1;
    bool m_isChecked = false;
    bool m_isEnabled = true;
    bool m_isVisible = true;
    // The radio group of a radio button; the edit a browse button fills.
    int32_t m_group = 0;
    // What the value means and its limits, for a user who asks.
    Support::orvel_wstring m_help;
};

// A dialog's window without the window: its controls, its title, where it
// stands, and how it ended. A dialog procedure reacts to the commands that
// the user's actions send (as a Windows dialog procedure does to
// WM_COMMAND); a front end (DSDialogHost) draws the form and turns key
// presses into those actions, and tests act on the form directly.
class DSDialogForm
{
public:
    // Handles one command; true when the command was the dialog's.
    typedef std::function<bool(DSDialogForm& form, int32_t id, int32_t notification)> Procedure;

    // The front end and the dialog over which this one opens (none for a
    // top-level dialog); the front end may be none where no window can be
    // shown (then every box is dropped and the form is acted on directly).
    DSDialogForm(DSDialogHost* host, DSDialogForm* parent);

    DSDialogForm(const DSDialogForm&) = delete;
    DSDialogForm& operator=(const DSDialogForm&) = delete;

    DSDialogControl& Add(int32_t id, DSControlKind kind, const Support::orvel_wstring& text);
    // A label and the field it names, the field editing a data-source key.
    DSDialogControl& AddField(int32_t labelId, const char16_t* label, int32_t id, DSControlKind kind,
                              const char16_t* key, const char16_t* help);
    // The control of the id; an id the form lacks is a programming error
    // (std::logic_error).
    DSDialogControl& Get(int32_t id);
    const DSDialogControl& Get(int32_t id) const;
    bool Has(int32_t id) const;
    std::deque<DSDialogControl>& GetControls() { return m_controls; }
    const std::deque<DSDialogControl>& GetControls() const { return m_controls; }

    void SetProcedure(const Procedure& procedure) { m_procedure = procedure; }
    // Sends a command to the procedure; false when it has none or ignores it.
    bool Command(int32_t id, int32_t notification);

    // What the user does. Each acts only on a visible, enabled control, as a
    // window would, and sends the control's notification.
    // Typing replaces the edit's text, cut to its limit; a digits-only edit
    // refuses a text with anything but digits (false).
    bool Type(int32_t id, const Support::orvel_wstring& text);
    bool Select(int32_t id, int32_t index);
    // A check box toggles; a radio button is checked and clears its group.
    bool Click(int32_t id);
    bool Press(int32_t id);

    void EndDialog(int32_t code);
    bool IsEnded() const { return m_endCode >= 0; }
    int32_t GetEndCode() const { return m_endCode; }

    const Support::orvel_wstring& GetTitle() const { return m_title; }
    void SetTitle(const Support::orvel_wstring& title) { m_title = title; }
    DSDialogHost* GetHost() const { return m_host; }
    DSDialogForm* GetParent() const { return m_parent; }

    // Placement in character cells, set by DSDialogUtilities::CenterWindow.
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    // The icon resource of the dialog (0 for none).
    int32_t m_icon = 0;
    // The dialog's context (the configuration it edits), not owned.
    void* m_context = nullptr;

private:
    DSDialogHost* m_host;
    DSDialogForm* m_parent;
    Support::orvel_wstring m_title;
    std::deque<DSDialogControl> m_controls;
    Procedure m_procedure;
    int32_t m_endCode = -1;
};

} // namespace DriverSupport
} // namespace Orvel
