#pragma once

#include <cstdint>
#include <functional>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
class ErrorException;
class ILogger;
} // namespace Support

namespace DriverSupport {

class DSDialogForm;

// The operations every set-up dialog shares: placing a dialog, reading and
// writing control texts, typed paths in place of file choosers, and the
// warning box in which set-up failures are shown.
class DSDialogUtilities
{
public:
    // Places the form over the middle of its parent (the screen when it has
    // none), kept inside the screen. Sizes and places are character cells.
    static void CenterWindow(DSDialogForm& form);
    // The placement rule: x and y of a width × height box centred over the
    // reference box, pushed inside the desktop box (left, top, right, bottom).
    static void CenterIn(const int32_t reference[4], const int32_t desktop[4], int32_t width, int32_t height,
                         int32_t& x, int32_t& y);

    // The control's text without surrounding white space.
    static Support::orvel_wstring GetTrimmedText(const DSDialogForm& form, int32_t id);
    static void SetText(DSDialogForm& form, int32_t id, const Support::orvel_wstring& text);
    static bool IsEmpty(const DSDialogForm& form, int32_t id);
    // Adds the text at the end of the control's text.
    static void AppendText(DSDialogForm& form, int32_t id, const Support::orvel_wstring& text);

    // Asks for the path of an existing file into the control; nothing changes
    // when the user cancels. A path that names no readable file is refused
    // with "DSFileNotFound" in the warning box and the question is asked
    // again. The filter ("*.odc" or null) only proposes an extension.
    static void ChooseFile(DSDialogForm& form, int32_t id, const char16_t* filter);
    // The same question for a path of the caller's; false when cancelled.
    static bool AskExistingFile(DSDialogForm& form, const Support::orvel_wstring& title,
                                Support::orvel_wstring& path);
    // Asks for the path of an existing folder into the control, in the same way
    // ("DSFolderNotFound").
    static bool ChooseDirectory(DSDialogForm& form, int32_t id, const Support::orvel_wstring& title);

    // The set-up error box (caption "DSN Configuration Error") over the form;
    // dropped when no front end shows the form.
    static void ShowWarning(DSDialogForm& form, const Support::orvel_wstring& message);
    static void ShowError(DSDialogForm& form, Support::ErrorException& exception);
    static void SetDialogIcon(DSDialogForm& form);

    // Runs a dialog action and reports its failures at the dialog's boundary:
    // a DSSetupException or an ErrorException is logged (when a logger is
    // given) and shown in the warning box, and the dialog stays open.
    static void ReportFailures(DSDialogForm& form, Support::ILogger* logger, const char* logNamespace,
                               const char* logClass, const std::function<void()>& action);

    // The icon every set-up dialog shows.
    static constexpr int32_t DIALOG_ICON = 9129;
};

} // namespace DriverSupport
} // namespace Orvel
