#pragma once

#include <vector>

#include "DSI/IResult.h"
#include "SQLEngine/DSIExt/DSIExtProcedure.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// Runs a data store's procedure when opened and reads its current result
// set. Its children are the call's arguments.
class ETProcedure : public ETRelationalExpr
{
public:
    // The procedure and the parameter types (one per parameter description,
    // in the procedure node's order) are not owned. An absent procedure or
    // argument list raises "InvalidArgument".
    ETProcedure(DSIExtProcedure* procedure, const std::vector<Support::SqlTypeMetadata*>* parameterTypes,
                Support::AutoPtr<ETValueList> arguments, bool hasReturnValueMarker);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_PROCEDURE; }
    uint64_t GetChildCount() const override { return m_arguments->GetChildCount(); }
    ETNode* GetChild(uint64_t index) override { return m_arguments->GetChild(index); }
    // "ETProcedure: " and catalog ".", schema "." (when not empty), name.
    Support::orvel_wstring GetLogString() const override;

    void Close() override;
    bool IsOpen() const override { return m_isOpen; }
    void Reset() override;
    // Opens the arguments, runs the procedure and opens its result sets.
    void Open(uint32_t cursorType) override;
    // Without a current result: "LogicError".
    uint16_t GetColumnCount() override;
    bool IsDataNeeded(uint16_t column) override;
    int64_t GetRowCount() override;
    bool IsBookmarkable() override { return false; }
    // Without a current result: "InvalidOperation".
    bool RetrieveData(uint16_t column, ETDataRequest& request) override;
    uint32_t GetBookmarkSize() override { return 0; }
    void GetBookmark(unsigned char*) override {}
    bool GotoBookmark(const unsigned char*) override { return false; }

    // Without one: "LogicError".
    DSI::IResult* GetCurrentResult();

protected:
    bool DoMove(const ETMoveRequest& request) override;

private:
    void Execute();

    DSIExtProcedure* m_procedure;
    const std::vector<Support::SqlTypeMetadata*>* m_parameterTypes;
    Support::AutoPtr<ETValueList> m_arguments;
    DSI::IResult* m_currentResult = nullptr;
    bool m_isOpen = false;
    bool m_hasReturnValueMarker;
};

} // namespace SQLEngine
} // namespace Orvel
