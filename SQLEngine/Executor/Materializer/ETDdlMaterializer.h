#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEStatement;
class ETMaterializer;

// Turns CREATE TABLE, DROP TABLE, CREATE INDEX and DROP INDEX into their
// execution statements: the names, columns and tables the statement holds
// are handed over as they are; whether the objects exist is checked when
// the statement executes. Other statement kinds reach DefaultVisit
// ("InvalidOperation").
class ETDdlMaterializer : public AENodeVisitor
{
public:
    // A null materializer raises "InvalidArgument".
    explicit ETDdlMaterializer(ETMaterializer* materializer);

    // A null statement raises "InvalidArgument".
    Support::AutoPtr<ETStatement> Materialize(AEStatement* statement);

    void VisitCreateIndex(AECreateIndex* node) override;
    void VisitCreateTable(AECreateTable* node) override;
    void VisitDropIndex(AEDropIndex* node) override;
    void VisitDropTable(AEDropTable* node) override;

private:
    ETMaterializer* m_materializer;
    Support::AutoPtr<ETStatement> m_result;
};

} // namespace SQLEngine
} // namespace Orvel
