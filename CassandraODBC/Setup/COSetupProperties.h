#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Orvel {
namespace CassandraODBC {

// One data-source key as unixODBC's configuration tools show it: its prompt
// type (odbcinstext.h's ODBCINST_PROMPTTYPE_*), the choices of a list, the
// value a new data source starts with and a help text that gives the limits.
struct COSetupProperty
{
    std::string m_name;
    int32_t m_promptType = 0;
    std::vector<std::string> m_choices;
    std::string m_default;
    std::string m_help;
};

// The driver's properties for unixODBC's configuration tools
// (ODBCINSTGetProperties), made from the main and advanced dialogs' forms:
// each field that edits a key is a property, its kind giving the prompt
// type (a text or digits edit a text, a password a password, a file path a
// file name, a list a list of its codes (a combo where a stored code the
// list cannot show is kept), a check box 0 or 1, the TLS radio buttons one
// list), and the dialogs' shown defaults its value. The tools write the
// values themselves; the connection checks them when it reads them.
class COSetupProperties
{
public:
    static std::vector<COSetupProperty> GetProperties();
};

} // namespace CassandraODBC
} // namespace Orvel
