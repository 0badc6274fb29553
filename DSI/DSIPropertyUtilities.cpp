/*
 * Writes and reads groups of connection properties that together say whether a feature is
 * supported. Each setter goes straight to the connection's SetProperty, so its exceptions reach
 * the caller. The questions run inside Ask, which turns an exception into a logged "no". Setters
 * and questions must agree on the ids and on each value's type, since a question reads back what a
 * setter stored.
 */
#include "DSI/DSIPropertyUtilities.h"

#include "DSI/DSILogUtilities.h"
#include "DSI/IConnection.h"
#include "Support/ILogger.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace DSI {

using Support::AttributeData;
using Support::orvel_wstring;

namespace {

constexpr int32_t CATALOG_NAME = 9;
constexpr int32_t CATALOG_TERM = 11;
constexpr int32_t CATALOG_USAGE = 12;
constexpr int32_t ACCESS_MODE = 16;
constexpr int32_t DATA_SOURCE_READ_ONLY = 40;
constexpr int32_t MAX_SCHEMA_NAME_LEN = 81;
constexpr int32_t PROCEDURE_TERM = 96;
constexpr int32_t PROCEDURES = 97;
constexpr int32_t SCHEMA_TERM = 99;
constexpr int32_t SCHEMA_USAGE = 100;
constexpr int32_t TXN_CAPABLE = 136;

void SetText(IConnection* connection, int32_t propertyId, const char16_t* text)
{
    connection->SetProperty(propertyId, AttributeData::MakeNewWStringAttributeData(orvel_wstring(text)));
}

// A NULL text counts as empty.
bool HasText(IConnection* connection, int32_t propertyId)
{
    // Held in a local because text points into this value and must not outlive it.
    const Support::AutoPtr<AttributeData> value = connection->GetProperty(propertyId);
    const orvel_wstring* text = value->GetWStringValue();
    return (nullptr != text) && !text->IsEmpty();
}

bool IsNonZero(IConnection* connection, int32_t propertyId)
{
    // The temporary returned by GetProperty lives until the end of the full expression, so the
    // number is read before the value is freed.
    return 0 != connection->GetProperty(propertyId)->GetUInt32Value();
}

// Runs the question and returns its answer. functionName is the name the failure is logged under,
// as the lambda has none of its own.
template <typename Question> bool Ask(IConnection* connection, const char* functionName, Question question)
{
    try
    {
        return question();
    }
    catch (...)
    {
        // Getting the log or writing to it may throw as well; that is dropped so that the caller
        // still gets false.
        try
        {
            DSILogUtilities::LogCurrentFailure(connection->GetLog(), "Orvel::DSI", "DSIPropertyUtilities",
                                               functionName);
        }
        catch (...)
        {}
        return false;
    }
}

} // namespace

void DSIPropertyUtilities::SetCatalogSupport(IConnection* connection)
{
    SetText(connection, CATALOG_NAME, u"Y");
    SetText(connection, CATALOG_TERM, u"catalog");
    // HasCatalogSupport needs this to be non-zero, besides the two texts above being non-empty.
    connection->SetProperty(CATALOG_USAGE, AttributeData::MakeNewUInt32AttributeData(31));
}

void DSIPropertyUtilities::SetReadOnly(IConnection* connection, bool isReadOnly)
{
    connection->SetProperty(ACCESS_MODE, AttributeData::MakeNewUInt32AttributeData(0));
    // Only this text follows isReadOnly; the access mode above is set to 0 in both cases.
    SetText(connection, DATA_SOURCE_READ_ONLY, isReadOnly ? u"Y" : u"N");
}

// Switching support off writes an empty term and a usage of 0, either of which is enough to make
// HasSchemaSupport answer false.
void DSIPropertyUtilities::SetSchemaSupport(IConnection* connection, bool isSupported)
{
    SetText(connection, SCHEMA_TERM, isSupported ? u"schema" : u"");
    connection->SetProperty(SCHEMA_USAGE, AttributeData::MakeNewUInt32AttributeData(isSupported ? 31 : 0));
    // Stored as a 16-bit value, unlike the 32-bit usage above.
    connection->SetProperty(MAX_SCHEMA_NAME_LEN,
                            AttributeData::MakeNewUInt16AttributeData(isSupported ? 256 : 0));
}

void DSIPropertyUtilities::SetStoredProcedureSupport(IConnection* connection, bool isSupported)
{
    SetText(connection, PROCEDURE_TERM, isSupported ? u"procedure" : u"");
    SetText(connection, PROCEDURES, isSupported ? u"Y" : u"N");
}

void DSIPropertyUtilities::SetTransactionCapable(IConnection* connection, uint16_t capability)
{
    connection->SetProperty(TXN_CAPABLE, AttributeData::MakeNewUInt16AttributeData(capability));
}

bool DSIPropertyUtilities::HasCatalogSupport(IConnection* connection)
{
    return Ask(connection, "HasCatalogSupport", [connection]() {
        // Stops at the first property that fails the test, so later ones are not read.
        return HasText(connection, CATALOG_NAME) && HasText(connection, CATALOG_TERM) &&
               IsNonZero(connection, CATALOG_USAGE);
    });
}

bool DSIPropertyUtilities::HasSchemaSupport(IConnection* connection)
{
    return Ask(connection, "HasSchemaSupport", [connection]() {
        return HasText(connection, SCHEMA_TERM) && IsNonZero(connection, SCHEMA_USAGE);
    });
}

bool DSIPropertyUtilities::HasStoredProcedureSupport(IConnection* connection)
{
    return Ask(connection, "HasStoredProcedureSupport", [connection]() {
        // An empty term settles the answer before PROCEDURES is read.
        if (!HasText(connection, PROCEDURE_TERM))
        {
            return false;
        }
        const Support::AutoPtr<AttributeData> value = connection->GetProperty(PROCEDURES);
        const orvel_wstring* procedures = value->GetWStringValue();
        // The text must equal "Y", so the "N" written for no support counts as false although it
        // is not empty.
        return (nullptr != procedures) && (orvel_wstring(u"Y") == *procedures);
    });
}

} // namespace DSI
} // namespace Orvel
