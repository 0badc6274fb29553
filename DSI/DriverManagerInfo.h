#pragma once

#include <cstdint>
#include <string>

namespace Orvel {
namespace DSI {

// The Driver Manager that loaded the driver, as the ODBC layer logs it at
// start-up ("Detected Driver Manager: name, version").
class DriverManagerInfo
{
public:
    // The defaults, then "unixODBC" when the process has unixODBC's entry points.
    DriverManagerInfo();

    const std::string& GetName() const noexcept { return m_name; }
    const std::string& GetVersion() const noexcept { return m_version; }
    const std::string& GetDetail() const noexcept { return m_detail; }
    int32_t GetKind() const noexcept { return m_kind; }

private:
    std::string m_name;
    std::string m_version;
    std::string m_detail;
    int32_t m_kind;
};

} // namespace DSI
} // namespace Orvel
