#pragma once

#include <string>

#include <sqltypes.h>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DriverSupport {

// A text as the installer functions take it: NUL-terminated UTF-16, or a
// null pointer for NULL. Made in the call's argument list, it lives until the
// call returns.
class DSInstallerArgument
{
public:
    explicit DSInstallerArgument(const Support::orvel_wstring& text)
        : m_text(text.ToStdWString()), m_isNull(text.IsNull())
    {}

    operator const SQLWCHAR*() const
    {
        return m_isNull ? nullptr : reinterpret_cast<const SQLWCHAR*>(m_text.c_str());
    }

private:
    std::u16string m_text;
    bool m_isNull;
};

} // namespace DriverSupport
} // namespace Orvel
