#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/Parser/PSParseErrorInfo.h"
#include "Support/ErrorException.h"
#include "Support/InvalidArgumentException.h"
#include "Support/InvalidOperationException.h"
#include "Support/SupportError.h"

namespace Orvel {
namespace SQLEngine {

// The engine's exception family. Each class fixes its state, component and
// key; catch sites tell them apart by type. None formats its message when
// built: the key and parameters travel to where the error is posted.

// Base of the engine's own errors; raised as itself for cancellation.
class SESqlEngineException : public Support::ErrorException
{
public:
    SESqlEngineException(Support::DiagState diagState, const Support::orvel_wstring& messageKey,
                         const std::vector<Support::orvel_wstring>& messageParameters = {},
                         int64_t rowNumber = Support::UNKNOWN_ROW_NUMBER,
                         int32_t columnNumber = Support::UNKNOWN_COLUMN_NUMBER)
        : ErrorException(diagState, Support::COMPONENT_ID_SQLENGINE, messageKey, messageParameters, rowNumber,
                         columnNumber)
    {}
};

// An SQL error the user caused, built from a row of the engine error table
// (SEUtils::MakeErrorInfo).
class SESqlErrorException : public SESqlEngineException
{
public:
    SESqlErrorException(const Support::SupportErrorInfo& errorInfo,
                        const std::vector<Support::orvel_wstring>& messageParameters)
        : SESqlEngineException(errorInfo.GetDiagState(), errorInfo.GetMessageKey(), messageParameters,
                               errorInfo.GetRowNumber(), errorInfo.GetColumnNumber())
    {}
};

// An internal inconsistency of the engine; parameters: source unit, line.
class SELogicErrorException : public SESqlEngineException
{
public:
    explicit SELogicErrorException(const std::vector<Support::orvel_wstring>& sourcePosition)
        : SESqlEngineException(Support::DIAG_HY000, Support::orvel_wstring(u"LogicError"), sourcePosition)
    {}
};

// An AE tree that breaks its own rules; parameters: source unit, line.
class AEInvalidAetException : public SESqlEngineException
{
public:
    explicit AEInvalidAetException(const std::vector<Support::orvel_wstring>& sourcePosition)
        : SESqlEngineException(Support::DIAG_HY000, Support::orvel_wstring(u"InvalidAET"), sourcePosition)
    {}
};

// A parse tree whose shape the builder does not expect; parameters: source
// unit, line.
class SEInvalidParseTreeException : public SESqlEngineException
{
public:
    explicit SEInvalidParseTreeException(const std::vector<Support::orvel_wstring>& sourcePosition)
        : SESqlEngineException(Support::DIAG_HY000, Support::orvel_wstring(u"InvalidParseTree"),
                               sourcePosition)
    {}
};

// A statement text the parser refuses ("ParsingFailure", 42000: the parser's
// message and the text marked where it failed) or a failure inside it.
class PSParserException : public SESqlEngineException
{
public:
    using SESqlEngineException::SESqlEngineException;

    // With a copy of the parse's error record (message and position).
    PSParserException(Support::DiagState diagState, const Support::orvel_wstring& messageKey,
                      const std::vector<Support::orvel_wstring>& messageParameters,
                      const PSParseErrorInfo& errorInfo)
        : SESqlEngineException(diagState, messageKey, messageParameters), m_errorInfo(errorInfo)
    {}

    const PSParseErrorInfo& GetErrorInfo() const noexcept { return m_errorInfo; }

private:
    PSParseErrorInfo m_errorInfo;
};

class PSParserLogicException : public SESqlEngineException
{
public:
    using SESqlEngineException::SESqlEngineException;
};

// A bad argument: the support library's "InvalidArgument" (HY000,
// component 3), naming the method, the source unit and the line.
class SEInvalidArgumentException : public Support::InvalidArgumentException
{
public:
    SEInvalidArgumentException(const char* method, const char* sourceUnit, int32_t line)
        : InvalidArgumentException(Support::orvel_wstring(u"InvalidArgument"),
                                   Support::MakeSourcePositionParameters(method, sourceUnit, line))
    {}
};

// An operation the object does not support or cannot do in its state: the
// support library's "InvalidOperation" (HY000, component 3), naming the
// operation, the source unit and the line.
class SEInvalidOperationException : public Support::InvalidOperationException
{
public:
    SEInvalidOperationException(const char* operation, const char* sourceUnit, int32_t line)
        : InvalidOperationException(Support::orvel_wstring(u"InvalidOperation"),
                                    Support::MakeSourcePositionParameters(operation, sourceUnit, line))
    {}
};

// ---------------------------------------------------------------------------
// Tree depth bound, shared by the AE tree and the parse tree.
//
// Cloning, comparing and destroying a tree recurse once per level, so every
// tree is kept at most SE_MAX_TREE_DEPTH levels deep: building a node that
// would stand higher is refused the way the parser refuses a statement whose
// stack would overflow ("ParsingFailure", 42000, "memory exhausted").
constexpr uint32_t SE_MAX_TREE_DEPTH = 2000;

[[noreturn]] inline void RaiseTreeTooDeep()
{
    throw PSParserException(Support::DIAG_42000, Support::orvel_wstring(u"ParsingFailure"),
                            {Support::orvel_wstring(u"memory exhausted"), Support::orvel_wstring(u"")});
}
// ---------------------------------------------------------------------------

} // namespace SQLEngine
} // namespace Orvel
