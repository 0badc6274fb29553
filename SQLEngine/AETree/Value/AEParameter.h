#pragma once

#include <cstdint>

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/AutoVector.h"

namespace Orvel {
namespace Support {
class SqlData;
}
namespace SQLEngine {

class DSIExtDataEngineContext;

// A dynamic parameter ("?"), or the keyword DEFAULT (number 65535).
//
// Until a value is bound the parameter takes its type from where it stands
// (a comparison's other side, an INSERT target column, a function's expected
// argument ...) the first time its type is asked for. While a pass-down over
// several parameter sets runs, its bound value cannot be read.
class AEParameter : public AETerminalExprT<AEValueExpr>
{
public:
    static constexpr uint16_t DEFAULT_PARAMETER_NUMBER = 65535;
    // ODBC parameter types.
    static constexpr int32_t PARAM_INPUT = 1;
    static constexpr int32_t PARAM_INPUT_OUTPUT = 2;
    static constexpr int32_t PARAM_OUTPUT = 4;
    static constexpr int32_t PARAM_RETURN_VALUE = 5;

    // Number 0 is refused, and 65535 unless the node stands for DEFAULT.
    // Reads connection properties 65 and 67 and engine properties 11 to 13
    // through the context; without a context no minimum literal lengths
    // apply.
    AEParameter(uint16_t parameterNumber, bool isDefault, DSIExtDataEngineContext* context);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_PARAMETER; }
    Support::orvel_wstring GetLogString() const override;
    // The same number and parameter type.
    bool IsNodeEqual(const AENode* other) const override;
    AE_ANSWER_DOWNCAST(AEParameter, GetAsParameter)

    // The type; inferred from the parameter's place on first request.
    Support::SqlTypeMetadata* GetMetadata() override;
    // Takes the record (the bound value's type); null is refused.
    void SetMetadata(Support::SqlTypeMetadata* metadata);
    // Takes what the application bound for this execution, once its bytes
    // are set (SetInputData): the SQL type it declared, whose bytes they are.
    // The one rule of what a bound value is. A parameter that stands where
    // any number goes (arithmetic beside numbers or parameters, negation,
    // SUM, AVG, beside number literals alone) is a number of its own scale
    // for every binding: text, SQL_C_NUMERIC, doubles and integers are read
    // into it as the exact numbers they are. So is text bound for another
    // number of its own scale (a decimal column's); other bindings of such a
    // parameter keep their type, so that a double compares with a decimal
    // column as a double. Either way the parameter is described with the
    // value's scale (the described one when larger), so that the expressions
    // over it describe every digit they deliver. A varint's parameter bound
    // as text, or with its described type, precision and scale, stays a
    // varint. A bit bound where a number goes reads as that number (0 or 1).
    // Any other takes the bound type.
    void TakeBinding(Support::AutoPtr<Support::SqlTypeMetadata> bound);
    // The type of a parameter that stands where any number goes: a decimal of
    // 72 digits whose values keep their own scale.
    static Support::SqlTypeMetadata* GetAnyNumberType();
    // The precision SQLDescribeParam reports for a parameter of the type: a
    // number of its own digits (a varint) takes every digit an exact number
    // holds and a sign, so that its text bound at that size holds any one.
    static int16_t GetDescribedPrecision(const Support::SqlTypeMetadata& type);
    // Whether the parameter stands where any number goes (its type is then
    // GetAnyNumberType's until a binding's).
    bool TakesAnyNumber() const noexcept { return m_takesAnyNumber; }
    // Whether nothing types the parameter and it takes any value, described
    // as text (SELECT ?, ? = ?, MAX(?)).
    bool TakesAnyValue() const noexcept { return m_takesAnyValue; }
    // Whether the value is taken in the SQL type the application declares,
    // rounded to a declared DECIMAL(p,s): a column's value written as it is
    // (INSERT, SET), a procedure's argument, a row count. Elsewhere
    // (computed with, compared, handed back) a number keeps the digits bound.
    // Known once the type is.
    bool TakesDeclaredType() const noexcept { return m_takesDeclaredType; }
    // Arithmetic computes with the operand beside the other (null for a
    // negation or a function's number argument): a MIN or MAX of a parameter
    // (MAX(?) + 1, -MAX(?), ABS(MAX(?)), also through the proxy column that
    // reads the aggregate) beside a number makes that parameter take any
    // number, as SUM(?)'s does, so that the operation computes on the value
    // bound. The aggregate is typed again; true when it was.
    static bool TypeAggregatedForArithmetic(AEValueExpr* operand, AEValueExpr* other);
    // Once the statement is whole: a parameter typed before its place was
    // known (a scalar sub-query's column types itself as it is built, a
    // CASE's branches as the CASE is) that turns out to be a column of a
    // query's result, or otherwise takes any value, takes it as InferMetadata
    // gives it; a CASE's branch that no branch types, computed with as a
    // number (COALESCE(?, ?) + 1), takes any number.
    void SettleTypeOnceWhole();
    // A parameter that is a column of a set operation's operand and that
    // nothing where it stands typed (built before the set operation was)
    // takes the type of the other operand's column at its position, as
    // ModelOfOtherColumn gives it. Others keep their type; false for them.
    bool TakeSetOperationColumnType(DSI::IColumn* other);
    // Whether a binding has given the parameter its type.
    bool IsBound() const noexcept { return !m_describedMetadata.IsNull(); }
    // The type the parameter was described with before any binding.
    Support::SqlTypeMetadata* GetDescribedMetadata()
    {
        return m_describedMetadata.IsNull() ? GetMetadata() : m_describedMetadata.Get();
    }
    // The type the bound value's bytes have: the bound type's when the value
    // is read into the parameter's type, else the parameter's own.
    Support::SqlTypeMetadata* GetValueMetadata();
    // Whether the bytes are of another type than the parameter's.
    bool IsReadFromOtherType() const noexcept { return !m_boundMetadata.IsNull(); }
    // Whether the parameter is a scalar function's integer argument bound as
    // another number or text: its value is cut to the integer, with 01S07.
    bool IsFunctionInteger() const noexcept { return m_isFunctionInteger; }

    uint16_t GetParameterNumber() const noexcept { return m_parameterNumber; }
    int32_t GetParameterType() const noexcept { return m_parameterType; }
    void SetParameterType(int32_t parameterType) noexcept { m_parameterType = parameterType; }
    bool HasDefault() const noexcept { return m_hasDefault; }

    // "CannotQueryParameterValueDuringPassdown" while a pass-down runs.
    bool IsDefaultValue() const;
    // Set when the bound value is DEFAULT.
    void SetDefaultValue(bool isDefault) noexcept { m_isDefault = isDefault; }
    // The bound input value (not owned) and its length in bytes; the same
    // refusal during a pass-down.
    const void* GetInputData(uint32_t& length) const;
    void SetInputData(const void* data, uint32_t length) noexcept
    {
        m_inputData = data;
        m_inputDataLength = length;
    }
    // Where an output value goes (not owned).
    Support::SqlData* GetOutputData() const noexcept { return m_outputData; }
    void SetOutputData(Support::SqlData* data) noexcept { m_outputData = data; }
    void SetPassdownInProgress(bool isInProgress) noexcept { m_isPassdownInProgress = isInProgress; }
    // Whether the bound value cannot be read now (a pass-down over several
    // parameter sets is running).
    bool IsPassdownInProgress() const noexcept { return m_isPassdownInProgress; }
    // The column whose type the parameter took (an INSERT's target, the
    // other side of a comparison, a SET clause's column); empty for none.
    // Known once the type is.
    const Support::orvel_wstring& GetColumnName() const noexcept { return m_columnName; }
    // The length of text that no column sizes (the data store's text
    // columns'); 0 when the data store gives none.
    uint32_t GetTextParameterLength() const noexcept { return m_textParameterLength; }

protected:
    AEParameter(const AEParameter& other);

private:
    void InferMetadata();
    // The scale of the bound value read as this parameter's exact number; -1
    // for NULL, DEFAULT or a value that is no number (its execution reports
    // that).
    int16_t ReadValueScale();
    // Describes the type with the value's scale when it is larger.
    void TakeValueScale();
    // Makes this parameter's type like the model's (type, signedness,
    // precision, scale) and stores the length and octet length, widened by
    // the maximum literal lengths when asked.
    void MakeTypeLike(const Support::SqlTypeMetadata* model, uint64_t length, uint64_t octetLength,
                      bool widen);
    // The type of the INSERT target column at the position (of a VALUES row,
    // or of the query inserted).
    void InferFromInsertTarget(uint64_t position, AENode* insert);
    void InferFromProcedure(AENode* arguments, AENode* procedure);
    // The type the node offers to a parameter arriving from the child.
    Support::SqlTypeMetadata* InferMetadataFromContext(AENode* node, AENode* from);
    // The type a parameter takes from a value it meets, or from the column of
    // a query that tests it (IN, ANY, ALL; null without columns). A number
    // literal's type fits only the literal (3 is SMALLINT): an exact one gives
    // a decimal that holds any exact number, an approximate one its own
    // floating type. Text or bytes that are no table column's own ('x',
    // LTRIM(c), a derived table's 'x' AS c) fit only themselves: they give
    // VARCHAR (WVARCHAR, VARBINARY) of at least the data store's text (binary)
    // column length, when it gives one.
    Support::SqlTypeMetadata* ModelOf(AENode* value);
    // ModelOf for a value's column.
    Support::SqlTypeMetadata* ModelOfColumn(DSI::IColumn* column);
    // Text that holds any value (one only tested for NULL, counted, or
    // the operand of MIN or MAX): VARCHAR of the data store's text length,
    // at least the text of any number.
    Support::SqlTypeMetadata* AnyValue();
    // The type a value tested by an IN list takes: that of the list's widest
    // comparable value, as "? = column" takes the column's, wherever the
    // literals stand. NULL and parameters type nothing; another literal
    // (text, a date) only a list of such literals. Null when nothing types it.
    Support::SqlTypeMetadata* WidestOfList(AENode* list);
    // The type a result branch of a CASE (searched or simple) takes from the
    // other branches: the first typed THEN value, else the ELSE, as
    // ModelOfOtherColumn gives it; null when none is typed.
    Support::SqlTypeMetadata* GetCaseBranchType(AENode* whenList, AENode* branch);
    // The type of a value that stands beside the model's in one column (a
    // set operation's, a CASE's): beside a number, a number of its own scale
    // (GetAnyNumberType's), so that the column follows that number's type
    // and the value bound keeps every digit; beside anything else the
    // model, into which every binding but text beside text is read.
    Support::SqlTypeMetadata* ModelOfOtherColumn(Support::SqlTypeMetadata* model);
    // A parameter that is a column of a derived table: the type the first use
    // of that column in the enclosing query offers (x + 1 a number of its
    // own scale); null when no use types it.
    Support::SqlTypeMetadata* ModelFromColumnUses();
    // The type of the value that IN, ANY or ALL tests with the query whose
    // top projection this is; null for another query.
    Support::SqlTypeMetadata* TestedBySubQuery(AENode* project);
    // Keeps the name of the column the parent compares or sets the parameter
    // with.
    void NameTypingColumn(AENode* parent);

    Support::orvel_wstring m_columnName;
    int32_t m_parameterType;
    const void* m_inputData;
    Support::SqlData* m_outputData;
    uint16_t m_parameterNumber;
    uint32_t m_inputDataLength;
    uint32_t m_maxCharLiteralLength;
    uint32_t m_maxBinaryLiteralLength;
    int32_t m_nullable;
    bool m_hasDefault;
    bool m_isDefault;
    bool m_isPassdownInProgress;
    bool m_useMaxLiteralLengths;
    // The lengths of a text or binary parameter that no column sizes (engine
    // properties 12 and 13; 0: the engine's own).
    uint32_t m_textParameterLength;
    uint32_t m_binaryParameterLength;
    // Set while this parameter infers its type: a search that comes back to
    // it (two parameters typing each other) ends with "InvalidAET".
    bool m_isInferring;
    // Set when nothing where the parameter stands typed it (INTEGER): the
    // uses of its derived table's column may, once the statement is whole.
    bool m_isContextFree;
    // Set when the parameter stands where any number goes.
    bool m_takesAnyNumber;
    // Set when the parameter stands beside a value that is no number in one
    // column (a set operation's, a CASE's): bindings are read into its type.
    bool m_isReadIntoColumnType;
    // Set when the parameter's type is AnyValue's.
    bool m_takesAnyValue;
    // Set when the value is taken in the declared type (TakesDeclaredType).
    bool m_takesDeclaredType;
    // The type AnyValue made (one of m_models); null before.
    Support::SqlTypeMetadata* m_anyValue;
    // Set while a scalar function's integer argument is bound as another type.
    bool m_isFunctionInteger;
    // The type described before any bound value's, kept at the first.
    Support::AutoPtr<Support::SqlTypeMetadata> m_describedMetadata;
    // The bound type when the value is read from it; null otherwise.
    Support::AutoPtr<Support::SqlTypeMetadata> m_boundMetadata;
    // The types ModelOf made for text or bytes of no column.
    Support::AutoVector<Support::SqlTypeMetadata> m_models;
};

} // namespace SQLEngine
} // namespace Orvel
