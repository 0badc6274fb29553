/*
 * Derives the driver's property list for unixODBC's tools from the set-up dialogs, so both show
 * the same keys, choices and starting values. GetProperties fills a configuration with the
 * defaults, initializes the main and advanced forms over it without a window, and lets AddControls
 * turn their controls into properties. ODBCINSTGetProperties then copies these into C nodes and
 * links them to the caller's list. Main dialog properties come before advanced ones, each in the
 * order of the form's controls.
 */
#include "CassandraODBC/Setup/COSetupProperties.h"

#include <odbcinstext.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "CassandraODBC/Setup/COAdvancedDialog.h"
#include "CassandraODBC/Setup/CODSNConfiguration.h"
#include "CassandraODBC/Setup/COMainDialog.h"
#include "DriverSupport/DSDialogForm.h"
#include "DriverSupport/DSDialogHost.h"

namespace Orvel {
namespace CassandraODBC {

using DriverSupport::DSDialogControl;
using DriverSupport::DSDialogForm;
using Support::orvel_wstring;

namespace {

// Names odbcinst itself adds before the driver's (Name, Description, Driver).
bool IsOdbcinstsOwn(const orvel_wstring& key)
{
    return key.IsEqual(orvel_wstring(CODSNConfiguration::DSN_KEY), false) ||
           key.IsEqual(orvel_wstring(CODSNConfiguration::DESCRIPTION_KEY), false);
}

std::string Utf8(const orvel_wstring& text)
{
    return text.IsNull() ? std::string() : text.ToUtf8String();
}

// Appends to the list in control order, and the radio case looks back at the last entry, so the
// buttons of one group must stand next to each other in the form.
void AddControls(const DSDialogForm& form, std::vector<COSetupProperty>& properties)
{
    for (const DSDialogControl& control : form.GetControls())
    {
        // Controls without a key edit no setting and give no property.
        if (control.m_key.IsEmpty() || IsOdbcinstsOwn(control.m_key))
        {
            continue;
        }
        COSetupProperty property;
        property.m_name = Utf8(control.m_key);
        property.m_help = Utf8(control.m_help);
        switch (control.m_kind)
        {
        // No default is copied for a password, so a text held by the control does not reach the
        // tools.
        case DriverSupport::DS_CONTROL_PASSWORD:
            property.m_promptType = ODBCINST_PROMPTTYPE_TEXTEDIT_PASSWORD;
            break;
        case DriverSupport::DS_CONTROL_FILE:
            property.m_promptType = ODBCINST_PROMPTTYPE_FILENAME;
            property.m_default = Utf8(control.m_text);
            break;
        case DriverSupport::DS_CONTROL_LIST:
        {
            // These two lists become combo boxes, which accept a value outside the choices; the
            // other lists offer their codes only.
            const bool keepsOthers = (COAdvancedDialog::CONSISTENCY_LIST == control.m_id) ||
                                     (COAdvancedDialog::QUERY_MODE_LIST == control.m_id);
            property.m_promptType = keepsOthers ? ODBCINST_PROMPTTYPE_COMBOBOX : ODBCINST_PROMPTTYPE_LISTBOX;
            for (const orvel_wstring& code : control.m_codes)
            {
                property.m_choices.push_back(Utf8(code));
            }
            // A negative selection means that no entry is chosen, and the control's own text is
            // the default. Otherwise the selection indexes the choices, which were just filled one
            // for one from the codes, so it must be below their number.
            property.m_default = (control.m_selection < 0)
                                     ? Utf8(control.m_text)
                                     : property.m_choices[static_cast<size_t>(control.m_selection)];
            break;
        }
        case DriverSupport::DS_CONTROL_CHECK:
            property.m_promptType = ODBCINST_PROMPTTYPE_LISTBOX;
            property.m_choices = {"0", "1"};
            property.m_default = control.m_isChecked ? "1" : "0";
            break;
        case DriverSupport::DS_CONTROL_RADIO:
        {
            // One list for the group: the code of a button is its place in it.
            if (!properties.empty() && (properties.back().m_name == property.m_name))
            {
                // A later button of the group adds the next number to the existing entry. With
                // three buttons and the second checked, the choices grow from "0" to "0", "1", "2"
                // and the default becomes "1".
                COSetupProperty& group = properties.back();
                group.m_choices.push_back(std::to_string(group.m_choices.size()));
                if (control.m_isChecked)
                {
                    group.m_default = group.m_choices.back();
                }
                // Skips the push_back after the switch, which would list the group a second time.
                continue;
            }
            // The first button opens the group with "0" as its default, which stays unless a later
            // button is checked.
            property.m_promptType = ODBCINST_PROMPTTYPE_LISTBOX;
            property.m_choices = {"0"};
            property.m_default = "0";
            break;
        }
        default:
            property.m_promptType = ODBCINST_PROMPTTYPE_TEXTEDIT;
            property.m_default = Utf8(control.m_text);
            break;
        }
        properties.push_back(property);
    }
}

// The texts the property lists point to: odbcinst frees the lists, never
// their texts, so each text lives as long as the library.
const char* Intern(const std::string& text)
{
    // Both objects are allocated and never deleted, so the pointers handed out stay valid even
    // while static objects are destroyed at exit. A set does not move its elements on insertion,
    // and equal texts share one entry, so repeated calls do not grow it.
    static std::mutex* s_lock = new std::mutex();
    static std::set<std::string>* s_texts = new std::set<std::string>();
    std::lock_guard<std::mutex> guard(*s_lock);
    return s_texts->insert(text).first->c_str();
}

// Capacity leaves out the terminator: the target needs capacity + 1 bytes. A longer text is cut at
// capacity bytes.
void CopyBounded(char* target, const std::string& text, size_t capacity)
{
    const size_t length = (text.size() < capacity) ? text.size() : capacity;
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

} // namespace

std::vector<COSetupProperty> COSetupProperties::GetProperties()
{
    // The forms opened over a new data source's built-in defaults, without a
    // front end: what they show is what a new data source starts with.
    CODSNConfiguration configuration(orvel_wstring(u""), nullptr, DriverSupport::DS_REQUEST_ADD);
    // The defaults must be in the configuration before the forms are initialized, since the forms
    // take their shown values from it.
    DriverSupport::DSDefaultSettings defaults;
    configuration.GetDefaultSettings(defaults);
    for (const auto& entry : defaults)
    {
        configuration.SetValue(entry.first, entry.second);
    }
    DSDialogForm main(nullptr, nullptr);
    COMainDialog::Attach(main, &configuration);
    main.Command(DriverSupport::DS_ID_INITIALIZE, 0);
    // The advanced form has the main form as its parent, so main is declared first and outlives
    // it.
    DSDialogForm advanced(nullptr, &main);
    COAdvancedDialog::Attach(advanced, &configuration);
    advanced.Command(DriverSupport::DS_ID_INITIALIZE, 0);
    std::vector<COSetupProperty> properties;
    AddControls(main, properties);
    AddControls(advanced, properties);
    return properties;
}

} // namespace CassandraODBC
} // namespace Orvel

// unixODBC's setup-library call: appends the driver's properties after the
// last one odbcinst made. odbcinst frees each property, its prompt list and
// its help with free(): they are allocated with malloc here.
extern "C" __attribute__((visibility("default"))) int INSTAPI ODBCINSTGetProperties(HODBCINSTPROPERTY last)
{
    if (nullptr == last)
    {
        return ODBCINST_ERROR;
    }
    try
    {
        // The caller may pass a node that is not the last; starting from the true end keeps the
        // nodes behind it from being lost.
        while (nullptr != last->pNext)
        {
            last = last->pNext;
        }
        for (const Orvel::CassandraODBC::COSetupProperty& property :
             Orvel::CassandraODBC::COSetupProperties::GetProperties())
        {
            // Zeroed memory leaves pNext and aPromptData null, so the list is properly ended after
            // each node is linked.
            HODBCINSTPROPERTY node = static_cast<HODBCINSTPROPERTY>(calloc(1, sizeof(ODBCINSTPROPERTY)));
            if (nullptr == node)
            {
                return ODBCINST_ERROR;
            }
            Orvel::CassandraODBC::CopyBounded(node->szName, property.m_name, INI_MAX_PROPERTY_NAME);
            Orvel::CassandraODBC::CopyBounded(node->szValue, property.m_default, INI_MAX_PROPERTY_VALUE);
            node->nPromptType = property.m_promptType;
            if (!property.m_choices.empty())
            {
                // The extra element stays null and marks the end of the choices. If this
                // allocation fails, the loop does not run and the property goes out without
                // choices.
                node->aPromptData = static_cast<char**>(calloc(property.m_choices.size() + 1, sizeof(char*)));
                for (size_t i = 0; (nullptr != node->aPromptData) && (i < property.m_choices.size()); ++i)
                {
                    node->aPromptData[i] =
                        const_cast<char*>(Orvel::CassandraODBC::Intern(property.m_choices[i]));
                }
            }
            node->pszHelp = strdup(property.m_help.c_str());
            // A node is linked only once it is filled. When a later one fails, those already
            // linked stay in the caller's list although the call returns an error.
            last->pNext = node;
            last = node;
        }
        return ODBCINST_SUCCESS;
    }
    catch (...)
    {
        // The caller is C code, so no C++ exception may leave this function.
        return ODBCINST_ERROR;
    }
}
