/*
 * Supplies the constants that need construction at run time, each as a function-local static built
 * at the first call. This keeps them independent of the order in which source files are
 * initialised, and C++ makes concurrent first calls wait for one construction. The name functions
 * return a bare pointer to an array, so callers must keep their index below the matching count
 * constant.
 */
#include "CassandraODBC/DriverConstants.h"

#include "CassandraODBC/CassandraClient.h"

namespace Orvel {
namespace CassandraODBC {

using Support::orvel_wstring;

const ServerVersion& ServerVersion2_0()
{
    static const ServerVersion s_version = CassandraClient::SplitVersionString("2.0");
    return s_version;
}

const ServerVersion& ServerVersion3_0()
{
    static const ServerVersion s_version = CassandraClient::SplitVersionString("3.0");
    return s_version;
}

const orvel_wstring* AuthMechOptionNames()
{
    static const orvel_wstring s_names[AUTH_MECH_OPTION_COUNT] = {orvel_wstring(u"No Authentication"),
                                                                  orvel_wstring(u"User Name and Password")};
    return s_names;
}

const orvel_wstring* ConsistencyLevelNames()
{
    // The first eight names sit at the index equal to their consistency value, which lets
    // GetConsistencyLevelPosition return 0 to 7 unchanged; reordering them would break that.
    static const orvel_wstring s_names[CONSISTENCY_LEVEL_COUNT] = {
        orvel_wstring(u"ANY"),          orvel_wstring(u"ONE"),         orvel_wstring(u"TWO"),
        orvel_wstring(u"THREE"),        orvel_wstring(u"QUORUM"),      orvel_wstring(u"ALL"),
        orvel_wstring(u"LOCAL_QUORUM"), orvel_wstring(u"EACH_QUORUM"), orvel_wstring(u"LOCAL_ONE")};
    return s_names;
}

const orvel_wstring* LoadBalancingOptionNames()
{
    static const orvel_wstring s_names[LOAD_BALANCING_OPTION_COUNT] = {orvel_wstring(u"DC Aware"),
                                                                       orvel_wstring(u"Round Robin")};
    return s_names;
}

const orvel_wstring* QueryModeOptionNames()
{
    static const orvel_wstring s_names[QUERY_MODE_OPTION_COUNT] = {
        orvel_wstring(u"SQL"), orvel_wstring(u"CQL"), orvel_wstring(u"SQL with CQL fallback")};
    return s_names;
}

int32_t GetConsistencyLevelPosition(int32_t consistency)
{
    constexpr int32_t LOCAL_ONE = 10;
    // For example, 6 gives 6 (LOCAL_QUORUM) and 10 gives 9 - 1 = 8 (LOCAL_ONE), while 8, 9, 11 and
    // -1 give -1, which callers must test for before indexing.
    if ((0 <= consistency) && (consistency <= 7))
    {
        return consistency;
    }
    return (LOCAL_ONE == consistency) ? CONSISTENCY_LEVEL_COUNT - 1 : -1;
}

Support::CriticalSection& ClientCountLock()
{
    // Only the pointer is static, so no destructor is registered to run at exit.
    static Support::CriticalSection* s_lock = new Support::CriticalSection();
    return *s_lock;
}

} // namespace CassandraODBC
} // namespace Orvel
