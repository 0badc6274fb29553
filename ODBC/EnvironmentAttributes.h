#pragma once

#include <cstdint>
#include <map>

#include "ODBC/Attributes.h"

namespace Orvel {
namespace ODBC {

class Environment;

// The attributes of one environment. Until SQL_ATTR_ODBC_VERSION has been
// set, every other attribute is a function-sequence error (HY010). The
// version, SQL_ATTR_OUTPUT_NTS and the two text attributes live in the data
// store's environment; the connection-pooling values here.
class EnvironmentAttributes : public Attributes
{
public:
    // ODBC 3.80 environment attributes that unixODBC's headers do not name.
    static constexpr int32_t ATTR_APPLICATION_KEY = 203;
    static constexpr int32_t ATTR_PRIVATE_DRIVER_LOCATION = 204;

    EnvironmentAttributes(Environment& environment, HandleDiagnostics& diagnostics);

    void OnParentAttributeChanged(int32_t attribute, uint64_t value, int32_t length) override;
    void GetAttribute(int32_t attribute, void* out, int32_t bufferLength, int32_t* outLength) override;
    // A version other than 2, 3 or 380 is refused (HY024) before anything is
    // stored, so the data store never holds a version the handle refused.
    void SetAttribute(int32_t attribute, uint64_t value, int32_t length) override;

    // SQL_ATTR_ODBC_VERSION as the data store holds it.
    Support::AttributeData* GetOdbcVersion();

private:
    Support::AttributeData* LookUp(int32_t attribute);

    Environment& m_environment;
    std::map<int32_t, int32_t> m_types;
    bool m_isOdbcVersionSet;
};

} // namespace ODBC
} // namespace Orvel
