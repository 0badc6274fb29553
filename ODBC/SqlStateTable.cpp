/*
 * Translates diagnostic numbers into SQLSTATE strings, and ODBC 3 states into their ODBC 2
 * equivalents. Numbers index a constant array; strings go through a map built on the first call of
 * MapToOdbc2. Input that neither knows is answered with a general state instead of an error.
 */
#include "ODBC/SqlStateTable.h"

#include <map>

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

struct SqlStateEntry
{
    // Points to a string literal. A DiagState added without its row would leave a null pointer at
    // the array's end, and a row out of place would shift the answers of the states around it.
    const char* m_sqlState;
    bool m_isOdbcDefined;
};

// Indexed by DiagState.
constexpr SqlStateEntry SQL_STATES[DIAG_STATE_COUNT] = {
    {"01000", false}, {"01001", false}, {"01002", false}, {"01003", false}, {"01004", false},
    {"01006", false}, {"01007", false}, {"01S00", true},  {"01S01", true},  {"01S02", true},
    {"01S05", false}, {"01S06", true},  {"01S07", true},  {"01S08", false}, {"01S09", false},
    {"07001", false}, {"07002", false}, {"07005", false}, {"07006", false}, {"07009", false},
    {"07S01", true},  {"08001", false}, {"08002", false}, {"08003", false}, {"08004", false},
    {"08007", false}, {"08S01", true},  {"21000", false}, {"21S01", true},  {"21S02", true},
    {"22001", false}, {"22002", false}, {"22003", false}, {"22007", false}, {"22008", false},
    {"22012", false}, {"22015", false}, {"22018", false}, {"22019", false}, {"22025", false},
    {"22026", false}, {"23000", false}, {"24000", false}, {"25000", false}, {"25S01", true},
    {"25S02", true},  {"25S03", true},  {"28000", false}, {"34000", false}, {"3C000", false},
    {"3D000", false}, {"3F000", false}, {"40001", false}, {"40002", false}, {"40003", false},
    {"42000", false}, {"42S01", true},  {"42S02", true},  {"42S11", true},  {"42S12", true},
    {"42S21", true},  {"42S22", true},  {"44000", false}, {"HY000", false}, {"HY001", false},
    {"HY003", false}, {"HY004", false}, {"HY007", false}, {"HY008", false}, {"HY009", false},
    {"HY010", false}, {"HY011", false}, {"HY012", false}, {"HY013", false}, {"HY014", false},
    {"HY015", false}, {"HY016", false}, {"HY017", false}, {"HY018", false}, {"HY019", false},
    {"HY020", false}, {"HY021", false}, {"HY024", false}, {"HY090", false}, {"HY091", false},
    {"HY092", false}, {"HY095", true},  {"HY096", false}, {"HY097", true},  {"HY098", true},
    {"HY099", true},  {"HY100", true},  {"HY101", true},  {"HY103", false}, {"HY104", false},
    {"HY105", true},  {"HY106", false}, {"HY107", true},  {"HY109", true},  {"HY110", true},
    {"HY111", true},  {"HYC00", false}, {"HYT00", true},  {"HYT01", true},  {"IM007", true},
    {"IM008", true},  {"IM009", false},
};

// The function-local static is initialised once even when threads arrive together, and the map is
// const afterwards, so lookups need no lock.
const std::map<std::string, std::string>& GetOdbc2Map()
{
    static const std::map<std::string, std::string> s_map = [] {
        std::map<std::string, std::string> map;
        // Some ODBC 2 names stand here too, such as 37000 and S1T00, so that they come back
        // unchanged instead of falling to S1000.
        for (const char* same :
             {"01000", "01002", "01004", "01006", "01S00", "01S01", "01S02", "01S03", "01S04",
              "01S05", "07001", "07006", "08001", "08002", "08003", "08004", "08007", "08S01",
              "21000", "21S01", "21S02", "22001", "22003", "22005", "22008", "22012", "22026",
              "23000", "24000", "25000", "28000", "34000", "37000", "3C000", "40001", "42000",
              "70100", "S1002", "S1094", "S1108", "S1T00", "IM007", "IM008", "IM009"})
        {
            map[same] = same;
        }
        // Specific warnings collapse into the general one, the same answer MapToOdbc2 gives for an
        // unlisted state beginning with 01.
        for (const char* warning : {"01001", "01003", "01007", "01S06", "01S07", "01S08", "01S09"})
        {
            map[warning] = "01000";
        }
        // The general error takes these, as it does an unlisted state outside class 01.
        for (const char* general :
             {"07002", "07S01", "22002", "22015", "22019", "22025", "25S01", "25S02", "25S03", "3D000",
              "3F000", "40003", "44000", "HY000", "HY007", "HY013", "HY014", "HY016", "HY017", "HY020",
              "HY021", "HY024"})
        {
            map[general] = "S1000";
        }
        // States that ODBC 3 renamed go back to their ODBC 2 names; both
        // time-outs are ODBC 2's one.
        map["22018"] = "22005";
        map["22007"] = "22008";
        map["HY019"] = "22003";
        map["HY018"] = "70100";
        map["HYT00"] = "S1T00";
        map["HYT01"] = "S1T00";
        map["07005"] = "24000";
        map["07009"] = "S1002";
        for (const char* table : {"42S01", "42S02", "42S11", "42S12", "42S21", "42S22"})
        {
            // Skips the three characters 42S, so 42S02 becomes S0002.
            map[table] = std::string("S00") + (table + 3);
        }
        for (const char* hy :
             {"HY001", "HY003", "HY004", "HY008", "HY009", "HY010", "HY011", "HY012", "HY015", "HY090",
              "HY091", "HY092", "HY093", "HY095", "HY096", "HY097", "HY098", "HY099", "HY100", "HY101",
              "HY103", "HY104", "HY105", "HY106", "HY107", "HY109", "HY110", "HY111", "HYC00"})
        {
            // Replaces the HY prefix by S1: HY010 becomes S1010 and HYC00 becomes S1C00.
            map[hy] = std::string("S1") + (hy + 2);
        }
        return map;
    }();
    return s_map;
}

} // namespace

// A negative number, or one from DIAG_STATE_COUNT up, becomes the general error, which keeps
// GetSqlState's array index in range.
DiagState SqlStateTable::ClampToTable(int32_t diagState) noexcept
{
    return ((0 <= diagState) && (diagState < DIAG_STATE_COUNT)) ? static_cast<DiagState>(diagState)
                                                                : DIAG_HY000;
}

const char* SqlStateTable::GetSqlState(int32_t diagState) noexcept
{
    return SQL_STATES[ClampToTable(diagState)].m_sqlState;
}

// The range tests come before the array access and stop it for an unknown number, which answers
// false.
bool SqlStateTable::IsOdbcDefined(int32_t diagState) noexcept
{
    return (0 <= diagState) && (diagState < DIAG_STATE_COUNT) && SQL_STATES[diagState].m_isOdbcDefined;
}

std::string SqlStateTable::MapToOdbc2(const std::string& sqlState)
{
    const auto& map = GetOdbc2Map();
    const auto found = map.find(sqlState);
    if (map.end() != found)
    {
        return found->second;
    }
    // An unlisted 01S99 gives 01000 and an unlisted HZ000 gives S1000. An empty or one-character
    // string compares unequal to 01 and so gives S1000 as well.
    return (0 == sqlState.compare(0, 2, "01")) ? "01000" : "S1000";
}

} // namespace ODBC
} // namespace Orvel
