#pragma once

#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtDataEngineContext;

// A connection property's text, read once when the node is built and
// delivered at every evaluation in the encoding of the caller's holder, from
// the request's offset and at most its maximum size (true while bytes
// remain). A NULL text is SQL NULL; the empty text is not.
class ETConnectionPropertyFn : public ETNullaryFn
{
public:
    bool RetrieveData(ETDataRequest& request) final;

    const Support::orvel_wstring& GetText() const noexcept { return m_text; }

protected:
    // The wide-string value of the context's connection property; a value
    // of another type raises "InvalidOperation".
    ETConnectionPropertyFn(DSIExtDataEngineContext* context, int32_t propertyId);

private:
    Support::orvel_wstring m_text;
};

// DATABASE: the connection's current catalog (property 22).
class ETDatabaseFn final : public ETConnectionPropertyFn
{
public:
    explicit ETDatabaseFn(DSIExtDataEngineContext* context);

    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"ETDatabaseFn"); }
};

// USER: the connection's user name (property 139).
class ETUserFn final : public ETConnectionPropertyFn
{
public:
    explicit ETUserFn(DSIExtDataEngineContext* context);

    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"ETUserFn"); }
};

} // namespace SQLEngine
} // namespace Orvel
