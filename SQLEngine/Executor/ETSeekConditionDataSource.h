#pragma once

#include <cstdint>

#include "SQLEngine/DSIExt/DSIExtKeySegment.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToSqlConverter.h"

namespace Orvel {
namespace DSI {
class IColumn;
}
namespace Support {
class IWarningListener;
}
namespace SQLEngine {

// How a data source's value relates to the index column's type.
enum ConversionStatus : int32_t
{
    // The key holds the value (or NULL).
    ET_CONVERSION_EXACT = 0,
    // Below every value of the column type: no key.
    ET_CONVERSION_BELOW_RANGE = 1,
    // Above every value of the column type: no key.
    ET_CONVERSION_ABOVE_RANGE = 2,
    // A positive value lost fraction digits; the key holds it rounded down.
    ET_CONVERSION_ROUNDED_DOWN = 3,
    // A negative value lost fraction digits; the key holds it rounded up.
    ET_CONVERSION_ROUNDED_UP = 4,
    // Text the column's character set cannot hold, or NaN: no key equals it,
    // and a bound of it fails (RaiseUnheld).
    ET_CONVERSION_UNHELD = 5,
};

// One value of a seek: a value expression evaluated into a key, kept until
// a relation or parameter it depends on marks it invalidated (registered
// with them by RegisterExpressionListener). The key points into the source's
// own holder and stays valid until the next refreshing update.
class ETSeekConditionDataSource : public ETCacheInvalidationListener
{
public:
    ~ETSeekConditionDataSource() override;

    ETSeekConditionDataSource(const ETSeekConditionDataSource&) = delete;
    ETSeekConditionDataSource& operator=(const ETSeekConditionDataSource&) = delete;

    // Refreshes the key when invalidated and says whether it did; always
    // writes the current status.
    virtual bool UpdateData(int32_t& status) = 0;
    // "InvalidOperation" while the value lies outside the column's range.
    DSIExtKeySegment GetData() const;
    ETValueExpr* GetOperand() const noexcept { return m_operand.Get(); }
    // For a read ahead: the key of the operand's present value, read into
    // the request (of the source's value type), the source's own value
    // untouched; false for NULL and where the source converts the value.
    virtual bool PeekKey(ETDataRequest& /*request*/, DSIExtKeySegment& /*key*/) { return false; }
    Support::SqlTypeMetadata* GetValueType() const noexcept { return m_request.GetMetadata(); }

protected:
    // "InvalidArgument" for a null operand or type, "InvalidOperation" for
    // a type whose values live in a caller's buffer. The request owns a copy
    // of the type. With treatNullAsEmpty a NULL gives an empty text key.
    ETSeekConditionDataSource(Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* valueType,
                              bool treatNullAsEmpty);

    // Evaluates the operand into the request, every character of a text kept.
    void Evaluate();
    // The key of a value held in the data: NULL, the empty text, or its bytes.
    void SetKeyFrom(Support::SqlData& data);

    Support::SharedPtr<ETValueExpr> m_operand;
    ETDataRequest m_request;
    int32_t m_status = ET_CONVERSION_EXACT;
    DSIExtKeySegment m_key;
    bool m_treatNullAsEmpty;
};

// The operand's type is the index column's type: the value is the key.
class ETConversionlessSeekConditionDataSource : public ETSeekConditionDataSource
{
public:
    // A NULL reads as the empty text only for character types.
    ETConversionlessSeekConditionDataSource(Support::SharedPtr<ETValueExpr> operand,
                                            Support::SqlTypeMetadata* operandType, bool treatNullAsEmpty);

    bool UpdateData(int32_t& status) override;
    bool PeekKey(ETDataRequest& request, DSIExtKeySegment& key) override;
};

// The operand's value converted to the index column's type; values outside
// the column's range, or rounded, are told by the status instead of failing.
class ETConvertingSeekConditionDataSource : public ETSeekConditionDataSource
{
public:
    // The source column gives the operand's type and length. A null source
    // column, column type or listener is "InvalidArgument".
    ETConvertingSeekConditionDataSource(Support::SharedPtr<ETValueExpr> operand, DSI::IColumn* sourceColumn,
                                        const Support::SqlTypeMetadata* columnType,
                                        Support::IWarningListener* warningListener, bool treatNullAsEmpty);
    ~ETConvertingSeekConditionDataSource() override;

    bool UpdateData(int32_t& status) override;
    // The failure of the text ET_CONVERSION_UNHELD tells of.
    [[noreturn]] void RaiseUnheld();

    const Support::SqlTypeMetadata& GetTargetType() const noexcept { return *m_targetType; }

private:
    Support::AutoPtr<Support::SqlTypeMetadata> m_targetType;
    Support::AutoPtr<Support::ISqlToSqlConverter> m_converter;
    Support::AutoPtr<Support::SqlData> m_converted;
    Support::IWarningListener* m_warningListener;
    Support::AutoPtr<Support::ConversionResult> m_unheld;
};

} // namespace SQLEngine
} // namespace Orvel
