/*
 * Delivers text properties of the connection as SQL values. The shared base copies the text when
 * the node is built and serves every retrieval from that copy, so a property changed later is not
 * seen; the derived classes only choose the property.
 */
#include "SQLEngine/Executor/ETree/Value/ETDatabaseFn.h"

#include "DSI/DSIConnection.h"
#include "DSI/DSITypeUtilities.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETDatabaseFn.cpp";
// The connection's user name (the information item SQL_USER_NAME).
constexpr int32_t CONNECTION_PROPERTY_USER_NAME = 139;
} // namespace

ETConnectionPropertyFn::ETConnectionPropertyFn(DSIExtDataEngineContext* context, int32_t propertyId)
{
    if (nullptr == context)
    {
        RaiseInvalidArgument("ETConnectionPropertyFn", SOURCE_UNIT, __LINE__);
    }
    const Support::orvel_wstring* text = context->GetConnectionProperty(propertyId)->GetWStringValue();
    // Without a text, m_text stays default-constructed, and retrieval passes it on in that state.
    if (nullptr != text)
    {
        m_text = *text;
    }
}

bool ETConnectionPropertyFn::RetrieveData(ETDataRequest& request)
{
    return DSI::DSITypeUtilities::OutputWStringData(m_text, request.GetData(), request.GetOffset(),
                                                    request.GetMaxSize());
}

ETDatabaseFn::ETDatabaseFn(DSIExtDataEngineContext* context)
    : ETConnectionPropertyFn(context, DSI::DSI_CONN_CURRENT_CATALOG)
{}

ETUserFn::ETUserFn(DSIExtDataEngineContext* context)
    : ETConnectionPropertyFn(context, CONNECTION_PROPERTY_USER_NAME)
{}

} // namespace SQLEngine
} // namespace Orvel
