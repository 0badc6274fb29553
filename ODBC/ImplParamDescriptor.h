#pragma once

#include <cstdint>
#include <vector>

#include "DSI/IParameterRegistrar.h"
#include "ODBC/Descriptor.h"
#include "ODBC/DescriptorRecords.h"
#include "ODBC/ImplParamDescRecord.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace DSI {
class IQueryExecutor;
} // namespace DSI

namespace ODBC {

class ParameterRegistrationSource;
class PushedInputParameterSource;

// The implementation parameter descriptor (IPD): one ImplParamDescRecord per
// parameter, slot i for parameter i (slot 0 stays empty), written by the
// application or by the data store when it describes a prepared statement.
class ImplParamDescriptor : public Descriptor
{
public:
    ImplParamDescriptor(uintptr_t handle, Connection& connection, HandleDiagnostics& parentDiagnostics);
    ~ImplParamDescriptor() override;

    void GetField(HandleDiagnostics* diagnostics, int16_t recordNumber, int16_t fieldId, void* value,
                  int32_t bufferLength, int32_t* stringLength, bool lengthsInCharacters) override;
    void SetField(int16_t recordNumber, int16_t fieldId, void* value, int32_t bufferLength) override;
    void SetFieldValue(int16_t recordNumber, int16_t fieldId, void* value, int32_t bufferLength) override;
    bool HasRecord(int16_t recordNumber) override;
    void DropRecord(int16_t recordNumber) override;
    void CopyFrom(Descriptor& source) override;
    void GetRecord(HandleDiagnostics* diagnostics, int16_t recordNumber, SQLWCHAR* name, int16_t bufferLength,
                   int16_t* stringLength, int16_t* type, int16_t* subType, SQLLEN* length, int16_t* precision,
                   int16_t* scale, int16_t* nullable) override;
    void SetRecord(int16_t recordNumber, int16_t type, int16_t subType, SQLLEN length, int16_t precision,
                   int16_t scale, void* data, SQLLEN* stringLength, SQLLEN* indicator) override;
    void CheckFieldWritable(int16_t fieldId) override;
    bool IsHeaderField(int16_t fieldId) override;

    // ---- For preparation and execution ----
    // The record, or null when the slot is empty or outside the vector.
    ImplParamDescRecord* GetRecord(int16_t recordNumber);
    // The record, the default record for an empty slot inside the vector,
    // else NoDataException "DescRecNotFound".
    ImplParamDescRecord& GetRecordOrDefault(int16_t recordNumber);
    // The record, made when missing; growing the vector sets COUNT.
    ImplParamDescRecord& GetOrCreateRecord(int16_t recordNumber);
    // No records, COUNT 0: what a prepare starts from before the data store
    // describes the parameters.
    void ResetRecords();
    // As AppDescriptor::CheckRecordsSequential.
    void CheckRecordsSequential(uint16_t count);
    // Lets the data store describe the parameters (registration is allowed
    // only during the call), then checks every record's consistency.
    void PopulateParameters(DSI::IQueryExecutor& queryExecutor);
    // After the statement was planned anew: the records the data store
    // described follow its new description; those whose description the
    // application set (SQLBindParameter, SQLSetDescField, SQLSetDescRec,
    // SQLCopyDesc) stay the application's.
    void DescribeParametersAgain(DSI::IQueryExecutor& queryExecutor);
    // Called back by the data store during PopulateParameters. Number 0
    // throws CallbackException "InvalidParamRegistIndex", outside
    // PopulateParameters BadStateException "ParamRegistNotPermit".
    DSI::IParameterSource* RegisterParameter(uint16_t parameterNumber);
    // A source holding one piece of data at execution for an existing
    // record; owned by the caller.
    Support::AutoPtr<PushedInputParameterSource> CreatePushedInputSource(uint16_t parameterNumber);
    // Whether the data store described the parameters since the last reset.
    bool IsDescribed() const { return m_isDescribed; }

    const DescriptorHeader& GetHeader() const { return m_header; }

private:
    // The object handed to the data store while it describes parameters.
    class Registrar : public DSI::IParameterRegistrar
    {
    public:
        explicit Registrar(ImplParamDescriptor& owner) : m_owner(owner) {}
        DSI::IParameterSource* RegisterParameter(uint16_t parameterNumber) override
        {
            return m_owner.RegisterParameter(parameterNumber);
        }

    private:
        ImplParamDescriptor& m_owner;
    };

    Registrar m_registrar;
    DescriptorRecords<ImplParamDescRecord> m_records;
    ImplParamDescRecord m_defaultRecord;
    bool m_isRegistrationPermitted = false;
    std::vector<Support::AutoPtr<ParameterRegistrationSource>> m_registrationSources;
    // While DescribeParametersAgain runs: the application's records are
    // kept, and what the data store says of them goes to a scratch record.
    bool m_isKeepingApplicationRecords = false;
    std::vector<Support::AutoPtr<ImplParamDescRecord>> m_scratchRecords;
    bool m_isDescribed = false;
};

} // namespace ODBC
} // namespace Orvel
