#pragma once

#include <cstdint>
#include <map>

#include "ODBC/Attributes.h"

namespace Orvel {
namespace ODBC {

class ConnectionAttributes;
class IStatementAttributeOwner;

// The attributes of one statement. The cursor options, the asynchronous
// switch and a few others are kept here; the query timeout, maximum rows,
// maximum length and retrieve-data switch live in the data store's
// statement, which may substitute a nearby value (kept until the cursor
// closes); the binding attributes are header fields of the statement's
// descriptors. Listens to its connection's store for statement attributes
// set there.
class StatementAttributes : public Attributes
{
public:
    // Starts from the connection's statement defaults and registers on its store.
    StatementAttributes(IStatementAttributeOwner& statement, ConnectionAttributes& connectionAttributes);
    ~StatementAttributes() override;

    void OnParentAttributeChanged(int32_t attribute, uint64_t value, int32_t length) override;
    void GetAttribute(int32_t attribute, void* out, int32_t bufferLength, int32_t* outLength) override;
    void SetAttribute(int32_t attribute, uint64_t value, int32_t length) override;

    // A copy of the value as stored here or in the data store: the
    // connection's thread may set it meanwhile.
    Support::AutoPtr<Support::AttributeData> GetAttributeValue(int32_t attribute);
    bool IsCustomAttribute(int32_t attribute);
    // "InvalidAttrIdent" (HY092) when the data store does not claim the id.
    int32_t GetCustomAttributeType(int32_t attribute);

    // Hands every value the data store replaced back to it; called when the
    // cursor closes.
    void RestorePreviousValues();

private:
    Support::AutoPtr<Support::AttributeData> LookUp(int32_t attribute);
    void SetInDataStore(int32_t attribute, Support::AutoPtr<Support::AttributeData> data);

    IStatementAttributeOwner& m_statement;
    ConnectionAttributes& m_connectionAttributes;
    std::map<int32_t, Support::AutoPtr<Support::AttributeData>> m_previousValues;
};

} // namespace ODBC
} // namespace Orvel
