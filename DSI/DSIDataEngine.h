#pragma once

#include <cstdint>
#include <vector>

#include "DSI/IDataEngine.h"

namespace Orvel {
namespace DSI {

class IStatement;

// The data-engine base: the whole catalog road (arguments to filters and
// restrictions, the data store's source, the column set, the metadata
// result). Preparing SQL and producing catalog rows are the data store's.
class DSIDataEngine : public IDataEngine
{
public:
    // Reads the client kind and the application's ODBC version from the
    // statement's environment; a missing property throws the environment's
    // "DSIEnvPropNotFound".
    explicit DSIDataEngine(IStatement* parentStatement);

    Support::AutoPtr<IResult> MakeNewMetadataResult(int32_t tableId,
                                                    const std::vector<Support::Variant>& arguments,
                                                    const Support::orvel_wstring& patternEscape,
                                                    const Support::orvel_wstring& identifierQuote,
                                                    bool metadataId) override;
    void SetDirectExecution() override { m_isDirectExecution = true; }
    Support::AutoPtr<IResult> CreateMetadataResult(int32_t tableId,
                                                   const DSIMetadataRestrictions& restrictions,
                                                   Support::AutoPtr<DSIMetadataSource> source,
                                                   Support::AutoVector<DSIMetadataColumn>& columns,
                                                   Support::AutoVector<IMetadataFilter>& filters) override;
    bool IsOdbc3Behavior() override { return m_isOdbc3Behavior; }

    // Whether the driver filters catalog rows itself (driver property 22 is 1).
    bool IsDriverProperty22Set();

    // The arguments of SQLGetTypeInfo as 16-bit type codes in the form of the
    // application's ODBC version; a client of kind 3 always asks for all types.
    std::vector<Support::Variant> AdjustTypeInfoArguments(const std::vector<Support::Variant>& arguments,
                                                          int32_t clientKind);
    // Date and time type codes in the form of the application's ODBC version.
    int16_t MapDateTimeTypeCode(int16_t code);

    bool IsDirectExecution() const noexcept { return m_isDirectExecution; }

    // Whether a host program's path is that of the host whose statistics
    // results get NULL sort orders (case-sensitive).
    static bool IsNullAscOrDescHost(const Support::orvel_wstring& executablePath);

protected:
    IStatement* GetParentStatement() const noexcept { return m_parentStatement; }
    // Answers as for an application of ODBC 3 (true) or ODBC 2 (false).
    void SetOdbc3Behavior(bool odbc3) noexcept { m_isOdbc3Behavior = odbc3; }

private:
    IStatement* m_parentStatement;
    bool m_isDirectExecution;
    int32_t m_clientKind;
    bool m_isOdbc3Behavior;
};

// The client kind of an OLE DB front end, which gets the OLE DB forms of the
// catalog results.
constexpr int32_t CLIENT_KIND_OLE_DB = 3;

} // namespace DSI
} // namespace Orvel
