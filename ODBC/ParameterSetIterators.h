#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include <sql.h>

#include "DSI/IParamSetIterator.h"
#include "ODBC/OutputParamRetriever.h"
#include "ODBC/ParameterList.h"
#include "ODBC/ValueChunks.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"
#include "Support/EncodingConverter.h"
#include "Support/TypedDataWrapper/Conversions/ICToSqlConverter.h"

namespace Orvel {
namespace DSI {
class IParamSetStatusList;
} // namespace DSI

namespace ODBC {

class AppDescRecord;
class AppDescriptor;
class HandleDiagnostics;

// What both sides of an execution share: the APD's bound arrays, the sets
// the application does not ignore (SQL_DESC_ARRAY_STATUS_PTR), the current
// set and the positions of its elements.
class ParamSetIteratorBase : public DSI::IParamSetIterator
{
public:
    DSI::IParameterList& GetParameterList() override { return m_parameters; }
    int64_t GetCurrentParamSet() override { return m_currentSet; }
    uint64_t GetParamSetCount() override { return m_setsToProcess; }
    bool IsEmpty() override { return 0 == m_parameters.GetSize(); }

protected:
    // The APD's bind offset is read once, here.
    ParamSetIteratorBase(AppDescriptor& apd, ParameterList& parameters, HandleDiagnostics& diagnostics);

    // Moves past the ignored sets; false when no set is left.
    bool AdvanceSet();
    // The APD record of the list's parameter at index, positioned on the
    // current set; its length and indicator addresses for the set.
    AppDescRecord& PositionParameter(size_t index, SQLLEN*& lengthPtr, SQLLEN*& indicatorPtr);

    AppDescriptor& m_apd;
    ParameterList& m_parameters;
    HandleDiagnostics& m_diagnostics;
    uint64_t m_arraySize;
    uint64_t m_setsToProcess;
    int64_t m_currentSet;
    int64_t m_bindOffset;
    uint64_t m_bindType;
};

// Loads each set's input values from the application's buffers into the
// parameters' value holders; values pushed at execution stay with the data
// store's pieces.
class InputParamSetIterator : public ParamSetIteratorBase
{
public:
    // pushed: the (set, parameter) pairs of the data-at-execution pieces.
    InputParamSetIterator(AppDescriptor& apd, ParameterList& parameters, HandleDiagnostics& diagnostics,
                          const std::set<std::pair<int64_t, uint16_t>>& pushed);

    bool MoveToNextParamSet() override;

private:
    void LoadSet();
    // Character data into a character parameter through an encoding converter.
    void TranscodeInput(size_t index, AppDescRecord& record, const SQLLEN* lengthPtr, int16_t cType);

    const std::set<std::pair<int64_t, uint16_t>>& m_pushed;
    Support::AutoVector<Support::ICToSqlConverter> m_converters;
    Support::AutoVector<Support::EncodingConverter> m_transcoders;
};

// Writes each finished set's output values into the application's buffers;
// the call that moves past a set writes that set's outputs, so the call that
// answers false writes the last set's.
class OutputParamSetIterator : public ParamSetIteratorBase
{
public:
    OutputParamSetIterator(AppDescriptor& apd, ParameterList& parameters, HandleDiagnostics& diagnostics,
                           DSI::IParamSetStatusList& statuses);

    // A failure writing a set's outputs marks the set SQL_PARAM_ERROR first.
    bool MoveToNextParamSet() override;

private:
    void WriteSet();
    void WriteParameter(size_t index);

    DSI::IParamSetStatusList& m_statuses;
    // One of the two per parameter, made on first use.
    Support::AutoVector<PieceDataRetriever> m_pieceRetrievers;
    Support::AutoVector<OutputParamRetriever> m_wholeRetrievers;
};

} // namespace ODBC
} // namespace Orvel
