#pragma once

#include <cstdint>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DriverSupport {

class DSDialogForm;

// A front end that shows set-up dialogs to a user: it runs a form modally
// (drawing it and turning the user's keys into the form's actions until the
// form ends), shows message boxes and asks for typed paths in place of the
// file choosers. The forms and their procedures are the same whatever front
// end shows them.
class DSDialogHost
{
public:
    virtual ~DSDialogHost() {}

    // Sends the initialising command to the form's procedure (which may end
    // the form at once), then lets the user act on it until it ends; the end
    // code.
    virtual int32_t RunModal(DSDialogForm& form) = 0;
    // Draws the form again (a long action writes its progress).
    virtual void Refresh(DSDialogForm& form) = 0;
    // A box with an OK button.
    virtual void ShowMessage(const Support::orvel_wstring& caption, const Support::orvel_wstring& text) = 0;
    // Yes or no; false also when the user cancels.
    virtual bool Confirm(const Support::orvel_wstring& caption, const Support::orvel_wstring& text) = 0;
    // A path typed by the user, proposed as path; false when cancelled.
    virtual bool AskPath(const Support::orvel_wstring& title, Support::orvel_wstring& path) = 0;
    // Width and height of the screen in character cells.
    virtual void GetScreenSize(int32_t& width, int32_t& height) = 0;
};

// The command a form receives when it is shown, before the user acts (the
// WM_INITDIALOG of a window).
constexpr int32_t DS_ID_INITIALIZE = -1;

} // namespace DriverSupport
} // namespace Orvel
