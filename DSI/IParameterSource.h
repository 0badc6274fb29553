#pragma once

#include <cstdint>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
class SqlData;
} // namespace Support

namespace DSI {

// The data store's view of one parameter of a statement: its description
// (read and, while the statement is being described, written) and, while it
// executes, its value. Failures leave as CallbackException or a subclass.
class IParameterSource
{
public:
    virtual ~IParameterSource() = default;

    virtual uint32_t GetColumnSize() = 0;
    virtual uint32_t GetLength() = 0;
    virtual const Support::orvel_wstring& GetName() = 0;
    virtual int32_t GetNumPrecRadix() = 0;
    // SQL_PARAM_INPUT, SQL_PARAM_INPUT_OUTPUT or SQL_PARAM_OUTPUT.
    virtual int GetParameterType() = 0;
    virtual uint16_t GetPrecision() = 0;
    virtual uint16_t GetScale() = 0;
    virtual uint32_t GetEncoding() = 0;
    virtual int16_t GetSqlType() = 0;
    virtual int GetNullable() = 0;
    virtual bool IsUnsigned() = 0;
    virtual uint16_t GetParameterNumber() = 0;
    virtual bool IsCaseSensitive() = 0;
    virtual bool IsUnnamed() = 0;
    virtual void SetCaseSensitive(bool isCaseSensitive) = 0;
    virtual void SetColumnSize(int32_t columnSize) = 0;
    virtual void SetLength(uint32_t length) = 0;
    virtual void SetName(const Support::orvel_wstring& name) = 0;
    virtual void SetParameterType(int parameterType) = 0;
    virtual void SetPrecision(int16_t precision) = 0;
    virtual void SetScale(int16_t scale) = 0;
    virtual void SetEncoding(int32_t encoding) = 0;
    virtual void SetNullable(int nullable) = 0;
    virtual void SetSqlType(int16_t sqlType) = 0;
    virtual void SetUnnamed(bool isUnnamed) = 0;
    // The column whose type the parameter takes (an INSERT's target, the
    // other side of a comparison), for messages that name it.
    virtual void SetColumnName(const Support::orvel_wstring&) {}
    // Whether each value keeps its own number of digits (a varint): one bound
    // with the described precision is then taken whole, however many digits
    // it has.
    virtual void SetPrecisionOfValue(bool) {}
    // Whether the parameter stands for a number of its own scale, however it
    // is described: a floating value bound as text for it is written as the
    // exact number it is.
    virtual void SetScaleOfValue(bool) {}
    // Whether a number bound for the parameter keeps its digits whatever
    // DECIMAL(p,s) the application declares: the value is not written as
    // it is (it is computed with, compared or handed back), and only a
    // value written rounds to a declared scale.
    virtual void SetKeepsDeclaredDigits(bool) {}
    virtual int64_t GetOctetLength() = 0;
    // Whether the description changed since the previous source of this
    // parameter was made.
    virtual bool IsMetadataChanged() = 0;
    virtual void SetUnsigned(bool isUnsigned) = 0;
    // The holder the data store writes an output value into; not owned.
    virtual Support::SqlData* GetOutputData() = 0;
    // Whether the value arrives in pieces at execution.
    virtual bool IsValuePushed() = 0;
    virtual bool IsNull() = 0;
    virtual bool IsDefault() = 0;
    // The input value's bytes and length; null for a NULL value.
    virtual const void* GetInputBuffer(uint32_t& length) = 0;
    // The input value; not owned.
    virtual Support::SqlData* GetInputData() = 0;
};

} // namespace DSI
} // namespace Orvel
