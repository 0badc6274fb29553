/*
 * Maps encoding names to ids and ids to ICU names and sizes, all from constant tables and range
 * lists, so there is no state to lock or set up. A name goes through the registry's own tables
 * first and through ICU's aliases only when they do not know it. The size functions build on each
 * other: code-unit width and units per character give bytes per character and the bound for a
 * converted text. An id is the index into s_icuNames, and the extra names, the ranges and the
 * switch below repeat those numbers, so entries cannot be reordered or inserted in the middle.
 */
#include "Support/EncodingRegistry.h"

#include <initializer_list>
#include <utility>

#include <unicode/ucnv.h>

#include "Support/ErrorException.h"
#include "Support/StringUtilities.h"

namespace Orvel {
namespace Support {

namespace {

// ICU converter name of each id; constant-initialised, so usable from any
// static initialiser.
constexpr const char* s_icuNames[ENCODING_TYPE_COUNT] = {
    "UTF-8",                        // 0
    "UTF-16LE",                     // 1
    "UTF-16BE",                     // 2
    "UTF-32LE",                     // 3
    "UTF-32BE",                     // 4
    "latin1",                       // 5
    "cp1252",                       // 6
    "US-ASCII",                     // 7
    "ISO-8859-2",                   // 8
    "ISO-8859-3",                   // 9
    "ISO-8859-4",                   // 10
    "ISO-8859-5",                   // 11
    "ISO-8859-6",                   // 12
    "ISO-8859-7",                   // 13
    "ISO-8859-8",                   // 14
    "ISO-8859-9",                   // 15
    "ISO-8859-10",                  // 16
    "ISO_2022,locale=ja,version=1", // 17
    "SJIS",                         // 18
    "EUC-JP",                       // 19
    "ISO_646.irv:1991",             // 20
    "KS-C-5601",                    // 21
    "ISO_2022,locale=ko,version=0", // 22
    "EUC-KR",                       // 23
    "ISO_2022,locale=ja,version=0", // 24
    "ISO_2022,locale=ja,version=2", // 25
    "GB-2312",                      // 26
    "ISO-2022-CN",                  // 27
    "ISO-2022-CN-EXT",              // 28
    "ISO-8859-13",                  // 29
    "ISO-8859-14",                  // 30
    "ISO-8859-15",                  // 31
    "GBK",                          // 32
    "HP-ROMAN8",                    // 33
    "CP850",                        // 34
    "IBM852",                       // 35
    "IBM437",                       // 36
    "Windows-31J",                  // 37
    "GB2312",                       // 38
    "BIG5",                         // 39
    "macintosh",                    // 40
    "IBM037",                       // 41
    "IBM273",                       // 42
    "IBM277",                       // 43
    "IBM278",                       // 44
    "IBM280",                       // 45
    "IBM284",                       // 46
    "IBM285",                       // 47
    "IBM290",                       // 48
    "IBM297",                       // 49
    "IBM420",                       // 50
    "IBM424",                       // 51
    "IBM500",                       // 52
    "IBM851",                       // 53
    "IBM855",                       // 54
    "IBM857",                       // 55
    "IBM860",                       // 56
    "IBM861",                       // 57
    "IBM863",                       // 58
    "IBM864",                       // 59
    "IBM865",                       // 60
    "IBM869",                       // 61
    "IBM870",                       // 62
    "IBM871",                       // 63
    "IBM918",                       // 64
    "IBM1026",                      // 65
    "KOI8-R",                       // 66
    "HZ-GB-2312",                   // 67
    "IBM866",                       // 68
    "IBM775",                       // 69
    "IBM00858",                     // 70
    "IBM01140",                     // 71
    "IBM01141",                     // 72
    "IBM01142",                     // 73
    "IBM01143",                     // 74
    "IBM01144",                     // 75
    "IBM01145",                     // 76
    "IBM01146",                     // 77
    "IBM01147",                     // 78
    "IBM01148",                     // 79
    "IBM01149",                     // 80
    "IBM1047",                      // 81
    "cp1250",                       // 82
    "cp1251",                       // 83
    "cp1253",                       // 84
    "cp1254",                       // 85
    "cp1255",                       // 86
    "cp1256",                       // 87
    "cp1257",                       // 88
    "cp1258",                       // 89
    "windows-874",                  // 90
    "ibm-1250",                     // 91
    "ibm-5346",                     // 92
    "ibm-1251",                     // 93
    "ibm-5347",                     // 94
    "ibm-1252",                     // 95
    "ibm-5348",                     // 96
    "ibm-1253",                     // 97
    "ibm-5349",                     // 98
    "ibm-1254",                     // 99
    "ibm-5350",                     // 100
    "ibm-9447",                     // 101
    "ibm-5351",                     // 102
    "ibm-9448",                     // 103
    "ibm-5352",                     // 104
    "ibm-9449",                     // 105
    "ibm-5353",                     // 106
    "ibm-1258",                     // 107
    "ibm-5354",                     // 108
    "MS874",                        // 109
    "ibm-874",                      // 110
    "windows-949-2000",             // 111
    "ibm-1363_P11B-1998",           // 112
    "windows-936-2000",             // 113
    "ibm-1386",                     // 114
    "windows-950-2000",             // 115
    "ibm-1373",                     // 116
};

// Names accepted besides the ICU names.
struct ExtraName
{
    const char* m_name;
    // Index into s_icuNames, so the name stands for that entry's ICU converter.
    EncodingType m_encoding;
};

// Searched only after s_icuNames, so a name present in both would get the id from there. Several
// names may share an id: ISO-2022-JP-1 and JIS_Encoding both give 17.
constexpr ExtraName s_extraNames[] = {
    {"ISO-2022-JP-1", 17}, {"JIS_Encoding", 17}, {"SHIFT-JIS", 18},     {"ISO-646-IRV", 20},
    {"ISO-2022-KR", 22},   {"ISO-2022-JP", 24},  {"ISO-2022-JP-2", 25}, {"TIS-620", 90},
    {"WINDOWS-949", 111},  {"IBM-1363", 112},    {"WINDOWS-936", 113},  {"WINDOWS-950", 115},
};

// ASCII-only: the host's locale must never change how a name matches.
// The same name under ASCII case mapping; name may hold any bytes.
bool IsNameOf(const char* known, const std::string& name)
{
    // The loop ends at the shorter of the two texts, so known is not read past its terminator.
    size_t i = 0;
    for (; (i < name.size()) && ('\0' != known[i]); ++i)
    {
        if (StringUtilities::ToAsciiUpper(known[i]) != StringUtilities::ToAsciiUpper(name[i]))
        {
            return false;
        }
    }
    // Both texts must end together, or a prefix would match: "UTF" stops at i = 3, where known
    // still has "-8". A name with a zero byte inside fails as well, because its size counts that
    // byte.
    return (i == name.size()) && ('\0' == known[i]);
}

// Both ends of a range belong to it, so a single id is written twice, as in {34, 34}.
bool IsInRanges(EncodingType encoding, const std::initializer_list<std::pair<int, int>>& ranges)
{
    for (const auto& range : ranges)
    {
        if ((range.first <= encoding) && (encoding <= range.second))
        {
            return true;
        }
    }
    return false;
}

} // namespace

// A scan of the constant tables, first name first (ids, then the extra
// names): lookups are few (settings and the default encoding), and a scan
// builds nothing at start-up.
EncodingType EncodingRegistry::LookupName(const std::string& name)
{
    // Ids are tried in rising order, so if two entries had the same name the lower id would win.
    // For example, "CP1252" matches at id 6, while "shift-jis" passes through the whole table and
    // is found among the extra names as 18.
    for (EncodingType id = 0; id < ENCODING_TYPE_COUNT; ++id)
    {
        if (IsNameOf(s_icuNames[id], name))
        {
            return id;
        }
    }
    for (const ExtraName& extra : s_extraNames)
    {
        if (IsNameOf(extra.m_name, name))
        {
            return extra.m_encoding;
        }
    }
    return ENC_UNSET;
}

// The registry's own match is final: ICU is asked only about names that LookupName does not know,
// so an ICU alias cannot redirect a name from the tables.
EncodingType EncodingRegistry::GetEncodingType(const std::string& name)
{
    EncodingType encoding = LookupName(name);
    if (ENC_UNSET != encoding)
    {
        return encoding;
    }

    // ICU gets the name as given. Only U_FAILURE is a failure: an ambiguous
    // alias is a warning. Of the aliases that the registry knows, the lowest id
    // wins: ICU's alias order changes between versions (windows-1252 lists
    // ibm-5348 before cp1252), and the low ids are the plain code-page entries.
    UErrorCode status = U_ZERO_ERROR;
    const uint16_t aliasCount = ucnv_countAliases(name.c_str(), &status);
    // A failed count is not reported by itself. It skips the loop, encoding stays ENC_UNSET, and
    // the error at the end covers this case too.
    if (U_SUCCESS(status))
    {
        for (uint16_t i = 0; i < aliasCount; ++i)
        {
            // ICU functions do nothing when they are handed a failure status, so without this
            // reset one bad alias would make all the later ones fail.
            status = U_ZERO_ERROR;
            const char* alias = ucnv_getAlias(name.c_str(), i, &status);
            if (U_FAILURE(status) || (nullptr == alias))
            {
                continue;
            }
            const EncodingType aliasEncoding = LookupName(alias);
            // Keeps the smallest id seen so far. ENC_UNSET is -1 and would win a plain comparison,
            // so it is tested separately. With aliases ibm-5348 (96) and cp1252 (6), the result is
            // 6 in either order.
            if ((ENC_UNSET != aliasEncoding) && ((ENC_UNSET == encoding) || (aliasEncoding < encoding)))
            {
                encoding = aliasEncoding;
            }
        }
    }
    if (ENC_UNSET != encoding)
    {
        return encoding;
    }
    throw ErrorException(DIAG_HY000, COMPONENT_ID_SUPPORT, orvel_wstring(u"EncodingNotRecog"));
}

EncodingType EncodingRegistry::GetIcuDefaultEncoding()
{
    const char* name = ucnv_getDefaultName();
    // A std::string must not be built from a null pointer, so a missing default name is looked up
    // as an empty one.
    return GetEncodingType((nullptr == name) ? std::string() : std::string(name));
}

const char* EncodingRegistry::GetIcuName(EncodingType encoding)
{
    // The check must come before the indexing: ENC_UNSET is -1 and would read in front of the
    // table.
    return IsValid(encoding) ? s_icuNames[encoding] : nullptr;
}

// The result is never 0, even for ENC_UNSET, and GetMaxConvertedLength relies on that when it
// divides by it.
int32_t EncodingRegistry::GetCodeUnitWidth(EncodingType encoding)
{
    switch (encoding)
    {
    case ENC_UTF16_LE:
    case ENC_UTF16_BE:
        return 2;
    case ENC_UTF32_LE:
    case ENC_UTF32_BE:
        return 4;
    default:
        return 1;
    }
}

// UTF-32 (3 and 4) lies in the first range and gives 1. UTF-16 is in no range and gets 2, the two
// halves of a surrogate pair. Double-byte sets such as SJIS (18) also end at 2, as does an id
// outside the table.
int32_t EncodingRegistry::GetMaxCodeUnitsPerChar(EncodingType encoding)
{
    if (ENC_UTF8 == encoding)
    {
        return 4;
    }
    if (IsInRanges(encoding, {{3, 15},
                              {29, 31},
                              {34, 34},
                              {36, 36},
                              {40, 44},
                              {46, 50},
                              {52, 52},
                              {62, 62},
                              {66, 66},
                              {68, 69},
                              {82, 88}}))
    {
        return 1;
    }
    return 2;
}

// All the Unicode encodings come to 4 bytes by different ways: UTF-8 is 1 x 4, UTF-16 is 2 x 2 and
// UTF-32 is 4 x 1.
int32_t EncodingRegistry::GetMaxBytesPerChar(EncodingType encoding)
{
    return GetCodeUnitWidth(encoding) * GetMaxCodeUnitsPerChar(encoding);
}

// EncodingConverterFactory::Create copies US-ASCII bytes unchanged into the sets listed here. An
// EBCDIC id in the list would therefore yield wrong characters, whereas a set left out is merely
// converted through ICU.
bool EncodingRegistry::IsByteOrientedEncoding(EncodingType encoding)
{
    return IsInRanges(
        encoding,
        {{0, 0}, {5, 16}, {20, 20}, {29, 31}, {33, 36}, {40, 40}, {54, 61}, {68, 70}, {82, 83}, {85, 89}});
}

uint64_t EncodingRegistry::GetMaxConvertedLength(uint64_t byteLength, EncodingType source,
                                                 EncodingType target)
{
    // The division drops an incomplete unit at the end: 5 bytes of UTF-16 count as 2 units. Each
    // unit is then taken for a whole character, which errs on the high side where a character
    // needs several units.
    const uint64_t sourceUnits = byteLength / static_cast<uint64_t>(GetCodeUnitWidth(source));

    // The table's two units per character do not hold for EUC-JP (three-byte
    // characters) and the shifting encodings (ISO-2022, HZ), whose escape
    // sequences come on top: for them the bound is ICU's for a whole string,
    // (characters + 10) x ICU's most bytes per character.
    uint64_t icuMaxBytesPerChar = 0;
    switch (target)
    {
    case 19: // EUC-JP
        icuMaxBytesPerChar = 3;
        break;
    case 67: // HZ-GB-2312
        icuMaxBytesPerChar = 4;
        break;
    case 17:
    case 24:
    case 25: // ISO-2022-JP
        icuMaxBytesPerChar = 6;
        break;
    case 22: // ISO-2022-KR
    case 27:
    case 28: // ISO-2022-CN
        icuMaxBytesPerChar = 8;
        break;
    default:
        break;
    }
    if (0 != icuMaxBytesPerChar)
    {
        // Empty input needs nothing, so the allowance of 10 characters is left out for it.
        // Otherwise 4 bytes of UTF-16 into EUC-JP are 2 units, and (2 + 10) x 3 gives 36 bytes.
        return (0 == sourceUnits) ? 0 : (sourceUnits + 10) * icuMaxBytesPerChar;
    }
    // For example, 10 bytes of UTF-16 are 5 units and can need 5 x 4 x 1 = 20 bytes in UTF-8, and
    // 10 bytes of latin1 can need 10 x 2 x 2 = 40 bytes in UTF-16. The operands are widened first
    // so that the product is formed in 64 bits.
    return sourceUnits * static_cast<uint64_t>(GetMaxCodeUnitsPerChar(target)) *
           static_cast<uint64_t>(GetCodeUnitWidth(target));
}

} // namespace Support
} // namespace Orvel
