#pragma once

#include <cstdint>

#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"

namespace Orvel {
namespace Support {
class SqlData;
}
namespace SQLEngine {

// A relation whose rows can be written: the DML operations of the data-store
// table, which a table node passes on.
class ETUpdatableRelationalExpr : public ETRelationalExpr
{
public:
    bool IsUpdatable() const override { return true; }
    ETUpdatableRelationalExpr* GetAsUpdatableRelationalExpr() override { return this; }

    virtual void AppendRow() = 0;
    virtual void DeleteRow() = 0;
    virtual void OnFinishDMLBatch() = 0;
    // Rows of the DML batch the data store has written for certain; -1 when
    // every finished row is once the batch ended without failure.
    virtual int64_t GetWrittenRowCount() { return -1; }
    // Rows of the DML batch that went to the data store; -1 when not known.
    virtual int64_t GetSentRowCount() { return -1; }
    virtual void OnFinishRowUpdate() = 0;
    // dmlKind: 0 INSERT, 1 UPDATE, 2 DELETE.
    virtual void OnStartDMLBatch(int32_t dmlKind, int64_t rowEstimate) = 0;
    virtual void OnStartRowUpdate() = 0;
    // Writes a value into a column of the row being built or updated; with
    // isDefault the data is absent and the column takes its default.
    virtual bool WriteData(uint16_t column, Support::SqlData* data, int64_t offset, bool isDefault) = 0;
    // Changes a column of the row being updated by an amount (see
    // DSIExtResultSet::IsWrittenByAmount); a relation that takes no amounts
    // raises "InvalidOperation".
    virtual void WriteAmount(uint16_t /*column*/, Support::SqlData* /*amount*/, bool /*isSubtracted*/)
    {
        RaiseInvalidOperation("WriteAmount",
                              "SQLEngine/Executor/ETree/Relational/ETUpdatableRelationalExpr.h", __LINE__);
    }
};

} // namespace SQLEngine
} // namespace Orvel
