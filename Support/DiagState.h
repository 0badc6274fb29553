#pragma once

#include <cstdint>

namespace Orvel {
namespace Support {

// Diagnostic state of an error or warning: an index into the ODBC 3.x
// SQLSTATE list, each enumerator named after its SQLSTATE. Values 0 to 14
// (class "01") are warnings. DIAG_HY000 (general error) is the default of
// every exception that is not given a state.
enum DiagState : int32_t
{
    DIAG_01000 = 0,
    DIAG_01001 = 1,
    DIAG_01002 = 2,
    DIAG_01003 = 3,
    DIAG_01004 = 4,
    DIAG_01006 = 5,
    DIAG_01007 = 6,
    DIAG_01S00 = 7,
    DIAG_01S01 = 8,
    DIAG_01S02 = 9,
    DIAG_01S05 = 10,
    DIAG_01S06 = 11,
    DIAG_01S07 = 12,
    DIAG_01S08 = 13,
    DIAG_01S09 = 14,
    DIAG_07001 = 15,
    DIAG_07002 = 16,
    DIAG_07005 = 17,
    DIAG_07006 = 18,
    DIAG_07009 = 19,
    DIAG_07S01 = 20,
    DIAG_08001 = 21,
    DIAG_08002 = 22,
    DIAG_08003 = 23,
    DIAG_08004 = 24,
    DIAG_08007 = 25,
    DIAG_08S01 = 26,
    DIAG_21000 = 27,
    DIAG_21S01 = 28,
    DIAG_21S02 = 29,
    DIAG_22001 = 30,
    DIAG_22002 = 31,
    DIAG_22003 = 32,
    DIAG_22007 = 33,
    DIAG_22008 = 34,
    DIAG_22012 = 35,
    DIAG_22015 = 36,
    DIAG_22018 = 37,
    DIAG_22019 = 38,
    DIAG_22025 = 39,
    DIAG_22026 = 40,
    DIAG_23000 = 41,
    DIAG_24000 = 42,
    DIAG_25000 = 43,
    DIAG_25S01 = 44,
    DIAG_25S02 = 45,
    DIAG_25S03 = 46,
    DIAG_28000 = 47,
    DIAG_34000 = 48,
    DIAG_3C000 = 49,
    DIAG_3D000 = 50,
    DIAG_3F000 = 51,
    DIAG_40001 = 52,
    DIAG_40002 = 53,
    DIAG_40003 = 54,
    DIAG_42000 = 55,
    DIAG_42S01 = 56,
    DIAG_42S02 = 57,
    DIAG_42S11 = 58,
    DIAG_42S12 = 59,
    DIAG_42S21 = 60,
    DIAG_42S22 = 61,
    DIAG_44000 = 62,
    DIAG_HY000 = 63,
    DIAG_HY001 = 64,
    DIAG_HY003 = 65,
    DIAG_HY004 = 66,
    DIAG_HY007 = 67,
    DIAG_HY008 = 68,
    DIAG_HY009 = 69,
    DIAG_HY010 = 70,
    DIAG_HY011 = 71,
    DIAG_HY012 = 72,
    DIAG_HY013 = 73,
    DIAG_HY014 = 74,
    DIAG_HY015 = 75,
    DIAG_HY016 = 76,
    DIAG_HY017 = 77,
    DIAG_HY018 = 78,
    DIAG_HY019 = 79,
    DIAG_HY020 = 80,
    DIAG_HY021 = 81,
    DIAG_HY024 = 82,
    DIAG_HY090 = 83,
    DIAG_HY091 = 84,
    DIAG_HY092 = 85,
    DIAG_HY095 = 86,
    DIAG_HY096 = 87,
    DIAG_HY097 = 88,
    DIAG_HY098 = 89,
    DIAG_HY099 = 90,
    DIAG_HY100 = 91,
    DIAG_HY101 = 92,
    DIAG_HY103 = 93,
    DIAG_HY104 = 94,
    DIAG_HY105 = 95,
    DIAG_HY106 = 96,
    DIAG_HY107 = 97,
    DIAG_HY109 = 98,
    DIAG_HY110 = 99,
    DIAG_HY111 = 100,
    DIAG_HYC00 = 101,
    DIAG_HYT00 = 102,
    DIAG_HYT01 = 103,
    DIAG_IM007 = 104,
    DIAG_IM008 = 105,
    DIAG_IM009 = 106,
};

// Number of states: DIAG_01000 to DIAG_IM009.
constexpr int32_t DIAG_STATE_COUNT = 107;

// True for the warning states (SQLSTATE class "01").
constexpr bool IsWarningState(DiagState state)
{
    return (0 <= state) && (state <= DIAG_01S09);
}

// True for the data exceptions (SQLSTATE class "22"): a value refused, such
// as an overflow, a division by zero or text that is no number.
constexpr bool IsDataExceptionState(DiagState state)
{
    return (DIAG_22001 <= state) && (state <= DIAG_22026);
}

} // namespace Support
} // namespace Orvel
