#pragma once

#include <cstdint>
#include <string>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DriverSupport {

class DSDialogForm;
class DSDialogHost;
class DSDSNConfiguration;

// The logging options of a data-source configuration (LogLevel, LogPath,
// LogFileCount, LogFileSize) in their dialog, and the DSN-definition files:
// the connection settings exported to a text file of key=value lines and
// imported again, when the caller offers those two buttons.
//
// Export writes every connection setting but DSN, Driver, PWD and the
// logging keys, in ascending key order without regard to case, one
// "key=value" line ended by CR LF, UTF-8, into a file readable by its owner
// only; it asks before replacing a file. Import takes the first line of each
// key (without regard to case), skips lines without "=" and the keys that
// export never writes (Driver, DSN), and loads the configuration afresh from
// them.
class DSLoggingDialog
{
public:
    // Control ids.
    static constexpr int32_t LEVEL_LABEL = 8015;
    static constexpr int32_t LEVEL_LIST = 8014;
    static constexpr int32_t PATH_LABEL = 8016;
    static constexpr int32_t PATH_EDIT = 8013;
    static constexpr int32_t BROWSE_BUTTON = 8019;
    static constexpr int32_t ROTATION_GROUP = 8020;
    static constexpr int32_t COUNT_LABEL = 8017;
    static constexpr int32_t COUNT_EDIT = 8012;
    static constexpr int32_t SIZE_LABEL = 8018;
    static constexpr int32_t SIZE_EDIT = 8011;
    static constexpr int32_t IMPORT_BUTTON = 1003;
    static constexpr int32_t EXPORT_BUTTON = 1004;

    DSLoggingDialog(DSDSNConfiguration& configuration, bool isImportExportShown);

    // Over another dialog, with its front end; true when ended with OK.
    static bool Show(DSDialogForm& parent, DSDSNConfiguration& configuration, bool isImportExportShown);
    // A top-level dialog.
    bool Show(DSDialogHost& host);

    // Builds the form's controls and makes this dialog its procedure.
    void Attach(DSDialogForm& form);
    bool ActionProc(DSDialogForm& form, int32_t id, int32_t notification);

    void Initialize(DSDialogForm& form);
    void EnableLogControls(DSDialogForm& form);
    void UpdateOkButton(DSDialogForm& form);
    void DoOkAction(DSDialogForm& form);
    void DoCancelAction(DSDialogForm& form);
    void BrowseForDir(DSDialogForm& form);
    void DoExportAction(DSDialogForm& form);
    void DoImportAction(DSDialogForm& form);

    // The definition file of the configuration's connection settings. With
    // a front end, an existing file is replaced only when the user confirms
    // (false otherwise); without one, it is not replaced ("DSFileExists").
    static bool ExportDefinition(DSDSNConfiguration& configuration, const Support::orvel_wstring& path,
                                 DSDialogHost* host);
    // Loads the configuration from a definition file (Load from a setting
    // map, not a connection prompt).
    static void ImportDefinition(DSDSNConfiguration& configuration, const Support::orvel_wstring& path);
    // "backup.odc" in the user's documents folder ($HOME/Documents, else
    // $HOME); empty without a home.
    static Support::orvel_wstring GetDefaultDefinitionPath();

private:
    DSDSNConfiguration& m_configuration;
    bool m_isImportExportShown;
};

} // namespace DriverSupport
} // namespace Orvel
