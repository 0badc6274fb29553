#include "ODBC/DataSourceValues.h"

#include <vector>

#include "ODBC/InstallerLibrary.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

constexpr int32_t FIRST_BUFFER_SIZE = 4096; // characters
constexpr int32_t LAST_BUFFER_SIZE = 16384;

// Reads one entry (or the key list for a NULL entry), doubling the buffer
// while the text fills it, up to the last size, whose read is used as it
// came back. The buffer keeps its size for the next read.
int32_t ReadEntry(const std::u16string& section, const SQLWCHAR* entry, std::vector<SQLWCHAR>& buffer)
{
    static const SQLWCHAR EMPTY[1] = {0};
    static const std::u16string FILE_NAME = u"odbc.ini";
    for (;;)
    {
        const int32_t size = static_cast<int32_t>(buffer.size());
        const int32_t count = InstallerLibrary::GetPrivateProfileString(
            reinterpret_cast<const SQLWCHAR*>(section.c_str()), entry, EMPTY, buffer.data(), size,
            reinterpret_cast<const SQLWCHAR*>(FILE_NAME.c_str()));
        if ((count < size - 1) || (size >= LAST_BUFFER_SIZE))
        {
            return count;
        }
        buffer.assign(static_cast<size_t>(size) * 2, 0);
    }
}

} // namespace

void DataSourceValues::ReadDataSourceValues(const orvel_wstring& dataSourceName,
                                            DSI::DSIConnSettingsMap& values)
{
    const std::u16string section = dataSourceName.ToStdWString();
    std::vector<SQLWCHAR> keys(FIRST_BUFFER_SIZE, 0);
    const int32_t keyCount = ReadEntry(section, nullptr, keys);
    if (keyCount <= 0)
    {
        return;
    }

    std::vector<SQLWCHAR> value(FIRST_BUFFER_SIZE, 0);
    size_t position = 0;
    const size_t end = static_cast<size_t>(keyCount);
    while ((position < end) && (0 != keys[position]))
    {
        const SQLWCHAR* key = &keys[position];
        size_t keyLength = 0;
        while ((position + keyLength < end) && (0 != key[keyLength]))
        {
            ++keyLength;
        }
        if (position + keyLength >= end)
        {
            break; // a key cut by the last read
        }
        const int32_t valueCount = ReadEntry(section, key, value);
        const orvel_wstring text(value.data(), (valueCount > 0) ? valueCount : 0);
        values[orvel_wstring(key, static_cast<int32_t>(keyLength))] = Variant(text);
        position += keyLength + 1;
    }
}

} // namespace ODBC
} // namespace Orvel
