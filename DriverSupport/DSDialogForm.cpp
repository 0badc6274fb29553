/*
 * Holds a dialog's controls in memory and applies user actions to them without a window. Type,
 * Select, Click and Press look the control up through Get, refuse with false when it is hidden,
 * disabled or of the wrong kind, and otherwise change its state before Command passes the
 * notification to the procedure. The procedure therefore reads the new state from the form. It can
 * close the dialog through EndDialog, which records the end code.
 */
#include "DriverSupport/DSDialogForm.h"

#include <stdexcept>

namespace Orvel {
namespace DriverSupport {

using Support::orvel_wstring;

namespace {

// An empty text passes, so a digits-only edit can be cleared.
bool IsDigits(const orvel_wstring& text)
{
    for (char16_t unit : text.ToStdWString())
    {
        if ((unit < u'0') || (unit > u'9'))
        {
            return false;
        }
    }
    return true;
}

bool IsEditKind(DSControlKind kind)
{
    return (DS_CONTROL_EDIT == kind) || (DS_CONTROL_DIGITS == kind) || (DS_CONTROL_PASSWORD == kind) ||
           (DS_CONTROL_FILE == kind) || (DS_CONTROL_DIRECTORY == kind);
}

} // namespace

DSDialogForm::DSDialogForm(DSDialogHost* host, DSDialogForm* parent) : m_host(host), m_parent(parent) {}

DSDialogControl& DSDialogForm::Add(int32_t id, DSControlKind kind, const orvel_wstring& text)
{
    // A deque keeps references to its elements valid when it grows at the end, so a control
    // returned earlier survives later calls of Add.
    m_controls.emplace_back();
    DSDialogControl& control = m_controls.back();
    control.m_id = id;
    control.m_kind = kind;
    control.m_text = text.IsNull() ? orvel_wstring(u"") : text;
    return control;
}

DSDialogControl& DSDialogForm::AddField(int32_t labelId, const char16_t* label, int32_t id,
                                        DSControlKind kind, const char16_t* key, const char16_t* help)
{
    Add(labelId, DS_CONTROL_LABEL, orvel_wstring(label));
    DSDialogControl& field = Add(id, kind, orvel_wstring(u""));
    field.m_key = orvel_wstring(key);
    field.m_help = orvel_wstring(help);
    return field;
}

DSDialogControl& DSDialogForm::Get(int32_t id)
{
    return const_cast<DSDialogControl&>(static_cast<const DSDialogForm*>(this)->Get(id));
}

const DSDialogControl& DSDialogForm::Get(int32_t id) const
{
    for (const DSDialogControl& control : m_controls)
    {
        if (id == control.m_id)
        {
            return control;
        }
    }
    // The user actions reach this too: an unknown id throws there instead of returning false. Has
    // tests for an id without throwing.
    throw std::logic_error("A dialog control is missing: " + std::to_string(id));
}

bool DSDialogForm::Has(int32_t id) const
{
    for (const DSDialogControl& control : m_controls)
    {
        if (id == control.m_id)
        {
            return true;
        }
    }
    return false;
}

bool DSDialogForm::Command(int32_t id, int32_t notification)
{
    // Calling an empty std::function would throw, so a form without a procedure reports the
    // command as not handled.
    return m_procedure ? m_procedure(*this, id, notification) : false;
}

bool DSDialogForm::Type(int32_t id, const orvel_wstring& text)
{
    DSDialogControl& control = Get(id);
    if (!control.m_isVisible || !control.m_isEnabled || !IsEditKind(control.m_kind))
    {
        return false;
    }
    orvel_wstring typed = text.IsNull() ? orvel_wstring(u"") : text;
    if ((DS_CONTROL_DIGITS == control.m_kind) && !IsDigits(typed))
    {
        return false;
    }
    // The digits check has already seen the whole text: with a limit of 3, "12345" is stored as
    // "123", while "1234a" is refused and leaves the old text.
    if ((control.m_limit > 0) && (typed.GetLength() > control.m_limit))
    {
        typed = typed.Substr(0, control.m_limit);
    }
    control.m_text = typed;
    Command(id, DS_NOTIFY_TEXT_CHANGED);
    return true;
}

bool DSDialogForm::Select(int32_t id, int32_t index)
{
    DSDialogControl& control = Get(id);
    // Index -1 is refused, so this call cannot clear a selection, and an empty list refuses every
    // index.
    if (!control.m_isVisible || !control.m_isEnabled || (DS_CONTROL_LIST != control.m_kind) || (index < 0) ||
        (index >= static_cast<int32_t>(control.m_choices.size())))
    {
        return false;
    }
    control.m_selection = index;
    Command(id, DS_NOTIFY_SELECTION_CHANGED);
    return true;
}

bool DSDialogForm::Click(int32_t id)
{
    DSDialogControl& control = Get(id);
    if (!control.m_isVisible || !control.m_isEnabled)
    {
        return false;
    }
    if (DS_CONTROL_CHECK == control.m_kind)
    {
        control.m_isChecked = !control.m_isChecked;
    }
    else if (DS_CONTROL_RADIO == control.m_kind)
    {
        for (DSDialogControl& other : m_controls)
        {
            if ((DS_CONTROL_RADIO == other.m_kind) && (other.m_group == control.m_group))
            {
                // Comparing addresses checks the clicked button and clears its group in one pass;
                // clicking a checked button leaves it checked.
                other.m_isChecked = (&other == &control);
            }
        }
    }
    else
    {
        return false;
    }
    Command(id, DS_NOTIFY_CLICKED);
    return true;
}

bool DSDialogForm::Press(int32_t id)
{
    DSDialogControl& control = Get(id);
    if (!control.m_isVisible || !control.m_isEnabled ||
        ((DS_CONTROL_BUTTON != control.m_kind) && (DS_CONTROL_DEFAULT_BUTTON != control.m_kind)))
    {
        return false;
    }
    Command(id, DS_NOTIFY_CLICKED);
    return true;
}

void DSDialogForm::EndDialog(int32_t code)
{
    // A negative code would look like a dialog still open, since IsEnded tests for zero or more;
    // -5 is stored as DS_END_CANCEL.
    m_endCode = (code < 0) ? DS_END_CANCEL : code;
}

} // namespace DriverSupport
} // namespace Orvel
