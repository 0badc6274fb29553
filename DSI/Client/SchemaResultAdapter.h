#pragma once

#include <cstdint>
#include <vector>

#include "DSI/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Variant.h"

namespace Orvel {
namespace DSI {

class IColumn;

// A catalog result in the form of an OLE DB schema rowset: owns the result it
// wraps, forwards to it, and redescribes or recomputes the columns that the
// OLE DB rowset defines differently. Only a client of kind 3 gets one.
class SchemaResultAdapter : public IResult
{
public:
    SchemaResultAdapter() = default;
    ~SchemaResultAdapter() override = default;

    SchemaResultAdapter(const SchemaResultAdapter&) = delete;
    SchemaResultAdapter& operator=(const SchemaResultAdapter&) = delete;

    // Block fetching of an adapted result is refused: the cursor's row path
    // serves it. Throws InvalidOperationException "InvalidOperation".
    int64_t BulkFetch(int64_t rowCount, std::vector<IBlockColumnConverter*>& converters) override;
    void CloseCursor() override { m_wrapped->CloseCursor(); }
    bool IsDataNeeded(uint16_t column) override { return m_wrapped->IsDataNeeded(column); }
    void MarkCell(uint16_t column) override { m_wrapped->MarkCell(column); }
    int32_t GetResultType() override { return m_wrapped->GetResultType(); }
    bool HasRowCount() override { return m_wrapped->HasRowCount(); }
    int64_t GetRowCount() override { return m_wrapped->GetRowCount(); }
    bool IsOptionalFeatureSupported() override { return false; }
    void SetCursorType(int32_t cursorType) override { m_wrapped->SetCursorType(cursorType); }
    void SetRowsetSize(uint64_t rowsetSize) override { m_wrapped->SetRowsetSize(rowsetSize); }
    bool Move(int32_t direction, int64_t offset) override { return m_wrapped->Move(direction, offset); }

    // Takes ownership of the result to wrap (a previous one is destroyed) and
    // builds the redescribed columns and value holders.
    virtual void AttachResult(Support::AutoPtr<IResult> result) = 0;

protected:
    IResult* GetWrapped() const noexcept { return m_wrapped.Get(); }
    void SetWrapped(Support::AutoPtr<IResult> result) { m_wrapped = std::move(result); }

    // A result column described anew: default collation, name and label,
    // the nullability given, not searchable, read-only.
    static IColumn* MakeColumn(const char16_t* name, int16_t sqlType, bool isUnsigned, int32_t nullable);

private:
    Support::AutoPtr<IResult> m_wrapped;
};

// The result itself unless the client kind is 3 and the table has an
// adapter (tables 4, 5, 6, 7, 8, 11, 12, 13); then the adapter around it. The
// arguments are the catalog call's as passed in. The result is deleted when
// the adapter cannot be made.
Support::AutoPtr<IResult> MakeSchemaResultAdapter(int32_t clientKind, int32_t tableId,
                                                  const std::vector<Support::Variant>& arguments,
                                                  Support::AutoPtr<IResult> result);

} // namespace DSI
} // namespace Orvel
