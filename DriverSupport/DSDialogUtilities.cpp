/*
 * Gives set-up dialogs their common tools on top of a form, which holds control texts and
 * geometry, and a host, which talks to the user and may be null. Path questions run through one
 * loop, AskExisting, which takes the check as a function and reports a refusal through ShowError.
 * ShowError and ReportFailures both end in ShowWarning, which does nothing without a host.
 * ReportFailures wraps a dialog's action so that two exception types become a log line and a box,
 * while others pass through to the caller.
 */
#include "DriverSupport/DSDialogUtilities.h"

#include <sys/stat.h>
#include <unistd.h>

#include "DriverSupport/DSDialogForm.h"
#include "DriverSupport/DSDialogHost.h"
#include "DriverSupport/DSSetupException.h"
#include "DriverSupport/DSStringResources.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"

namespace Orvel {
namespace DriverSupport {

using Support::orvel_wstring;

namespace {

constexpr int32_t ERROR_CAPTION_ID = 9101;
constexpr int32_t LEFT = 0;
constexpr int32_t TOP = 1;
constexpr int32_t RIGHT = 2;
constexpr int32_t BOTTOM = 3;

// stat follows symbolic links, so a link to a regular file passes; a folder, a device or an empty
// path does not. access checks with the real user id of the process.
bool IsReadableFile(const std::string& path)
{
    struct stat status;
    return !path.empty() && (0 == stat(path.c_str(), &status)) && S_ISREG(status.st_mode) &&
           (0 == access(path.c_str(), R_OK));
}

bool IsFolder(const std::string& path)
{
    struct stat status;
    return !path.empty() && (0 == stat(path.c_str(), &status)) && S_ISDIR(status.st_mode);
}

// Asks until the user gives a path the check accepts or cancels.
bool AskExisting(DSDialogForm& form, const orvel_wstring& title, orvel_wstring& path,
                 bool (*isAccepted)(const std::string&), const char16_t* refusalKey)
{
    // Without a host nobody can be asked, so the question counts as cancelled.
    DSDialogHost* host = form.GetHost();
    if (nullptr == host)
    {
        return false;
    }
    // path is both the proposal and the answer, so after a refusal the next question starts from
    // what the user typed.
    while (host->AskPath(title, path))
    {
        orvel_wstring trimmed = path;
        trimmed.TrimLeft();
        trimmed.TrimRight();
        if (isAccepted(trimmed.ToUtf8String()))
        {
            // The caller gets the trimmed path, the same text that passed the check.
            path = trimmed;
            return true;
        }
        Support::ErrorException refusal(Support::DIAG_HY000, DS_COMPONENT_ID, orvel_wstring(refusalKey),
                                        {trimmed});
        DSDialogUtilities::ShowError(form, refusal);
    }
    return false;
}

} // namespace

// Worked example: a box 64 wide over a reference from 60 to 80 on an 80 wide desktop gives x = (60
// + 80 - 64) / 2 = 38; its right edge 102 passes 80, so x becomes 80 - 64 = 16.
void DSDialogUtilities::CenterIn(const int32_t reference[4], const int32_t desktop[4], int32_t width,
                                 int32_t height, int32_t& x, int32_t& y)
{
    // Integer division truncates toward zero, as the placement rule wants.
    x = (reference[LEFT] + reference[RIGHT] - width) / 2;
    y = (reference[TOP] + reference[BOTTOM] - height) / 2;
    // One side per axis is corrected at most, so the result lies wholly inside the desktop only
    // when the box fits in it.
    if (x < desktop[LEFT])
    {
        x = desktop[LEFT];
    }
    else if (x + width > desktop[RIGHT])
    {
        x = desktop[RIGHT] - width;
    }
    if (y < desktop[TOP])
    {
        y = desktop[TOP];
    }
    else if (y + height > desktop[BOTTOM])
    {
        y = desktop[BOTTOM] - height;
    }
}

void DSDialogUtilities::CenterWindow(DSDialogForm& form)
{
    // These sizes stand when no host can report a screen, so the form still gets a defined place.
    int32_t screenWidth = 80;
    int32_t screenHeight = 24;
    if (nullptr != form.GetHost())
    {
        form.GetHost()->GetScreenSize(screenWidth, screenHeight);
    }
    const int32_t desktop[4] = {0, 0, screenWidth, screenHeight};
    const DSDialogForm* parent = form.GetParent();
    int32_t reference[4] = {desktop[LEFT], desktop[TOP], desktop[RIGHT], desktop[BOTTOM]};
    if (nullptr != parent)
    {
        // CenterIn takes edges, not sizes, hence origin plus width and height.
        reference[LEFT] = parent->m_x;
        reference[TOP] = parent->m_y;
        reference[RIGHT] = parent->m_x + parent->m_width;
        reference[BOTTOM] = parent->m_y + parent->m_height;
    }
    CenterIn(reference, desktop, form.m_width, form.m_height, form.m_x, form.m_y);
}

orvel_wstring DSDialogUtilities::GetTrimmedText(const DSDialogForm& form, int32_t id)
{
    orvel_wstring text = form.Get(id).m_text;
    if (text.IsNull())
    {
        // Null becomes empty, so callers can trim, compare and store the result without a null
        // check.
        return orvel_wstring(u"");
    }
    text.TrimLeft();
    text.TrimRight();
    return text;
}

void DSDialogUtilities::SetText(DSDialogForm& form, int32_t id, const orvel_wstring& text)
{
    form.Get(id).m_text = text.IsNull() ? orvel_wstring(u"") : text;
}

bool DSDialogUtilities::IsEmpty(const DSDialogForm& form, int32_t id)
{
    return GetTrimmedText(form, id).IsEmpty();
}

void DSDialogUtilities::AppendText(DSDialogForm& form, int32_t id, const orvel_wstring& text)
{
    DSDialogControl& control = form.Get(id);
    control.m_text += text;
    if (nullptr != form.GetHost())
    {
        // Drawn at once, because the action that appends may still be running and the host would
        // not redraw the form by itself meanwhile.
        form.GetHost()->Refresh(form);
    }
}

// The question works on a local copy of the control's text, so a cancel leaves the control alone.
// The filter goes into the title and is not checked against the answer.
void DSDialogUtilities::ChooseFile(DSDialogForm& form, int32_t id, const char16_t* filter)
{
    orvel_wstring path = GetTrimmedText(form, id);
    orvel_wstring title(u"File");
    if (nullptr != filter)
    {
        title += orvel_wstring(u" (") + orvel_wstring(filter) + orvel_wstring(u")");
    }
    if (AskExistingFile(form, title, path))
    {
        SetText(form, id, path);
    }
}

bool DSDialogUtilities::AskExistingFile(DSDialogForm& form, const orvel_wstring& title, orvel_wstring& path)
{
    return AskExisting(form, title, path, IsReadableFile, u"DSFileNotFound");
}

bool DSDialogUtilities::ChooseDirectory(DSDialogForm& form, int32_t id, const orvel_wstring& title)
{
    orvel_wstring path = GetTrimmedText(form, id);
    if (AskExisting(form, title, path, IsFolder, u"DSFolderNotFound"))
    {
        SetText(form, id, path);
        return true;
    }
    return false;
}

void DSDialogUtilities::ShowWarning(DSDialogForm& form, const orvel_wstring& message)
{
    if (nullptr != form.GetHost())
    {
        form.GetHost()->ShowMessage(LoadStringResource(ERROR_CAPTION_ID), message);
    }
}

void DSDialogUtilities::ShowError(DSDialogForm& form, Support::ErrorException& exception)
{
    ShowWarning(form, GetExceptionMessage(exception));
}

void DSDialogUtilities::SetDialogIcon(DSDialogForm& form)
{
    form.m_icon = DIALOG_ICON;
}

void DSDialogUtilities::ReportFailures(DSDialogForm& form, Support::ILogger* logger, const char* logNamespace,
                                       const char* logClass, const std::function<void()>& action)
{
    try
    {
        // Exceptions of types other than the two below are not caught here and end the modal run
        // unless the host handles them.
        action();
    }
    catch (const DSSetupException& exception)
    {
        const orvel_wstring message = exception.GetErrorMessage();
        if (nullptr != logger)
        {
            // The message is passed as an argument of "%s", so percent signs in it are not read as
            // format. The method name logged is "ActionProc" whichever action failed.
            logger->LogError(logNamespace, logClass, "ActionProc", "%s", message.ToUtf8String().c_str());
        }
        ShowWarning(form, message);
    }
    catch (Support::ErrorException& exception)
    {
        const orvel_wstring message = GetExceptionMessage(exception);
        if (nullptr != logger)
        {
            logger->LogError(logNamespace, logClass, "ActionProc", "%s", message.ToUtf8String().c_str());
        }
        ShowWarning(form, message);
    }
}

} // namespace DriverSupport
} // namespace Orvel
