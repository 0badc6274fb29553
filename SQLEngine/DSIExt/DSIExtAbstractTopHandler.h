#pragma once

#include <cstdint>

#include "SQLEngine/DSIExt/ITopHandler.h"

namespace Orvel {
namespace Support {
class IWarningListener;
}
namespace SQLEngine {

// The base of a data store's TOP handler: Passdown reads the row count (a
// literal, or a parameter whose value can be read) and hands it to
// PassdownTopN.
class DSIExtAbstractTopHandler : public ITopHandler
{
public:
    // The statement's listener (not owned), taken by the parameter's
    // conversion to a row count.
    explicit DSIExtAbstractTopHandler(Support::IWarningListener* warningListener)
        : m_warningListener(warningListener)
    {}

    // TOP ... PERCENT is "InvalidOperation" ("PassdownTopNPercent"). A
    // literal that is not an unsigned integer raises the number conversion's
    // error. A parameter that cannot be read during pass-down, is NULL, or
    // does not convert cleanly to an unsigned 8-byte integer is not passed
    // down (null).
    Support::SharedPtr<DSIExtResultSet> Passdown(AETop* top) override;

    virtual Support::SharedPtr<DSIExtResultSet> PassdownTopN(Support::SharedPtr<DSIExtResultSet> table,
                                                             uint64_t rowCount) = 0;
    virtual Support::SharedPtr<DSIExtResultSet> PassdownTopNPercent(Support::SharedPtr<DSIExtResultSet> table,
                                                                    uint64_t percent) = 0;

protected:
    Support::IWarningListener* GetWarningListener() const noexcept { return m_warningListener; }

private:
    Support::IWarningListener* m_warningListener;
};

} // namespace SQLEngine
} // namespace Orvel
