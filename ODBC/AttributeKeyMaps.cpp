/*
 * Classifies numeric ODBC attribute ids and SQLGetInfo types by looking them up in constant
 * tables, giving the tag of the value, the data store's key for it, or a yes or no about how it is
 * handled. Apart from the environment kinds, the tables are function-local statics, and C++ makes
 * their initialisation thread-safe, which is why later reads need no lock. The class's methods are
 * thin wrappers: map lookups that give a value go through FindIn, small id sets through Contains,
 * and the two cursor checks are switches. Several tables list the same ids, and nothing here
 * compares them, so they have to be kept in step by hand.
 */
#include "ODBC/AttributeKeyMaps.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "ODBC/ODBCInternalException.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

typedef std::map<int32_t, int32_t> IdMap;

// Both ends belong to the range, so {2, 2} stands for the single id 2 and {3, 5} for 3, 4 and 5.
struct IdRange
{
    int32_t m_first;
    int32_t m_last;
};

// An id already in the map is overwritten, so if the ranges of two calls overlapped, the later
// call would win. A range whose first id is above its last adds nothing.
void AddKinds(IdMap& map, int32_t kind, std::initializer_list<IdRange> ranges)
{
    for (const IdRange& range : ranges)
    {
        // The test includes m_last, so m_last must stay below the int32_t maximum, or the
        // increment would overflow before the loop could stop.
        for (int32_t id = range.m_first; id <= range.m_last; ++id)
        {
            map[id] = kind;
        }
    }
}

// On a miss, value keeps what the caller put there, so the returned bool has to be checked before
// value is used.
bool FindIn(const IdMap& map, int32_t id, int32_t& value)
{
    const auto found = map.find(id);
    if (map.end() == found)
    {
        return false;
    }
    value = found->second;
    return true;
}

// Binary search needs ascending ids: one put out of order in a caller's list could be missed
// without any error. Negative ids therefore come first, as in {-2, -1, 2, 4}.
bool Contains(std::initializer_list<int32_t> sortedIds, int32_t id)
{
    return std::binary_search(sortedIds.begin(), sortedIds.end(), id);
}

// Holds 31 ids, 19 native unsigned integers and 12 pointers. The own-stored, inherited,
// descriptor-field and descriptor-handle sets further down split them without overlap (11 + 4 + 12
// + 4), so an id added here alone would be known yet belong to none of those sets.
const IdMap& StatementTypes()
{
    // The lambda lets the map be filled in loops and still be const afterwards; it runs only while
    // the static is initialised.
    static const IdMap s_map = [] {
        IdMap map;
        for (const int32_t id : {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 12, 14, 15, 18, 22, 27, 10014, -1, -2})
        {
            map[id] = AttributeData::TYPE_UINT_NATIVE;
        }
        for (const int32_t id : {17, 19, 20, 21, 23, 24, 25, 26, 10010, 10011, 10012, 10013})
        {
            map[id] = AttributeData::TYPE_POINTER;
        }
        return map;
    }();
    return s_map;
}

// Holds 14 ids: the 11 in ConnectionAttributeKeys plus the three that
// IsOwnStoredConnectionAttribute accepts. A new id needs a place in one of those two as well, or
// it has a kind but neither a key nor a place in the store.
const IdMap& ConnectionTypes()
{
    static const IdMap s_map = {
        {4, AttributeData::TYPE_UINT_NATIVE},   {101, AttributeData::TYPE_UINT32},
        {102, AttributeData::TYPE_UINT32},      {103, AttributeData::TYPE_UINT32},
        {108, AttributeData::TYPE_UINT32},      {109, AttributeData::TYPE_WSTRING},
        {111, AttributeData::TYPE_UINT_NATIVE}, {112, AttributeData::TYPE_UINT32},
        {113, AttributeData::TYPE_UINT32},      {115, AttributeData::TYPE_INT32},
        {117, AttributeData::TYPE_UINT32},      {1209, AttributeData::TYPE_UINT32},
        {10001, AttributeData::TYPE_UINT32},    {10014, AttributeData::TYPE_UINT32},
    };
    return s_map;
}

// The id is on the left and the key on the right, so 101 is found as key 16. Keys do not follow id
// order, and a new pair cannot be worked out from its neighbours.
const IdMap& ConnectionAttributeKeys()
{
    static const IdMap s_map = {{101, 16}, {115, 17}, {10001, 18}, {102, 19}, {1209, 20}, {113, 21},
                                {109, 22}, {103, 23}, {112, 24},   {111, 25}, {108, 26}};
    return s_map;
}

const IdMap& EnvironmentAttributeKeys()
{
    static const IdMap s_map = {{10001, 1}, {200, 3}, {203, 5}, {204, 6}};
    return s_map;
}

// Key numbers repeat between tables: key 1 belongs to 116 here, to 20 in ConnectionInfoKeys and to
// 10001 in EnvironmentAttributeKeys. A key therefore has to stay with the lookup that found it.
const IdMap& DriverInfoKeys()
{
    static const IdMap s_map = {{116, 1}, {10021, 2}, {6, 3},    {77, 4},     {7, 5},
                                {84, 6},  {152, 11},  {166, 13}, {10000, 16}, {10023, 28}};
    return s_map;
}

const IdMap& EnvironmentInfoKeys()
{
    static const IdMap s_map = {{0, 2}};
    return s_map;
}

// No type here is also in DriverInfoKeys or EnvironmentInfoKeys, so the order of the three lookups
// does not change which key is found. Keep it so when adding a pair, or the order starts to
// matter. A type can be missing from all three and still have a kind, as 2 does.
const IdMap& ConnectionInfoKeys()
{
    static const IdMap s_map = {
        {1, 74},     {11, 150},  {13, 101},  {14, 151},   {15, 91},    {16, 22},   {17, 41},    {18, 42},
        {19, 2},     {20, 1},    {21, 97},   {22, 15},    {23, 37},    {24, 38},   {25, 40},    {26, 45},
        {27, 55},    {28, 57},   {29, 58},   {30, 68},    {31, 75},    {32, 81},   {33, 78},    {34, 66},
        {35, 83},    {36, 86},   {37, 87},   {38, 94},    {39, 99},    {40, 96},   {41, 10},    {42, 11},
        {45, 132},   {46, 136},  {47, 139},  {48, 27},    {49, 90},    {50, 104},  {51, 131},   {52, 135},
        {53, 106},   {54, 107},  {55, 108},  {56, 109},   {57, 111},   {58, 112},  {59, 113},   {60, 114},
        {61, 115},   {62, 119},  {63, 120},  {64, 121},   {65, 122},   {66, 123},  {67, 124},   {68, 125},
        {69, 126},   {70, 127},  {71, 118},  {72, 137},   {73, 61},    {74, 28},   {75, 88},    {82, 7},
        {85, 89},    {86, 6},    {87, 14},   {88, 56},    {89, 62},    {90, 93},   {91, 100},   {92, 12},
        {93, 98},    {94, 102},  {95, 105},  {96, 138},   {97, 69},    {98, 70},   {99, 71},    {100, 72},
        {101, 73},   {102, 77},  {103, 80},  {104, 79},   {105, 82},   {106, 84},  {107, 85},   {108, 67},
        {109, 133},  {110, 134}, {112, 65},  {113, 63},   {114, 8},    {115, 92},  {117, 5},    {118, 103},
        {119, 43},   {120, 140}, {121, 141}, {122, 128},  {123, 117},  {124, 116}, {125, 129},  {126, 130},
        {127, 29},   {128, 30},  {129, 31},  {130, 32},   {131, 33},   {132, 34},  {133, 35},   {134, 36},
        {136, 47},   {137, 48},  {138, 49},  {139, 50},   {140, 51},   {141, 52},  {142, 53},   {143, 54},
        {144, 142},  {145, 143}, {146, 144}, {147, 145},  {148, 59},   {149, 146}, {150, 147},  {151, 148},
        {153, 95},   {154, 149}, {155, 154}, {156, 155},  {157, 156},  {158, 159}, {159, 157},  {160, 158},
        {161, 160},  {162, 161}, {163, 162}, {164, 163},  {165, 164},  {167, 152}, {168, 153},  {169, 4},
        {170, 44},   {172, 60},  {173, 110}, {10001, 39}, {10002, 46}, {10003, 9}, {10004, 13}, {10005, 76},
        {10022, 64},
    };
    return s_map;
}

// Covers 0 to 173 without a gap, plus 10000 to 10005 and 10021 to 10023. No id falls under two
// kinds, so the order of the calls does not matter. To change the kind of one type, split its old
// range: taking 50 out of {48, 72} leaves {48, 49} and {51, 72}.
const IdMap& InfoKinds()
{
    static const IdMap s_map = [] {
        IdMap map;
        AddKinds(map, AttributeData::TYPE_WSTRING,
                 {{2, 2},     {6, 7},     {10, 11},       {13, 14},      {16, 21},   {25, 25},
                  {27, 27},   {29, 29},   {36, 42},       {45, 45},      {47, 47},   {73, 73},
                  {77, 77},   {87, 87},   {89, 90},       {94, 94},      {103, 103}, {111, 111},
                  {113, 113}, {171, 171}, {10000, 10000}, {10002, 10004}});
        AddKinds(map, AttributeData::TYPE_UINT16,
                 {{0, 1},
                  {22, 24},
                  {28, 28},
                  {30, 35},
                  {46, 46},
                  {74, 75},
                  {84, 85},
                  {88, 88},
                  {93, 93},
                  {97, 101},
                  {106, 107},
                  {114, 114},
                  {116, 116},
                  {10005, 10005}});
        AddKinds(map, AttributeData::TYPE_UINT32,
                 {{26, 26},
                  {44, 44},
                  {48, 72},
                  {81, 82},
                  {91, 92},
                  {95, 96},
                  {102, 102},
                  {104, 105},
                  {108, 110},
                  {112, 112},
                  {115, 115},
                  {117, 134},
                  {136, 170},
                  {172, 173},
                  {10001, 10001},
                  {10021, 10023}});
        AddKinds(map, AttributeData::TYPE_INT32, {{8, 8}, {43, 43}, {78, 80}, {83, 83}, {86, 86}});
        AddKinds(map, AttributeData::TYPE_INT16, {{9, 9}, {12, 12}, {15, 15}});
        AddKinds(map, AttributeData::TYPE_UINT_NATIVE, {{3, 5}, {76, 76}, {135, 135}});
        return map;
    }();
    return s_map;
}

} // namespace

bool AttributeKeyMaps::FindStatementAttributeType(int32_t attribute, int32_t& type)
{
    return FindIn(StatementTypes(), attribute, type);
}

int32_t AttributeKeyMaps::GetAttributeValueType(int32_t attribute)
{
    int32_t type = 0;
    if (!FindStatementAttributeType(attribute, type))
    {
        throw ODBCInternalException(orvel_wstring(u"UnknownAttribute"),
                                    {NumberConverter::ConvertInt32ToWString(attribute)});
    }
    return type;
}

bool AttributeKeyMaps::IsStatementAttribute(int32_t attribute)
{
    return 0 != StatementTypes().count(attribute);
}

// Each of these ids is a native unsigned integer in StatementTypes, the type GetStatementDefault
// returns. An id added here gets the default 0 there unless that method is changed too.
bool AttributeKeyMaps::IsOwnStoredStatementAttribute(int32_t attribute)
{
    return Contains({-2, -1, 2, 4, 6, 7, 9, 12, 14, 15, 10014}, attribute);
}

bool AttributeKeyMaps::IsInheritedStatementAttribute(int32_t attribute)
{
    return Contains({0, 1, 3, 11}, attribute);
}

// Cuts across the storage sets: 14 is also own-stored, while 10012 and 10013 are also descriptor
// handles. It has to be asked in addition to those checks, not instead of them.
bool AttributeKeyMaps::IsReadOnlyStatementAttribute(int32_t attribute)
{
    return Contains({14, 10012, 10013}, attribute);
}

// The kinds are mixed: 5, 18, 22 and 27 are integers and the other eight are pointers.
bool AttributeKeyMaps::IsDescriptorFieldAttribute(int32_t attribute)
{
    return Contains({5, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}, attribute);
}

bool AttributeKeyMaps::IsDescriptorHandleAttribute(int32_t attribute)
{
    return Contains({10010, 10011, 10012, 10013}, attribute);
}

// Judges the value alone: an attribute without a case gets true even if its id is not in
// StatementTypes, so the id has to be checked separately. All 64 bits are compared, so stray high
// bits make an otherwise accepted 0 or 1 fail.
bool AttributeKeyMaps::IsValidStatementValue(int32_t attribute, uint64_t value)
{
    switch (attribute)
    {
    case SQL_ATTR_CURSOR_SENSITIVITY:
        // The default, "unspecified", is in force until insensitive is asked for.
        return (SQL_UNSPECIFIED == value) || (SQL_INSENSITIVE == value);
    // 1 is SQL_CONCUR_READ_ONLY.
    case SQL_ATTR_CONCURRENCY:
        return 1 == value;
    // 0 is the ODBC value for non-scrollable, for bookmarks off and for a forward-only cursor, so
    // the three share one test.
    case SQL_ATTR_CURSOR_SCROLLABLE:
    case SQL_ATTR_USE_BOOKMARKS:
    case SQL_ATTR_CURSOR_TYPE:
        return 0 == value;
    case SQL_ATTR_ASYNC_ENABLE:
        return (0 == value) || (1 == value);
    default:
        return true;
    }
}

// Meant for a value that IsValidStatementValue has refused: the cursor type gets true even for 0,
// which that method accepts. For concurrency, 1 is valid, 2 to 4 are substituted, and 5 is
// neither.
bool AttributeKeyMaps::IsSubstitutedStatementValue(int32_t attribute, uint64_t value)
{
    switch (attribute)
    {
    case SQL_ATTR_CURSOR_TYPE:
        return true;
    case SQL_ATTR_CONCURRENCY:
        return (SQL_CONCUR_LOCK == value) || (SQL_CONCUR_ROWVER == value) || (SQL_CONCUR_VALUES == value);
    case SQL_ATTR_CURSOR_SCROLLABLE:
        return SQL_SCROLLABLE == value;
    case SQL_ATTR_CURSOR_SENSITIVITY:
        return SQL_SENSITIVE == value;
    default:
        return false;
    }
}

uint64_t AttributeKeyMaps::GetStatementDefault(int32_t attribute)
{
    // Without this test an attribute kept elsewhere, such as 0 or 17, would get a plausible
    // default of 0. The defaults returned below all pass IsValidStatementValue.
    if (!IsOwnStoredStatementAttribute(attribute))
    {
        throw ODBCInternalException(orvel_wstring(u"ObtainDefaultStmtAttrValueFailed"));
    }
    // Concurrency read-only, rowset size 1; everything else 0.
    return ((SQL_ATTR_CONCURRENCY == attribute) || (SQL_ROWSET_SIZE == attribute)) ? 1 : 0;
}

bool AttributeKeyMaps::FindConnectionAttributeType(int32_t attribute, int32_t& type)
{
    return FindIn(ConnectionTypes(), attribute, type);
}

bool AttributeKeyMaps::IsOwnStoredConnectionAttribute(int32_t attribute)
{
    return Contains({4, 117, 10014}, attribute);
}

// Both ids also have a key in ConnectionAttributeKeys, so finding a key does not mean that the
// attribute may be set.
bool AttributeKeyMaps::IsReadOnlyConnectionAttribute(int32_t attribute)
{
    return Contains({1209, 10001}, attribute);
}

// Also false for the own-stored 4, 117 and 10014, so a miss does not by itself mean an unknown
// attribute.
bool AttributeKeyMaps::FindConnectionAttributeKey(int32_t attribute, int32_t& key)
{
    return FindIn(ConnectionAttributeKeys(), attribute, key);
}

std::map<int32_t, int32_t> AttributeKeyMaps::GetEnvironmentAttributeTypes()
{
    return {{200, AttributeData::TYPE_INT32},   {10001, AttributeData::TYPE_INT32},
            {201, AttributeData::TYPE_UINT32},  {202, AttributeData::TYPE_UINT32},
            {203, AttributeData::TYPE_WSTRING}, {204, AttributeData::TYPE_WSTRING}};
}

// 201 and 202 have a kind in GetEnvironmentAttributeTypes but no key, so they give false here.
bool AttributeKeyMaps::FindEnvironmentAttributeKey(int32_t attribute, int32_t& key)
{
    return FindIn(EnvironmentAttributeKeys(), attribute, key);
}

bool AttributeKeyMaps::FindDriverInfoKey(uint16_t infoType, int32_t& key)
{
    return FindIn(DriverInfoKeys(), infoType, key);
}

bool AttributeKeyMaps::FindEnvironmentInfoKey(uint16_t infoType, int32_t& key)
{
    return FindIn(EnvironmentInfoKeys(), infoType, key);
}

bool AttributeKeyMaps::FindConnectionInfoKey(uint16_t infoType, int32_t& key)
{
    return FindIn(ConnectionInfoKeys(), infoType, key);
}

bool AttributeKeyMaps::FindInfoValueKind(uint16_t infoType, int32_t& kind)
{
    return FindIn(InfoKinds(), infoType, kind);
}

int32_t AttributeKeyMaps::GetInfoValueKind(uint16_t infoType)
{
    int32_t kind = 0;
    if (!FindInfoValueKind(infoType, kind))
    {
        throw ErrorException(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidGetInfoField"),
                             {NumberConverter::ConvertUInt16ToWString(infoType)});
    }
    return kind;
}

} // namespace ODBC
} // namespace Orvel
